/*
 * Drives the emulated PC through its ports and services: the power-on DAC palette, DAC read and
 * write indexes, the retrace bit, frame pacing with and without a front-end, cursor and blink
 * settings, and keyboard scan codes through to the key buffer. All the tests share the one machine
 * returned by machine(). Because of that, each test starts from a reset and ends with one.
 * Keyboard events are queued by keyboardControllerInput and are only delivered while the test
 * yields to the machine.
 */
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/console.h"
#include "pc/frontend.h"

namespace lvn {
namespace {

class MachineTest : public ::testing::Test {
 protected:
  // The console is reset as well, so that text written by one test does not carry over into the
  // next.
  void SetUp() override {
    resetMachine();
    resetConsole();
  }
  void TearDown() override { resetMachine(); }
};

TEST_F(MachineTest, PowerOnPaletteIsTheEgaLayout) {
  struct Case {
    int entry;
    std::array<std::uint8_t, 3> rgb;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},    {1, {0, 0, 42}},    {4, {42, 0, 0}},    {7, {42, 42, 42}},
      {20, {42, 21, 0}}, {56, {21, 21, 21}}, {57, {21, 21, 63}}, {63, {63, 63, 63}},
  };
  for (const Case& c : cases) EXPECT_EQ(machine().dac[c.entry], c.rgb) << "entry " << c.entry;
  // Colour 6 uses DAC entry 20, which holds {42, 21, 0}, and colour 8 uses entry 56, which holds
  // {21, 21, 21}.
  EXPECT_EQ(dacEntryForColor(6), 20);
  EXPECT_EQ(dacEntryForColor(8), 56);
  // dacColor8 scales an entry's 6-bit components to 8 bits: 63 becomes 255, and entry 7's 42
  // becomes 170.
  EXPECT_EQ(dacColor8(63), (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(dacColor8(7), (std::array<std::uint8_t, 3>{170, 170, 170}));
}

TEST_F(MachineTest, DacReadIndexAdvancesAfterThreeReads) {
  outPort(kDacReadIndexPort, 62);
  std::vector<int> values;
  // Six reads cross from entry 62 (63, 63, 21) into entry 63 (63, 63, 63), which shows that the
  // index moves on after the third component.
  for (int i = 0; i < 6; ++i) values.push_back(inPort(kDacDataPort));
  EXPECT_EQ(values, (std::vector<int>{63, 63, 21, 63, 63, 63}));
  // Writing the index again restarts at the first component.
  outPort(kDacReadIndexPort, 4);
  inPort(kDacDataPort);
  outPort(kDacReadIndexPort, 4);
  // After one read, writing the index again makes the next read return entry 4's first component,
  // 42, once more.
  EXPECT_EQ(inPort(kDacDataPort), 42);
}

TEST_F(MachineTest, DacWriteIndexAdvancesAndValuesKeepSixBits) {
  outPort(kDacWriteIndexPort, 10);
  // The sixth value, 0xFF, lands as entry 11's third component and is stored as 63, its low six
  // bits.
  for (int v : {1, 2, 3, 4, 5, 0xFF}) outPort(kDacDataPort, static_cast<std::uint8_t>(v));
  EXPECT_EQ(machine().dac[10], (std::array<std::uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(machine().dac[11], (std::array<std::uint8_t, 3>{4, 5, 63}));
  // A write index reset in the middle of an entry starts that entry afresh.
  outPort(kDacWriteIndexPort, 12);
  outPort(kDacDataPort, 9);
  outPort(kDacWriteIndexPort, 12);
  outPort(kDacDataPort, 7);
  // The 9 written before the reset is overwritten, so the 7 becomes entry 12's first component.
  EXPECT_EQ(machine().dac[12][0], 7);
  // The read and write indexes are independent.
  outPort(kDacReadIndexPort, 11);
  outPort(kDacWriteIndexPort, 0);
  // Entry 11's first component was set to 4 above, and moving the write index to 0 does not
  // disturb the read index.
  EXPECT_EQ(inPort(kDacDataPort), 4);
}

TEST_F(MachineTest, RetraceBitFollowsTicksAndScreenChanges) {
  frameTick();
  EXPECT_EQ(inPort(kInputStatusPort) & kRetraceBit, kRetraceBit);
  EXPECT_EQ(inPort(kInputStatusPort) & kRetraceBit, kRetraceBit) << "reading does not end it";
  videoMemoryForWriting()[0] = 'x';
  EXPECT_EQ(inPort(kInputStatusPort) & kRetraceBit, 0) << "a change belongs to the next frame";
  frameTick();
  EXPECT_EQ(inPort(kInputStatusPort) & kRetraceBit, kRetraceBit);
  consoleWrite("a");
  EXPECT_EQ(inPort(kInputStatusPort) & kRetraceBit, 0) << "console output counts as a change";
}

TEST_F(MachineTest, WaitChangeWaitCostsOneFrame) {
  // Without a front-end, a yield for the display lets one frame pass.
  auto waitForRetrace = [] {
    while ((inPort(kInputStatusPort) & kRetraceBit) == 0) yieldToMachine(WakeOn::frame);
  };
  frameTick();
  std::uint64_t start = machine().frameCount;
  for (int step = 0; step < 10; ++step) {
    waitForRetrace();
    videoMemoryForWriting()[0] = static_cast<std::uint8_t>(step);
    waitForRetrace();
  }
  // In each step the write clears the retrace bit and the second wait yields one frame to bring it
  // back, so ten steps cost exactly ten frames.
  EXPECT_EQ(machine().frameCount - start, 10u);
}

// A real-time front-end that was asleep while frames fell due.
class LateFrontEnd : public FrontEnd {
 public:
  // present and pump do nothing, so only catchesUpLateFrames differs between the two kinds of
  // front-end.
  explicit LateFrontEnd(bool catchesUp) : catchesUp_(catchesUp) {}
  void present(const Machine&) override {}
  void pump(std::optional<TimePoint>) override {}
  bool catchesUpLateFrames() const override { return catchesUp_; }

 private:
  bool catchesUp_;
};

TEST_F(MachineTest, LateFramesArriveOneByOneOnlyForFrontEndsThatAskAndOnlyAShortBacklog) {
  struct Case {
    bool catchesUp;
    int framesLate;
    bool oneByOne;
  };
  const Case cases[] = {
      {false, 3, false},  // the terminal: the display moved on, the program sees one retrace
      {true, 3, true},    // the page: every late frame is still a retrace
      {true, 30, true},   // under a busy host as well
      {true, 80, false},  // a hidden page: the backlog is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framesLate);
    resetMachine();
    LateFrontEnd frontEnd(c.catchesUp);
    attachFrontEnd(&frontEnd);
    // Moves the clock start back by framesLate plus half a frame period, for example 3.5 periods,
    // so that that many frames are already due and the half keeps the count clear of a frame
    // boundary.
    machine().clockStart -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>((c.framesLate + 0.5) / kFramesPerSecond));
    yieldToMachine(WakeOn::frame);
    if (c.oneByOne) {
      EXPECT_EQ(machine().frameCount, 1u);
    } else {
      EXPECT_GE(machine().frameCount, static_cast<std::uint64_t>(c.framesLate));
    }
    for (int i = 0; i < c.framesLate; ++i) yieldToMachine(WakeOn::frame);
    EXPECT_GE(machine().frameCount, static_cast<std::uint64_t>(c.framesLate));
    // Detached in every iteration because frontEnd is a loop-local object that is destroyed at the
    // end of the iteration.
    attachFrontEnd(nullptr);
  }
}

TEST_F(MachineTest, VideoBiosCursorShapeAndBlink) {
  EXPECT_FALSE(cursorHidden());
  // A start line of 0x20 hides the cursor, and any ordinary start and end pair such as 6, 7 shows
  // it again.
  setCursorShape(0x20, 0x20);
  EXPECT_TRUE(cursorHidden());
  setCursorShape(6, 7);
  EXPECT_FALSE(cursorHidden());
  EXPECT_TRUE(machine().blinkEnabled);
  // Function 0x1003 with the second argument 0 turns blinking off, and with 1 turns it back on.
  videoService(0x1003, 0x0000, 0);
  EXPECT_FALSE(machine().blinkEnabled);
  videoService(0x1003, 0x0001, 0);
  EXPECT_TRUE(machine().blinkEnabled);
}

std::vector<std::uint8_t> keyboardBytesFor(const std::vector<KeyEvent>& events) {
  // The interrupt handler is a lambda without captures, so it reaches the local vector through
  // this static pointer. The pointer is cleared before return so it never points at a dead vector.
  static std::vector<std::uint8_t>* seen = nullptr;
  std::vector<std::uint8_t> bytes;
  seen = &bytes;
  setInterruptVector(kKeyboardVector, [] {
    seen->push_back(inPort(kKeyboardDataPort));
    // Sends 0x20, the end-of-interrupt value, to the interrupt controller; the endOfInterruptCount
    // check below relies on these writes.
    outPort(kInterruptControllerPort, 0x20);
  });
  for (const KeyEvent& e : events) keyboardControllerInput(e);
  while (!machine().pendingKeyBytes.empty()) yieldToMachine(WakeOn::frame);
  seen = nullptr;
  return bytes;
}

TEST_F(MachineTest, KeyboardControllerBytes) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> events;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"plain press and release", {{30, false, 'a', true}, {30, false, 0, false}}, {30, 158}},
      {"gray Up", {{72, true, 0, true}, {72, true, 0, false}}, {0xE0, 72, 0xE0, 0xC8}},
      {"keypad Enter", {{28, true, 13, true}}, {0xE0, 28}},
      {"auto-repeat", {{80, false, 0, true}, {80, false, 0, true}}, {80, 80}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyboardBytesFor(c.events), c.bytes) << c.name;
  }
  EXPECT_GT(machine().endOfInterruptCount, 0);
}

TEST_F(MachineTest, OneKeyEventIsDeliveredPerYield) {
  int interrupts = 0;
  static int* counter = nullptr;
  counter = &interrupts;
  setInterruptVector(kKeyboardVector, [] { ++*counter; });
  keyboardControllerInput({72, true, 0, true});
  keyboardControllerInput({72, true, 0, false});
  yieldToMachine(WakeOn::frame);
  // A gray Up press is two bytes, the 0xE0 prefix and the code, so one yield raises two
  // interrupts. The release needs a second yield.
  EXPECT_EQ(interrupts, 2) << "prefix and code of the press";
  yieldToMachine(WakeOn::frame);
  EXPECT_EQ(interrupts, 4);
}

TEST_F(MachineTest, SystemHandlerFillsTheKeyBuffer) {
  keyboardControllerInput({72, true, 0, true});  // gray Up: no character
  keyboardControllerInput({72, true, 0, false});
  keyboardControllerInput({42, false, 0, true});  // Shift: no entry
  keyboardControllerInput({35, false, 'H', true});
  keyboardControllerInput({28, false, 13, true});
  std::vector<std::uint8_t> keys;
  for (int i = 0; i < 4; ++i) keys.push_back(consoleReadKey());
  // No vector is set, so the system handler fills the buffer. Gray Up reads as 0 and then 72,
  // while its release and Shift add no entry.
  EXPECT_EQ(keys, (std::vector<std::uint8_t>{0, 72, 'H', 13}));
}

TEST_F(MachineTest, KeyBufferHoldsFifteenKeys) {
  for (int i = 0; i < 20; ++i) keyboardControllerInput({30, false, 'a', true});
  while (!machine().pendingKeyBytes.empty()) yieldToMachine(WakeOn::frame);
  // The buffer holds at most 15 of the 20 presses.
  EXPECT_EQ(machine().keyBuffer.size(), 15u);
}

TEST_F(MachineTest, AltChordsReachTheKeyReaderWithTheBiosCode) {
  // Alt+= : the '=' key goes down and up, the key reader gives 0 then 131.
  keyboardControllerInput({13, false, 0, true, 131});
  keyboardControllerInput({13, false, 0, false, 131});
  while (!machine().pendingKeyBytes.empty()) yieldToMachine(WakeOn::frame);
  // The release adds no entry, which leaves exactly one entry for the chord.
  ASSERT_EQ(machine().keyBuffer.size(), 1u);
  EXPECT_EQ(machine().keyBuffer.front().character, 0);
  EXPECT_EQ(machine().keyBuffer.front().scanCode, 131);
}

TEST_F(MachineTest, ReadKeyWithoutKeyboardEndsTheProgram) {
  // With no keys queued and no front-end attached, reading a key throws ProgramClosed instead of
  // returning.
  EXPECT_THROW(consoleReadKey(), ProgramClosed);
}

}  // namespace
}  // namespace lvn
