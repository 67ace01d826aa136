/*
 * Drives the document viewer on the virtual clock with a front-end that plays a queue of key
 * events, frame ticks and checks. It then verifies video memory, the DAC, the keyboard vector and
 * the viewer state. A test queues steps and calls view(); each time the program yields, pump runs
 * onPump, then plays steps until it delivers a key or a frame. The viewer must leave on its own:
 * if the steps run out first, ProgramClosed is thrown and view() reports it as a failure.
 * Documents carry a pattern that differs in every row, and every port access is recorded for the
 * palette and retrace checks.
 */
#include "program/ansi/viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frontends/headless/headless_frontend.h"
#include "pc/console.h"
#include "pc/frontend.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "program/ansi/display_adapter.h"
#include "program/ansi/document.h"
#include "program/keyboard/keyboard_handler.h"
#include "program/shell/program_state.h"

namespace lvn {
namespace {

// A front-end on the virtual clock that plays a list of steps: key events, frames passing and
// checks run between two passes of the program. It ends the program when the list runs out.
class StepFrontEnd : public FrontEnd {
 public:
  // Only the member matching kind is used: event for key, frames for wait, call for call.
  struct Step {
    enum class Kind { key, wait, call } kind;
    KeyEvent event{};
    int frames = 0;
    std::function<void()> call;
  };

  void present(const Machine&) override {}
  bool usesVirtualClock() const override { return true; }

  // Returning after a key lets the viewer run a pass before the next event, so a press and its
  // release arrive apart. Calls run and the loop goes on, so a check costs no frame. A wait ticks
  // one frame per call and is dropped when its count reaches 0; a wait of 0 or less is dropped
  // without a tick.
  void pump(std::optional<TimePoint>) override {
    if (onPump) onPump();
    while (!steps.empty()) {
      Step& step = steps.front();
      switch (step.kind) {
        case Step::Kind::key:
          keyboardControllerInput(step.event);
          steps.pop_front();
          return;
        case Step::Kind::call: {
          // The function is moved out before pop_front, because popping destroys the step the
          // reference points to.
          auto call = std::move(step.call);
          steps.pop_front();
          call();
          break;
        }
        case Step::Kind::wait:
          if (step.frames <= 0) {
            steps.pop_front();
            break;
          }
          frameTick();
          if (--step.frames == 0) steps.pop_front();
          return;
      }
    }
    throw ProgramClosed{"the test's steps ran out while the viewer still ran"};
  }

  // A key by its script name; "scan:80" is the keypad's Down, "Down" the gray one.
  void press(const std::string& name) { key(name, true); }
  void release(const std::string& name) { key(name, false); }
  // Press and release reach the viewer one pass apart, so the key acts once; then frames
  // enough for a whole page pass.
  void tap(const std::string& name) {
    press(name);
    release(name);
    wait(30);
  }
  void wait(int frames) { steps.push_back({Step::Kind::wait, {}, frames, {}}); }
  void then(std::function<void()> call) {
    steps.push_back({Step::Kind::call, {}, 0, std::move(call)});
  }

  std::deque<Step> steps;
  std::function<void()> onPump;

