/*
 * Checks the ANSI loader through the shared document(): rows are indexed from 1 and hold cells
 * addressed by 1-based column, and releaseDocument frees them. The cases fix the loader's rules:
 * at least 25 rows, a carriage return with an optional line feed ending each line, nothing read
 * past the 0x1A end mark, and lines cut after 255 characters. They also fix a cap of
 * kMaxDocumentRows rows and no state carried from one load to the next. SetUp and TearDown both
 * release the document so no test sees another's rows.
 */
#include "ansi/document.h"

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

  static bool rowExists(int row) {
    // A row that was never loaded, or was released, is a null pointer in the table.
    return document().rows[static_cast<std::size_t>(row)] != nullptr;
  }
  static DocumentCell cell(int row, int column) {
    // Columns are 1-based here, so column 1 is cells[0].
    return document()
        .rows[static_cast<std::size_t>(row)]
        ->cells[static_cast<std::size_t>(column - 1)];
  }
  // The loader's blank fill is all zero, character and attribute alike; a space with attribute 7
  // would not count as blank.
  static bool rowIsZero(int row) {
    for (const DocumentCell& c : document().rows[static_cast<std::size_t>(row)]->cells) {
      if (c.character != 0 || c.attribute != 0) return false;
    }
    return true;
  }

  TemporaryDirectory directory_;
};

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

TEST_F(LoaderTest, LinesEndAtCarriageReturnWithAnOptionalLineFeed) {
  writeFile("ends.ans", "a\r\nb\rc\nd");
  ASSERT_TRUE(loadAnsiFile("ends.ans"));
  EXPECT_EQ(cell(1, 1).character, 'a');
  EXPECT_EQ(cell(2, 1).character, 'b');
  EXPECT_EQ(cell(3, 1).character, 'c');
  EXPECT_EQ(cell(3, 2).character, '\n');  // a lone line feed is a plain character
  EXPECT_EQ(cell(3, 3).character, 'd');
}

TEST_F(LoaderTest, NothingAfterTheEndMarkIsInterpreted) {
  writeFile("eof.ans", "visible\r\n\x1a" + kEsc + "[2J" + "hidden\r\nmore\r\n");
  ASSERT_TRUE(loadAnsiFile("eof.ans"));
  EXPECT_EQ(cell(1, 1).character, 'v');
  EXPECT_TRUE(rowIsZero(2));
  EXPECT_TRUE(rowIsZero(3));
}

TEST_F(LoaderTest, LongLinesKeepTheirFirst255Characters) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
  writeFile("long.ans", line + "\r\nZ\r\n");
  ASSERT_TRUE(loadAnsiFile("long.ans"));
  // The loader wraps at 80 columns: 255 characters fill rows 1 to 3 (240 cells) and 15 cells of
  // row 4, so index 254 lands at row 4, column 15 and column 16 stays empty.
  EXPECT_EQ(cell(4, 15).character, static_cast<std::uint8_t>(line[254]));
  EXPECT_EQ(cell(4, 16).character, 0);
  EXPECT_EQ(cell(5, 1).character, 'Z');
}

TEST_F(LoaderTest, EachLoadStartsFromTheDefaultState) {
  // The first file reaches row 41, sets bold, blink and colours, moves to 5;5 and saves the
  // cursor; the second restores the cursor and writes X, which lands at row 1 with attribute 7
  // only if nothing carried over.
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

TEST_F(LoaderTest, ALoadWithoutReleaseStillShowsNothingOfThePreviousFile) {
  writeFile("first.ans", std::string(70, 'x') + "\r\n");
  writeFile("second.ans", "y\r\n");
  ASSERT_TRUE(loadAnsiFile("first.ans"));
  ASSERT_TRUE(loadAnsiFile("second.ans"));
  EXPECT_EQ(cell(1, 1).character, 'y');
  EXPECT_EQ(cell(1, 2).character, 0);
}

TEST_F(LoaderTest, MissingFileGivesFalseAndNoRows) {
  EXPECT_FALSE(loadAnsiFile("absent.ans"));
  EXPECT_EQ(document().lastRow, 1);
  EXPECT_EQ(document().cursorRow, 1);
  for (int row = 1; row <= 25; ++row) EXPECT_FALSE(rowExists(row));
}

TEST_F(LoaderTest, FilesPastTheTableStopAtRow1500) {
  std::string text;
  // 1700 lines, more than the table holds, so the load must stop at the last row rather than run
  // past it.
  for (int i = 0; i < 1700; ++i) text += "line\r\n";
  writeFile("tall.ans", text);
  ASSERT_TRUE(loadAnsiFile("tall.ans"));
  EXPECT_EQ(document().lastRow, kMaxDocumentRows);
  for (int row = 1; row <= kMaxDocumentRows; ++row) ASSERT_TRUE(rowExists(row)) << row;
  EXPECT_EQ(cell(kMaxDocumentRows, 1).character, 'l');
}

TEST_F(LoaderTest, ReleaseKeepsLastRow) {
  // Thirty carriage returns end thirty lines, putting x on row 31, past the 25-row minimum.
  writeFile("a.ans", std::string(30, '\r') + "x\r\n");
  ASSERT_TRUE(loadAnsiFile("a.ans"));
  EXPECT_EQ(document().lastRow, 31);
  releaseDocument();
  EXPECT_EQ(document().lastRow, 31);
  for (int row = 1; row <= 31; ++row) EXPECT_FALSE(rowExists(row));
}

// The same bytes loaded from memory and from a file give the same document, line ends,
// end mark and cut included.
TEST_F(LoaderTest, TextInMemoryLoadsExactlyAsAFile) {
  const std::string longLine(300, 'x');
  // The cases cover an empty file, mixed line ends, the end mark, colour and cursor-forward codes
  // around a cut line, a cursor move to row 40, and a NUL byte built with explicit lengths so it
  // stays inside the string.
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
    // The rows are copied out before loadAnsiText replaces them.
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
    // The text load must not leave a row beyond the file's last row.
    EXPECT_FALSE(rowExists(fileLastRow + 1));
  }
}

}  // namespace
}  // namespace lvn
