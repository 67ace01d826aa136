/*
 * Exercises the text console that writes straight into the machine's video memory: colour
 * attributes, cursor moves, wrapping, scrolling, control characters, line insert and delete,
 * clearing, and key reads. Every test starts from a reset machine and console with the window
 * cleared, then checks the bytes it expects in video memory. Each screen cell is a character byte
 * at videoOffset followed by its attribute byte. Cursor positions given to the console are 1-based
 * and relative to the window set by consoleSetWindow, while the helpers here and the machine's own
 * cursor use whole-screen positions.
 */
#include "pc/console.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pc/machine.h"

namespace lvn {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMachine();
    resetConsole();
    // After the reset the screen is blanked, so every cell a test does not write reads as a space.
    consoleClearWindow();
  }
  // Column and row are whole-screen and 1-based, not window-relative like consoleGotoXY.
  static std::uint8_t charAt(int column, int row) {
    return videoMemoryView()[videoOffset(column, row)];
  }
  static std::uint8_t attrAt(int column, int row) {
    return videoMemoryView()[videoOffset(column, row) + 1];
  }
  // Reads columns `from` to `to`, both included, of one screen row.
  static std::string rowText(int row, int from = 1, int to = 80) {
    std::string text;
    for (int c = from; c <= to; ++c) text += static_cast<char>(charAt(c, row));
    return text;
  }
};

TEST_F(ConsoleTest, ColoursKeepTheirOwnBits) {
  // 0x8F sets the blink bit and foreground 15. Background 7 fills bits 4 to 6 and keeps the rest,
  // giving 0xFF.
  console().textAttribute = 0x8F;
  consoleSetTextBackground(7);
  EXPECT_EQ(console().textAttribute, 0xFF);
  // Foreground 7 replaces the low four bits and clears bit 7: 0xFF becomes 0x77.
  consoleSetTextColor(7);
  EXPECT_EQ(console().textAttribute, 0x77) << "the blink bit is cleared";
  consoleSetTextBackground(0);
  EXPECT_EQ(console().textAttribute, 0x07);
}

TEST_F(ConsoleTest, PositionsAreWindowRelative) {
  // A window of columns 1 to 80 and screen rows 2 to 20, so window row 1 is screen row 2.
  consoleSetWindow(1, 2, 80, 20);
  consoleGotoXY(13, 1);
  consoleWrite("X");
  EXPECT_EQ(charAt(13, 2), 'X');
  consoleGotoXY(1, 19);
  consoleWrite("Y");
  EXPECT_EQ(charAt(1, 20), 'Y');
  // The window has only 19 rows, so the cursor stays just after the Y and Z lands at screen column
  // 2.
  consoleGotoXY(1, 20);  // outside the window: ignored
  consoleWrite("Z");
  EXPECT_EQ(charAt(2, 20), 'Z');
  EXPECT_EQ(machine().cursorRow, 20);
  // The machine's cursor is whole-screen: column 3 of row 20, after the Z.
  EXPECT_EQ(machine().cursorColumn, 3);
}

TEST_F(ConsoleTest, WritesInTheCurrentAttribute) {
  consoleSetTextBackground(7);
  consoleSetTextColor(15);
  consoleGotoXY(54, 5);
  consoleWrite("Hi");
  EXPECT_EQ(charAt(54, 5), 'H');
  // Background 7 and foreground 15 give 0x7F on both written cells.
  EXPECT_EQ(attrAt(55, 5), 0x7F);
}

TEST_F(ConsoleTest, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  // A 10 x 3 window at screen columns 11 to 20, rows 1 to 3.
  consoleSetWindow(11, 1, 20, 3);
  consoleWrite("0123456789ab");
  EXPECT_EQ(rowText(1, 11, 20), "0123456789");
  EXPECT_EQ(rowText(2, 11, 12), "ab");
  consoleGotoXY(1, 3);
  // Ten characters fill the last row up to its last cell, which scrolls the window at once. The
  // "01234..." row is lost, "ab" moves to the top and the bottom row is left blank.
  consoleWrite("ABCDEFGHIJ");  // fills the last row: the window scrolls at once
  EXPECT_EQ(rowText(1, 11, 12), "ab");
  EXPECT_EQ(rowText(2, 11, 20), "ABCDEFGHIJ");
  EXPECT_EQ(rowText(3, 11, 20), std::string(10, ' '));
  EXPECT_EQ(charAt(10, 1), ' ') << "outside the window nothing moves";
}