 private:
  // On an unknown name, ASSERT_TRUE returns from this function, so no step is queued.
  void key(const std::string& name, bool pressed) {
    std::optional<KeyEvent> event = keyForName(name);
    ASSERT_TRUE(event.has_value()) << name;
    event->pressed = pressed;
    steps.push_back({Step::Kind::key, *event, 0, {}});
  }
};

// Characters stay within 33..122, never 0 and never a space, so a zero or blank byte on screen
// cannot come from the pattern. Row 1, column 1 gets 41.
std::uint8_t cellCharacter(int row, int column) {
  return static_cast<std::uint8_t>(33 + (row * 7 + column) % 90);
}
// Row 1, column 1 gets 8, and row 2, column 1 gets 11.
std::uint8_t cellAttribute(int row, int column) {
  return static_cast<std::uint8_t>((row * 3 + column * 5) % 256);
}

// Rows 1..lastRow with a pattern that tells every row apart.
void buildDocument(int lastRow) {
  for (int r = 1; r <= lastRow; ++r) {
    // The row must be allocated before its cells can be written through rows[r].
    ensureRow(r);
    auto& cells = document().rows[static_cast<std::size_t>(r)]->cells;
    for (int c = 1; c <= kDocumentColumns; ++c) {
      cells[static_cast<std::size_t>(c - 1)] = {cellCharacter(r, c), cellAttribute(r, c)};
    }
  }
  // lastRow is set directly here rather than through interpreted lines.
  document().lastRow = static_cast<std::int16_t>(lastRow);
}

// Screen rows 1..25 against document rows top..top+24: whole cells, or characters with every
// attribute 7 in plain mode.
::testing::AssertionResult screenShowsDocumentFrom(int top, bool plain = false) {
  const std::uint8_t* video = videoMemoryView();
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      // Each cell is two bytes at videoOffset: the character, then the attribute.
      const std::uint8_t* cell = video + videoOffset(c, r);
      // With top 26, screen row 1 is compared with document row 26.
      const int d = top + r - 1;
      const std::uint8_t attribute = plain ? 7 : cellAttribute(d, c);
      if (cell[0] != cellCharacter(d, c) || cell[1] != attribute) {
        return ::testing::AssertionFailure()
               << "screen row " << r << " column " << c << " does not show document row " << d
               << (plain ? " in plain mode" : "");
      }
    }
  }
  return ::testing::AssertionSuccess();
}

bool screenIsBlankLightGray() {
  const std::uint8_t* video = videoMemoryView();
  // Every even byte must be a space and every odd byte 7.
  for (int i = 0; i < kVideoMemorySize; i += 2) {
    if (video[i] != ' ' || video[i + 1] != 7) return false;
  }
  return true;
}

int retraceReads(const std::vector<PortAccess>& trace, std::size_t from = 0) {
  int reads = 0;
  for (std::size_t i = from; i < trace.size(); ++i) {
    // Only reads of the input status port count; writes to it are skipped.
    if (!trace[i].isWrite && trace[i].port == kInputStatusPort) ++reads;
  }
  return reads;
}

class ViewerTest : public ::testing::Test {
 protected:
  // resetProgramState runs first, so a loop that calls SetUp again starts each case from the same
  // state; portTrace then records every access into trace.
  void SetUp() override {
    resetProgramState();
    attachFrontEnd(&frontEnd);
    machine().portTrace = &trace;
  }
  void TearDown() override {
    // The trace pointer is cleared before the vector it points to goes away.
    machine().portTrace = nullptr;
    attachFrontEnd(nullptr);
    releaseDocument();
  }

  // Runs the viewer over the steps; it must leave by itself before they run out.
  void view(std::uint8_t releaseAfter = 1) {
    // A ProgramClosed here means the steps ran out before the viewer left, which is reported with
    // its reason.
    try {
      viewDocument(releaseAfter);
    } catch (const ProgramClosed& closed) {
      FAIL() << closed.reason;
    }
  }
  // The viewer leaves on the release, so nothing after it is ever played.
  void leaveWithEsc() {
    frontEnd.press("Esc");
    frontEnd.release("Esc");
  }
  // Records a check to run at this point of the steps.
  void expectViewBottom(int expected, const char* where) {
    frontEnd.then([expected, where] { EXPECT_EQ(viewer().viewBottom, expected) << where; });
  }

  StepFrontEnd frontEnd;
  std::vector<PortAccess> trace;
};

