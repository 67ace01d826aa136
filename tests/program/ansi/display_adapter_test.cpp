/*
 * Tests the display adapter layer of the emulated PC: capturing the palette and deriving a gray
 * one through the DAC ports, the palette modes that write either table back or rewrite attributes,
 * waiting for vertical retrace, and the blink switch. Each test resets the machine and adapter and
 * points the machine's port trace at the fixture's vector, so every port access is recorded in
 * order and checked index by index. Screen and DAC contents are read directly from the machine
 * state.
 */
#include "program/ansi/display_adapter.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"

namespace lvn {
namespace {

class DisplayAdapterTest : public ::testing::Test {
 protected:
  // Attaching the trace after both resets means it holds only accesses made inside the test body.
  void SetUp() override {
    resetMachine();
    resetDisplayAdapter();
    machine().portTrace = &trace;
  }
  // The machine outlives the fixture, so its pointer to this fixture's vector is cleared before
  // the vector is destroyed.
  void TearDown() override { machine().portTrace = nullptr; }

  // A screen of distinct characters and colourful attributes.
  static void fillScreen() {
    // Characters cycle through 'A' to 'Z', and every attribute has bit 7 set plus low bits from
    // the cell index modulo 127, so none equals the plain attribute 7.
    std::uint8_t* video = videoMemoryForWriting();
    for (int i = 0; i < kVideoMemorySize; i += 2) {
      video[i] = static_cast<std::uint8_t>('A' + (i / 2) % 26);
      video[i + 1] = static_cast<std::uint8_t>(0x80 | (i / 2) % 0x7F);
    }
  }

  std::vector<PortAccess> trace;
};

// The gray level is the sum divided by 3 with truncation: 63,0,0 gives 21, 21,21,22 gives 64/3 =
// 21 and 62,63,63 gives 188/3 = 62; savedPalette keeps the original triple.
TEST_F(DisplayAdapterTest, GrayIsThePlainMeanRoundedDown) {
  struct Case {
    std::array<std::uint8_t, 3> rgb;
    std::uint8_t gray;
  };
  const std::vector<Case> cases = {{{0, 0, 0}, 0},   {{63, 63, 63}, 63}, {{42, 42, 42}, 42},
                                   {{63, 0, 0}, 21}, {{0, 0, 2}, 0},     {{21, 21, 22}, 21},
                                   {{0, 63, 0}, 21}, {{0, 0, 63}, 21},   {{62, 63, 63}, 62}};
  for (std::size_t i = 0; i < cases.size(); ++i) machine().dac[i] = cases[i].rgb;
  captureGrayPalette();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(displayAdapter().savedPalette[i], cases[i].rgb);
    const std::uint8_t g = cases[i].gray;
    EXPECT_EQ(displayAdapter().grayPalette[i], (std::array<std::uint8_t, 3>{g, g, g}));
  }
}

// Each of entries 0 to 63 costs one write of its number to the read-index port and three data-port
// reads, 256 accesses in all; entry 64 is never read.
TEST_F(DisplayAdapterTest, CaptureWritesTheReadIndexForEveryEntryAndOnlyReads) {
  machine().dac[64] = {1, 2, 3};  // beyond the captured range
  captureGrayPalette();
  ASSERT_EQ(trace.size(), 64u * 4);
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    const auto& rgb = machine().dac[static_cast<std::size_t>(i)];
    const std::size_t at = static_cast<std::size_t>(i) * 4;
    EXPECT_EQ(trace[at], (PortAccess{true, kDacReadIndexPort, static_cast<std::uint8_t>(i)}));
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(trace[at + 1 + c], (PortAccess{false, kDacDataPort, rgb[c]}));
    }
  }
  // Power-on entry 20 is brown; entry 6 is not.
  EXPECT_EQ(displayAdapter().savedPalette[20], (std::array<std::uint8_t, 3>{42, 21, 0}));
}

// Mode 1 writes savedPalette and mode 2 writes grayPalette, each as a write-index write followed
// by three data writes per entry.
TEST_F(DisplayAdapterTest, PaletteModesWriteTheIndexForEveryEntry) {
  captureGrayPalette();
  for (const std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{2}}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const PaletteTable& table =
        mode == 1 ? displayAdapter().savedPalette : displayAdapter().grayPalette;
    trace.clear();
    applyPaletteMode(mode);
    ASSERT_EQ(trace.size(), 64u * 4);
    for (int i = 0; i < 64; ++i) {
      const std::size_t at = static_cast<std::size_t>(i) * 4;
      EXPECT_EQ(trace[at], (PortAccess{true, kDacWriteIndexPort, static_cast<std::uint8_t>(i)}));
      for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(trace[at + 1 + c],
                  (PortAccess{true, kDacDataPort, table[static_cast<std::size_t>(i)][c]}));
      }
    }
  }
}

