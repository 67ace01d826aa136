/*
 * Tests the ANSI art loader: loadAnsiFile and loadAnsiText parse bytes into the global document, a
 * table of rows indexed by row number whose entries stay null until allocated, each row holding
 * character and attribute cells. A successful load allocates rows 1 to lastRow, with lastRow at
 * least 25 and at most kMaxDocumentRows, and releaseDocument frees the rows but keeps lastRow. The
 * fixture releases before and after each test so none sees another's rows, and files are written
 * and loaded by bare name while directory_ exists.
 */
#include "program/ansi/document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "temp_directory.h"

namespace lvn {
namespace {

using testing::TemporaryDirectory;
using testing::writeFile;

const std::string kEsc = "\x1b";

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { releaseDocument(); }
  void TearDown() override { releaseDocument(); }

  // Rows are indexed directly by row number; a null entry means the row was never allocated or has
  // been released.
  static bool rowExists(int row) {
    return document().rows[static_cast<std::size_t>(row)] != nullptr;
  }
  // Columns are 1-based, so column 1 is cells[0]; the row must already exist.
  static DocumentCell cell(int row, int column) {
    return document()
        .rows[static_cast<std::size_t>(row)]
        ->cells[static_cast<std::size_t>(column - 1)];
  }
  // A zero row holds character 0 and attribute 0 in every cell, unlike written text, which carries
  // attribute 7 by default.
  static bool rowIsZero(int row) {
    for (const DocumentCell& c : document().rows[static_cast<std::size_t>(row)]->cells) {
      if (c.character != 0 || c.attribute != 0) return false;
    }
    return true;
  }