TEST_F(ViewerTest, EntryPreparesTheScreenPaletteAndKeyboard) {
  buildDocument(40);
  console().textAttribute = 0x1E;
  machine().blinkEnabled = false;
  // Set to Esc so the check can show that entry clears it to 0.
  keyboardState().lastScanCode = kScanEsc;  // left from an earlier view
  bool checked = false;
  // As the first step, this check sees the state right after entry, before any frame or key.
  frontEnd.then([&] {
    checked = true;
    EXPECT_TRUE(screenShowsDocumentFrom(1));
    EXPECT_EQ(console().textAttribute, 7);
    EXPECT_TRUE(machine().blinkEnabled);
    EXPECT_EQ(viewer().viewBottom, 25);
    EXPECT_EQ(viewer().paletteMode, 1);
    EXPECT_EQ(viewer().brightBackgrounds, 0);
    EXPECT_EQ(keyboardState().lastScanCode, 0);
    EXPECT_EQ(getInterruptVector(kKeyboardVector), &keyboardInterruptHandler);
    // The palette was captured and the first screen drawn without a retrace wait.
    ASSERT_GE(trace.size(), 64u * 4);
    EXPECT_EQ(trace[0], (PortAccess{true, kDacReadIndexPort, 0}));
    EXPECT_EQ(trace[4 * 63], (PortAccess{true, kDacReadIndexPort, 63}));
    EXPECT_EQ(retraceReads(trace), 0);
    EXPECT_EQ(displayAdapter().savedPalette[20], (std::array<std::uint8_t, 3>{42, 21, 0}));
  });
  leaveWithEsc();
  view();
  EXPECT_TRUE(checked);
  // Leaving restores the attribute set before entry and gives the vector back; the empty keyBuffer
  // shows the Esc never reached the system.
  EXPECT_EQ(console().textAttribute, 0x1E);
  EXPECT_TRUE(screenIsBlankLightGray());
  EXPECT_EQ(getInterruptVector(kKeyboardVector), &systemKeyboardHandler);
  EXPECT_TRUE(machine().keyBuffer.empty());
}

struct KeyCase {
  const char* name;
  std::vector<std::string> taps;
  int viewBottom;
};

TEST_F(ViewerTest, KeyTable) {
  // lastRow 100; the gray keys by name, the keypad's twins as scan:NN.
  const std::vector<KeyCase> cases = {
      {"Down", {"Down"}, 26},
      {"keypad Down", {"scan:80"}, 26},
      {"Up at the top", {"Up"}, 25},
      {"Down, Down, Up", {"Down", "Down", "Up"}, 26},
      {"keypad Up", {"Down", "Down", "scan:72"}, 26},
      {"Page Down", {"PgDn"}, 50},
      {"keypad Page Down", {"scan:81"}, 50},
      {"Page Up at the top", {"PgUp"}, 25},
      {"End", {"End"}, 100},
      {"keypad End", {"scan:79"}, 100},
      {"Down at the end", {"End", "Down"}, 100},
      {"Page Down at the end", {"End", "PgDn"}, 100},
      {"End at the end", {"End", "End"}, 100},
      {"Up from the end", {"End", "Up"}, 99},
      {"Page Up from the end", {"End", "PgUp"}, 75},
      {"keypad Page Up", {"End", "scan:73"}, 75},
      {"Home", {"End", "Home"}, 25},
      {"keypad Home", {"End", "scan:71"}, 25},
      {"Home at the top", {"Home"}, 25},
      {"keys without an action", {"Left", "Right", "Space", "a", "F1", "Tab"}, 25},
      {"Page Down from row 90",
       {"End", "PgUp", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down",
        "Down", "Down", "Down", "Down", "Down", "Down", "PgDn"},
       100},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    buildDocument(100);
    frontEnd.wait(1);
    for (const std::string& key : c.taps) frontEnd.tap(key);
    frontEnd.then([&c] {
      EXPECT_EQ(viewer().viewBottom, c.viewBottom);
      EXPECT_TRUE(screenShowsDocumentFrom(viewer().viewBottom - 24));
    });
    leaveWithEsc();
    view();
    // Every step was played, so the viewer left on the Esc release and not before.
    EXPECT_TRUE(frontEnd.steps.empty());
    // Each case tears down and sets up again by hand; the fixture's own TearDown still runs after
    // the loop.
    TearDown();
  }
}

