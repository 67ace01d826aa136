/*
 * Tests ScreenRenderer in two ways: by checking the escape bytes it emits, and by replaying them
 * into FakeTerminal, a small terminal model that applies cursor moves, scroll regions, scrolling,
 * 24-bit SGR and UTF-8 CP437 glyphs to a grid of cells. expectShows then compares that grid with
 * the frame the renderer was given, placed as the renderer places it. denseFrame builds
 * reproducible noisy frames whose rows depend only on the seed and the absolute row, so raising
 * firstRow gives a scrolled copy. Further tests cover colour-depth choice and quantising, and how
 * frameFromMachine reads video memory, the DAC, blinking and the cursor from the emulated machine.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frontends/terminal/terminal_frontend.h"
#include "pc/cp437.h"
#include "pc/machine.h"

namespace lvn::terminal {
namespace {

// Just enough of a terminal to replay what the renderer sends: cursor moves, scroll region,
// LF / RI / SU / SD, 24-bit SGR, erase, UTF-8 glyphs. Autowrap is off, as the front-end sets it.
struct FakeTerminal {
  int width;
  int height;
  std::vector<ScreenCell> cells;
  // Set to the full height in the constructor, so the scroll region starts as the whole screen;
  // row and column are 0-based.
  int row = 0, column = 0, top = 0, bottom;
  std::uint32_t foreground = 0xAAAAAA, background = 0;
  bool cursorVisible = true;
  // Deviations are collected here rather than failing at once; expectShows reports the first one.
  std::vector<std::string> problems;

  FakeTerminal(int w, int h) : width(w), height(h), cells(std::size_t(w * h)), bottom(h - 1) {}

  // Row-major with no bounds check, so callers must keep r and c inside the grid.
  ScreenCell& at(int r, int c) { return cells[std::size_t(r * width + c)]; }

  // Scrolls only inside the region top..bottom and fills the new bottom row with '?' on zero
  // colours, so a renderer that scrolls but never repaints the exposed row fails the comparison.
  void scrollUp(int n) {
    for (int k = 0; k < n; ++k) {
      for (int r = top; r < bottom; ++r)
        for (int c = 0; c < width; ++c) at(r, c) = at(r + 1, c);
      for (int c = 0; c < width; ++c) at(bottom, c) = ScreenCell{'?', 0, 0};
    }
  }
  void scrollDown(int n) {
    for (int k = 0; k < n; ++k) {
      for (int r = bottom; r > top; --r)
        for (int c = 0; c < width; ++c) at(r, c) = at(r - 1, c);
      for (int c = 0; c < width; ++c) at(top, c) = ScreenCell{'?', 0, 0};
    }
  }

  // p always holds at least one value, so a bare ESC[m arrives as {0} and resets. Only 0 and
  // 38/48;2;r;g;b are modelled. For example {38,2,255,255,85,48,2,0,0,170} sets foreground
  // 0xFFFF55, jumps to the 48, then sets background 0x0000AA. Anything else, such as indexed 38;5,
  // is logged.
  void sgr(const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (p[i] == 0) {
        foreground = 0xAAAAAA;
        background = 0;
      } else if ((p[i] == 38 || p[i] == 48) && i + 4 < p.size() + 0 && p[i + 1] == 2) {
        // Packs the three components as 0xRRGGBB, so 170;0;0 becomes 0xAA0000, matching kRed.
        auto rgb = std::uint32_t(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
        (p[i] == 38 ? foreground : background) = rgb;
        i += 4;
      } else {
        problems.push_back("unexpected SGR " + std::to_string(p[i]));
      }
    }
  }

  // Each call must receive complete sequences, because parameters and UTF-8 continuation bytes are
  // read ahead without waiting for more input.
  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        // Reverse index: at the region's top it scrolls the region down; elsewhere it moves up,
        // stopping at row 0.
        if (bytes[i + 1] == 'M') {
          if (row == top)
            scrollDown(1);
          else if (row > 0)
            --row;
          i += 2;
          continue;
        }
        // ASSERT in a void function: on failure feed returns at once and the test sees a fatal
        // failure.
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t j = i + 2;
        bool priv = bytes[j] == '?';
        if (priv) ++j;
        // Digits accumulate into the last value and each ';' starts a new one. "\x1b[11;71H" gives
        // p = {11,71}, which the H case turns into row 10, column 70.
        std::vector<int> p{0};
        bool any = false;
        while (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';') {
          if (bytes[j] == ';')
            p.push_back(0);
          else
            p.back() = p.back() * 10 + (bytes[j] - '0');
          any = true;
          ++j;
        }
        char final = bytes[j];
        i = j + 1;
        // Cursor visibility, synchronised output and autowrap are not modelled; the tests check
        // visibility in the raw output instead.
        if (priv) continue;  // modes: cursor, sync, wrap
        switch (final) {
          case 'H':
            // Missing or zero values count as 1, so a bare ESC[H homes to 0,0.
            row = std::max(p[0], 1) - 1;
            column = p.size() > 1 ? std::max(p[1], 1) - 1 : 0;
            if (row >= height || column >= width) problems.push_back("moved outside the terminal");
            break;
          case 'C':
            column = std::min(column + std::max(p[0], 1), width - 1);
            break;
          case 'D':
            column = std::max(column - std::max(p[0], 1), 0);
            break;
          case 'G':
            column = std::min(std::max(p[0], 1) - 1, width - 1);
            break;
          // Without parameters the region is the whole screen; like DECSTBM, setting it homes the
          // cursor. "\x1b[3;27r" gives top 2 and bottom 26.
          case 'r':
            top = any ? p[0] - 1 : 0;
            bottom = any ? p[1] - 1 : height - 1;
            row = column = 0;
            break;
          case 'S':
            scrollUp(std::max(p[0], 1));
            break;
          case 'T':
            scrollDown(std::max(p[0], 1));
            break;
          // Clears the whole grid whatever the parameter, to blanks in the current background; a
          // blank's foreground cannot be seen, so it is kAnyColor.
          case 'J':
            for (auto& c : cells) c = ScreenCell{' ', kAnyColor, background};
            break;
          case 'm':
            sgr(p);
            break;
          default:
            problems.push_back(std::string("unexpected CSI final ") + final);
        }
        continue;
      }
      if (b == '\r') {
        column = 0;
        ++i;
        continue;
      }
      // Line feed at the region's bottom scrolls the region; below the region it only moves down,
      // stopping at the last row.
      if (b == '\n') {
        if (row == bottom)
          scrollUp(1);
        else if (row < height - 1)
          ++row;
        ++i;
        continue;
      }
      if (b < 0x20 || b == 0x7F) {
        problems.push_back("control byte " + std::to_string(b));
        ++i;
        continue;
      }
      // One UTF-8 glyph.
      char32_t cp = b;
      std::size_t len = 1;
      if (b >= 0xE0) {
        cp = b & 0x0F;
        len = 3;
      } else if (b >= 0xC0) {
        cp = b & 0x1F;
        len = 2;
      }
      for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (bytes[i + k] & 0x3F);
      i += len;
      // The glyph is mapped back to a CP437 byte so the cell can be compared with the frame's
      // glyph.
      int glyph = unicodeToCp437(cp);
      if (glyph < 0) problems.push_back("not a CP437 glyph");
      if (row >= height || column >= width) {
        problems.push_back("wrote outside the terminal");
        continue;
      }
      at(row, column) = visibleCell(static_cast<std::uint8_t>(glyph), foreground, background);
      // Autowrap is off, so writing in the last column leaves the cursor there and the next glyph
      // overwrites it.
      if (column < width - 1) ++column;
    }
  }

  // A full block looks like a blank in its foreground colour.
  static ScreenCell looks(ScreenCell cell) {
    // Makes a full block compare equal to the blank-in-its-colour form the renderer sends for it.
    if (cell.glyph == 0xDB) return ScreenCell{' ', kAnyColor, cell.foreground};
    return cell;
  }

  // Whether the terminal shows `frame` (clipped to `rows` x `columns`, from its row `firstShown`)
  // in its middle when it is larger than the screen, and in its top-left corner otherwise.
  void expectShows(const ScreenFrame& frame, int rows, int columns, int firstShown = 0) {
    // Centres the screen in a larger terminal: 30 rows and a 25-row screen give (30-25)/2 = 2, so
    // the screen occupies terminal rows 2..26.
    const int firstRow = std::max(0, (height - kScreenRows) / 2);
    const int left = std::max(0, (width - kScreenColumns) / 2);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        ScreenCell want = looks(frame.at(firstShown + r, c));
        ScreenCell got = looks(at(firstRow + r, left + c));
        // What shows: the glyph, and whichever colours that glyph lets be seen.
        if (want.foreground == kAnyColor) got.foreground = kAnyColor;
        if (want.background == kAnyColor) got.background = kAnyColor;
        ASSERT_EQ(got, want) << "row " << r << " column " << c;
      }
    }
    // gtest builds the message only when the check fails, so front() is read only from a non-empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
};

// These are the values the SGR checks expect; a component of 0xAA goes out as 170 and 0x55 as 85.
constexpr std::uint32_t kBlue = 0x0000AA, kRed = 0xAA0000, kYellow = 0xFFFF55, kGray = 0xAAAAAA;

// Dense art: shaded blocks in changing colours, no two neighbouring rows alike.
ScreenFrame denseFrame(std::uint32_t seed, int firstRow = 0) {
  static const std::uint32_t kPalette[] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000,
                                           0xAA00AA, 0xAA5500, 0xAAAAAA, 0x555555, 0xFFFF55};
  static const std::uint8_t kGlyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 'a', 0x20};
  ScreenFrame frame;
  for (int r = 0; r < kScreenRows; ++r) {
    // Each row is seeded from the seed and its absolute row, so row r of denseFrame(s, 1) equals
    // row r+1 of denseFrame(s, 0): a one-row scroll.
    std::mt19937 random(seed * 1000u + static_cast<std::uint32_t>(firstRow + r));
    for (int c = 0; c < kScreenColumns; ++c) {
      frame.at(r, c) =
          visibleCell(kGlyphs[random() % 8], kPalette[random() % 10], kPalette[random() % 10]);
    }
  }
  return frame;
}

// The first frame is cleared to black before any glyph is drawn; after that only changed cells go
// out, and an unchanged frame renders to an empty string.
TEST(TerminalRenderTest, SendsOnlyWhatChanged) {
  ScreenRenderer renderer;
  ScreenFrame frame;
  for (auto& cell : frame.cells) cell = visibleCell(' ', kGray, 0);
  frame.at(2, 4) = visibleCell(0x01, kYellow, kBlue);  // ☺
  std::string first = renderer.render(frame);
  EXPECT_LT(first.find("\x1b[0m\x1b[48;2;0;0;0m\x1b[2J"), first.find(' '))
      << "a first frame starts cleared to black";
  // Yellow 0xFFFF55 is 255;255;85, blue 0x0000AA is 0;0;170, and glyph 0x01 goes out as U+263A.
  EXPECT_NE(first.find("\x1b[38;2;255;255;85;48;2;0;0;170m\u263A"), std::string::npos);
  EXPECT_EQ(renderer.render(frame), "");

  // █ goes out as a blank in its colour: no glyph that could fall short of the cell and let
  // the background through as a seam.
  frame.at(10, 70) = visibleCell(0xDB, kRed, kBlue);
  // Zero-based cell (10,70) becomes the 1-based move 11;71. Only the background is set, to red,
  // because a blank does not show its foreground.
  EXPECT_EQ(renderer.render(frame), "\x1b[11;71H\x1b[48;2;170;0;0m ");

  // A change of background colour only under a full block shows nothing.
  frame.at(10, 70) = visibleCell(0xDB, kRed, kYellow);
  // The full block already looks like a red blank, so a new background underneath it changes
  // nothing that can be seen.
  EXPECT_EQ(renderer.render(frame), "");

  frame.cursorVisible = true;
  frame.cursorRow = 25;
  frame.cursorColumn = 80;
  // The frame's cursor fields go out unchanged as a 1-based move, followed by showing the cursor.
  EXPECT_EQ(renderer.render(frame), "\x1b[25;80H\x1b[?25h");
  frame.cursorVisible = false;
  EXPECT_EQ(renderer.render(frame), "\x1b[?25l");
}

// All four cells are written with a single red-on-blue SGR: ▄ blue on red looks like ▀ red on blue
// and goes out as ▀, and ▀ blue on red goes out as ▄. A fresh renderer's output is then replayed
// to check the look.
TEST(TerminalRenderTest, HalfBlocksGoOutInTheFormThatKeepsTheColours) {
  ScreenRenderer renderer;
  ScreenFrame frame;
  for (auto& cell : frame.cells) cell = visibleCell(' ', kGray, 0);
  renderer.render(frame);
  // ▀ red on blue, ▄ blue on red (the same look), ▀ blue on red, ▐ red on blue.
  frame.at(0, 0) = visibleCell(0xDF, kRed, kBlue);
  frame.at(0, 1) = visibleCell(0xDC, kBlue, kRed);
  frame.at(0, 2) = visibleCell(0xDF, kBlue, kRed);
  frame.at(0, 3) = visibleCell(0xDE, kRed, kBlue);
  EXPECT_EQ(renderer.render(frame),
            "\x1b[H\x1b[38;2;170;0;0;48;2;0;0;170m\u2580\u2580\u2584\u2590");
  FakeTerminal terminal(80, 25);
  ScreenRenderer replay;
  terminal.feed(replay.render(frame));
  terminal.expectShows(frame, 25, 80);
}

// On a 30-row terminal the screen sits on 1-based rows 3 to 27, so a one-row shift becomes region
// 3;27, a move to row 27 and a line feed, plus only the new row. The output is less than a tenth
// of a repaint.
TEST(TerminalRenderTest, OneRowShiftGoesOutAsAScroll) {
  // A terminal five rows taller: the screen is on its rows 3 to 27.
  ScreenRenderer renderer;
  renderer.setTerminalSize(80, 30);
  FakeTerminal terminal(80, 30);
  std::string repaint = renderer.render(denseFrame(1, 0));
  terminal.feed(repaint);

  std::string down = renderer.render(denseFrame(1, 1));
  // rfind(x, 0) == 0 checks that the output starts with x.
  EXPECT_EQ(down.rfind("\x1b[3;27r\x1b[27H\n", 0), 0u);
  EXPECT_LT(down.size(), repaint.size() / 10);
  terminal.feed(down);
  terminal.expectShows(denseFrame(1, 1), 25, 80);

  std::string up = renderer.render(denseFrame(1, 0));
  // Scrolling back uses reverse index at the region's top, without setting the region again.
  EXPECT_EQ(up.rfind("\x1b[3H\x1bM", 0), 0u) << "the region is set once";
  EXPECT_LT(up.size(), repaint.size() / 10);
  terminal.feed(up);
  terminal.expectShows(denseFrame(1, 0), 25, 80);
  // Rows outside the screen are outside the scroll region and never touched.
  EXPECT_EQ(terminal.at(28, 0).glyph, ' ');
  EXPECT_EQ(terminal.at(1, 0).glyph, ' ');
}

TEST(TerminalRenderTest, ReplayedOutputAlwaysShowsTheLatestFrame) {
  // Scrolls by various amounts, jumps, single-cell edits and blank screens in a row.
  struct Step {
    std::uint32_t seed;
    int firstRow;
    int editRow;
  };
  // Seed 0 means a default ScreenFrame, i.e. a blank screen; editRow -1 means no single-cell edit.
  const Step steps[] = {{1, 0, -1}, {1, 1, -1},  {1, 2, 5}, {1, 5, -1}, {1, 3, 24}, {1, 40, -1},
                        {2, 0, -1}, {2, 24, -1}, {0, 0, 0}, {1, 0, -1}, {1, 1, 0},  {1, 0, 24}};
  for (auto [columns, rows] :
       {std::pair{80, 25}, std::pair{100, 40}, std::pair{80, 24}, std::pair{60, 20}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    ScreenRenderer renderer;
    renderer.setTerminalSize(columns, rows);
    FakeTerminal terminal(columns, rows);
    for (const Step& step : steps) {
      ScreenFrame frame = step.seed == 0 ? ScreenFrame{} : denseFrame(step.seed, step.firstRow);
      if (step.editRow >= 0) frame.at(step.editRow, 7) = visibleCell('X', kYellow, kRed);
      terminal.feed(renderer.render(frame));
      // Terminals smaller than the screen are compared only on the part they can show, from the
      // screen's top-left.
      terminal.expectShows(frame, std::min(rows, 25), std::min(columns, 80));
      // Stops at the first fatal mismatch, since every later step would fail too.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(TerminalRenderTest, TooSmallTerminalShowsTheChosenRowsAndKeepsTheCursorOnThem) {
  // A default xterm shows the screen's top 24 rows or, from row 1 on, its bottom 24; a cursor
  // on a row that is not shown is not shown either.
  struct Case {
    int rows;
    int topRow;
    int cursorRow;
    bool shown;
  };
  for (const Case& c : {Case{24, 0, 24, true}, Case{24, 0, 25, false}, Case{24, 1, 25, true},
                        Case{24, 1, 1, false}, Case{10, 15, 25, true}, Case{10, 99, 12, false}}) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows from " + std::to_string(c.topRow) +
                 ", cursor on " + std::to_string(c.cursorRow));
    ScreenRenderer renderer;
    renderer.setTerminalSize(80, c.rows);
    renderer.setTopRow(c.topRow);
    FakeTerminal terminal(80, c.rows);
    ScreenFrame frame = denseFrame(3);
    frame.cursorVisible = true;
    frame.cursorRow = c.cursorRow;
    frame.cursorColumn = 5;
    std::string out = renderer.render(frame);
    terminal.feed(out);
    // The shown window never runs past the screen's end: 10 rows with topRow 99 gives top 15, i.e.
    // rows 16 to 25, so a cursor on row 12 is hidden.
    const int top = std::min(c.topRow, kScreenRows - c.rows);
    terminal.expectShows(frame, c.rows, 80, top);
    // No move may name the row just below the terminal's last row.
    EXPECT_EQ(out.find("\x1b[" + std::to_string(c.rows + 1)), std::string::npos)
        << "nothing below the terminal's last row";
    // The cursor counts as shown when the last ?25h comes after the last ?25l, or when no ?25l
    // appears.
    bool shown = out.rfind("\x1b[?25h") != std::string::npos &&
                 (out.rfind("\x1b[?25l") == std::string::npos ||
                  out.rfind("\x1b[?25h") > out.rfind("\x1b[?25l"));
    EXPECT_EQ(shown, c.shown);
    if (c.shown) {
      // The 1-based frame row minus 1 minus top gives the terminal row: cursor row 25 with top 15
      // lands on row 9, and column 5 on 4.
      EXPECT_EQ(std::pair(terminal.row, terminal.column), std::pair(c.cursorRow - 1 - top, 4));
    }
  }
}

// On a 24-row terminal with a notice, the art takes rows 1 to 23 and the notice the last row on a
// gray background. The scroll region 1;23 keeps the notice out of every scroll.
TEST(TerminalRenderTest, ShortTerminalSwitchesRowsByScrollingAndKeepsTheNoticeOutOfTheArt) {
  ScreenRenderer renderer;
  renderer.setTerminalSize(80, 24);
  FakeTerminal terminal(80, 24);
  const std::string notice = "24-row terminal: a notice";
  renderer.setNotice(notice);
  const std::string repaint = renderer.render(denseFrame(1, 0));
  terminal.feed(repaint);
  terminal.expectShows(denseFrame(1, 0), 23, 80);
  auto noticeShows = [&] {
    for (int c = 0; c < 80; ++c) {
      const char want = c < static_cast<int>(notice.size()) ? notice[std::size_t(c)] : ' ';
      // Each notice character must appear as the same glyph byte on gray, padded with blanks to 80
      // columns.
      if (terminal.at(23, c).glyph != want || terminal.at(23, c).background != kGray) return false;
    }
    return true;
  };
  EXPECT_TRUE(noticeShows());

  // The art scrolls above the notice, which stays where it is.
  const std::string down = renderer.render(denseFrame(1, 1));
  EXPECT_EQ(down.rfind("\x1b[1;23r\x1b[23H\n", 0), 0u);
  terminal.feed(down);
  terminal.expectShows(denseFrame(1, 1), 23, 80);
  EXPECT_TRUE(noticeShows());

  // Gone, the notice gives its row back to the screen.
  renderer.setNotice("");
  terminal.feed(renderer.render(denseFrame(1, 1)));
  terminal.expectShows(denseFrame(1, 1), 24, 80);

  // Rows 2-25 and back: a one-row scroll each way, not a repaint.
  for (int top : {1, 0}) {
    renderer.setTopRow(top);
    const std::string out = renderer.render(denseFrame(1, 1));
    EXPECT_LT(out.size(), repaint.size() / 10) << "to row " << top;
    terminal.feed(out);
    terminal.expectShows(denseFrame(1, 1), 24, 80, top);
  }
}

TEST(TerminalRenderTest, IndexedColoursForTheDefaultPalette) {
  const std::uint32_t defaults[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // xterm cube indices: 227 is 211 = 5·36+5·6+1, i.e. 255,255,95, the closest to 0xFFFF55; 19 is
  // 0,0,175 for 0x0000AA; 248 is gray level 8+10·16 = 168 for 0xAAAAAA.
  const int expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(nearestIndexedColor(defaults[i]), expected[i]) << i;

  ScreenRenderer renderer(ColorDepth::indexed256);
  ScreenFrame frame;
  frame.at(0, 0) = visibleCell('A', 0xFFFF55, 0x0000AA);
  EXPECT_NE(renderer.render(frame).find("\x1b[38;5;227;48;5;19mA"), std::string::npos);
}

TEST(TerminalRenderTest, SixteenColourTerminalsGetStandardColours) {
  ScreenRenderer renderer(ColorDepth::ansi16);
  ScreenFrame frame;
  frame.at(0, 0) = visibleCell('A', 0xFFFF55, 0x0000AA);  // yellow on blue
  frame.at(0, 1) = visibleCell('B', 0xAA0000, 0x555555);  // red on dark gray
  frame.at(0, 2) = visibleCell('C', 0x5A5A5A, 0x000000);  // a gray-palette shade
  std::string out = renderer.render(frame);
  // Bright yellow is foreground 93 and blue background 44; dark gray as a background is 100, and
  // 0x5A5A5A falls to dark gray, foreground 90.
  EXPECT_NE(out.find("\x1b[93;44mA"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[31;100mB"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[90;40mC"), std::string::npos) << out;
}

TEST(TerminalRenderTest, ColourDepthFromTheEnvironment) {
  struct Case {
    const char* colorTerm;
    const char* term;
    ColorDepth depth;
  };
  // COLORTERM truecolor or 24bit, or TERM xterm-direct, gives true colour; linux and vt220 give 16
  // colours; every other TERM, including empty, gives 256.
  const Case cases[] = {
      {"truecolor", "xterm-256color", ColorDepth::trueColor},
      {"24bit", "linux", ColorDepth::trueColor},
      {"", "xterm-direct", ColorDepth::trueColor},
      {"", "xterm-256color", ColorDepth::indexed256},
      {"", "screen", ColorDepth::indexed256},
      {"", "", ColorDepth::indexed256},
      {"", "linux", ColorDepth::ansi16},
      {"", "vt220", ColorDepth::ansi16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colorDepthFor(c.colorTerm, c.term), c.depth) << c.colorTerm << " / " << c.term;
  }
}

class FrameFromMachineTest : public testing::Test {
 protected:
  // Resetting on both sides keeps video memory, DAC and cursor changes from leaking into other
  // tests.
  void SetUp() override { resetMachine(); }
  void TearDown() override { resetMachine(); }
  void putCell(int column, int row, std::uint8_t glyph, std::uint8_t attribute) {
    std::uint8_t* video = videoMemoryForWriting();
    // Video memory stores the glyph byte followed by its attribute byte.
    video[videoOffset(column, row)] = glyph;
    video[videoOffset(column, row) + 1] = attribute;
  }
};

TEST_F(FrameFromMachineTest, ColoursComeFromTheDac) {
  // putCell's column and row are 1-based, so this cell is frame (0,0); attribute 0x1E is blue in
  // the high nibble and yellow in the low.
  putCell(1, 1, 'A', 0x1E);  // yellow on blue
  ScreenFrame frame = frameFromMachine(machine());
  EXPECT_EQ(frame.at(0, 0), (ScreenCell{'A', 0xFFFF55, 0x0000AA}));
  EXPECT_EQ(frame.at(0, 1), (ScreenCell{' ', kAnyColor, 0}));  // zeroed cell: blank black

  // A gray palette loaded into the DAC shows at once.
  outPort(kDacWriteIndexPort, 62);  // yellow
  for (int i = 0; i < 3; ++i) outPort(kDacDataPort, 40);
  // Each 6-bit component of 40 comes out as 0xA2 (162), about 40 × 255 / 63.
  EXPECT_EQ(frameFromMachine(machine()).at(0, 0).foreground, 0xA2A2A2u);
}

TEST_F(FrameFromMachineTest, AttributeBitSevenBlinksOrBrightensTheBackground) {
  // Bit 7 of 0x9E is set; in the blinking phase the glyph disappears, leaving a blank on the
  // background.
  putCell(1, 1, 'B', 0x9E);  // blinking yellow on blue
  Machine& m = machine();
  m.frameCount = 0;
  EXPECT_EQ(frameFromMachine(m).at(0, 0), (ScreenCell{'B', 0xFFFF55, 0x0000AA}));
  m.frameCount = kBlinkHalfPeriodFrames;
  EXPECT_EQ(frameFromMachine(m).at(0, 0), (ScreenCell{' ', kAnyColor, 0x0000AA}));
  videoService(0x1003, 0, 0);  // bright backgrounds
  // Once bit 7 means bright background, the glyph stays put and blue 0x0000AA becomes 0x5555FF.
  EXPECT_EQ(frameFromMachine(m).at(0, 0), (ScreenCell{'B', 0xFFFF55, 0x5555FF}));
}

TEST_F(FrameFromMachineTest, CursorFollowsTheMachine) {
  Machine& m = machine();
  m.cursorColumn = 10;
  m.cursorRow = 3;
  setCursorShape(6, 7);
  ScreenFrame frame = frameFromMachine(m);
  EXPECT_TRUE(frame.cursorVisible);
  EXPECT_EQ(frame.cursorColumn, 10);
  EXPECT_EQ(frame.cursorRow, 3);
  // With this shape the expectation is a hidden cursor, while shape 6,7 shows it.
  setCursorShape(0x20, 0);
  EXPECT_FALSE(frameFromMachine(m).cursorVisible);
}

}  // namespace
}  // namespace lvn::terminal
