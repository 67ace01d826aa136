// The terminal front-end's keys as users meet them: lvn runs in a pseudo-terminal, typed at as
// kitty (with key releases) and as xterm (auto-repeat only) would, and the screen is read back
// through libvterm. These run in real time, so they count rows and allow for a loaded machine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "pty_terminal.h"
#include "temp_directory.h"

namespace lvn::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDocumentRows = 300;
// The step under way when a key is let go ends, and the screen shows a step one frame after it
// is made: even an exact release is followed by a row or two on the screen, and one more when
// this machine is busy.
constexpr int kRowsShownAfterAnExactRelease = 3;

std::string lvnPath() {
  return std::string(LVN_BINARY_DIR) + "/lvn";
}

// The document row on the screen's top row, or 0 when it shows none.
int topRow(PtyTerminal& terminal) {
  std::string text = terminal.rowText(0);
  if (text.size() < 4 || text[3] != ' ') return 0;
  int value = 0;
  for (int i = 0; i < 3; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The colour a full-block cell shows, drawn as a glyph or as a blank.
CellColor blockColor(const ScreenCellView& cell) {
  return cell.codePoint == ' ' ? cell.background : cell.foreground;
}

// The top row once it has not changed for a while.
int settledTopRow(PtyTerminal& terminal) {
  int last = topRow(terminal);
  auto stableSince = Clock::now();
  auto until = Clock::now() + 5s;
  while (Clock::now() < until) {
    std::this_thread::sleep_for(20ms);
    int now = topRow(terminal);
    if (now != last) {
      last = now;
      stableSince = Clock::now();
    } else if (Clock::now() - stableSince >= 300ms) {
      break;
    }
  }
  return last;
}

class TerminalKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(lvnPath())) GTEST_SKIP() << "lvn is not built";
    writeFile("lvn.dat", numberedPack(kDocumentRows));
  }
  TemporaryDirectory directory_;
};

// Kitty's encoding of a key's press and release (the keyboard protocol with event types).
std::string kittyTap(std::string_view press, std::string_view release) {
  return std::string(press) + std::string(release);
}
const std::string kKittyDown = kittyTap("\x1b[B", "\x1b[1;1:3B");
const std::string kKittyEnter = kittyTap("\x1b[13u", "\x1b[13;1:3u");
const std::string kKittyEscape = kittyTap("\x1b[27u", "\x1b[27;1:3u");

TEST_F(TerminalKeysTest, KittySuspendAndResumeLeavesNoKeyHeld) {
  PtyOptions options;
  options.kittyKeyboard = true;
  options.colorTerm = "truecolor";
  options.directory = directory_.path().string();
  PtyTerminal terminal({"/bin/bash", "--norc", "--noprofile", "-i"}, options);
  ASSERT_TRUE(terminal.waitForText("$"));
  terminal.type(lvnPath() + "\r");
  ASSERT_TRUE(terminal.waitForText("Contributors")) << terminal.screenText();
  std::this_thread::sleep_for(200ms);
  terminal.type(kKittyDown);
  std::this_thread::sleep_for(200ms);
  terminal.type(kKittyEnter);
  ASSERT_TRUE(terminal.waitFor([&] { return topRow(terminal) == 1; })) << terminal.screenText();

  // Five taps in one read (a mouse-wheel notch) are five steps.
  std::string notch;
  for (int i = 0; i < 5; ++i) notch += kKittyDown;
  terminal.type(notch);
  EXPECT_EQ(settledTopRow(terminal), 6);

  // Holding is exact: scrolling from the press, and no further than the step under way when
  // the release arrives (and the frame the screen shows it in).
  terminal.type("\x1b[B");
  std::this_thread::sleep_for(500ms);
  terminal.type("\x1b[1;1:3B");
  const int atRelease = topRow(terminal);
  const int settled = settledTopRow(terminal);
  EXPECT_LE(settled - atRelease, kRowsShownAfterAnExactRelease) << atRelease << " then " << settled;
  EXPECT_GE(settled, 6 + 10);
  terminal.type("\x1b[H\x1b[1;1:3H");
  ASSERT_TRUE(terminal.waitFor([&] { return topRow(terminal) == 1; })) << terminal.screenText();
  terminal.type(notch);
  ASSERT_EQ(settledTopRow(terminal), 6);

  // Ctrl held, Ctrl-Z: the program stops; Ctrl's release goes to the shell meanwhile.
  terminal.type("\x1b[57442;5u");
  std::this_thread::sleep_for(100ms);
  terminal.type("\x1b[122;5u");
  ASSERT_TRUE(terminal.waitForText("Stopped")) << terminal.screenText();
  std::this_thread::sleep_for(200ms);
  terminal.type("fg\r");
  ASSERT_TRUE(terminal.waitFor([&] { return topRow(terminal) == 6; })) << terminal.screenText();
  std::this_thread::sleep_for(200ms);

  // A tap of Down moves one row, and Esc leaves the viewer.
  terminal.type(kKittyDown);
  EXPECT_EQ(settledTopRow(terminal), 7);
  terminal.type(kKittyEscape);
  EXPECT_TRUE(terminal.waitForText("Contributors")) << terminal.screenText();
  std::this_thread::sleep_for(200ms);
  terminal.type(kKittyEscape);
  EXPECT_TRUE(terminal.waitFor([&] {
    return terminal.screenText().find("$ ") != std::string::npos &&
           terminal.screenText().find("Contributors") == std::string::npos;
  })) << terminal.screenText();
}

