/*
 * Checks the pack tools against packs built in memory. goodPack() and withSection() give a
 * 14-section pack that yields no finding, and a single section can be swapped in to raise exactly
 * one fault. analysePack is checked on its findings, its exit status and its per-section summary.
 * sectionFileLines and parseManifest are checked on the lines they return and the problems they
 * add. The round-trip tests write unpackPack's files into a TemporaryDirectory and require
 * buildPack to rebuild the same bytes.
 */
#include "common/pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "temp_directory.h"

namespace lvn::pack {
namespace {

using lvn::testing::readFile;
using lvn::testing::TemporaryDirectory;
using lvn::testing::writeFile;

// The separator line as it sits in the pack, with its CRLF; section() puts it after every
// section's lines.
constexpr char kSep[] = "\xF8\r\n";

// Each line gets CRLF and the separator follows, so section({"a", "b"}) is "a\r\nb\r\n" plus kSep,
// and a section of k lines takes k + 1 file lines.
std::string section(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes + kSep;
}

// A pack the menu shows without a fault: 14 sections of the kinds the menu expects.
std::string goodPack(int sections = 14) {
  std::string bytes;
  for (int n = 1; n <= sections; ++n) {
    // Sections 2 and 10 onward open with ESC and the rest hold plain text.
    const bool ansi = n == 2 || n >= 10;
    bytes += section(
        {ansi ? "\x1b[1;31mart " + std::to_string(n) : "text " + std::to_string(n), "second line"});
  }
  return bytes;
}

// Turns problems into the exact strings the cases compare against, in the same order.
std::vector<std::string> describeAll(const std::vector<Problem>& problems) {
  std::vector<std::string> lines;
  for (const Problem& problem : problems) lines.push_back(describe(problem));
  return lines;
}

std::string repeat(char c, std::size_t n) {
  return std::string(n, c);
}

// Section 3 of goodPack() starts on file line 7 (two lines and a separator per section).
std::string withSection(int n, const std::string& replacement) {
  std::string bytes;
  for (int i = 1; i <= 14; ++i) {
    if (i == n) {
      bytes += replacement;
    } else {
      const bool ansi = i == 2 || i >= 10;
      bytes += section(
          {ansi ? "\x1b[1;31mart " + std::to_string(i) : "text " + std::to_string(i), "second"});
    }
  }
  return bytes;
}

std::vector<std::string> manyLines(int count, const std::string& line) {
  return std::vector<std::string>(static_cast<std::size_t>(count), line);
}

// One case: the pack's bytes, the exact messages in order, and the exit status (0 for none, 1 for
// warnings only, 2 for any error).
struct BrokenPack {
  const char* fault;
  std::string bytes;
  std::vector<std::string> messages;
  int status;
};

TEST(PackCheck, EachFaultAloneGivesItsMessageAndStatus) {
  // Each search starts again from the front and removes the CR of the first remaining CRLF, so the
  // loop ends when no CR is left before an LF.
  std::string lineFeedsOnly = goodPack();
  for (std::size_t at; (at = lineFeedsOnly.find("\r\n")) != std::string::npos;) {
    lineFeedsOnly.erase(at, 1);
  }
  std::string strayLineFeed = goodPack();
  strayLineFeed.insert(strayLineFeed.find("text 3"), "joined\n");
  std::string noFinalSeparator = goodPack();
  // Drops the final "\xF8\r\n", 3 bytes.
  noFinalSeparator.resize(noFinalSeparator.size() - 3);
  // 76 x's and 4 sequence bytes make 80 characters, so the sequence is still open at column 80.
  const std::string cutAt80 = repeat('x', 76) + "\x1b[1;";
  const std::vector<BrokenPack> cases = {
      {"clean", goodPack(), {}, 0},
      {"long line",
       withSection(3, section({"ok", repeat('a', 93), repeat('b', 81)})),
       {"lvn.dat:8: error: section 3: line is 93 characters long; the menu keeps the first 80 "
        "(and 1 more line)"},
       2},
      {"data after 0x1A",
       goodPack() + "\x1aSAUCE00 trailing",
       {"lvn.dat:43: error: a 0x1A byte ends the readable text; the 16 bytes after it are never "
        "read"},
       2},
      {"fewer sections", goodPack(13), {"lvn.dat: error: 13 sections; the menu needs 14"}, 2},
      {"no final separator",
       noFinalSeparator,
       {"lvn.dat:41: error: section 14: ends at the end of the file without its separator line"},
       2},
      {"LF-only line ends",
       lineFeedsOnly,
       {"lvn.dat: error: line ends are LF only; the menu ends a line at CR and reads the whole "
        "file as one line"},
       2},
      {"one LF-only line end",
       strayLineFeed,
       {"lvn.dat:7: error: line ends in LF only; the menu joins it with the next line"},
       2},
      {"reader full", withSection(4, section(manyLines(249, "line"))), {}, 0},
      {"reader overflow",
       withSection(4, section(manyLines(250, "line"))),
       {"lvn.dat:10: warning: section 4: 250 lines; the reader holds 249 and the separator, the "
        "rest is never shown"},
       1},
      // The separator line is a row of its own, so 1499 lines fill the viewer's 1500 rows.
      {"document full", withSection(11, section(manyLines(1499, "x"))), {}, 0},
      {"document too long",
       withSection(11, section(manyLines(1500, "x"))),
       {"lvn.dat:31: warning: section 11: the document needs 1501 rows; the viewer keeps 1500"},
       1},
      {"sequence cut at 80",
       withSection(12, section({"\x1b[0m", cutAt80})),
       {"lvn.dat:35: warning: section 12: an escape sequence is cut at column 80"},
       1},
      {"ESC in a text",
       withSection(5, section({"plain", "\x1b[1mbold"})),
       {"lvn.dat:14: warning: section 5: a text section holds ESC; the reader shows it as a "
        "glyph"},
       1},
      // What the reader and the viewer will show wrongly.
      {"section 1's last line",
       withSection(1, section(manyLines(19, "line"))),
       {"lvn.dat:19: warning: section 1: the reader scrolls no further than line 18, so lines 19 "
        "to 19 are never shown"},
       1},
      {"section 1 of 18 lines is shown whole",
       withSection(1, section(manyLines(18, "line"))),
       {},
       0},
      {"section 1's unseen last line is blank",
       withSection(1, section({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
                               "o", "p", "q", "r", " "})),
       {},
       0},
      {"section 1 of 30 lines",
       withSection(1, section(manyLines(30, "line"))),
       {"lvn.dat:30: warning: section 1: the reader scrolls no further than line 29, so lines 30 "
        "to 30 are never shown"},
       1},
      {"a line of exactly 80",
       withSection(3, section({"ok", repeat('a', 80), repeat('b', 80)})),
       {"lvn.dat:8: warning: section 3: line is exactly 80 characters; the reader's row wraps and "
        "shows the next line one row further down (and 1 more line)"},
       1},
      {"79 characters fit", withSection(3, section({"ok", repeat('a', 79)})), {}, 0},
      {"a tab",
       withSection(4, section({"a\tb"})),
       {"lvn.dat:10: warning: section 4: a tab, which the reader shows as a circle glyph, not as "
        "spaces"},
       1},
      {"UTF-8 text",
       withSection(5, section({"plain", "caf\xc3\xa9 \xe2\x82\xac"})),
       {"lvn.dat:13: warning: section 5: the text is UTF-8; the menu shows each of its bytes as a "
        "code page 437 character, so accented letters and symbols come out as pairs of box and "
        "line glyphs"},
       1},
      {"code page 437 is no UTF-8", withSection(5, section({"\xb0\xb1\xdb caf\x82"})), {}, 0},
      {"an escape sequence split across lines",
       withSection(12, section({"\x1b[1;", "31mred"})),
       {"lvn.dat:34: warning: section 12: an escape sequence runs on past the line end; the viewer "
        "drops it, and its rest on the next line shows as text"},
       1},
      {"a sequence the viewer does not know",
       withSection(13, section({"ok", "\x1b[2Mgone\x1b[0m"})),
       {"lvn.dat:38: warning: section 13: ESC[2M is no sequence the viewer knows; it swallows the "
        "text after it up to the next of A B C D H J K f h m s u"},
       1},
      {"a blank line after the last separator",
       goodPack() + "  \r\n\r\n",
       {"lvn.dat:43: warning: 2 blank lines after the last separator; the menu never reads them"},
       1},
      {"extra sections",
       goodPack(16),
       {"lvn.dat: warning: sections 15 to 16 are never shown (a stray separator line?)"},
       1},
  };
  // Each case is analysed on its own. SCOPED_TRACE names the case in any failure, and the messages
  // must match exactly, in order.
  for (const BrokenPack& broken : cases) {
    SCOPED_TRACE(broken.fault);
    const PackReport report = analysePack(broken.bytes, "lvn.dat");
    EXPECT_EQ(describeAll(report.findings), broken.messages);
    EXPECT_EQ(checkStatus(report.findings), broken.status);
  }
}

TEST(PackCheck, SummaryTellsWhatTheMenuDoesWithEachSection) {
  const PackReport report =
      analysePack(withSection(13, section(manyLines(30, "\x1b[44m row"))), "lvn.dat");
  ASSERT_EQ(report.sections.size(), 14u);
  const SectionSummary& first = report.sections[0];
  EXPECT_EQ(first.item, "Lumivane #4");
  EXPECT_FALSE(first.shownAsAnsi);
  EXPECT_FALSE(first.hasEscape);
  // Section 1 is not treated as ANSI, so it is never loaded and its row counts stay 0.
  EXPECT_EQ(first.documentRows, 0);
  EXPECT_EQ(report.sections[1].item, "Contributors");
  EXPECT_TRUE(report.sections[1].shownAsAnsi);
  const SectionSummary& art = report.sections[12];
  EXPECT_EQ(art.item, "Zorvath's Picks > ANSI number 4");
  EXPECT_EQ(art.firstLine, 37);
  EXPECT_EQ(art.lines, 30);
  EXPECT_EQ(art.longestLine, 9u);
  EXPECT_EQ(art.documentRows, 31);  // 30 rows and the separator's
  EXPECT_EQ(art.firstText, "\x1b[44m row");
}

// One input file for sectionFileLines: its kind, whether --cut is set, and the lines and problem
// strings expected.
struct SectionFileCase {
  const char* what;
  SectionKind kind;
  std::string bytes;
  bool cut;
  std::vector<std::string> lines;
  std::vector<std::string> problems;
};

TEST(PackBuild, SectionFilesBecomeTheLinesTheMenuReads) {
  const std::vector<SectionFileCase> cases = {
      {"DOS line ends", SectionKind::text, "a\r\nb\r\n", false, {"a", "b"}, {}},
      {"Unix line ends", SectionKind::text, "a\nb\n", false, {"a", "b"}, {}},
      {"no final line end", SectionKind::text, "a\r\n\r\nb", false, {"a", "", "b"}, {}},
      {"empty file", SectionKind::text, "", false, {}, {}},
      {"SAUCE left out", SectionKind::ansi, "art\r\n\x1aSAUCE00\x01\x02", false, {"art"}, {}},
      {"final end mark in a text", SectionKind::text, "a\r\n\x1a", false, {"a"}, {}},
      {"0x1A inside a text",
       SectionKind::text,
       "a\nb\x1a\nc\n",
       false,
       {"a", "b"},
       {"s.txt:2: error: a 0x1A byte here would end the menu's reading of the whole file"}},
      {"separator inside",
       SectionKind::text,
       "a\n\xF8\nb\n",
       false,
       {"a", "\xF8", "b"},
       {"s.txt:2: error: this line is the section separator; the menu would end the section "
        "here"}},
      {"long line",
       SectionKind::ansi,
       repeat('z', 81) + "\n",
       false,
       {repeat('z', 81)},
       {"s.txt:1: error: line is 81 characters long; the menu keeps the first 80 (--cut cuts "
        "it)"}},
      {"long line with --cut",
       SectionKind::ansi,
       repeat('z', 81) + "\n",
       true,
       {repeat('z', 80)},
       {}},
  };
  for (const SectionFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with fresh problems and fresh options, so no problem carries over between
    // cases.
    std::vector<Problem> problems;
    BuildOptions options;
    options.cutLongLines = c.cut;
    EXPECT_EQ(sectionFileLines(c.bytes, c.kind, "s.txt", options, problems), c.lines);
    EXPECT_EQ(describeAll(problems), c.problems);
  }
}

TEST(PackBuild, ManifestLinesAndTheirFaults) {
  std::vector<Problem> problems;
  const std::vector<ManifestEntry> entries = parseManifest(
      "# comment\r\n\n  text  01 intro.txt \nansi 02.ans\nmovie 03.mp4\nansi\n", "m.txt", problems);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].kind, SectionKind::text);
  // Blanks around the name are trimmed, but the inner space stays.
  EXPECT_EQ(entries[0].file, "01 intro.txt");
  EXPECT_EQ(entries[0].line, 3);
  EXPECT_EQ(entries[1].kind, SectionKind::ansi);
  EXPECT_EQ(describeAll(problems),
            (std::vector<std::string>{
                "m.txt:5: error: expected 'text FILE' or 'ansi FILE', not 'movie 03.mp4'",
                "m.txt:6: error: expected 'text FILE' or 'ansi FILE', not 'ansi'"}));
}

