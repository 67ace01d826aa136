#include "pc/video_frame.h"

#include <gtest/gtest.h>

namespace lvn {
namespace {

class VideoFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMachine();
    other_ = machine();  // a second PC, powered on, that the program does not drive
  }
  void TearDown() override { resetMachine(); }

  void putCell(Machine& m, int column, int row, std::uint8_t glyph, std::uint8_t attribute) {
    m.videoMemory[static_cast<std::size_t>(videoOffset(column, row))] = glyph;
    m.videoMemory[static_cast<std::size_t>(videoOffset(column, row) + 1)] = attribute;
  }

  Machine other_;
};

// Everything comes from the machine passed in, never from the program's own machine.
TEST_F(VideoFrameTest, EverythingComesFromTheGivenMachine) {
  putCell(other_, 3, 2, 'A', 0x9E);  // blinking yellow on blue
  other_.dac[62] = {63, 0, 0};       // yellow drawn as red
  other_.blinkEnabled = false;
  other_.cursorStartLine = 0x20;
  other_.cursorColumn = 7;
  other_.cursorRow = 9;
  other_.frameCount = kBlinkHalfPeriodFrames;  // hidden phase, were blinking on

  const VideoFrame frame = videoFrameFromMachine(other_);
  EXPECT_EQ(frame.at(1, 2), (FrameCell{'A', 0x9E, 0xFF0000, 0x5555FF}));
  EXPECT_FALSE(frame.cursorVisible);
  EXPECT_EQ(frame.cursorColumn, 7);
  EXPECT_EQ(frame.cursorRow, 9);

  // The program's machine is untouched and shows its own state.
  const VideoFrame own = videoFrameFromMachine(machine());
  EXPECT_EQ(own.at(1, 2), (FrameCell{0, 0, 0, 0}));
  EXPECT_TRUE(own.cursorVisible);
}

TEST_F(VideoFrameTest, AttributeBitSevenByBlinkSettingAndPhase) {
  const TextPalette palette = powerOnTextPalette();
  struct Case {
    bool blinkEnabled;
    bool phaseShown;
    std::uint32_t foreground;
    std::uint32_t background;
  };
  const Case cases[] = {
      {true, true, 0xFFFF55, 0x0000AA},    // blinking, shown
      {true, false, 0x0000AA, 0x0000AA},   // blinking, hidden: only the background
      {false, true, 0xFFFF55, 0x5555FF},   // bright background
      {false, false, 0xFFFF55, 0x5555FF},  // the phase does not matter then
  };
  for (const Case& c : cases) {
    FrameCell cell = resolveCell('x', 0x9E, palette, c.blinkEnabled, c.phaseShown);
    EXPECT_EQ(cell.foreground, c.foreground) << c.blinkEnabled << c.phaseShown;
    EXPECT_EQ(cell.background, c.background) << c.blinkEnabled << c.phaseShown;
  }
  // Without bit 7 nothing changes.
  EXPECT_EQ(resolveCell('x', 0x1E, palette, true, false).foreground, 0xFFFF55u);
}

TEST_F(VideoFrameTest, BlinkAndCursorPhasesFollowTheFrameCount) {
  struct Case {
    std::uint64_t frame;
    bool textShown;
    bool cursorOn;
  };
  const Case cases[] = {{0, true, true},   {7, true, true},    {8, true, false}, {15, true, false},
                        {16, false, true}, {31, false, false}, {32, true, true}};
  for (const Case& c : cases) {
    other_.frameCount = c.frame;
    EXPECT_EQ(blinkPhaseVisible(other_), c.textShown) << c.frame;
    EXPECT_EQ(videoFrameFromMachine(other_).cursorBlinkOn, c.cursorOn) << c.frame;
  }
}

}  // namespace
}  // namespace lvn
