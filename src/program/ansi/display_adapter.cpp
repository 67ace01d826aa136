/*
 * Keeps one file-wide DisplayAdapterState and drives the palette through the DAC ports.
 * captureGrayPalette fills both tables, so modes 1 and 2 of applyPaletteMode load real colours
 * only after it has run; before that, or after resetDisplayAdapter, they load all-zero entries.
 * Mode 3 writes video memory, not the DAC.
 */
#include "program/ansi/display_adapter.h"

#include "pc/machine.h"

namespace lvn {

namespace {

DisplayAdapterState state;

void loadPalette(const PaletteTable& palette) {
  for (int i = 0; i < kPaletteEntries; ++i) {
    // The index is written for every entry rather than trusting the DAC's auto-advance.
    outPort(kDacWriteIndexPort, static_cast<std::uint8_t>(i));
    for (const std::uint8_t component : palette[i]) outPort(kDacDataPort, component);
  }
}

}  // namespace

DisplayAdapterState& displayAdapter() {
  return state;
}

void resetDisplayAdapter() {
  state = DisplayAdapterState{};
}

void waitForRetrace() {
  while ((inPort(kInputStatusPort) & kRetraceBit) == 0) yieldToMachine(WakeOn::frame);
}

void setBlinkEnabled(std::uint8_t b) {
  videoService(0x1003, b, 0);
}

void captureGrayPalette() {
  for (int i = 0; i < kPaletteEntries; ++i) {
    outPort(kDacReadIndexPort, static_cast<std::uint8_t>(i));
    auto& entry = state.savedPalette[i];
    for (std::uint8_t& component : entry) component = inPort(kDacDataPort);
    const int sum = entry[0] + entry[1] + entry[2];  // at most 765
    // Integer division truncates: an entry {10, 20, 34} sums to 64 and gives gray 21.
    const auto gray = static_cast<std::uint8_t>(sum / 3);
    state.grayPalette[i] = {gray, gray, gray};
  }
}

void applyPaletteMode(std::uint8_t m) {
  switch (m) {
    case 1:
      loadPalette(state.savedPalette);
      break;
    case 2:
      loadPalette(state.grayPalette);
      break;
    case 3: {
      std::uint8_t* video = videoMemoryForWriting();
      // Starting at offset 1 and stepping by 2 touches only the attribute byte of each
      // character/attribute pair, so the characters stay as they are.
      for (int offset = 1; offset < kVideoMemorySize; offset += 2) video[offset] = 7;
      break;
    }
    default:
      break;
  }
}

}  // namespace lvn
