/*
 * Turns a Machine's state into a VideoFrame, keeping nothing between calls. textPaletteFromMachine
 * builds the 16 colours from the machine's DAC, and blinkPhaseVisible picks the blink phase from
 * the frame count. videoFrameFromMachine runs each glyph/attribute byte pair of video memory
 * through resolveCell with that palette and phase, then copies the cursor's state.
 */
#include "pc/video_frame.h"

namespace lvn {

namespace {

// The VGA's cursor blinks on its own, twice as fast as blinking text.
constexpr int kCursorBlinkHalfPeriodFrames = 8;

// Packs three 8-bit channels into 0xRRGGBB; for example {0xAA, 0x55, 0x00} gives 0xAA5500.
std::uint32_t packRgb(const std::array<std::uint8_t, 3>& rgb) {
  return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 |
         rgb[2];
}

}  // namespace

TextPalette textPaletteFromMachine(const Machine& m) {
  TextPalette palette{};
  for (int color = 0; color < 16; ++color) {
    // Each text colour is sent through dacEntryForColor to a DAC entry, and each of that entry's
    // three components is converted by dacValueTo8Bit before packing.
    const auto& entry = m.dac[static_cast<std::size_t>(dacEntryForColor(color))];
    palette[static_cast<std::size_t>(color)] =
        packRgb({dacValueTo8Bit(entry[0]), dacValueTo8Bit(entry[1]), dacValueTo8Bit(entry[2])});
  }
  return palette;
}

TextPalette powerOnTextPalette() {
  TextPalette palette{};
  for (int color = 0; color < 16; ++color) {
    palette[static_cast<std::size_t>(color)] = powerOnColorRgb(color);
  }
  return palette;
}

FrameCell resolveCell(std::uint8_t glyph, std::uint8_t attribute, const TextPalette& palette,
                      bool blinkEnabled, bool blinkPhaseShown) {
  // Example: attribute 0x9E has bit 7 set, background (0x9E >> 4) & 7 = 1 and foreground 0xE. With
  // blinking off the background becomes 9; with blinking on it stays 1, and in the hidden phase
  // the foreground takes that background colour.
  const bool highBit = (attribute & 0x80) != 0;
  int backgroundColor = (attribute >> 4) & 0x07;
  if (highBit && !blinkEnabled) backgroundColor += 8;
  FrameCell cell;
  cell.glyph = glyph;
  cell.attribute = attribute;
  cell.background = palette[static_cast<std::size_t>(backgroundColor)];
  cell.foreground = palette[static_cast<std::size_t>(attribute & 0x0F)];
  if (highBit && blinkEnabled && !blinkPhaseShown) cell.foreground = cell.background;
  return cell;
}

bool blinkPhaseVisible(const Machine& m) {
  // The phase flips every kBlinkHalfPeriodFrames frames, and it starts shown at frame 0.
  return ((m.frameCount / kBlinkHalfPeriodFrames) & 1) == 0;
}

VideoFrame videoFrameFromMachine(const Machine& m) {
  const TextPalette palette = textPaletteFromMachine(m);
  const bool blinkShown = blinkPhaseVisible(m);
  VideoFrame frame;
  for (std::size_t i = 0; i < frame.cells.size(); ++i) {
    // Video memory holds two bytes a cell, glyph then attribute, in the same row-by-row order as
    // frame.cells, so cell i reads bytes 2i and 2i+1.
    frame.cells[i] = resolveCell(m.videoMemory[2 * i], m.videoMemory[2 * i + 1], palette,
                                 m.blinkEnabled, blinkShown);
  }
  // Bit 5 of the cursor start line set hides the cursor.
  frame.cursorVisible = (m.cursorStartLine & 0x20) == 0;
  // Frames 0-7 show the cursor, 8-15 hide it, 16-23 show it again, and so on.
  frame.cursorBlinkOn = ((m.frameCount / kCursorBlinkHalfPeriodFrames) & 1) == 0;
  frame.cursorColumn = m.cursorColumn;
  frame.cursorRow = m.cursorRow;
  frame.cursorStartLine = m.cursorStartLine;
  frame.cursorEndLine = m.cursorEndLine;
  frame.frameCount = m.frameCount;
  return frame;
}

}  // namespace lvn