  TemporaryDirectory directory_;
};

// Even with no bytes, rows 1 to 25 are allocated and zeroed, and row 26 is not.
TEST_F(LoaderTest, EmptyFileGives25ZeroRows) {
  writeFile("empty.ans", "");
  ASSERT_TRUE(loadAnsiFile("empty.ans"));
  EXPECT_EQ(document().lastRow, 25);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(rowExists(row) && rowIsZero(row)) << row;
  EXPECT_FALSE(rowExists(26));
}

TEST_F(LoaderTest, ShortContentIsPaddedTo25Rows) {
  writeFile("short.ans", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  ASSERT_TRUE(loadAnsiFile("short.ans"));
  EXPECT_EQ(document().lastRow, 25);
  EXPECT_EQ(cell(7, 1).character, '7');
  for (int row = 8; row <= 25; ++row) EXPECT_TRUE(rowIsZero(row)) << row;
}

// A carriage return ends a line and a line feed right after it is consumed, so "c\nd" stays on row
// 3 with the line feed stored as a cell.
TEST_F(LoaderTest, LinesEndAtCarriageReturnWithAnOptionalLineFeed) {
  writeFile("ends.ans", "a\r\nb\rc\nd");
  ASSERT_TRUE(loadAnsiFile("ends.ans"));
  EXPECT_EQ(cell(1, 1).character, 'a');
  EXPECT_EQ(cell(2, 1).character, 'b');
  EXPECT_EQ(cell(3, 1).character, 'c');
  EXPECT_EQ(cell(3, 2).character, '\n');  // a lone line feed is a plain character
  EXPECT_EQ(cell(3, 3).character, 'd');
}

// Byte 0x1A ends the parse, so the clear-screen sequence and the lines after it never reach the
// document.
TEST_F(LoaderTest, NothingAfterTheEndMarkIsInterpreted) {
  writeFile("eof.ans", "visible\r\n\x1a" + kEsc + "[2J" + "hidden\r\nmore\r\n");
  ASSERT_TRUE(loadAnsiFile("eof.ans"));
  EXPECT_EQ(cell(1, 1).character, 'v');
  EXPECT_TRUE(rowIsZero(2));
  EXPECT_TRUE(rowIsZero(3));
}

// Only 255 of the 300 characters are kept and they wrap over 80-column rows: 255 = 3 × 80 + 15, so
// the last kept character, index 254, lands on row 4 column 15 and column 16 stays zero.
TEST_F(LoaderTest, LongLinesKeepTheirFirst255Characters) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
  writeFile("long.ans", line + "\r\nZ\r\n");
  ASSERT_TRUE(loadAnsiFile("long.ans"));
  EXPECT_EQ(cell(4, 15).character, static_cast<std::uint8_t>(line[254]));
  EXPECT_EQ(cell(4, 16).character, 0);
  EXPECT_EQ(cell(5, 1).character, 'Z');
}

// The first file sets attributes, moves to row 5 column 5, saves the cursor and reaches row 41;
// the second restores and writes 'X', which still lands at row 1 column 1 with attribute 7 and
// lastRow 25.
TEST_F(LoaderTest, EachLoadStartsFromTheDefaultState) {
  writeFile("first.ans", std::string(40, '\r') + kEsc + "[1;5;31;44m" + kEsc + "[5;5H" + kEsc +
                             "[s" + std::string(30, 'x') + "\r\n");
  writeFile("second.ans", kEsc + "[uX\r\n");
  ASSERT_TRUE(loadAnsiFile("first.ans"));
  releaseDocument();
  ASSERT_TRUE(loadAnsiFile("second.ans"));
  EXPECT_EQ(cell(1, 1).character, 'X');
  EXPECT_EQ(cell(1, 1).attribute, 7);
  EXPECT_EQ(document().lastRow, 25);
  for (int row = 2; row <= 25; ++row) EXPECT_TRUE(rowIsZero(row)) << row;
}

// No release happens between the loads, yet column 2 of row 1 is zero instead of the first file's
// 'x'.
TEST_F(LoaderTest, ALoadWithoutReleaseStillShowsNothingOfThePreviousFile) {
  writeFile("first.ans", std::string(70, 'x') + "\r\n");
  writeFile("second.ans", "y\r\n");
  ASSERT_TRUE(loadAnsiFile("first.ans"));
  ASSERT_TRUE(loadAnsiFile("second.ans"));
  EXPECT_EQ(cell(1, 1).character, 'y');
  EXPECT_EQ(cell(1, 2).character, 0);
}

// A failed open allocates no rows and leaves lastRow and cursorRow at 1.
TEST_F(LoaderTest, MissingFileGivesFalseAndNoRows) {
  EXPECT_FALSE(loadAnsiFile("absent.ans"));
  EXPECT_EQ(document().lastRow, 1);
  EXPECT_EQ(document().cursorRow, 1);
  for (int row = 1; row <= 25; ++row) EXPECT_FALSE(rowExists(row));
}

// Of 1700 lines only kMaxDocumentRows are kept, every one of them allocated, and the last holds
// the 'l' of "line".
TEST_F(LoaderTest, FilesPastTheTableStopAtRow1500) {
  std::string text;
  for (int i = 0; i < 1700; ++i) text += "line\r\n";
  writeFile("tall.ans", text);
  ASSERT_TRUE(loadAnsiFile("tall.ans"));
  EXPECT_EQ(document().lastRow, kMaxDocumentRows);
  for (int row = 1; row <= kMaxDocumentRows; ++row) ASSERT_TRUE(rowExists(row)) << row;
  EXPECT_EQ(cell(kMaxDocumentRows, 1).character, 'l');
}

// Thirty carriage returns put 'x' on row 31, so lastRow is 31, and it stays 31 after the rows are
// freed.
TEST_F(LoaderTest, ReleaseKeepsLastRow) {
  writeFile("a.ans", std::string(30, '\r') + "x\r\n");
  ASSERT_TRUE(loadAnsiFile("a.ans"));
  EXPECT_EQ(document().lastRow, 31);
  releaseDocument();
  EXPECT_EQ(document().lastRow, 31);
  for (int row = 1; row <= 31; ++row) EXPECT_FALSE(rowExists(row));
}

// lastRow is the value the load must report for the case.
struct OddityCase {
  const char* name;
  std::string text;
  int markerRow;  // where the one 'X' lands; 0 when it lands nowhere
  int markerColumn;
  int lastRow;
};

// Whatever an art file holds, the load ends with rows 1 to lastRow, lastRow 25 to 1500, and
// the marker where the rules put it.
TEST_F(LoaderTest, EscapeSequenceOdditiesLoadToADefinedDocument) {
  const std::string crlf = "\r\n";
  std::string manyLines;
  for (int i = 0; i < 3000; ++i) manyLines += crlf;
  // For example "$a;$14H" moves to row 10 column 20, the hexadecimal values of a and 14, while a
  // row number past 32 bits still leaves 'X' in row 1 column 5.
  const OddityCase cases[] = {
      {"ESC ending a line", "ab" + kEsc + crlf + "X", 2, 1, 25},
      {"ESC ending a line after [", "ab" + kEsc + "[" + crlf + "X", 2, 1, 25},
      {"three ESCs", kEsc + kEsc + kEsc + "[5CX", 1, 1, 25},
      {"a sequence cut at 255 characters", kEsc + "[" + std::string(300, '1') + "H" + crlf + "X", 2,
       1, 25},
      {"a row past 32 bits", kEsc + "[99999999999;5HX", 1, 5, 25},
      {"hexadecimal parameters", kEsc + "[$a;$14HX", 10, 20, 25},
      {"a count of -32768", kEsc + "[-32768AX", 0, 0, 25},
      {"row 0", kEsc + "[0HX", 0, 0, 25},
      {"NUL, bell and backspace are cells", std::string("\0\a\bX", 4), 1, 4, 25},
      {"an unknown letter runs on to the next final", kEsc + "[5nabcmX", 1, 1, 25},
      {"a private mode without a final eats the line", kEsc + "[?25lX" + crlf + "Y", 0, 0, 25},
      {"SO ends a sequence", kEsc + "[5\x0eX", 1, 1, 25},
      {"restore without save", kEsc + "[10C" + kEsc + "[uX", 1, 1, 25},
      {"save, 3000 lines, restore", kEsc + "[s" + manyLines + kEsc + "[uX", 1, 1, 25},
      {"3000 lines, then a character", manyLines + "X", 0, 0, kMaxDocumentRows},
      {"3000 cursor-down lines",
       [] {
         std::string text;
         for (int i = 0; i < 3000; ++i) text += "\x1b[25B.\r\n";
         return text + "X";
       }(),
       0, 0, kMaxDocumentRows},
      {"a line of 160000 characters keeps 255", std::string(80 * 2000, '.') + "X", 0, 0, 25},
  };
  // Cases load one after another without a release, so each case also checks that a load starts
  // afresh.
  for (const OddityCase& c : cases) {
    SCOPED_TRACE(c.name);
    loadAnsiText(c.text);
    const AnsiDocument& doc = document();
    EXPECT_EQ(doc.lastRow, c.lastRow);
    for (int row = 1; row <= doc.lastRow; ++row) ASSERT_TRUE(rowExists(row)) << row;
    int markerRow = 0;
    int markerColumn = 0;
    // The search covers the whole table, not only rows up to lastRow, and the last 'X' found wins;
    // 0 means none was found.
    for (int row = 1; row <= kMaxDocumentRows; ++row) {
      if (!rowExists(row)) continue;
      for (int column = 1; column <= kDocumentColumns; ++column) {
        if (cell(row, column).character == 'X') {
          markerRow = row;
          markerColumn = column;
        }
      }
    }
    EXPECT_EQ(markerRow, c.markerRow);
    EXPECT_EQ(markerColumn, c.markerColumn);
  }
}

// The same bytes loaded from memory and from a file give the same document, line ends,
// end mark and cut included.
TEST_F(LoaderTest, TextInMemoryLoadsExactlyAsAFile) {
  // The cases cover empty input, each kind of line end, the end mark, attributes with a long line
  // and a jump to row 40, and a NUL with a stray carriage return.
  const std::string longLine(300, 'x');
  const std::string cases[] = {
      "",
      "a\r\nb\rc\nd",
      "one\r\n\x1atwo\r\n",
      kEsc + "[1;33mlit" + kEsc + "[5C" + longLine + "\r\n" + kEsc + "[40;1H!",
      std::string("\r\n", 2) + std::string(1, '\0') + "\r",
  };
  for (const std::string& text : cases) {
    writeFile("same.ans", text);
    ASSERT_TRUE(loadAnsiFile("same.ans"));
    // Copies of the file-loaded rows are kept because loadAnsiText replaces the rows they came
    // from.
    std::vector<DocumentRow> fromFile;
    const int fileLastRow = document().lastRow;
    for (int row = 1; row <= fileLastRow; ++row) {
      fromFile.push_back(*document().rows[static_cast<std::size_t>(row)]);
    }
    loadAnsiText(text);
    ASSERT_EQ(document().lastRow, fileLastRow) << text;
    for (int row = 1; row <= fileLastRow; ++row) {
      const DocumentRow& loaded = *document().rows[static_cast<std::size_t>(row)];
      EXPECT_EQ(0, std::memcmp(&loaded, &fromFile[static_cast<std::size_t>(row - 1)],
                               sizeof(DocumentRow)))
          << "row " << row << " of " << text;
    }
    // The memory load must allocate no row beyond the lastRow that the file load reported.
    EXPECT_FALSE(rowExists(fileLastRow + 1));
  }
}

}  // namespace
}  // namespace lvn