TEST_F(ConsoleTest, EightyCharacterLineMovesFollowingOutputDown) {
  // The 80 characters wrap the cursor to row 2 and the line end then moves it to row 3, so row 2
  // stays blank.
  consoleWriteLine(std::string(80, 'x'));
  consoleWriteLine("next");
  EXPECT_EQ(rowText(3, 1, 4), "next");
  EXPECT_EQ(rowText(2, 1, 4), "    ");
}

TEST_F(ConsoleTest, ControlCharacters) {
  consoleWrite("abc\rX");
  EXPECT_EQ(rowText(1, 1, 3), "Xbc");
  // The line feed keeps column 2, where the cursor was after X.
  consoleWrite("\nY");
  EXPECT_EQ(charAt(2, 2), 'Y') << "line feed keeps the column";
  // From column 3, two backspaces reach column 1 and Z overwrites the blank there. The bell draws
  // nothing, so column 3 stays a space.
  consoleWrite("\b\bZ\a");
  EXPECT_EQ(rowText(2, 1, 3), "ZY ");
  consoleGotoXY(1, 4);
  consoleWrite("\x01\x1b\xdb");
  EXPECT_EQ(rowText(4, 1, 3), "\x01\x1b\xdb") << "other bytes are glyphs";
}

struct WindowEdgeCase {
  const char* name;
  // Both are 1-based.
  int column, row;  // where the write starts, window-relative
  const char* text;
  bool asLine;  // consoleWriteLine instead of consoleWrite
  std::array<const char*, 3> rows;
  int cursorColumn, cursorRow;  // window-relative, afterwards
};

// Control characters and line ends at the window's edges, in a 10x3 window with text all
// around it that must not move.
TEST_F(ConsoleTest, ControlCharactersAtTheWindowEdges) {
  // Each case starts from the same window content, set up by the loop below.
  const WindowEdgeCase cases[] = {
      {"line feed on the last row scrolls",
       4,
       3,
       "\nX",
       false,
       {"bbbbbbbbbb", "cccccccccc", "   X      "},
       5,
       3},
      {"line feed above it moves down",
       4,
       2,
       "\nX",
       false,
       {"aaaaaaaaaa", "bbbbbbbbbb", "cccXcccccc"},
       5,
       3},
      {"line end on the last row scrolls",
       3,
       3,
       "X",
       true,
       {"bbbbbbbbbb", "ccXccccccc", "          "},
       1,
       3},
      {"backspace at column 1 stays there",
       1,
       2,
       "\bX",
       false,
       {"aaaaaaaaaa", "Xbbbbbbbbb", "cccccccccc"},
       2,
       2},
      {"backspace moves one left",
       5,
       2,
       "\b\bX",
       false,
       {"aaaaaaaaaa", "bbXbbbbbbb", "cccccccccc"},
       4,
       2},
      {"carriage return goes to column 1",
       7,
       3,
       "\rX",
       false,
       {"aaaaaaaaaa", "bbbbbbbbbb", "Xccccccccc"},
       2,
       3},
      {"the last column wraps",
       10,
       1,
       "XY",
       false,
       {"aaaaaaaaaX", "Ybbbbbbbbb", "cccccccccc"},
       2,
       2},
      {"the last cell scrolls",
       10,
       3,
       "X",
       false,
       {"bbbbbbbbbb", "cccccccccX", "          "},
       1,
       3},
  };
  // Only the console is reset between cases, and the clear that follows blanks the video memory
  // the last case left.
  for (const WindowEdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetConsole();
    consoleClearWindow();
    // A border of '#' 30 columns wide on rows 1 to 5 surrounds the window, so any write or scroll
    // that leaks outside it shows up.
    for (int row = 1; row <= 5; ++row) {
      consoleGotoXY(1, row);
      consoleWrite(std::string(30, '#'));
    }
    // The window spans screen columns 11 to 20 and rows 2 to 4, inside the border.
    consoleSetWindow(11, 2, 20, 4);
    for (int row = 1; row <= 3; ++row) {
      consoleGotoXY(1, row);
      // The third row gets only 9 characters, because writing the 10th would fill the last cell
      // and scroll.
      consoleWrite(std::string(row == 3 ? 9 : 10, static_cast<char>('a' + row - 1)));
    }
    // The window's last cell, set without the scroll that writing it would cause.
    videoMemoryForWriting()[videoOffset(20, 4)] = 'c';
    consoleGotoXY(c.column, c.row);
    if (c.asLine) {
      consoleWriteLine(c.text);
    } else {
      consoleWrite(c.text);
    }
    for (int row = 1; row <= 3; ++row) {
      EXPECT_EQ(rowText(row + 1, 11, 20), c.rows[static_cast<std::size_t>(row - 1)])
          << "window row " << row;
    }
    for (int row = 1; row <= 5; ++row) {
      EXPECT_EQ(rowText(row, 1, 10), std::string(10, '#')) << "left of the window, row " << row;
      EXPECT_EQ(rowText(row, 21, 30), std::string(10, '#')) << "right of it, row " << row;
    }
    EXPECT_EQ(rowText(1, 11, 20), std::string(10, '#'));
    EXPECT_EQ(rowText(5, 11, 20), std::string(10, '#'));
    EXPECT_EQ(console().cursorColumn, c.cursorColumn);
    EXPECT_EQ(console().cursorRow, c.cursorRow);
  }
}

