// Direct display-adapter operations for the viewer: retrace waits, the meaning of attribute
// bit 7, and the palette capture with its gray copy behind the three display modes.
#pragma once

#include <array>
#include <cstdint>

namespace lvn {

inline constexpr int kPaletteEntries = 64;
using PaletteTable = std::array<std::array<std::uint8_t, 3>, kPaletteEntries>;

struct DisplayAdapterState {
  PaletteTable savedPalette{};  // DAC entries 0..63 as read when the viewer was entered
  PaletteTable grayPalette{};   // the plain mean of each saved entry in all three components
};

DisplayAdapterState& displayAdapter();
// Back to the program-start state (all zero); for tests.
void resetDisplayAdapter();

// Returns as soon as port 0x3DA shows vertical retrace (bit 3); at once if it already does.
void waitForRetrace();
// 1: attribute bit 7 blinks; 0: it selects a bright background.
void setBlinkEnabled(std::uint8_t b);
// Reads DAC entries 0..63 into savedPalette and makes grayPalette from them.
void captureGrayPalette();
// 1: load savedPalette; 2: load grayPalette; 3: every screen attribute to 7; else nothing.
void applyPaletteMode(std::uint8_t m);

}  // namespace lvn