// With lastRow 25 no key can move the view, so no redraw reads the retrace port. F3 and F4 still
// act, and Enter leaves like Esc.
TEST_F(ViewerTest, ExactlyOneScreenOfRowsNeverWaitsForRetrace) {
  buildDocument(25);
  frontEnd.wait(1);
  for (const char* key : {"Up", "Down", "Home", "End", "PgUp", "PgDn", "scan:80", "scan:72"}) {
    frontEnd.tap(key);
  }
  frontEnd.then([this] {
    EXPECT_EQ(retraceReads(trace), 0);
    EXPECT_EQ(viewer().viewBottom, 25);
    EXPECT_TRUE(screenShowsDocumentFrom(1));
  });
  frontEnd.tap("F3");
  frontEnd.tap("F4");
  frontEnd.then([] {
    EXPECT_EQ(viewer().brightBackgrounds, 1);
    EXPECT_EQ(viewer().paletteMode, 2);
  });
  frontEnd.press("Enter");
  frontEnd.release("Enter");
  view();
  EXPECT_TRUE(frontEnd.steps.empty());
}

TEST_F(ViewerTest, PagesAreTwentyFiveSingleRowSteps) {
  buildDocument(100);
  std::vector<int> bottoms;
  frontEnd.wait(1);
  for (int i = 0; i < 4; ++i) {
    frontEnd.tap("PgDn");
    frontEnd.then([&] { bottoms.push_back(viewer().viewBottom); });
  }
  for (int i = 0; i < 4; ++i) {
    frontEnd.tap("PgUp");
    frontEnd.then([&] { bottoms.push_back(viewer().viewBottom); });
  }
  // Between two passes the screen always shows consecutive document rows, and from one frame
  // to the next the view moves by one row at most.
  int previousBottom = 25;
  // Comparing frameCount tells a new frame from another pass in the same frame, so the one-row
  // limit is checked only across frames.
  std::uint64_t previousFrame = 0;
  frontEnd.onPump = [&] {
    ASSERT_TRUE(screenShowsDocumentFrom(viewer().viewBottom - 24));
    if (machine().frameCount != previousFrame) {
      EXPECT_LE(std::abs(viewer().viewBottom - previousBottom), 1);
    }
    previousFrame = machine().frameCount;
    previousBottom = viewer().viewBottom;
  };
  leaveWithEsc();
  view();
  // PgDn at 100 and PgUp at 25 leave the view where it is.
  EXPECT_EQ(bottoms, (std::vector<int>{50, 75, 100, 100, 75, 50, 25, 25}));
}

TEST_F(ViewerTest, ShortDocumentPagesAndEnds) {
  // With 30 rows, PgDn stops at 30, and End shows rows 6 to 30.
  buildDocument(30);
  frontEnd.wait(1);
  frontEnd.tap("PgDn");
  expectViewBottom(30, "after Page Down");
  frontEnd.tap("Home");
  expectViewBottom(25, "after Home");
  frontEnd.tap("End");
  frontEnd.then([] {
    EXPECT_EQ(viewer().viewBottom, 30);
    EXPECT_TRUE(screenShowsDocumentFrom(6));
  });
  leaveWithEsc();
  view();
}

TEST_F(ViewerTest, HoldingDownScrollsOneRowPerFrameToTheEnd) {
  buildDocument(200);
  std::optional<int> previousBottom;
  std::uint64_t previousFrame = 0;
  bool holding = false;
  // previousBottom starts empty, so the first held pass compares nothing; the per-frame step is
  // checked only while holding is set.
  frontEnd.onPump = [&] {
    // Between two passes the screen shows document rows viewBottom-24..viewBottom.
    ASSERT_TRUE(screenShowsDocumentFrom(viewer().viewBottom - 24));
    if (!holding) return;
    if (previousBottom && machine().frameCount != previousFrame) {
      EXPECT_EQ(viewer().viewBottom - *previousBottom, 1) << "frame " << machine().frameCount;
    }
    previousFrame = machine().frameCount;
    previousBottom = viewer().viewBottom;
  };
  frontEnd.wait(1);
  frontEnd.then([&] { holding = true; });
  // Held through frames 1 to 70: one row in each of them.
  frontEnd.press("Down");
  frontEnd.wait(69);
  frontEnd.then([&] {
    holding = false;
    EXPECT_EQ(viewer().viewBottom, 25 + 70);
  });
  // After the release the view stays at 95. Held again, it climbs until it stops at lastRow 200.
  frontEnd.release("Down");
  frontEnd.wait(5);
  expectViewBottom(25 + 70, "after the release");
  frontEnd.press("Down");
  frontEnd.wait(200);
  expectViewBottom(200, "held to the end");
  frontEnd.release("Down");
  leaveWithEsc();
  view();
}

