/*
 * Tests the text console against the emulated machine's video memory: each test starts from a
 * reset machine and console with a cleared window, drives the console calls, then reads characters
 * and attributes back through the fixture's helpers. The checks cover attribute bits,
 * window-relative cursor positions, wrapping and scrolling inside a window, control bytes, line
 * insertion and deletion, clearing, and reading keys queued at the keyboard controller.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"

namespace lvn {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // Clearing after both resets gives every test a blank window with the cursor at its top-left,
  // the state the clear test below checks for.
  void SetUp() override {
    resetMachine();
    resetConsole();
    consoleClearWindow();
  }
  // Columns and rows are 1-based screen positions; videoOffset gives the character byte and the
  // attribute byte follows it.
  static std::uint8_t charAt(int column, int row) {
    return videoMemoryView()[videoOffset(column, row)];
  }
  static std::uint8_t attrAt(int column, int row) {
    return videoMemoryView()[videoOffset(column, row) + 1];
  }
  // Collects columns from..to inclusive, by default the full 80-column row.
  static std::string rowText(int row, int from = 1, int to = 80) {
    std::string text;
    for (int c = from; c <= to; ++c) text += static_cast<char>(charAt(c, row));
    return text;
  }
};

// 0x8F plus background 7 sets bits 4 to 6, giving 0xFF; foreground 7 replaces the low bits and
// also clears bit 7, giving 0x77.
TEST_F(ConsoleTest, ColoursKeepTheirOwnBits) {
  console().textAttribute = 0x8F;
  consoleSetTextBackground(7);
  EXPECT_EQ(console().textAttribute, 0xFF);
  consoleSetTextColor(7);
  EXPECT_EQ(console().textAttribute, 0x77) << "the blink bit is cleared";
  consoleSetTextBackground(0);
  EXPECT_EQ(console().textAttribute, 0x07);
}

// The window spans screen rows 2 to 20, so window row 1 is screen row 2 and window row 19 is
// screen row 20; window row 20 is rejected and the cursor stays just after 'Y', in screen
// coordinates.
TEST_F(ConsoleTest, PositionsAreWindowRelative) {
  consoleSetWindow(1, 2, 80, 20);
  consoleGotoXY(13, 1);
  consoleWrite("X");
  EXPECT_EQ(charAt(13, 2), 'X');
  consoleGotoXY(1, 19);
  consoleWrite("Y");
  EXPECT_EQ(charAt(1, 20), 'Y');
  consoleGotoXY(1, 20);  // outside the window: ignored
  consoleWrite("Z");
  EXPECT_EQ(charAt(2, 20), 'Z');
  EXPECT_EQ(machine().cursorRow, 20);
  EXPECT_EQ(machine().cursorColumn, 3);
}

// Background 7 and foreground 15 combine to 0x7F, checked on the second character written.
TEST_F(ConsoleTest, WritesInTheCurrentAttribute) {
  consoleSetTextBackground(7);
  consoleSetTextColor(15);
  consoleGotoXY(54, 5);
  consoleWrite("Hi");
  EXPECT_EQ(charAt(54, 5), 'H');
  EXPECT_EQ(attrAt(55, 5), 0x7F);
}

// The window is 10 columns wide, so 12 bytes leave "ab" on the second row; completing the bottom
// row scrolls at once, losing "0123456789" and leaving a blank bottom row.
TEST_F(ConsoleTest, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  consoleSetWindow(11, 1, 20, 3);
  consoleWrite("0123456789ab");
  EXPECT_EQ(rowText(1, 11, 20), "0123456789");
  EXPECT_EQ(rowText(2, 11, 12), "ab");
  consoleGotoXY(1, 3);
  consoleWrite("ABCDEFGHIJ");  // fills the last row: the window scrolls at once
  EXPECT_EQ(rowText(1, 11, 12), "ab");
  EXPECT_EQ(rowText(2, 11, 20), "ABCDEFGHIJ");
  EXPECT_EQ(rowText(3, 11, 20), std::string(10, ' '));
  EXPECT_EQ(charAt(10, 1), ' ') << "outside the window nothing moves";
}

// A full 80-column line already moves the cursor to row 2, and its line end then moves it to row
// 3, so row 2 stays blank.
TEST_F(ConsoleTest, EightyCharacterLineMovesFollowingOutputDown) {
  consoleWriteLine(std::string(80, 'x'));
  consoleWriteLine("next");
  EXPECT_EQ(rowText(3, 1, 4), "next");
  EXPECT_EQ(rowText(2, 1, 4), "    ");
}

// After 'Y' the cursor is at column 3; two backspaces reach column 1 and the bell writes nothing,
// so column 3 stays blank.
TEST_F(ConsoleTest, ControlCharacters) {
  consoleWrite("abc\rX");
  EXPECT_EQ(rowText(1, 1, 3), "Xbc");
  consoleWrite("\nY");
  EXPECT_EQ(charAt(2, 2), 'Y') << "line feed keeps the column";
  consoleWrite("\b\bZ\a");
  EXPECT_EQ(rowText(2, 1, 3), "ZY ");
  consoleGotoXY(1, 4);
  consoleWrite("\x01\x1b\xdb");
  EXPECT_EQ(rowText(4, 1, 3), "\x01\x1b\xdb") << "other bytes are glyphs";
}

// Screen rows 1 to 25 hold 'A' to 'Y'; window row 1 is screen row 2, so deleting it drops 'B',
// shifts 'C' to 'T' up one row and blanks screen row 20 in the current attribute, while row 21
// outside the window keeps 'U'.
TEST_F(ConsoleTest, InsertAndDeleteLineStayInsideTheWindow) {
  for (int row = 1; row <= 25; ++row) {
    consoleGotoXY(1, row);
    consoleWrite(std::string(1, static_cast<char>('A' + row - 1)));
  }
  consoleSetWindow(1, 2, 80, 20);
  console().textAttribute = 0x1E;
  consoleGotoXY(1, 1);
  consoleDeleteLine();
  EXPECT_EQ(charAt(1, 1), 'A');
  EXPECT_EQ(charAt(1, 2), 'C');
  EXPECT_EQ(charAt(1, 19), 'T');
  EXPECT_EQ(charAt(1, 20), ' ');
  EXPECT_EQ(attrAt(80, 20), 0x1E);
  EXPECT_EQ(charAt(1, 21), 'U');
  consoleGotoXY(1, 1);
  consoleInsertLine();
  EXPECT_EQ(charAt(1, 2), ' ');
  EXPECT_EQ(attrAt(1, 2), 0x1E);
  EXPECT_EQ(charAt(1, 3), 'C');
  EXPECT_EQ(charAt(1, 20), 'T');
  EXPECT_EQ(charAt(1, 21), 'U');
}

// Row 1 and row 21 lie outside the window, so they keep their text and the default attribute 0x07.
TEST_F(ConsoleTest, ClearWindowBlanksOnlyTheWindowAndHomesTheCursor) {
  consoleWrite("outside");
  consoleSetWindow(1, 2, 80, 20);
  console().textAttribute = 0x70;
  consoleGotoXY(5, 5);
  consoleClearWindow();
  EXPECT_EQ(charAt(1, 1), 'o');
  EXPECT_EQ(attrAt(40, 2), 0x70);
  EXPECT_EQ(attrAt(40, 21), 0x07);
  EXPECT_EQ(machine().cursorRow, 2);
  EXPECT_EQ(machine().cursorColumn, 1);
}

// Scan code 80 has no character, so the first read gives 0 and the second its scan code; a key
// with a character gives just that character.
TEST_F(ConsoleTest, ReadKeyGivesZeroThenScanCodeForKeysWithoutCharacter) {
  keyboardControllerInput({80, true, 0, true});
  keyboardControllerInput({1, false, 27, true});
  EXPECT_EQ(consoleReadKey(), 0);
  EXPECT_EQ(consoleReadKey(), 80);
  EXPECT_EQ(consoleReadKey(), 27);
}

}  // namespace
}  // namespace lvn
