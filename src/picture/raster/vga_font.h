// The 256 code page 437 glyphs of the VGA's 8 x 16 text font, taken from the console fonts
// that Debian packages (console-setup-linux), compiled in so nothing is read at run time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace lvn {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// One glyph: 16 rows, bit 7 of each row is the leftmost pixel.
using GlyphRows = std::array<std::uint8_t, kGlyphHeight>;
using GlyphTable = std::array<GlyphRows, 256>;

// A PC Screen Font (version 1) as read from its bytes.
struct PsfFont {
  int glyphCount = 0;
  int height = 0;
  std::vector<std::uint8_t> bitmaps;               // glyphCount * height bytes
  std::unordered_map<char32_t, int> glyphForCode;  // from the font's Unicode table
  std::optional<int> glyphFor(char32_t codePoint) const;
};

// Reads a PSF1 font; empty when the bytes are not one (bad magic, cut short, no Unicode table).
std::optional<PsfFont> parsePsf1(std::span<const std::uint8_t> bytes);

// Picks a glyph for every CP437 byte from the fonts, in order; where no font has a character,
// the nearest shape that one has stands in. A byte no font can show is left blank.
GlyphTable buildGlyphTable(std::span<const PsfFont> fonts);

// The program's font, built once from the embedded console fonts.
const GlyphTable& vgaFont();

}  // namespace lvn