TEST_F(ViewerTest, HoldingPageDownPagesAgain) {
  buildDocument(300);
  frontEnd.wait(1);
  frontEnd.press("PgDn");
  frontEnd.wait(60);  // 25 + 25 rows and a third page under way
  frontEnd.release("PgDn");
  frontEnd.wait(30);
  // The page under way when the key was released still finishes: 25 + 3 × 25 = 100.
  expectViewBottom(100, "three pages");
  leaveWithEsc();
  view();
}

TEST_F(ViewerTest, EscPressedWhileDownIsHeldStopsAtOnceAndLeavesWhenAllKeysAreUp) {
  buildDocument(200);
  // Once Esc goes down, the view freezes even with Down still held, and leaving waits until both
  // keys are up. atEsc is 35 or 36: ten frames of Down, plus possibly the frame in which Esc
  // arrived.
  int atEsc = 0;
  bool runningAfterDownReleased = false;
  frontEnd.wait(1);
  frontEnd.press("Down");
  frontEnd.wait(10);
  frontEnd.press("Esc");
  frontEnd.then([&] { atEsc = viewer().viewBottom; });
  frontEnd.wait(10);
  frontEnd.then([&] { EXPECT_EQ(viewer().viewBottom, atEsc); });
  frontEnd.release("Down");
  frontEnd.wait(3);
  frontEnd.then([&] {
    runningAfterDownReleased = true;
    EXPECT_EQ(viewer().viewBottom, atEsc);
  });
  frontEnd.release("Esc");
  // This step runs only if the viewer goes on past the last release, since view() returns before
  // any later step.
  frontEnd.then([] { ADD_FAILURE() << "the viewer ran on after every key was up"; });
  frontEnd.wait(1);
  view();
  EXPECT_TRUE(runningAfterDownReleased);
  EXPECT_GE(atEsc, 25 + 10);
  EXPECT_LE(atEsc, 25 + 11);
}

TEST_F(ViewerTest, HoldingUpAndTappingDownScrollsDownWhileUpIsHeld) {
  buildDocument(200);
  int bottom = 0;
  frontEnd.wait(1);
  // Up at the top keeps 25. A Down tapped while Up is held keeps the view climbing one row per
  // frame for as long as Up stays down, and releasing Up stops it.
  frontEnd.press("Up");
  frontEnd.wait(3);
  expectViewBottom(25, "Up at the top");
  frontEnd.tap("Down");
  frontEnd.wait(10);
  frontEnd.then([&] {
    bottom = viewer().viewBottom;
    EXPECT_GE(bottom, 25 + 10);
  });
  frontEnd.wait(5);
  frontEnd.then([&] { EXPECT_EQ(viewer().viewBottom, bottom + 5); });
  frontEnd.release("Up");
  frontEnd.wait(1);
  frontEnd.then([&] { bottom = viewer().viewBottom; });
  frontEnd.wait(5);
  frontEnd.then([&] { EXPECT_EQ(viewer().viewBottom, bottom); });
  leaveWithEsc();
  view();
}

TEST_F(ViewerTest, TheEnterThatOpenedTheViewerDoesNotCloseIt) {
  buildDocument(50);
  // Enter chose the menu item: it went to the system, and it is still held.
  keyboardControllerInput(*keyForName("Enter"));
  yieldToMachine(WakeOn::frame);
  ASSERT_EQ(machine().keyBuffer.size(), 1u);
  bool stillRunning = false;
  keyboardState().lastScanCode = kScanEnter;
  frontEnd.wait(2);
  frontEnd.release("Enter");
  frontEnd.wait(5);
  frontEnd.then([&] { stillRunning = true; });
  frontEnd.tap("Down");
  leaveWithEsc();
  view();
  EXPECT_TRUE(stillRunning);
  EXPECT_EQ(viewer().viewBottom, 26);
}

