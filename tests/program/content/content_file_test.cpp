/*
 * Tests the content reader on a content file written into a temporary directory, through the
 * reader table (`readTextSection`), the work-file extractor (`extractAnsiSection`) and the line
 * callback (`copySection`). Each path first needs `openContentFile` or `openContentMemory`, and
 * the callers then blank `currentLine`, as the fixture helpers do, because the section search
 * reads that shared field. The cases cover sections ended by a lone 0xF8 line, lines cut to 80
 * characters, the 250-entry table limit, end-of-file and end-mark handling, and the runtime errors
 * raised for files that cannot be opened or created.
 */
#include "program/content/content_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/runtime_error.h"
#include "program/ansi/document.h"
#include "temp_directory.h"

namespace lvn {
namespace {

using testing::readFile;
using testing::TemporaryDirectory;
using testing::writeFile;

const std::string kSep = "\xF8";

// Puts CR LF after every line, the last one included, so a file built this way always ends with a
// line end. Cases that need a final line without one append raw text after the joined lines.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class ContentFileTest : public ::testing::Test {
 protected:
  // The content state is reset before and after each test so an open file or a leftover
  // `currentLine` cannot carry into the next test. TearDown also frees any document that
  // `loadAnsiFile` built.
  void SetUp() override { resetContentFileState(); }
  void TearDown() override {
    resetContentFileState();
    releaseDocument();
  }

  // One menu item reading a text section, as the shell runs it.
  std::vector<std::string> readSection(int n) {
    // Entry 0 of the table is never filled, so the section occupies entries 1 through fillIndex -
    // 1. For example, {a, b, c, sep} gives a fill index of 5 and a slice of 4 entries.
    ReaderLines lines;
    openContentFile();
    const int fillIndex = readTextSection(n, lines);
    contentFileState().currentLine = " ";
    return {lines.begin() + 1, lines.begin() + fillIndex};
  }
  std::string extractSection(int n) {
    openContentFile();
    extractAnsiSection(n);
    contentFileState().currentLine = " ";
    return readFile("DaANSI");
  }

