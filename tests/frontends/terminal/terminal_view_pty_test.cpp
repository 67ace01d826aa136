// What the terminal front-end draws, read back through libvterm at 16, 256 and 24-bit colour
// and at two terminal sizes: after every viewer step, jump, display switch and a resize, each
// cell of the screen must show the document rows the viewer is on, in the DAC's colours.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pty_terminal.h"
#include "temp_directory.h"

namespace lvn::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kDocumentRows = 120;
// The line end after the last row starts one more, empty row.
constexpr int kLastRow = kDocumentRows + 1;

enum class Mode { normal, gray, plain };

constexpr CellColor kBlack{0, 0, 0, false};
constexpr CellColor kLightGray{170, 170, 170, false};
constexpr CellColor kBlue{0, 0, 170, false};
// The gray palette: each DAC entry's components averaged (6-bit), shown as 8-bit.
constexpr CellColor kGrayOfLightGray{170, 170, 170, false};
constexpr CellColor kGrayOfBlue{57, 57, 57, false};

struct Depth {
  const char* name;
  std::string term;
  std::string colorTerm;
  bool answerDirectColor;
  int tolerance;      // per component: 0 exact, 10 for the 256-colour table
  bool paletteIndex;  // 16 colours: the terminal's own colour of the expected index
};

struct ViewCase {
  Depth depth;
  int columns;
  int rows;
};

// Shown by name in test listings instead of as an object dump.
void PrintTo(const ViewCase& view, std::ostream* out) {
  *out << view.depth.name << " " << view.columns << "x" << view.rows;
}