TEST_F(ViewerTest, AnAutoRepeatedEnterCountsAsAFreshPress) {
  buildDocument(50);
  frontEnd.wait(1);
  // A KpEnter press after entry is taken as a new press, so its release leaves the viewer and the
  // failure step after it never runs.
  frontEnd.press("KpEnter");  // a repeat of the Enter held since before the viewer
  frontEnd.wait(3);
  frontEnd.release("KpEnter");
  frontEnd.then([] { ADD_FAILURE() << "the release of the repeated Enter did not close"; });
  frontEnd.wait(1);
  view();
}

TEST_F(ViewerTest, SwitchesActOncePerPressHoweverLongTheKeyIsHeld) {
  buildDocument(50);
  frontEnd.wait(1);
  // F3 held for forty frames toggles once: bright backgrounds on and blink off. F4 held likewise
  // moves paletteMode from 1 to 2 without moving the view.
  frontEnd.press("F3");
  frontEnd.wait(40);
  frontEnd.release("F3");
  frontEnd.wait(1);
  frontEnd.then([] {
    EXPECT_EQ(viewer().brightBackgrounds, 1);
    EXPECT_FALSE(machine().blinkEnabled);
  });
  frontEnd.press("F4");
  frontEnd.wait(40);
  frontEnd.release("F4");
  frontEnd.wait(1);
  expectViewBottom(25, "after F4");
  frontEnd.then([] { EXPECT_EQ(viewer().paletteMode, 2); });
  frontEnd.tap("F3");
  frontEnd.then([] {
    EXPECT_EQ(viewer().brightBackgrounds, 0);
    EXPECT_TRUE(machine().blinkEnabled);
  });
  // A key pressed and let go during the wait for release is not acted on.
  frontEnd.press("F4");
  frontEnd.press("Down");
  frontEnd.wait(3);
  frontEnd.release("Down");
  frontEnd.release("F4");
  frontEnd.wait(3);
  frontEnd.then([] {
    // F4 acts on its press, giving mode 3, while the Down pressed and released before F4 came up
    // is ignored, so the view stays at 25.
    EXPECT_EQ(viewer().paletteMode, 3);
    EXPECT_EQ(viewer().viewBottom, 25);
  });
  // Esc pressed during that wait closes the viewer once all keys are up.
  frontEnd.press("F3");
  frontEnd.press("Esc");
  frontEnd.release("Esc");
  frontEnd.wait(3);
  frontEnd.then([] { EXPECT_EQ(viewer().brightBackgrounds, 1); });
  frontEnd.release("F3");
  // This step runs only if Esc, pressed while F3 was held, failed to close the viewer once F3 came
  // up.
  frontEnd.then([] { ADD_FAILURE() << "Esc during the F3 wait did not close"; });
  frontEnd.wait(1);
  view();
}

TEST_F(ViewerTest, DisplayModesCycleBackToTheDocumentsColours) {
  buildDocument(60);
  // Copy of the DAC before entry; mode 1 must bring it back exactly.
  const auto powerOnDac = machine().dac;
  frontEnd.wait(1);
  frontEnd.tap("PgDn");
  frontEnd.tap("F4");
  frontEnd.then([&] {
    EXPECT_EQ(viewer().paletteMode, 2);
    // In mode 2, each of the 64 DAC entries holds the first component of grayPalette in all three
    // channels.
    for (std::size_t i = 0; i < 64; ++i) {
      const std::uint8_t gray = displayAdapter().grayPalette[i][0];
      ASSERT_EQ(machine().dac[i], (std::array<std::uint8_t, 3>{gray, gray, gray})) << i;
    }
    EXPECT_TRUE(screenShowsDocumentFrom(26));
  });
  frontEnd.tap("F4");
  frontEnd.then([&] {
    EXPECT_EQ(viewer().paletteMode, 3);
    // Mode 3 draws every attribute as 7 but keeps the gray DAC; the third F4 returns to mode 1 and
    // the original DAC.
    EXPECT_TRUE(screenShowsDocumentFrom(26, true));
    EXPECT_EQ(machine().dac[20], (std::array<std::uint8_t, 3>{21, 21, 21}));  // still gray
  });
  frontEnd.tap("F4");
  frontEnd.then([&] {
    EXPECT_EQ(viewer().paletteMode, 1);
    EXPECT_TRUE(screenShowsDocumentFrom(26));
    EXPECT_EQ(machine().dac, powerOnDac);
  });
  leaveWithEsc();
  view();
}

