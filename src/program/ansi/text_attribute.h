// The colour state from which the interpreter makes the attribute of every cell it writes.
#pragma once

#include <array>
#include <cstdint>

namespace lvn {

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white), normal then bright,
// to PC colour numbers: each entry is its index with bits 0 and 2 exchanged.
inline constexpr std::array<std::uint8_t, 16> ansiToPcColor = {0, 4,  2,  6,  1, 5,  3,  7,
                                                               8, 12, 10, 14, 9, 13, 11, 15};

struct TextAttributeState {
  std::uint8_t fgIndex = 7;
  std::uint8_t fgAttr = 7;
  std::uint8_t bgAttr = 0;
  std::uint8_t boldOn = 0;
  std::uint8_t blinkOn = 0;
  std::uint8_t currentAttr = 7;
};

void applySgrCode(TextAttributeState& state, std::int16_t code);

}  // namespace lvn