  TemporaryDirectory directory_;
};

// Each call reopens the file and searches again from the top, so reading section 1 after section 3
// still finds "one". The separator line stays part of the section it closes.
TEST_F(ContentFileTest, ReadsEachSectionWithItsSeparator) {
  writeFile("lvn.dat", joinLines({"one", kSep, "two a", "", "two b", kSep, "three", kSep}));
  using Lines = std::vector<std::string>;
  EXPECT_EQ(readSection(1), (Lines{"one", kSep}));
  EXPECT_EQ(readSection(2), (Lines{"two a", "", "two b", kSep}));
  EXPECT_EQ(readSection(3), (Lines{"three", kSep}));
  EXPECT_EQ(readSection(1), (Lines{"one", kSep})) << "every item starts from the top again";
}

TEST_F(ContentFileTest, FillIndexIsEntriesPlusOne) {
  writeFile("lvn.dat", joinLines({"a", "b", "c", kSep}));
  ReaderLines lines;
  openContentFile();
  EXPECT_EQ(readTextSection(1, lines), 5);
  EXPECT_EQ(lines[4], kSep);
  // Reading a section to its separator closes the content file.
  EXPECT_FALSE(contentFileState().contentFile.isOpen());
}

// Doubled, padded or prefixed 0xF8 bytes are ordinary lines, so section 1 keeps all five lines up
// to the lone 0xF8 line.
TEST_F(ContentFileTest, OnlyALoneF8IsASeparator) {
  writeFile("lvn.dat",
            joinLines({kSep + kSep, " " + kSep, kSep + " ", "x" + kSep, kSep, "second", kSep}));
  using Lines = std::vector<std::string>;
  EXPECT_EQ(readSection(1), (Lines{kSep + kSep, " " + kSep, kSep + " ", "x" + kSep, kSep}));
  EXPECT_EQ(readSection(2), (Lines{"second", kSep}));
}

TEST_F(ContentFileTest, LongLinesAreCutTo80InTheReaderAndInTheWorkFile) {
  const std::string longLine = std::string(80, 'a') + std::string(40, 'b');
  // A separator hidden beyond column 80 is not seen; one at column 1 of its own line is.
  writeFile("lvn.dat", joinLines({longLine, std::string(80, 'c') + "\r" + kSep, kSep}));
  const std::vector<std::string> lines = readSection(1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(80, 'a'));
  EXPECT_EQ(lines[1], std::string(80, 'c'));
  EXPECT_EQ(lines[2], kSep);
  EXPECT_EQ(extractSection(1), joinLines({std::string(80, 'a'), std::string(80, 'c'), kSep}));
}

TEST_F(ContentFileTest, ExtractWritesTheSectionWithCrLfAndItsSeparator) {
  // In section 2, the bare CR after the reset sequence splits the line, while the bare LF after
  // "plain" stays inside its line. The extractor then writes each line, separator included, with
  // CR LF, and escape bytes pass through unchanged.
  writeFile("lvn.dat", "text\r\n" + kSep + "\r\n\x1b[1;31mRED\x1b[0m\rplain\n\r\n" + kSep +
                           "\r\nlast\r\n" + kSep + "\r\n");
  EXPECT_EQ(extractSection(2), "\x1b[1;31mRED\x1b[0m\r\nplain\n\r\n" + kSep + "\r\n");
  EXPECT_EQ(extractSection(3), "last\r\n" + kSep + "\r\n");
  EXPECT_FALSE(contentFileState().extractFile.isOpen());
}

// Content in memory, handed line by line, gives exactly what the work file would hold.
TEST_F(ContentFileTest, CopySectionHandsOverWhatExtractWrites) {
  const std::string content = "text\r\n" + kSep + "\r\n\x1b[1;31mRED\rplain\n\r\n" +
                              std::string(90, 'x') + "\r\n" + kSep + "\r\nlast";
  writeFile("lvn.dat", content);
  // Section 2 has "\x1b[1;31mRED", "plain\n", the 90 x's cut to 80, and the separator, which makes
  // 4 lines. Section 3 is "last" with no line end, and section 4 does not exist.
  const int lineCounts[] = {2, 4, 1, 0};  // the last section has no separator, then none
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    std::string handed;
    openContentMemory(content, "lvn.dat");
    const int count = copySection(n, [&handed](std::string_view line) {
      handed.append(line);
      handed += "\r\n";
    });
    contentFileState().currentLine = " ";
    EXPECT_FALSE(contentFileState().contentFile.isOpen());
    EXPECT_EQ(handed, extractSection(n));
    EXPECT_EQ(count, lineCounts[n - 1]);
  }
}

// Creating the work file truncates it, so none of the 1000 old bytes trail the new section.
TEST_F(ContentFileTest, ExtractTruncatesAnOldWorkFile) {
  writeFile("DaANSI", std::string(1000, 'z'));
  writeFile("lvn.dat", joinLines({"new", kSep}));
  EXPECT_EQ(extractSection(1), joinLines({"new", kSep}));
}

TEST_F(ContentFileTest, TheSeparatorShowsOnItsOwnRowInTheDocument) {
  writeFile("lvn.dat", joinLines({"x", kSep, "AB", "CD", kSep}));
  extractSection(2);
  ASSERT_TRUE(loadAnsiFile("DaANSI"));
  // Section 2 loads as rows 1 to 3 (AB, CD, separator). The separator is kept as the character
  // 0xF8 in the first cell of row 3, with nothing after it.
  EXPECT_EQ(document().rows[3]->cells[0].character, 0xF8);
  EXPECT_EQ(document().rows[3]->cells[1].character, 0);
}