TEST_F(ViewerTest, PlainModeStaysLightGrayThroughEveryMove) {
  buildDocument(120);
  frontEnd.wait(1);
  frontEnd.tap("F4");
  frontEnd.tap("F4");
  bool plain = false;
  frontEnd.then([&] { plain = true; });
  frontEnd.onPump = [&] {
    if (plain) {
      ASSERT_TRUE(screenShowsDocumentFrom(viewer().viewBottom - 24, true));
    }
  };
  // The taps end at 50: Down, Down reach 27, End 120, Up 119, PgUp 94, Home 25, PgDn 50, Down 51,
  // Up 50. Twenty held frames of Down must then pass 70.
  for (const char* key : {"Down", "Down", "End", "Up", "PgUp", "Home", "PgDn", "Down", "Up"}) {
    frontEnd.tap(key);
  }
  frontEnd.press("Down");
  frontEnd.wait(20);
  frontEnd.release("Down");
  frontEnd.wait(1);
  frontEnd.then([&] {
    plain = false;
    EXPECT_GT(viewer().viewBottom, 50 + 20);
  });
  frontEnd.tap("F4");
  frontEnd.then([] { EXPECT_TRUE(screenShowsDocumentFrom(viewer().viewBottom - 24)); });
  leaveWithEsc();
  view();
}

struct LeaveCase {
  int f4Presses;
  bool brightBackgrounds;
};

TEST_F(ViewerTest, LeavingRestoresPaletteBlinkAndAttribute) {
  const std::vector<LeaveCase> cases = {{0, false}, {1, false}, {2, false},
                                        {0, true},  {2, true},  {3, true}};
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f4Presses << " F4, bright " << c.brightBackgrounds);
    SetUp();
    buildDocument(40);
    const auto powerOnDac = machine().dac;
    console().textAttribute = 0x4F;
    frontEnd.wait(1);
    for (int i = 0; i < c.f4Presses; ++i) frontEnd.tap("F4");
    if (c.brightBackgrounds) frontEnd.tap("F3");
    std::size_t traceAtLeave = 0;
    // Marks where leaving starts, so only accesses made while leaving are checked.
    frontEnd.then([&] { traceAtLeave = trace.size(); });
    frontEnd.press("Enter");
    frontEnd.release("Enter");
    view();
    EXPECT_EQ(machine().dac, powerOnDac);
    EXPECT_TRUE(machine().blinkEnabled);
    EXPECT_TRUE(screenIsBlankLightGray());
    EXPECT_EQ(console().textAttribute, 0x4F);
    EXPECT_EQ(getInterruptVector(kKeyboardVector), &systemKeyboardHandler);
    bool paletteWritten = false;
    for (std::size_t i = traceAtLeave; i < trace.size(); ++i) {
      if (trace[i].isWrite && trace[i].port == kDacWriteIndexPort) paletteWritten = true;
    }
    // f4Presses % 3 counts the steps away from mode 1. After 0 or 3 presses the viewer leaves
    // without writing the DAC, while after 1 or 2 it must write the palette back.
    EXPECT_EQ(paletteWritten, c.f4Presses % 3 != 0);
    TearDown();
  }
}

TEST_F(ViewerTest, ReleasesTheDocumentOnlyWhenAsked) {
  for (const std::uint8_t releaseAfter : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
    SCOPED_TRACE(static_cast<int>(releaseAfter));
    SetUp();
    buildDocument(30);
    leaveWithEsc();
    view(releaseAfter);
    // releaseAfter 0 keeps the rows, and both 1 and 2 release them.
    EXPECT_EQ(document().rows[1] != nullptr, releaseAfter == 0);
    EXPECT_EQ(document().rows[30] != nullptr, releaseAfter == 0);
    TearDown();
  }
}

