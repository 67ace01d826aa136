// A picture made of character cells, of any width and height: what every scene-art format
// (ANSI, BIN, XBin, PCBoard, ADF, IDF, TundraDraw, plain text) and the pack's own document turn
// into, and what the PNG, HTML and ANSI writers and the viewers draw. Colours are either one of
// the picture's 16 palette entries or a direct 24-bit colour, so 256-colour and true-colour ANSI
// keep their exact colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lvn {

// A cell colour: 0x00RRGGBB for a direct colour, or kPaletteColor | index for palette entry
// index (0-15).
inline constexpr std::uint32_t kPaletteColor = 0x8000'0000;
constexpr std::uint32_t paletteColor(int index) {
  return kPaletteColor | static_cast<std::uint32_t>(index & 0x0F);
}
constexpr bool isPaletteColor(std::uint32_t color) {
  return (color & kPaletteColor) != 0;
}
constexpr int paletteIndex(std::uint32_t color) {
  return static_cast<int>(color & 0x0F);
}

struct PictureCell {
  std::uint16_t glyph = ' ';  // 0-255, or 0-511 with a 512-character font
  std::uint32_t foreground = paletteColor(7);
  std::uint32_t background = paletteColor(0);
  bool blink = false;  // shown blinking (foreground hidden in the blink's off half)
  bool operator==(const PictureCell&) const = default;
};

// A font of 8-pixel-wide glyphs; bit 7 of each byte is the leftmost pixel.
struct CellFont {
  std::string name;  // as SAUCE names it, e.g. "IBM VGA50 866"
  int height = 16;   // 8, 14 or 16 (XBin: 1 to 32)
  int glyphCount = 256;
  std::vector<std::uint8_t> bitmaps;  // glyphCount * height bytes
};

struct CellPicture {
  int columns = 80;
  int rows = 0;
  std::vector<PictureCell> cells;  // rows * columns, row by row
  // 0xRRGGBB; the VGA's power-on colours unless the file brings its own.
  std::array<std::uint32_t, 16> palette{};
  // Cell width in pixels: 9 repeats the eighth column for glyphs 0xC0-0xDF, as VGA text does.
  int letterSpacing = 8;
  // The piece was drawn for a DOS screen's non-square pixels: shown stretched to 4:3 when asked.
  bool legacyAspect = false;
  std::optional<CellFont> font;  // none: the built-in VGA 8 x 16 font

  PictureCell& at(int row, int column) {  // 0-based
    return cells[static_cast<std::size_t>(row) * columns + column];
  }
  const PictureCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>(row) * columns + column];
  }
  int glyphHeight() const { return font ? font->height : 16; }
};

// An empty picture of the given size: blanks, light gray on black, the VGA's palette.
CellPicture blankCellPicture(int columns, int rows);

// The colour as 0xRRGGBB.
inline std::uint32_t resolveColor(const CellPicture& picture, std::uint32_t color) {
  return isPaletteColor(color) ? picture.palette[paletteIndex(color)] : color;
}

}  // namespace lvn
