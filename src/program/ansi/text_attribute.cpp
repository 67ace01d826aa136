/*
 * Turns ANSI select-graphic-rendition codes into the PC text attribute kept in TextAttributeState:
 * the foreground sits in the low nibble, the blink flag at bit 7 and the background in bits 4 to
 * 6.
 */
#include "program/ansi/text_attribute.h"

namespace lvn {

namespace {

std::uint8_t blinkBit(const TextAttributeState& state) {
  return state.blinkOn != 0 ? std::uint8_t{0x80} : std::uint8_t{0};
}

std::uint8_t foregroundColor(const TextAttributeState& state) {
  return ansiToPcColor[state.boldOn != 0 ? state.fgIndex + 8 : state.fgIndex];
}

}  // namespace

void applySgrCode(TextAttributeState& state, std::int16_t code) {
  // The range tests read the code as unsigned, so negative codes never match them.
  const auto unsignedCode = static_cast<std::uint16_t>(code);
  if (code == 0) {
    state.fgIndex = 7;
    state.boldOn = 0;
    state.blinkOn = 0;
    state.fgAttr = 7;
    state.bgAttr = 0;
  } else if (code == 1) {
    // Bold always takes the bright twin of the current index: fgIndex 1 gives ansiToPcColor[9] =
    // 12.
    state.fgAttr = static_cast<std::uint8_t>(ansiToPcColor[state.fgIndex + 8] | blinkBit(state));
    state.boldOn = 1;
  } else if (code == 5) {
    state.fgAttr = static_cast<std::uint8_t>(foregroundColor(state) | 0x80);
    state.blinkOn = 1;
  } else if (unsignedCode >= 30 && unsignedCode <= 37) {
    state.fgIndex = static_cast<std::uint8_t>(unsignedCode - 30);
    state.fgAttr = static_cast<std::uint8_t>(foregroundColor(state) | blinkBit(state));
  } else if (unsignedCode >= 40 && unsignedCode <= 47) {
    state.bgAttr = ansiToPcColor[unsignedCode - 40];
  }
  // Unknown codes change no field but still recompute this; fgAttr 12 with bgAttr 1 (code 44)
  // gives 12 + 16 = 28.
  state.currentAttr = static_cast<std::uint8_t>(state.fgAttr + 16 * state.bgAttr);
}

}  // namespace lvn