// Writes each unpacked file, the manifest among them, under its own name in folder.
void writeUnpacked(const std::filesystem::path& folder, const std::vector<UnpackedFile>& files) {
  std::filesystem::create_directories(folder);
  for (const UnpackedFile& file : files) writeFile((folder / file.name).string(), file.bytes);
}

// Random packs of every byte a line may hold: unpack, then build, gives the same bytes.
TEST(PackRoundTrip, UnpackThenBuildGivesTheSameBytes) {
  TemporaryDirectory temp;
  // A fixed seed gives the same 20 packs on every run.
  std::mt19937 random(4);
  for (int pack = 0; pack < 20; ++pack) {
    SCOPED_TRACE(pack);
    std::string bytes;
    // 14 to 20 sections.
    const int sections = 14 + static_cast<int>(random() % 7);  // build refuses fewer
    for (int n = 0; n < sections; ++n) {
      std::vector<std::string> lines;
      const int count = static_cast<int>(random() % 12);
      for (int i = 0; i < count; ++i) {
        std::string line;
        // 0 to 80 characters, so no line goes past the menu's 80.
        const auto length = random() % 81;
        for (unsigned k = 0; k < length; ++k) {
          char c = static_cast<char>(random() % 256);
          // CR, LF and 0x1A would split the line or end the reading, so each of them becomes '.'.
          if (c == '\r' || c == '\n' || c == 0x1A) c = '.';
          line += c;
        }
        // A line equal to the separator would end the section early, so a space makes it differ.
        if (line == "\xF8") line += ' ';
        lines.push_back(line);
      }
      bytes += section(lines);
    }
    const std::filesystem::path folder = temp.path() / ("pack" + std::to_string(pack));
    writeUnpacked(folder, unpackPack(analysePack(bytes, "lvn.dat")));
    std::vector<Problem> problems;
    const std::string rebuilt = buildPack(folder.string(), {}, problems);
    // Warnings may come up in random bytes; an error would mean the rebuilt pack cannot be relied
    // on.
    for (const Problem& problem : problems) {
      EXPECT_EQ(problem.severity, Severity::warning) << describe(problem);
    }
    EXPECT_EQ(rebuilt, bytes);
  }
}