TEST_F(ConsoleTest, InsertAndDeleteLineStayInsideTheWindow) {
  // Screen rows 1 to 25 get the letters A to Y in column 1.
  for (int row = 1; row <= 25; ++row) {
    consoleGotoXY(1, row);
    consoleWrite(std::string(1, static_cast<char>('A' + row - 1)));
  }
  consoleSetWindow(1, 2, 80, 20);
  console().textAttribute = 0x1E;
  consoleGotoXY(1, 1);
  // Deleting window row 1 (screen row 2) drops B and moves screen rows 3 to 20 up. The freed
  // bottom row of the window is blanked in the current attribute 0x1E, and row 21 outside the
  // window keeps U.
  consoleDeleteLine();
  EXPECT_EQ(charAt(1, 1), 'A');
  EXPECT_EQ(charAt(1, 2), 'C');
  EXPECT_EQ(charAt(1, 19), 'T');
  EXPECT_EQ(charAt(1, 20), ' ');
  EXPECT_EQ(attrAt(80, 20), 0x1E);
  EXPECT_EQ(charAt(1, 21), 'U');
  consoleGotoXY(1, 1);
  // Inserting at window row 1 pushes C to T down one row and drops the blank bottom row, so U
  // below the window stays put.
  consoleInsertLine();
  EXPECT_EQ(charAt(1, 2), ' ');
  EXPECT_EQ(attrAt(1, 2), 0x1E);
  EXPECT_EQ(charAt(1, 3), 'C');
  EXPECT_EQ(charAt(1, 20), 'T');
  EXPECT_EQ(charAt(1, 21), 'U');
}

TEST_F(ConsoleTest, ClearWindowBlanksOnlyTheWindowAndHomesTheCursor) {
  consoleWrite("outside");
  consoleSetWindow(1, 2, 80, 20);
  console().textAttribute = 0x70;
  consoleGotoXY(5, 5);
  // Only screen rows 2 to 20 take attribute 0x70, while row 21 keeps the 0x07 left by the reset.
  // The cursor goes to the window's home, screen row 2 column 1.
  consoleClearWindow();
  EXPECT_EQ(charAt(1, 1), 'o');
  EXPECT_EQ(attrAt(40, 2), 0x70);
  EXPECT_EQ(attrAt(40, 21), 0x07);
  EXPECT_EQ(machine().cursorRow, 2);
  EXPECT_EQ(machine().cursorColumn, 1);
}

TEST_F(ConsoleTest, ReadKeyGivesZeroThenScanCodeForKeysWithoutCharacter) {
  // A key whose character is 0 is read in two steps, 0 and then its scan code 80. A key with a
  // character, 27 here, is read once as that character.
  keyboardControllerInput({80, true, 0, true});
  keyboardControllerInput({1, false, 27, true});
  EXPECT_EQ(consoleReadKey(), 0);
  EXPECT_EQ(consoleReadKey(), 80);
  EXPECT_EQ(consoleReadKey(), 27);
}

}  // namespace
}  // namespace lvn
