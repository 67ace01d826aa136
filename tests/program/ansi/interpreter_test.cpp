/*
 * Exercises the ANSI line interpreter that turns text lines into a document of 80-column rows,
 * along with its integer parser and its list of sequence end characters. Each fixture test starts
 * from a released document and a reset cursor. It feeds lines through interpretAnsiLine and reads
 * back cells, cursor fields, screenRow and lastRow through document(). Loops over cases call
 * SetUp() themselves, so every case starts from that same empty state. Cells are read with 1-based
 * columns, and a row never allocated reads as a zero cell, which tells untouched cells apart from
 * written ones.
 */
#include "program/ansi/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/ansi/document.h"

namespace lvn {
namespace {

const std::string kEsc = "\x1b";

class InterpreterTest : public ::testing::Test {
 protected:
  // The cursor reset is what lets each case start writing at row 1, column 1, as the cursor cases
  // expect; releasing rows alone would leave the cursor where the last case put it.
  void SetUp() override {
    releaseDocument();
    resetDocumentCursor();
  }
  void TearDown() override { releaseDocument(); }

  static void run(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) interpretAnsiLine(line);
  }
  static void emptyLines(int count) {
    for (int i = 0; i < count; ++i) interpretAnsiLine("");
  }
  static bool rowExists(int row) {
    // rows is indexed by the row number itself, so both index 0 and index kMaxDocumentRows are
    // slots; a null entry is a row never allocated.
    return document().rows[static_cast<std::size_t>(row)] != nullptr;
  }
  static DocumentCell cell(int row, int column) {
    const auto& entry = document().rows[static_cast<std::size_t>(row)];
    // An unallocated row yields a value-initialised cell, so its character and attribute both read
    // as 0.
    if (!entry) return {};
    // Columns are 1-based here while cells are 0-based, hence column - 1.
    return entry->cells[static_cast<std::size_t>(column - 1)];
  }
  // Where the single 'X' of the document landed, as (row, column); (0, 0) when nowhere.
  static std::pair<int, int> findMarker() {
    for (int row = 1; row <= kMaxDocumentRows; ++row) {
      for (int column = 1; column <= kDocumentColumns; ++column) {
        if (cell(row, column).character == 'X') return {row, column};
      }
    }
    return {0, 0};
  }
};

TEST(ParseInteger, AcceptsOnlyWholeNumbers) {
  struct Case {
    std::string text;
    std::int16_t value;
  };
  // The expected values show the rules: optional leading spaces, one optional sign, then decimal
  // digits or '$' with hex digits, and nothing after; anything else gives 0. Results keep the low
  // 16 bits, so "32768" gives -32768, "65537" gives 1 and "-2147483647" gives 1. A hex magnitude
  // past 32 bits, or a decimal one past 2147483647, gives 0.
  const std::vector<Case> cases = {
      {"", 0},
      {"   ", 0},
      {"5", 5},
      {"  5", 5},
      {"5 ", 0},
      {"\t5", 0},
      {"+5", 5},
      {"-5", -5},
      {" -5", -5},
      {"- 5", 0},
      {"+", 0},
      {"-", 0},
      {"--5", 0},
      {"+-5", 0},
      {"0005", 5},
      {"1 2", 0},
      {"12a", 0},
      {"0x10", 0},
      {"$", 0},
      {"-$", 0},
      {"$1F", 31},
      {"$ff", 255},
      {"$FFFF", -1},
      {"-$1", -1},
      {"+$10", 16},
      {"$1g", 0},
      {"$FFFFFFFF", -1},
      {"$000000000FFFF", -1},
      {"$1FFFFFFFF", 0},
      {"32767", 32767},
      {"32768", -32768},
      {"65537", 1},
      {"2147483647", -1},
      {"2147549183", 0},
      {"-2147483647", 1},
      {"-2147483648", 0},
      {"-2147549183", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(SequenceFinals, AreExactlyTheThirteenEndCharacters) {
  // The bytes are compared as a string, so the test fixes both the set and its order, shift-out
  // first.
  const std::string finals(kSequenceFinals.begin(), kSequenceFinals.end());
  EXPECT_EQ(finals, std::string("\x0e") + "ABCDHJKfhmsu");
}

// Each case draws lines and then an 'X'; the case gives where the X must land.
TEST_F(InterpreterTest, CursorMovesPlaceTheNextCharacter) {
  // A position of one or two characters without ';' is a row alone and also sets column 1,
  // unchecked against 25, as the [30H case shows. Three or more characters are read as row;column,
  // so "005" sets only the row and column 11 stays. In that form, a row outside 1..25 or a column
  // outside 1..80 is dropped on its own while the other part is taken. A part parseInteger
  // rejects, like "10;20", reads as 0 and is dropped too.
  struct Case {
    const char* name;
    int emptyLinesFirst;
    std::string line;
    int row;
    int column;
  };
  // 40 empty lines leave cursorRow 41 with screenRow held at 25, so screen row 1 is document row
  // 41 - 24 = 17. A move that would leave the screen, such as 5 up from screen row 5, is skipped
  // whole rather than cut to the edge. An empty count means 1, but a count parseInteger rejects is
  // 0. The character after ESC is skipped unread, so in ESC ESC [3C the collected text is "[3",
  // which is no number and moves nothing.
  const std::vector<Case> cases = {
      {"row and column", 0, kEsc + "[10;20HX", 10, 20},
      {"f like H", 0, kEsc + "[3;4fX", 3, 4},
      {"position is relative to the imagined screen", 40, kEsc + "[1;1HX", 17, 1},
      {"row alone, one digit", 0, kEsc + "[10C" + kEsc + "[5HX", 5, 1},
      {"row alone, two digits", 0, kEsc + "[10C" + kEsc + "[05HX", 5, 1},
      {"three characters are the row-and-column form", 0, kEsc + "[10C" + kEsc + "[005HX", 5, 11},
      {"empty position does nothing", 0, kEsc + "[10C" + kEsc + "[HX", 1, 11},
      {"column alone", 0, kEsc + "[;10HX", 1, 10},
      {"row out of range, column taken", 3, kEsc + "[10C" + kEsc + "[26;1HX", 4, 1},
      {"only the first ; divides", 0, kEsc + "[10C" + kEsc + "[5;10;20HX", 5, 11},
      {"column 80, the last", 0, kEsc + "[2;80HX", 2, 80},
      {"row 25, the last", 0, kEsc + "[25;3HX", 25, 3},
      {"column out of range", 0, kEsc + "[10C" + kEsc + "[2;81HX", 2, 11},
      {"up at the top is ignored", 0, kEsc + "[AX", 1, 1},
      {"up within the screen", 4, kEsc + "[3AX", 2, 1},
      {"up too far is ignored, not cut", 4, kEsc + "[5AX", 5, 1},
      {"down", 0, kEsc + "[3BX", 4, 1},
      {"down to row 25", 0, kEsc + "[24BX", 25, 1},
      {"down past row 25 is ignored", 0, kEsc + "[25BX", 1, 1},
      {"down refused after a row-only 30", 0, kEsc + "[30H" + kEsc + "[BX", 30, 1},
      {"right by 0 does not move", 0, kEsc + "[0CX", 1, 1},
      {"right without a count moves one", 0, kEsc + "[CX", 1, 2},
      {"right to column 80", 0, kEsc + "[79CX", 1, 80},
      {"right past column 80 is ignored", 0, kEsc + "[80CX", 1, 1},
      {"right with a hex count", 0, kEsc + "[$aCX", 1, 11},
      {"right with a count that is no number", 0, kEsc + "[1xC" + "X", 1, 1},
      {"left", 0, kEsc + "[10C" + kEsc + "[3DX", 1, 8},
      {"left past column 1 is ignored", 0, kEsc + "[5DX", 1, 1},
      {"negative right moves left", 0, kEsc + "[10C" + kEsc + "[-5CX", 1, 6},
      {"negative up moves down", 3, kEsc + "[-2AX", 6, 1},
      {"save and restore", 0, kEsc + "[5;5H" + kEsc + "[s" + kEsc + "[20;30H" + kEsc + "[uX", 5, 5},
      {"restore twice", 0,
       kEsc + "[2;2H" + kEsc + "[s" + kEsc + "[u" + kEsc + "[9;9H" + kEsc + "[uX", 2, 2},
      {"private mode sequence has no effect", 0, kEsc + "[?7hX", 1, 1},
      {"shift-out ends a sequence", 0, kEsc + "[5\x0eX", 1, 1},
      {"lower-case f ends, upper-case F does not", 0, kEsc + "[2;2FX", 0, 0},
      {"ESC after ESC is the skipped character", 0, kEsc + kEsc + "[3CX", 1, 1},
      {"a further ESC is collected", 0, kEsc + "[" + kEsc + "[3CX", 1, 1},
  };
  // SetUp() is called by hand so each case starts from an empty document; the fixture's own
  // TearDown still runs once after the loop.
  for (const Case& c : cases) {
    SetUp();
    emptyLines(c.emptyLinesFirst);
    interpretAnsiLine(c.line);
    EXPECT_EQ(findMarker(), std::make_pair(c.row, c.column)) << c.name;
  }
}

TEST_F(InterpreterTest, EmptyLineOnlyMovesDown) {
  interpretAnsiLine("");
  EXPECT_EQ(document().cursorRow, 2);
  EXPECT_EQ(document().screenRow, 2);
  EXPECT_EQ(document().lastRow, 1);
  EXPECT_FALSE(rowExists(1));
  EXPECT_FALSE(rowExists(2));
}

TEST_F(InterpreterTest, ScreenRowStopsAt25WhileTheDocumentGoesOn) {
  emptyLines(30);
  EXPECT_EQ(document().cursorRow, 31);
  EXPECT_EQ(document().screenRow, 25);
}

TEST_F(InterpreterTest, PlainCharactersFillTheRow) {
  interpretAnsiLine("AB\t\x07");
  EXPECT_EQ(cell(1, 1).character, 'A');
  EXPECT_EQ(cell(1, 2).character, 'B');
  // Tab and BEL are not acted on: they are stored as their codes 9 and 7, with the default
  // attribute 7.
  EXPECT_EQ(cell(1, 3).character, 9);
  EXPECT_EQ(cell(1, 4).character, 7);
  EXPECT_EQ(cell(1, 2).attribute, 7);
  // A cell past the text is never written, so it keeps 0 rather than a space.
  EXPECT_EQ(cell(1, 5).character, 0);
  EXPECT_EQ(document().cursorRow, 2);
  EXPECT_EQ(document().cursorColumn, 1);
  EXPECT_EQ(document().lastRow, 1);
}

TEST_F(InterpreterTest, ACharacterInColumn80CountsTheNextRow) {
  // A character in column 80 moves the cursor straight to the next row, and the line end then
  // moves it once more. So the next line starts at row 3, and row 2 is never allocated.
  interpretAnsiLine(std::string(80, 'a'));
  EXPECT_EQ(cell(1, 80).character, 'a');
  EXPECT_EQ(document().lastRow, 2);
  EXPECT_EQ(document().cursorRow, 3);
  interpretAnsiLine("b");
  EXPECT_EQ(cell(3, 1).character, 'b');
  EXPECT_FALSE(rowExists(2));
}

TEST_F(InterpreterTest, The81stCharacterWrapsToTheNextRow) {
  // The wrap after column 80 puts 'z' at row 2, column 1, and only the line end after it moves on
  // to row 3.
  interpretAnsiLine(std::string(80, 'a') + "z");
  EXPECT_EQ(cell(2, 1).character, 'z');
  interpretAnsiLine("b");
  EXPECT_EQ(cell(3, 1).character, 'b');
}

TEST_F(InterpreterTest, SetAttributesAppliesEveryField) {
  // 0 resets to 7, 1 adds 8 for bright, and 33 (yellow, 3) becomes 6 through the PC colour swap.
  // 44 (blue, 4) becomes 1 in the high nibble, so the result is 8 + 6 + 16 × 1 = 0x1E.
  interpretAnsiLine(kEsc + "[0;1;33;44mX");
  EXPECT_EQ(cell(1, 1).attribute, 0x1E);

  struct Case {
    std::string line;
    std::uint8_t attribute;
  };
  // "$1F" is 31, and 65567 keeps its low 16 bits, 31, so both give red, which swaps to 4: 0x04. A
  // line whose sequence never ends swallows the X, so cell 1 keeps attribute 0.
  const std::vector<Case> cases = {
      {kEsc + "[1;31mX", 0x0C},
      {kEsc + "[1;31m" + kEsc + "[mX", 0x07},    // empty text resets
      {kEsc + "[1;31m" + kEsc + "[1;mX", 0x07},  // empty field resets after bold
      {kEsc + "[1;31m" + kEsc + "[1 mX", 0x07},  // blank before m: no number, reset
      {kEsc + "31mX", 0x0F},                     // no '[': the 3 is skipped, 1m remains
      {kEsc + "[44m" + kEsc + "[;32mX", 0x02},   // leading empty field resets first
      {kEsc + "[1;31", 0x00},
      // Fields are numbers in every form parseInteger reads.
      {kEsc + "[0031mX", 0x04},
      {kEsc + "[00031mX", 0x04},
      {kEsc + "[ 31mX", 0x04},
      {kEsc + "[$1F;44mX", 0x14},
      {kEsc + "[65567mX", 0x04},
      {kEsc + "[44;31x;1mX", 0x0F},  // cut off: nothing at all
  };
  for (const Case& c : cases) {
    SetUp();
    interpretAnsiLine(c.line);
    // substr(1) drops the ESC so the failure message prints readable text.
    EXPECT_EQ(cell(1, 1).attribute, c.attribute) << c.line.substr(1);
  }
}

TEST_F(InterpreterTest, EscapeWithoutTheLetterHStillEndsAtH) {
  // 'm' is the skipped character after ESC, so collection ends at the 'H' of "Hello" with an empty
  // position, which moves nothing. "ello" then lands in columns 1 to 4.
  interpretAnsiLine(kEsc + "mHello");
  EXPECT_EQ(cell(1, 1).character, 'e');
  EXPECT_EQ(cell(1, 4).character, 'o');
  EXPECT_EQ(cell(1, 5).character, 0);
}

TEST_F(InterpreterTest, CutOffSequencesWriteNothing) {
  // Only the lines starting "AB" allocate row 1. Column 3 must stay 0 in all of them, showing the
  // unfinished sequence wrote nothing, while the line end still moves the cursor to row 2.
  for (const std::string& line :
       {kEsc + "[1;3", "AB" + kEsc, "AB" + kEsc + "[", kEsc, kEsc + "[", kEsc + "[" + kEsc}) {
    SetUp();
    interpretAnsiLine(line);
    const bool startsPlain = line[0] == 'A';
    EXPECT_EQ(rowExists(1), startsPlain) << line.substr(1);
    EXPECT_EQ(cell(1, 3).character, 0) << line.substr(1);
    EXPECT_EQ(document().cursorRow, 2);
    EXPECT_EQ(document().cursorColumn, 1);
    EXPECT_EQ(document().colors.currentAttr, 7);
    interpretAnsiLine("Z");
    EXPECT_EQ(cell(2, 1).character, 'Z') << "a sequence never continues on the next line";
  }
}

TEST_F(InterpreterTest, ClearDocumentOnlyFor2J) {
  // [44m only changes the colour [2J uses. Every cell of rows 1..lastRow becomes a space with
  // attribute 0x17 (blue background, foreground 7), and no row past lastRow is created.
  run({"abc", "def", kEsc + "[44m" + kEsc + "[2J"});
  for (int row = 1; row <= 2; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(cell(row, column).character, ' ');
      ASSERT_EQ(cell(row, column).attribute, 0x17);
    }
  }
  EXPECT_FALSE(rowExists(3));
  EXPECT_EQ(document().lastRow, 2);
  EXPECT_EQ(document().cursorRow, 2);  // back to row 1, then the line end
  EXPECT_EQ(document().screenRow, 2);
  interpretAnsiLine("");
  // The empty line leaves the cursor on row 3; [2J returns it to row 1, so the X lands at row 1,
  // column 1.
  interpretAnsiLine(kEsc + "[2JX");
  EXPECT_EQ(cell(1, 1).character, 'X');

  // Only the exact text "2J" clears. Leading zeros, a blank or an extra field leave the rows
  // intact and the cursor where two line ends put it, row 4.
  for (const char* sequence : {"[J", "[0J", "[1J", "[3J", "[02J", "[ 2J", "[2;J"}) {
    SetUp();
    run({"abc", "def", kEsc + sequence});
    EXPECT_EQ(cell(1, 1).character, 'a') << sequence;
    EXPECT_EQ(cell(1, 4).character, 0) << sequence;
    EXPECT_EQ(document().cursorRow, 4) << sequence;
  }
}

TEST_F(InterpreterTest, ClearToEndOfRow) {
  // [30C moves to column 31. [K fills 31..80 with spaces in the current attribute 7 and leaves the
  // cursor there, so X overwrites column 31 and column 30 stays unwritten.
  interpretAnsiLine(kEsc + "[30C" + kEsc + "[KX");
  EXPECT_EQ(cell(1, 30).character, 0);
  EXPECT_EQ(cell(1, 30).attribute, 0);
  EXPECT_EQ(cell(1, 31).character, 'X');  // the cursor stayed at column 31
  EXPECT_EQ(cell(1, 32).character, ' ');
  EXPECT_EQ(cell(1, 80).character, ' ');
  EXPECT_EQ(cell(1, 80).attribute, 7);

  // Parameters 1 and 2 act like an empty one: each clears from the cursor to column 80.
  for (const char* sequence : {"[1K", "[2K"}) {
    SetUp();
    interpretAnsiLine(kEsc + "[70C" + kEsc + sequence);
    EXPECT_EQ(cell(1, 70).character, 0);
    EXPECT_EQ(cell(1, 71).character, ' ') << sequence;
  }
}

TEST_F(InterpreterTest, ClearToEndOfRowCreatesARowThatLastRowDoesNotCount) {
  interpretAnsiLine(kEsc + "[10;1H" + kEsc + "[K");
  EXPECT_TRUE(rowExists(10));
  EXPECT_EQ(cell(10, 1).character, ' ');
  EXPECT_EQ(document().lastRow, 1);
}

TEST_F(InterpreterTest, ScreenRowKeepsItsLow8Bits) {
  // The row-only form takes -1 unchecked. screenRow stores its low 8 bits, 255, while cursorRow
  // moves by -1 - 1 from row 1.
  interpretAnsiLine(kEsc + "[-1H");
  EXPECT_EQ(document().screenRow, 255);
  EXPECT_EQ(document().cursorRow, 0);  // 1 + (-1) - 1, then the line end
  interpretAnsiLine(kEsc + "[99HX");   // from 255 to 99: 156 rows up
  EXPECT_EQ(document().screenRow, 99);
  EXPECT_EQ(document().cursorRow, 0 + 99 - 255 + 1);
}

// Positions outside rows 1..1500 and columns 1..80 write and allocate nothing; the cursor
// moves as usual.
TEST_F(InterpreterTest, NothingIsWrittenOutsideTheDocument) {
  // Row 0 lies outside the table, so X and Y are dropped without allocating rows[0]; the line end
  // then takes cursorRow from 0 to 1.
  interpretAnsiLine(kEsc + "[0HXY");  // row 0
  EXPECT_FALSE(rowExists(0));
  EXPECT_EQ(document().lastRow, 1);
  EXPECT_EQ(document().cursorRow, 1);

  SetUp();
  interpretAnsiLine(kEsc + "[-5CabcdeZ");  // columns -4 .. 0 dropped, Z in column 1
  EXPECT_EQ(cell(1, 1).character, 'Z');
  EXPECT_EQ(cell(1, 2).character, 0);

  SetUp();
  // Clearing from column -4 still fills every valid column, 1 to 80.
  interpretAnsiLine(kEsc + "[-5C" + kEsc + "[K");
  EXPECT_EQ(cell(1, 1).character, ' ');
  EXPECT_EQ(cell(1, 80).character, ' ');

  SetUp();
  interpretAnsiLine(kEsc + "[-100D" + std::string(100, 'x'));  // column 101 and beyond
  EXPECT_FALSE(rowExists(1));
  EXPECT_FALSE(rowExists(2));
  EXPECT_EQ(document().lastRow, 1);
  EXPECT_EQ(document().cursorRow, 2);

  SetUp();
  // From column 101 no valid column is left, yet [K still allocates row 1, which keeps zeros.
  interpretAnsiLine(kEsc + "[-100D" + kEsc + "[K");
  EXPECT_TRUE(rowExists(1));
  EXPECT_EQ(cell(1, 80).character, 0);
}

TEST_F(InterpreterTest, LastRowStopsAtTheEndOfTheDocument) {
  // lastRow stops at kMaxDocumentRows while cursorRow counts on to 1601. [K on row 1601 writes and
  // allocates nothing, and [2J clears every row up to the table end and returns the cursor to row
  // 1 before the line end.
  for (int i = 0; i < 1600; ++i) interpretAnsiLine("A");
  EXPECT_EQ(document().lastRow, kMaxDocumentRows);
  EXPECT_EQ(document().cursorRow, 1601);
  EXPECT_EQ(cell(kMaxDocumentRows, 1).character, 'A');
  interpretAnsiLine(kEsc + "[K");  // row 1601: nothing
  interpretAnsiLine(kEsc + "[2J");
  EXPECT_EQ(cell(kMaxDocumentRows, 1).character, ' ');
  EXPECT_EQ(document().cursorRow, 2);
}

TEST_F(InterpreterTest, EnsureRowIgnoresRowsOutsideTheDocument) {
  // ensureRow allocates only rows 1..kMaxDocumentRows; -1, 0 and any row past the table are
  // no-ops.
  for (int row : {-1, 0, kMaxDocumentRows + 1, 32767}) ensureRow(row);
  EXPECT_FALSE(rowExists(0));
  ensureRow(kMaxDocumentRows);
  EXPECT_TRUE(rowExists(kMaxDocumentRows));
  // This mark lets the second call show that an existing row is not replaced.
  document().rows[kMaxDocumentRows]->cells[0].character = 'q';
  ensureRow(kMaxDocumentRows);  // an existing row is kept as it is
  EXPECT_EQ(cell(kMaxDocumentRows, 1).character, 'q');
}

TEST_F(InterpreterTest, CursorRowWrapsAt16Bits) {
  // Alternating row-only moves walk cursorRow down by 256 each pair without bound.
  std::string line;
  // After the first move, [-9H from screenRow 99 moves cursorRow by -9 - 99 = -108 and leaves
  // screenRow at 247. [99H then moves it by 99 - 247 = -148, so each pair moves 256 rows. Ten
  // lines of 30 pairs walk about 76800 rows, far past 16 bits.
  for (int i = 0; i < 30; ++i) line += kEsc + "[-9H" + kEsc + "[99H";
  for (int i = 0; i < 10; ++i) interpretAnsiLine(line + "X");
  EXPECT_LE(document().lastRow, kMaxDocumentRows);  // no overflow, nothing outside the table
}

}  // namespace
}  // namespace lvn