class TerminalViewTest : public ::testing::TestWithParam<ViewCase> {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(LVN_BINARY_DIR) + "/lvn")) {
      GTEST_SKIP() << "lvn is not built";
    }
    writeFile("lvn.dat", numberedPack(kDocumentRows));
  }

  // What a colour looks like on this terminal: at 16 colours, the terminal's own colour of the
  // ANSI index the DAC colour was given (libvterm keeps its palette; OSC 4 is checked apart).
  CellColor shownAs(PtyTerminal& terminal, CellColor color) {
    if (!GetParam().depth.paletteIndex) return color;
    if (color == kBlack) return terminal.paletteColor(0);
    if (color == kBlue) return terminal.paletteColor(4);
    return terminal.paletteColor(7);
  }

  bool near(CellColor a, CellColor b) {
    int t = GetParam().depth.tolerance;
    return std::abs(a.red - b.red) <= t && std::abs(a.green - b.green) <= t &&
           std::abs(a.blue - b.blue) <= t;
  }

  // Compares the whole 80x25 screen, in the middle of the terminal, with document rows
  // top..top+24 in `mode`; around it the terminal must be black.
  ::testing::AssertionResult showsRows(PtyTerminal& terminal, int top, Mode mode) {
    const bool colours = !(GetParam().depth.paletteIndex && mode == Mode::gray);
    const int rowOffset = (terminal.rows() - 25) / 2;
    const int columnOffset = (terminal.columns() - 80) / 2;
    for (int r = 0; r < terminal.rows(); ++r) {
      for (int c = 0; c < terminal.columns(); ++c) {
        if (r >= rowOffset && r < rowOffset + 25 && c >= columnOffset && c < columnOffset + 80) {
          continue;
        }
        ScreenCellView cell = terminal.cell(r, c);
        if (cell.codePoint != ' ' || cell.background.isDefault ||
            !near(cell.background, shownAs(terminal, kBlack))) {
          return ::testing::AssertionFailure()
                 << "outside the screen, row " << r << " column " << c << " is not black\n"
                 << terminal.screenText();
        }
      }
    }
    for (int r = 0; r < 25; ++r) {
      char text[16];
      std::snprintf(text, sizeof text, "%03d", top + r);
      for (int c = 0; c < 80; ++c) {
        ScreenCellView cell = terminal.cell(rowOffset + r, columnOffset + c);
        // Expected glyph and the colours that can be seen.
        std::uint32_t glyph = ' ';
        CellColor foreground = kLightGray, background = kBlack;
        bool block = false;
        if (top + r <= kDocumentRows) {
          if (c < 3) glyph = static_cast<unsigned char>(text[c]);
          if (c == 4 || c == 5) block = true;
          if (c >= 7 && c < 10) glyph = static_cast<unsigned char>("row"[c - 7]);
        } else if (top + r == kLastRow && c == 0) {
          glyph = 0xB0;  // the section's end mark, part of the document
        }
        CellColor blockColor = mode == Mode::normal ? kBlue
                               : mode == Mode::gray ? kGrayOfBlue
                                                    : kLightGray;
        if (mode == Mode::gray) foreground = kGrayOfLightGray;
        bool ok;
        if (block) {
          CellColor shown = cell.codePoint == ' ' ? cell.background : cell.foreground;
          ok = (cell.codePoint == ' ' || cell.codePoint == 0x2588) &&
               (!colours || near(shown, shownAs(terminal, blockColor)));
          if (cell.codePoint == 0x2588 && colours) {
            ok = ok && near(cell.background, shown);  // no seams
          }
        } else {
          ok = cell.codePoint == glyph &&
               (!colours || near(cell.background, shownAs(terminal, background)));
          if (glyph != ' ' && colours)
            ok = ok && near(cell.foreground, shownAs(terminal, foreground));
        }
        if (!ok) {
          return ::testing::AssertionFailure()
                 << "row " << r << " column " << c << " shows U+" << std::hex << cell.codePoint
                 << std::dec << " fg " << int(cell.foreground.red) << ","
                 << int(cell.foreground.green) << "," << int(cell.foreground.blue) << " bg "
                 << int(cell.background.red) << "," << int(cell.background.green) << ","
                 << int(cell.background.blue) << "; expected document row " << top + r << "\n"
                 << terminal.screenText();
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Waits until the screen shows rows from `top` in `mode`.
  void expectShows(PtyTerminal& terminal, int top, Mode mode, const char* after) {
    bool shown = terminal.waitFor([&] { return bool(showsRows(terminal, top, mode)); }, 5000ms);
    EXPECT_TRUE(shown) << after << ": " << showsRows(terminal, top, mode).message();
  }

  TemporaryDirectory directory_;
};

// Down then Enter once the menu shows: item 2, the numbered document.
void openContributors(PtyTerminal& terminal) {
  ASSERT_TRUE(terminal.waitForText("Contributors")) << terminal.screenText();
  std::this_thread::sleep_for(150ms);
  terminal.type("\x1b[B");
  std::this_thread::sleep_for(150ms);
  terminal.type("\r");
}

// Enter leaves the viewer, Esc the menu; the program ends with status 0.
void leaveViewerAndMenu(PtyTerminal& terminal) {
  std::this_thread::sleep_for(150ms);
  terminal.type("\r");
  ASSERT_TRUE(terminal.waitForText("Contributors")) << terminal.screenText();
  std::this_thread::sleep_for(150ms);
  terminal.type("\x1b");
  EXPECT_EQ(terminal.waitExit(), 0);
}

TEST_P(TerminalViewTest, EveryCellShowsTheDocument) {
  const ViewCase view = GetParam();
  PtyOptions options;
  options.columns = view.columns;
  options.rows = view.rows;
  options.term = view.depth.term;
  options.colorTerm = view.depth.colorTerm;
  options.answerDirectColor = view.depth.answerDirectColor;
  options.directory = directory_.path().string();
  PtyTerminal terminal({std::string(LVN_BINARY_DIR) + "/lvn"}, options);
  ASSERT_NO_FATAL_FAILURE(openContributors(terminal));
  expectShows(terminal, 1, Mode::normal, "the first screen");

  auto key = [&](const char* sequence, int top, Mode mode, const char* name) {
    std::this_thread::sleep_for(150ms);
    terminal.type(sequence);
    expectShows(terminal, top, mode, name);
  };
  key("\x1b[B", 2, Mode::normal, "Down");
  key("\x1b[6~", 27, Mode::normal, "Page Down");
  key("\x1b[F", kLastRow - 24, Mode::normal, "End");
  key("\x1b[A", kLastRow - 25, Mode::normal, "Up");
  key("\x1b[H", 1, Mode::normal, "Home");
  key("\x1bOR", 1, Mode::normal, "F3");
  key("\x1bOS", 1, Mode::gray, "F4 to gray");
  key("\x1b[B", 2, Mode::gray, "Down in gray");
  key("\x1bOS", 2, Mode::plain, "F4 to plain");
  key("\x1b[B", 3, Mode::plain, "Down in plain");
  key("\x1bOS", 3, Mode::normal, "F4 back to normal");

  terminal.resize(view.columns + 3, view.rows + 2);
  expectShows(terminal, 3, Mode::normal, "a resize");

  ASSERT_NO_FATAL_FAILURE(leaveViewerAndMenu(terminal));

  const std::string output = terminal.output();
  EXPECT_EQ(output.find("-row terminal"), std::string::npos) << "a notice with 25 rows or more";
  if (view.depth.paletteIndex) {
    // The terminal's own colours were the DAC's (blue, then its gray), and are given back.
    EXPECT_NE(output.find("\x1b]4;4;rgb:00/00/aa\x1b\\"), std::string::npos);
    EXPECT_NE(output.find("\x1b]4;4;rgb:39/39/39\x1b\\"), std::string::npos);
    std::size_t reset = output.rfind("\x1b]104\x1b\\");
    ASSERT_NE(reset, std::string::npos) << "the palette is given back";
    EXPECT_GT(reset, output.rfind("\x1b]4;")) << "and nothing is set after that";
  } else {
    EXPECT_EQ(output.find("\x1b]4;"), std::string::npos);
  }
}

// A default xterm is 80x24: it is asked for 80x25 and given its size back at the end. A
// terminal that stays short says so on its last row at the start, then shows the top rows;
// F12 switches to the bottom rows and back, and a resize starts over at the new size. Only a
// terminal too narrow is told at the end what size shows everything.
TEST(TerminalSizeTest, ShortTerminalsAreAskedToGrowOrShowTheRowsChosenWithF12) {
  if (!std::filesystem::exists(std::string(LVN_BINARY_DIR) + "/lvn")) GTEST_SKIP();
  TemporaryDirectory directory;
  writeFile("lvn.dat", numberedPack(kDocumentRows));
  struct Case {
    const char* name;
    const char* term;
    int columns;
    int rows;
    bool grows;
    std::vector<std::pair<int, int>> requests;  // columns, rows
    const char* notice;
    const char* endNote;
  };
  const Case cases[] = {
      {"xterm that grows", "xterm-256color", 80, 24, true, {{80, 25}, {80, 24}}, nullptr, nullptr},
      {"xterm that refuses",
       "xterm-256color",
       80,
       24,
       false,
       {{80, 25}},
       "24-row terminal: rows 1-24 shown; F12 switches to rows 2-25 and back",
       nullptr},
      {"not asked",
       "vt220",
       80,
       24,
       false,
       {},
       "24-row terminal: rows 1-24 shown; F12 switches to rows 2-25 and back",
       nullptr},
      {"short and narrow",
       "vt220",
       70,
       20,
       false,
       {},
       "20-row terminal: rows 1-20 shown; F12 switches to rows 6-25 and back",
       "lvn: this terminal is 70x20; 80x25 or more shows the whole screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.columns = c.columns;
    options.rows = c.rows;
    options.term = c.term;
    options.honourSizeRequests = c.grows;
    options.directory = directory.path().string();
    PtyTerminal terminal({std::string(LVN_BINARY_DIR) + "/lvn"}, options);
    // The document from row `top`, as many rows as fit, and nothing else.
    auto shows = [&](int top, int rows) {
      if (terminal.rows() != rows) return false;
      for (int r = 0; r < rows; ++r) {
        char text[16];
        std::snprintf(text, sizeof text, "%03d ", top + r);
        if (terminal.rowText(r).rfind(text, 0) != 0) return false;
      }
      return true;
    };
    auto noticeShows = [&] {
      return terminal.rowText(terminal.rows() - 1).rfind(c.notice, 0) == 0;
    };
    if (c.notice != nullptr) {
      EXPECT_TRUE(terminal.waitFor(noticeShows, 5000ms)) << terminal.screenText();
    }
    ASSERT_NO_FATAL_FAILURE(openContributors(terminal));
    const int shownRows = c.grows ? 25 : c.rows;
    EXPECT_TRUE(terminal.waitFor([&] { return shows(1, shownRows); }, 5000ms))
        << terminal.screenText();
    if (!c.grows) {
      // The rows 1-24 and 2-25 of a 24-row terminal; F12 waits for the switch before it: a
      // second arrival soon after the first is taken for its auto-repeat.
      for (int top : {26 - c.rows, 1}) {
        terminal.type("\x1b[24~");
        EXPECT_TRUE(terminal.waitFor([&] { return shows(top, c.rows); }, 5000ms))
            << "F12 to row " << top << "\n"
            << terminal.screenText();
        std::this_thread::sleep_for(300ms);
      }
    }
    if (!c.grows && c.requests.empty()) {
      // Full height: the whole screen as before, and no notice; short again: the notice again,
      // and the top rows.
      terminal.type("\x1b[24~");
      ASSERT_TRUE(terminal.waitFor([&] { return shows(26 - c.rows, c.rows); }, 5000ms))
          << terminal.screenText();
      terminal.resize(c.columns, 25);
      EXPECT_TRUE(terminal.waitFor([&] { return shows(1, 25); }, 5000ms)) << terminal.screenText();
      terminal.resize(c.columns, c.rows);
      EXPECT_TRUE(terminal.waitFor(noticeShows, 5000ms)) << terminal.screenText();
      EXPECT_TRUE(terminal.waitFor([&] { return shows(1, c.rows); }, 5000ms))
          << terminal.screenText();
    }
    ASSERT_NO_FATAL_FAILURE(leaveViewerAndMenu(terminal));
    EXPECT_EQ(terminal.sizeRequests(), c.requests);
    EXPECT_EQ(terminal.rows(), c.rows) << "the terminal's own size at the end";
    const std::string output = terminal.output();
    if (c.grows) {
      EXPECT_EQ(output.find("-row terminal"), std::string::npos) << "no notice";
      // Given back while the user's own screen is still hidden.
      EXPECT_LT(output.rfind("\x1b[8;24;80t"), output.rfind("\x1b[?1049l"));
    }
    const std::size_t note = output.find("lvn: this terminal is");
    if (c.endNote == nullptr) {
      EXPECT_EQ(note, std::string::npos) << output.substr(std::min(note, output.size()));
    } else {
      ASSERT_EQ(output.find(c.endNote), note) << output;
      EXPECT_EQ(output.find(c.endNote, note + 1), std::string::npos) << "said once";
      EXPECT_GT(note, output.rfind("\x1b[?1049l")) << "on the user's own screen";
    }
  }
}

TEST(TerminalSizeTest, TheOldSizeComesBackOnEveryWayOut) {
  if (!std::filesystem::exists(std::string(LVN_BINARY_DIR) + "/lvn")) GTEST_SKIP();
  TemporaryDirectory directory;
  writeFile("lvn.dat", numberedPack(kDocumentRows));
  PtyOptions options;
  options.rows = 24;
  options.honourSizeRequests = true;
  options.directory = directory.path().string();
  PtyTerminal terminal({std::string(LVN_BINARY_DIR) + "/lvn"}, options);
  ASSERT_TRUE(terminal.waitForText("Contributors")) << terminal.screenText();
  ASSERT_TRUE(terminal.waitFor([&] { return terminal.rows() == 25; }, 2000ms));
  // Ctrl-Z leaves the screen as an exit does; with no shell to stop it, it comes straight back.
  terminal.type("\x1a");
  using Sizes = std::vector<std::pair<int, int>>;
  EXPECT_TRUE(terminal.waitFor(
      [&] {
        return terminal.sizeRequests() == Sizes{{80, 25}, {80, 24}, {80, 25}};
      },
      2000ms));
  ASSERT_TRUE(terminal.waitFor([&] { return terminal.rows() == 25; }, 2000ms));
  std::this_thread::sleep_for(150ms);
  ::kill(terminal.pid(), SIGTERM);
  terminal.waitExit();
  EXPECT_EQ(terminal.sizeRequests(), (Sizes{{80, 25}, {80, 24}, {80, 25}, {80, 24}}));
  EXPECT_EQ(terminal.rows(), 24);
}

TEST(TerminalRefusalTest, TerminalsThatCannotShowTheScreenGetAMessageAndStatusOne) {
  if (!std::filesystem::exists(std::string(LVN_BINARY_DIR) + "/lvn")) GTEST_SKIP();
  TemporaryDirectory directory;
  writeFile("lvn.dat", numberedPack(kDocumentRows));
  struct Case {
    const char* term;
    bool silent;
    const char* message;
  };
  const Case cases[] = {{"dumb", false, "(TERM=dumb) cannot show the screen"},
                        {"xterm-256color", true, "did not answer"}};
  for (const Case& c : cases) {
    PtyOptions options;
    options.term = c.term;
    options.silent = c.silent;
    options.directory = directory.path().string();
    PtyTerminal terminal({std::string(LVN_BINARY_DIR) + "/lvn"}, options);
    EXPECT_EQ(terminal.waitExit(), 1) << c.term;
    EXPECT_TRUE(terminal.waitForText(c.message, 2000ms)) << terminal.screenText();
    const std::string output = terminal.output();
    if (c.silent) {
      // What was set up for the questions is taken down again.
      EXPECT_NE(output.rfind("\x1b[?1049l"), std::string::npos);
    } else {
      EXPECT_EQ(output.find("\x1b["), std::string::npos) << "a dumb terminal gets no sequences";
    }
  }
}

const Depth kTrueColor{"truecolor", "xterm-256color", "truecolor", true, 0, false};
const Depth kAskedTrueColor{"asked", "xterm-256color", "", true, 0, false};
const Depth kIndexed{"indexed", "xterm-256color", "", false, 10, false};
const Depth kSixteen{"sixteen", "vt220", "", false, 0, true};

INSTANTIATE_TEST_SUITE_P(DepthsAndSizes, TerminalViewTest,
                         ::testing::Values(ViewCase{kTrueColor, 80, 25},
                                           ViewCase{kAskedTrueColor, 80, 25},
                                           ViewCase{kIndexed, 80, 25}, ViewCase{kSixteen, 80, 25},
                                           ViewCase{kTrueColor, 100, 30},
                                           ViewCase{kIndexed, 100, 30},
                                           ViewCase{kSixteen, 100, 30}),
                         [](const ::testing::TestParamInfo<ViewCase>& param) {
                           return std::string(param.param.depth.name) + "_" +
                                  std::to_string(param.param.columns) + "x" +
                                  std::to_string(param.param.rows);
                         });

}  // namespace
}  // namespace lvn::testing
