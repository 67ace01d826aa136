// What the screen shows at one moment, worked out from a machine's state alone: each cell's
// glyph with its foreground and background after the attribute, the blink setting and phase
// and the DAC; and the cursor. Every front-end (terminal, window, PNG) draws from this.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace lvn {

// The 16 text colours as 0xRRGGBB, the way the DAC shows them.
using TextPalette = std::array<std::uint32_t, 16>;

struct FrameCell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 0x07;
  std::uint32_t foreground = 0;  // 0xRRGGBB; equals the background in a blink's hidden phase
  std::uint32_t background = 0;
  bool operator==(const FrameCell&) const = default;
};

struct VideoFrame {
  std::array<FrameCell, kScreenColumns * kScreenRows> cells{};
  bool cursorVisible = false;  // the cursor's shape is not switched off
  bool cursorBlinkOn = true;   // the cursor's own blink phase (8 frames on, 8 off)
  int cursorColumn = 1;        // 1-based
  int cursorRow = 1;
  std::uint8_t cursorStartLine = 6;
  std::uint8_t cursorEndLine = 7;
  std::uint64_t frameCount = 0;
  const FrameCell& at(int row, int column) const {  // 0-based
    return cells[static_cast<std::size_t>(row * kScreenColumns + column)];
  }
};

// The text colours through the machine's DAC.
TextPalette textPaletteFromMachine(const Machine& m);
// The text colours of a VGA just powered on.
TextPalette powerOnTextPalette();

// A cell's colours: bit 7 of the attribute blinks (hidden phase: foreground shown as the
// background) when blinking is on, and selects background colours 8 to 15 when it is off.
FrameCell resolveCell(std::uint8_t glyph, std::uint8_t attribute, const TextPalette& palette,
                      bool blinkEnabled, bool blinkPhaseShown);

// Whether blinking cells show their foreground at this machine's current frame.
bool blinkPhaseVisible(const Machine& m);

VideoFrame videoFrameFromMachine(const Machine& m);

}  // namespace lvn