TEST(PackRoundTrip, DemoPack) {
  TemporaryDirectory temp;
  // LVN_SOURCE_DIR supplies the source tree's path; the test does not define it here.
  const std::string demo = readFile(LVN_SOURCE_DIR "/demo/lvn.dat");
  // An empty read would make the round trip pass trivially, so it is refused here.
  ASSERT_FALSE(demo.empty());
  writeUnpacked(temp.path() / "demo", unpackPack(analysePack(demo, "lvn.dat")));
  std::vector<Problem> problems;
  EXPECT_EQ(buildPack((temp.path() / "demo").string(), {}, problems), demo);
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(problems.empty()) << describe(problems.front());
}

TEST(PackBuild, MissingFileIsNamedWithItsManifestLine) {
  TemporaryDirectory temp;
  // The TemporaryDirectory is the current directory, so plain names land inside it.
  writeFile("manifest.txt", "text 01.txt\nansi gone.ans\n");
  writeFile("01.txt", "hello\n");
  std::vector<Problem> problems;
  // Building from "." makes every path in the messages start with "./".
  buildPack(".", {}, problems);
  // The too-few-sections error follows, so only the first problem is compared.
  ASSERT_GE(problems.size(), 1u);
  EXPECT_EQ(describe(problems[0]),
            "./manifest.txt:2: error: section 2: ./gone.ans: No such file or "
            "directory");
  EXPECT_EQ(checkStatus(problems), 2);
}

}  // namespace
}  // namespace lvn::pack
