// Palette pixels four bits each, as a 16-colour PNG stores them: the leftmost pixel in the high
// half of a byte. Glyph rows become such pixels a whole cell at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lvn {

// For each glyph row byte (bit 7 the leftmost pixel): 0xF in the nibble of every set pixel,
// the leftmost pixel highest.
inline constexpr std::array<std::uint32_t, 256> kNibbleMasks = [] {
  std::array<std::uint32_t, 256> masks{};
  for (std::size_t bits = 0; bits < masks.size(); ++bits) {
    for (int column = 0; column < 8; ++column) {
      if ((bits << column & 0x80) != 0) masks[bits] |= 0xFu << (28 - 4 * column);
    }
  }
  return masks;
}();

// The eight pixels of a glyph row: `foreground` where a bit is set, `background` elsewhere
// (both 0-15), leftmost highest.
inline std::uint32_t glyphRowNibbles(std::uint8_t bits, std::uint32_t foreground,
                                     std::uint32_t background) {
  const std::uint32_t mask = kNibbleMasks[bits];
  return (0x11111111u * (foreground & 0xF) & mask) | (0x11111111u * (background & 0xF) & ~mask);
}

// Pixels appended four bits at a time, the first in the high half of each byte.
class NibbleWriter {
 public:
  explicit NibbleWriter(std::uint8_t* out) : out_(out) {}
  // `count` nibbles (at most 14), given in the low bits of `value`, leftmost highest.
  void put(std::uint64_t value, int count) {
    bits_ += 4 * count;
    pending_ = pending_ << (4 * count) | value;
    while (bits_ >= 8) {
      bits_ -= 8;
      *out_++ = static_cast<std::uint8_t>(pending_ >> bits_);
    }
  }
  // Writes the half byte left over, if any, with a zero low half.
  void finish() {
    if (bits_ > 0) *out_ = static_cast<std::uint8_t>(pending_ << (8 - bits_));
  }

 private:
  std::uint8_t* out_;
  std::uint64_t pending_ = 0;
  int bits_ = 0;
};

}  // namespace lvn