TEST_F(ViewerTest, DocumentOfAFailedLoadShowsBlack) {
  // The loader could not open its file: lastRow 1 and no row exists.
  document().lastRow = 1;
  auto screenIsBlack = [] {
    const std::uint8_t* video = videoMemoryView();
    for (int i = 0; i < kVideoMemorySize; i += 2) {
      // Only the character and the background bits 0x70 must be 0; the foreground bits may hold
      // anything.
      if (video[i] != 0 || (video[i + 1] & 0x70) != 0) return false;
    }
    return true;
  };
  frontEnd.wait(1);
  frontEnd.then([&] { EXPECT_TRUE(screenIsBlack()); });
  for (const char* key : {"Down", "End", "PgDn", "F4", "F4", "Home", "F4", "F3", "Up"}) {
    frontEnd.tap(key);
  }
  frontEnd.then([&] {
    EXPECT_TRUE(screenIsBlack());
    // No key moves the view over an empty document, and three F4 presses bring paletteMode back to
    // 1.
    EXPECT_EQ(viewer().viewBottom, 25);
    EXPECT_EQ(viewer().paletteMode, 1);
  });
  leaveWithEsc();
  view();
}

TEST_F(ViewerTest, ShortDocumentLeavesTheRestOfTheScreenBlack) {
  buildDocument(10);
  frontEnd.wait(1);
  frontEnd.then([] {
    const std::uint8_t* video = videoMemoryView();
    EXPECT_EQ(video[videoOffset(1, 10)], cellCharacter(10, 1));
    // From screen row 11 on, both bytes of every cell are 0.
    for (int i = videoOffset(1, 11); i < kVideoMemorySize; ++i) ASSERT_EQ(video[i], 0) << i;
  });
  leaveWithEsc();
  view();
}

TEST_F(ViewerTest, MissingRowInsideTheDocumentShowsBlack) {
  buildDocument(40);
  document().rows[30].reset();
  frontEnd.wait(1);
  frontEnd.tap("End");
  frontEnd.then([] {
    const std::uint8_t* video = videoMemoryView();
    // End puts viewBottom at 40, so screen row r shows document row 15 + r, and the missing row 30
    // sits on screen row 15.
    for (int i = videoOffset(1, 30 - 15); i < videoOffset(1, 30 - 15 + 1); ++i) {
      ASSERT_EQ(video[i], 0) << i;
    }
  });
  leaveWithEsc();
  view();
}

TEST_F(ViewerTest, ClosingTheProgramWhileViewingGivesTheKeyboardBack) {
  buildDocument(40);
  frontEnd.wait(1);
  frontEnd.press("Down");
  frontEnd.wait(5);
  // The steps run out while Down is held, so ProgramClosed leaves viewDocument, and the keyboard
  // vector must be given back on that path too.
  EXPECT_THROW(viewDocument(1), ProgramClosed);
  EXPECT_EQ(getInterruptVector(kKeyboardVector), &systemKeyboardHandler);
}

TEST_F(ViewerTest, RunsUnderTheScriptedFrontEnd) {
  buildDocument(100);
  const std::string shot = ::testing::TempDir() + "viewer_page_down.bin";
  // The script waits a frame, taps PgDn, lets 30 frames pass, writes video memory to the file and
  // leaves with Esc.
  ScriptedFrontEnd scripted(parseScript("wait 1\ntap PgDn\nwait 30\nshot " + shot + "\ntap Esc\n"));
  attachFrontEnd(&scripted);
  view();
  EXPECT_TRUE(scripted.finished());
  std::ifstream in(shot, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kVideoMemorySize));
  // The rows are given back by now; the pattern tells what document rows 26 to 50 held.
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const std::size_t at = static_cast<std::size_t>(videoOffset(c, r));
      ASSERT_EQ(static_cast<std::uint8_t>(bytes[at]), cellCharacter(25 + r, c)) << r;
      ASSERT_EQ(static_cast<std::uint8_t>(bytes[at + 1]), cellAttribute(25 + r, c)) << r;
    }
  }
  // Deletes the temporary file.
  std::remove(shot.c_str());
}

}  // namespace
}  // namespace lvn