// Every entry is given a distinct triple, so matching written bytes show mode 1 restores exactly
// what capture read, in the same order.
TEST_F(DisplayAdapterTest, NormalModeRightAfterCaptureWritesBackWhatWasRead) {
  for (int i = 0; i < 64; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    machine().dac[static_cast<std::size_t>(i)] = {v, static_cast<std::uint8_t>(63 - v),
                                                  static_cast<std::uint8_t>(v / 2)};
  }
  const auto before = machine().dac;
  captureGrayPalette();
  std::vector<std::uint8_t> read;
  for (const PortAccess& a : trace) {
    if (!a.isWrite && a.port == kDacDataPort) read.push_back(a.value);
  }
  trace.clear();
  applyPaletteMode(1);
  std::vector<std::uint8_t> written;
  for (const PortAccess& a : trace) {
    if (a.isWrite && a.port == kDacDataPort) written.push_back(a.value);
  }
  EXPECT_EQ(written, read);
  EXPECT_EQ(machine().dac, before);
}

// Modes 0, 4, 5, 128 and 255 make no port access and leave video memory and the DAC unchanged.
TEST_F(DisplayAdapterTest, OtherModesChangeNothing) {
  captureGrayPalette();
  fillScreen();
  const auto video = machine().videoMemory;
  const auto dac = machine().dac;
  for (const int mode : {0, 4, 5, 128, 255}) {
    SCOPED_TRACE(mode);
    trace.clear();
    applyPaletteMode(static_cast<std::uint8_t>(mode));
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(machine().videoMemory, video);
    EXPECT_EQ(machine().dac, dac);
  }
}

// Entry 20 goes gray as (42 + 21 + 0) / 3 = 21. Mode 3 then makes no port access, keeps the gray
// DAC and the cleared blink flag, keeps every character and sets every attribute byte to 7.
TEST_F(DisplayAdapterTest, PlainModeSetsAttributesOnlyAndKeepsTheGrayPalette) {
  captureGrayPalette();
  fillScreen();
  const auto video = machine().videoMemory;
  applyPaletteMode(2);
  const auto grayDac = machine().dac;
  EXPECT_EQ(grayDac[20], (std::array<std::uint8_t, 3>{21, 21, 21}));
  machine().blinkEnabled = false;
  trace.clear();
  applyPaletteMode(3);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(machine().dac, grayDac);
  EXPECT_FALSE(machine().blinkEnabled);
  for (int i = 0; i < kVideoMemorySize; i += 2) {
    ASSERT_EQ(machine().videoMemory[i], video[i]) << i;
    ASSERT_EQ(machine().videoMemory[i + 1], 7) << i;
  }
}

// Mode 1 reloads the captured colours but does not restore the attributes that mode 3 replaced.
TEST_F(DisplayAdapterTest, NormalModeAfterPlainReloadsColoursButNotAttributes) {
  captureGrayPalette();
  const auto dac = machine().dac;
  fillScreen();
  applyPaletteMode(2);
  applyPaletteMode(3);
  applyPaletteMode(1);
  EXPECT_EQ(machine().dac, dac);
  for (int i = 1; i < kVideoMemorySize; i += 2) ASSERT_EQ(machine().videoMemory[i], 7) << i;
}

// After frameTick the status port already shows the retrace bit, so the wait reads it once and no
// frame passes.
TEST_F(DisplayAdapterTest, RetraceWaitReturnsAfterOneReadWhenAlreadyInRetrace) {
  frameTick();
  ASSERT_TRUE(inPort(kInputStatusPort) & kRetraceBit);
  trace.clear();
  const auto frame = machine().frameCount;
  waitForRetrace();
  EXPECT_EQ(trace, (std::vector<PortAccess>{{false, kInputStatusPort, kRetraceBit}}));
  EXPECT_EQ(machine().frameCount, frame);
}

// After a video write the wait lasts exactly one frame, touches only the status port and ends on a
// read with the retrace bit set.
TEST_F(DisplayAdapterTest, RetraceWaitAfterAScreenChangeLastsOneFrame) {
  frameTick();
  videoMemoryForWriting()[0] = 'x';
  trace.clear();
  const auto frame = machine().frameCount;
  waitForRetrace();
  EXPECT_EQ(machine().frameCount, frame + 1);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), (PortAccess{false, kInputStatusPort, kRetraceBit}));
  for (const PortAccess& a : trace) EXPECT_EQ(a.port, kInputStatusPort);
}

// Argument 0 clears the machine's blink flag and 1 sets it.
TEST_F(DisplayAdapterTest, BlinkSwitch) {
  setBlinkEnabled(0);
  EXPECT_FALSE(machine().blinkEnabled);
  setBlinkEnabled(1);
  EXPECT_TRUE(machine().blinkEnabled);
}

}  // namespace
}  // namespace lvn