// Sends what a key held from now for `hold` makes a terminal without release events send:
// one arrival, then after `delay` one every `interval` (no repeats when `delay` is zero).
// Returns at the release, which comes before the next repeat would have: when this machine
// sent the last repeat late, the release is later too.
void holdTyped(PtyTerminal& terminal, std::string_view sequence, std::chrono::milliseconds hold,
               std::chrono::milliseconds delay, std::chrono::milliseconds interval) {
  auto start = Clock::now();
  terminal.type(sequence);
  auto release = start + hold;
  if (delay > 0ms) {
    for (auto at = delay; at <= hold; at += interval) {
      std::this_thread::sleep_until(start + at);
      terminal.type(sequence);
      release = std::max(release, Clock::now() + interval / 2);
    }
  }
  std::this_thread::sleep_until(release);
}

struct RepeatStyle {
  const char* name;
  std::chrono::milliseconds delay;
  std::chrono::milliseconds interval;
};

// Shown by name in test listings instead of as an object dump.
void PrintTo(const RepeatStyle& style, std::ostream* out) {
  *out << style.name;
}

class TypedKeysTest : public TerminalKeysTest, public ::testing::WithParamInterface<RepeatStyle> {};

TEST_P(TypedKeysTest, TapMovesOneRowAndHoldingStopsSoonAfterTheRelease) {
  const RepeatStyle style = GetParam();
  PtyOptions options;
  options.colorTerm = "truecolor";
  options.directory = directory_.path().string();
  PtyTerminal terminal({lvnPath()}, options);
  ASSERT_TRUE(terminal.waitForText("Contributors")) << terminal.screenText();
  std::this_thread::sleep_for(200ms);
  terminal.type("\x1b[B");
  std::this_thread::sleep_for(200ms);
  terminal.type("\r");
  ASSERT_TRUE(terminal.waitFor([&] { return topRow(terminal) == 1; })) << terminal.screenText();
  std::this_thread::sleep_for(300ms);

  terminal.type("\x1b[B");
  ASSERT_EQ(settledTopRow(terminal), 2) << "a tap moves one row";

  holdTyped(terminal, "\x1b[B", 1000ms, style.delay, style.interval);
  const int atRelease = topRow(terminal);
  const int settled = settledTopRow(terminal);
  // The guessed release comes when the next repeat is overdue: at most 2 rows (25 ms at 70
  // frames a second) after the key was let go, beyond what an exact release shows.
  EXPECT_LE(settled - atRelease, kRowsShownAfterAnExactRelease + 2)
      << "rows after the release: " << atRelease << " then " << settled;
  if (style.delay == 0ms) {
    EXPECT_EQ(settled, 3) << "without repeats a hold is one tap";
  } else {
    // The first arrival, then scrolling from the repeats on (~25 rows when nothing is late).
    EXPECT_GE(settled, 2 + 8);
    EXPECT_LE(settled, 2 + 2 + 24 + 3);
  }

  // Held F4 changes the display mode once: normal blue, then a gray, then plain light gray.
  std::this_thread::sleep_for(200ms);
  const CellColor before = blockColor(terminal.cell(0, 4));
  EXPECT_EQ(before, (CellColor{0, 0, 170, false}));
  holdTyped(terminal, "\x1bOS", 1000ms, style.delay, style.interval);
  std::this_thread::sleep_for(400ms);
  const CellColor after = blockColor(terminal.cell(0, 4));
  EXPECT_EQ(after.red, after.green);
  EXPECT_EQ(after.green, after.blue);
  EXPECT_NE(after, (CellColor{170, 170, 170, false})) << "F4 acted twice";

  terminal.type("\r");
  ASSERT_TRUE(terminal.waitForText("Contributors")) << terminal.screenText();
  std::this_thread::sleep_for(200ms);
  terminal.type("\x1b");
  EXPECT_EQ(terminal.waitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(RepeatStyles, TypedKeysTest,
                         ::testing::Values(RepeatStyle{"xRepeat", 660ms, 40ms},
                                           RepeatStyle{"noRepeat", 0ms, 0ms}),
                         [](const ::testing::TestParamInfo<RepeatStyle>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace lvn::testing