// The end of the file ends the search and the section: no hang, and a defined result.
TEST_F(ContentFileTest, TheEndOfTheFileEndsSearchAndSection) {
  struct Case {
    const char* name;
    std::string file;
    int section;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"empty file", "", 1, {}},
      {"section after the last", joinLines({"a", kSep}), 2, {}},
      {"far beyond the last", joinLines({"a", kSep, "b", kSep}), 9, {}},
      {"no separator at all", joinLines({"a", "b"}), 2, {}},
      {"last section without separator", joinLines({"a", kSep, "b", "c"}), 2, {"b", "c"}},
      {"last line without line end", joinLines({"a", kSep}) + "b", 2, {"b"}},
      {"end mark cuts the section",
       joinLines({"a", kSep, "b"}) + "\x1a" + joinLines({"c", kSep}),
       2,
       {"b"}},
      {"section 0 runs through the counter", joinLines({"a", kSep}), 0, {}},
  };
  for (const Case& c : cases) {
    // Reset for each case, because the fixture resets only once per test.
    resetContentFileState();
    writeFile("lvn.dat", c.file);
    EXPECT_EQ(readSection(c.section), c.lines) << c.name;
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\r\n";
    EXPECT_EQ(extractSection(c.section), expected) << c.name;
  }
}

TEST_F(ContentFileTest, AMissingSectionLeavesTheReaderTableAlone) {
  writeFile("lvn.dat", joinLines({"a", kSep}));
  ReaderLines lines;
  lines[1] = "old";
  openContentFile();
  // Section 5 does not exist, so the fill index stays 1 and no entry is written. The stale "old"
  // stays because the table is not cleared.
  EXPECT_EQ(readTextSection(5, lines), 1);
  EXPECT_EQ(lines[1], "old");
}

TEST_F(ContentFileTest, ALongSectionFillsAtMost250Entries) {
  std::vector<std::string> section;
  for (int i = 1; i <= 300; ++i) section.push_back(std::to_string(i));
  section.push_back(kSep);
  section.push_back("next");
  section.push_back(kSep);
  writeFile("lvn.dat", joinLines(section));
  ReaderLines lines;
  openContentFile();
  EXPECT_EQ(readTextSection(1, lines), kReaderLineCount + 1);
  EXPECT_EQ(lines[250], "250");
  EXPECT_TRUE(lines[0].empty());

  // Exactly 249 lines and the separator still fit.
  section.erase(section.begin() + 249, section.begin() + 300);
  writeFile("lvn.dat", joinLines(section));
  // The capped read stopped in the middle of section 1, so `currentLine` must be blanked before
  // the next search.
  contentFileState().currentLine = " ";
  openContentFile();
  EXPECT_EQ(readTextSection(1, lines), 251);
  EXPECT_EQ(lines[250], kSep);
}

TEST_F(ContentFileTest, ASeparatorLeftInCurrentLineSkipsWithoutReading) {
  // The callers must blank currentLine; if they do not, the search counts a section it never
  // read, exactly as the loop is written.
  writeFile("lvn.dat", joinLines({"one", kSep, "two", kSep}));
  contentFileState().currentLine = kSep;
  ReaderLines lines;
  openContentFile();
  // With 0xF8 already in `currentLine`, the search counts section 1 as passed without reading it,
  // so asking for section 2 returns section 1's "one" and separator. The fill index is 3.
  EXPECT_EQ(readTextSection(2, lines), 3);
  EXPECT_EQ(lines[1], "one");
}

TEST_F(ContentFileTest, FileFailuresAreRuntimeErrors) {
  try {
    openContentFile();
    FAIL() << "no error for a missing lvn.dat";
  } catch (const RuntimeErrorReport& report) {
    EXPECT_EQ(report.number, kErrorFileNotFound);
    EXPECT_EQ(report.location, "openContentFile");
    EXPECT_EQ(report.reason, "lvn.dat: No such file or directory");
  }

  writeFile("lvn.dat", joinLines({"a", kSep}));
  // A directory named DaANSI makes creating the work file fail, which is reported as access denied
  // with the path in the reason.
  std::filesystem::create_directory("DaANSI");
  openContentFile();
  try {
    extractAnsiSection(1);
    FAIL() << "no error for a work file that cannot be created";
  } catch (const RuntimeErrorReport& report) {
    EXPECT_EQ(report.number, kErrorAccessDenied);
    EXPECT_EQ(report.location, "extractAnsiSection");
    EXPECT_NE(report.reason.find("DaANSI"), std::string::npos);
  }
}

}  // namespace
}  // namespace lvn
