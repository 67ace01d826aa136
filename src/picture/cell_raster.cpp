/*
 * Rasterises a CellPicture one output line at a time. cellPictureLines fills a shared State and
 * returns callbacks that read the picture through a raw pointer, so the picture must outlive them.
 * Colours are first numbered in order of first use. With at most 256 the lines hold palette
 * indices, and with at most 16 the packedLine callback also writes 4-bit pixels straight from the
 * cells. The line callback draws a whole cell row into a band and reuses it while y stays in that
 * row, so increasing y draws each band once.
 */
#include "picture/cell_raster.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "picture/raster/nibble_pixels.h"
#include "picture/raster/scene_fonts.h"

namespace lvn {

namespace {

// More colours than this make the lines direct 0xRRGGBB; 256 is also what one byte of cellColors
// can hold.
constexpr std::size_t kMaxIndexedColors = 256;

// The glyph bitmaps the picture is drawn with: its own font or the built-in VGA font.
struct Glyphs {
  const std::uint8_t* bitmaps = nullptr;
  int height = kGlyphHeight;
  int count = 256;
};

Glyphs glyphsFor(const CellPicture& picture) {
  const CellFont& font = cellPictureFont(picture);
  return Glyphs{font.bitmaps.data(), font.height, font.glyphCount};
}

}  // namespace

// A picture's own font is used only with a positive height and bitmap bytes for all glyphCount
// glyphs, so glyphBits never indexes past them. Anything else falls back to the VGA font.
const CellFont& cellPictureFont(const CellPicture& picture) {
  if (picture.font && picture.font->height > 0 &&
      picture.font->bitmaps.size() >=
          static_cast<std::size_t>(picture.font->glyphCount) * picture.font->height) {
    return *picture.font;
  }
  return sceneVgaFont();
}

// Integer division rounds down: 400 lines become 540, 25 lines become 33 (675 / 20).
int stretchedHeight(int height) {
  return height * 27 / 20;
}

PictureLines cellPictureLines(const CellPicture& picture, const CellRasterOptions& options) {
  struct State {
    const CellPicture* picture;
    Glyphs glyphs;
    int cellWidth;
    int scale;
    bool stretch;
    bool blinkShown;
    int baseHeight;
    bool indexed = false;
    // With at most 256 colours, each cell's foreground and background index, resolved once.
    std::vector<std::uint8_t> cellColors;
    std::vector<std::uint32_t> band;  // one row of cells, drawn once for all its lines
    int bandRow = -1;

    // The line of the unscaled, unstretched picture that output line y shows.
    int sourceLine(int y) const {
      const int sourceY = y / scale;
      // The source line whose stretched span holds this line.
      if (stretch) {
        return std::min(static_cast<int>(static_cast<long long>(sourceY) * 20 / 27),
                        baseHeight - 1);
      }
      return sourceY;
    }
    // The cell's colours: palette indices when indexed, otherwise 0xRRGGBB.
    std::pair<std::uint32_t, std::uint32_t> colors(std::size_t at) const {
      const PictureCell& cell = picture->cells[at];
      std::uint32_t foreground =
          indexed ? cellColors[2 * at] : resolveColor(*picture, cell.foreground);
      const std::uint32_t background =
          indexed ? cellColors[2 * at + 1] : resolveColor(*picture, cell.background);
      // In the hidden blink phase the foreground takes the background's value, index or RGB alike,
      // so the glyph vanishes.
      if (cell.blink && !blinkShown) foreground = background;
      return {foreground, background};
    }
    std::uint8_t glyphBits(const PictureCell& cell, int glyphLine) const {
      // Glyphs beyond the font's count draw as an all-background row.
      if (cell.glyph >= glyphs.count) return 0;
      return glyphs.bitmaps[static_cast<std::size_t>(cell.glyph) * glyphs.height +
                            static_cast<std::size_t>(glyphLine)];
    }
    bool ninthLit(const PictureCell& cell, std::uint8_t bits) const {
      // Only glyphs 0xC0-0xDF copy their eighth pixel (bit 0) into the ninth column; every other
      // glyph gets background there.
      return cellWidth == 9 && cell.glyph >= 0xC0 && cell.glyph <= 0xDF && (bits & 1) != 0;
    }
  };
  auto state = std::make_shared<State>();
  state->picture = &picture;
  state->glyphs = glyphsFor(picture);
  // The option overrides the picture's spacing only when nonzero, and any value but 9 gives
  // 8-pixel cells.
  const int spacing = options.letterSpacing != 0 ? options.letterSpacing : picture.letterSpacing;
  state->cellWidth = spacing == 9 ? 9 : 8;
  // A scale below 1 is treated as 1.
  state->scale = std::max(options.scale, 1);
  state->stretch = options.stretchToDos;
  state->blinkShown = options.blinkPhaseShown;
  state->baseHeight = picture.rows * state->glyphs.height;

  PictureLines lines;
  lines.width = picture.columns * state->cellWidth * state->scale;
  const int height = state->stretch ? stretchedHeight(state->baseHeight) : state->baseHeight;
  lines.height = height * state->scale;
  // The colours in order of first use, each cell's as indices into them. Most cells name one of
  // the 16 palette colours, which are looked up in a table of their own.
  std::unordered_map<std::uint32_t, std::uint32_t> indexOf;
  std::array<std::int32_t, 16> paletteIndexOf;
  paletteIndexOf.fill(-1);
  // A palette colour is looked up in paletteIndexOf first. On a miss its resolved RGB goes through
  // indexOf, so a palette colour and a direct colour with the same RGB share one index.
  auto indexFor = [&](std::uint32_t cellColor) {
    std::int32_t* known =
        isPaletteColor(cellColor) ? &paletteIndexOf[paletteIndex(cellColor)] : nullptr;
    if (known != nullptr && *known >= 0) return static_cast<std::uint32_t>(*known);
    const std::uint32_t rgb = resolveColor(picture, cellColor);
    auto found = indexOf.find(rgb);
    if (found == indexOf.end()) {
      found = indexOf.emplace(rgb, static_cast<std::uint32_t>(lines.colors.size())).first;
      lines.colors.push_back(rgb);
    }
    if (known != nullptr) *known = static_cast<std::int32_t>(found->second);
    return found->second;
  };
  state->cellColors.resize(2 * picture.cells.size());
  for (std::size_t at = 0; at < picture.cells.size(); ++at) {
    const PictureCell& cell = picture.cells[at];
    // An index of 256 would wrap in the byte, but then the loop stops and the whole table is
    // dropped below.
    state->cellColors[2 * at] = static_cast<std::uint8_t>(indexFor(cell.foreground));
    state->cellColors[2 * at + 1] = static_cast<std::uint8_t>(indexFor(cell.background));
    // The loop stops as soon as a 257th colour appears. The lists are then cleared, and colors()
    // resolves RGB at draw time.
    if (lines.colors.size() > kMaxIndexedColors) break;
  }
  // A picture with no cells still gets one colour, palette entry 0 resolved, so the colour list is
  // never empty.
  if (lines.colors.empty()) lines.colors.push_back(resolveColor(picture, paletteColor(0)));
  state->indexed = lines.colors.size() <= kMaxIndexedColors;
  if (!state->indexed) {
    lines.colors.clear();
    state->cellColors = {};
  }

  const int bandWidth = picture.columns * state->cellWidth;
  // The band holds one cell row: bandWidth pixels by the glyph height.
  state->band.resize(static_cast<std::size_t>(bandWidth) * state->glyphs.height);
  lines.line = [state, bandWidth](int y, std::uint32_t* out) {
    const Glyphs& glyphs = state->glyphs;
    const int sourceY = state->sourceLine(y);
    const int row = sourceY / glyphs.height;
    // The band is redrawn only when y enters a new cell row; the lines repeated by scaling or
    // stretching copy from the band already drawn.
    if (row != state->bandRow) {
      state->bandRow = row;
      const CellPicture& pic = *state->picture;
      for (int column = 0; column < pic.columns; ++column) {
        const std::size_t at = static_cast<std::size_t>(row) * pic.columns + column;
        const PictureCell& cell = pic.cells[at];
        const auto [foreground, background] = state->colors(at);
        for (int line = 0; line < glyphs.height; ++line) {
          const std::uint8_t b = state->glyphBits(cell, line);
          std::uint32_t* px = &state->band[static_cast<std::size_t>(line) * bandWidth +
                                           static_cast<std::size_t>(column) * state->cellWidth];
          // Bit 7 is the leftmost pixel, and shifting left by x brings pixel x to bit 7; bits 0x81
          // light pixels 0 and 7.
          for (int x = 0; x < 8; ++x) px[x] = (b << x & 0x80) != 0 ? foreground : background;
          if (state->cellWidth == 9) px[8] = state->ninthLit(cell, b) ? foreground : background;
        }
      }
    }
    const std::uint32_t* in =
        &state->band[static_cast<std::size_t>(sourceY % glyphs.height) * bandWidth];
    if (state->scale == 1) {
      std::copy_n(in, bandWidth, out);
      return;
    }
    for (int x = 0; x < bandWidth; ++x) {
      // Each source pixel is repeated scale times across; the lines are repeated down by
      // sourceLine's division.
      std::fill_n(out + static_cast<std::ptrdiff_t>(x) * state->scale, state->scale, in[x]);
    }
  };
  // packedLine is offered only for up to 16 indexed colours, the range a 4-bit pixel can hold.
  if (!state->indexed || lines.colors.size() > 16) return lines;
  // Sixteen colours or fewer: each line drawn from the cells straight into 4-bit pixels.
  lines.packedLine = [state](int y, std::uint8_t* out) {
    const CellPicture& pic = *state->picture;
    const int sourceY = state->sourceLine(y);
    const int glyphLine = sourceY % state->glyphs.height;
    const std::size_t first = static_cast<std::size_t>(sourceY / state->glyphs.height) *
                              static_cast<std::size_t>(pic.columns);
    const std::size_t end = first + static_cast<std::size_t>(pic.columns);
    // An unscaled 8-pixel cell fills exactly four bytes. The 32-bit nibble value is written high
    // byte first, so the leftmost pixel lands in the high nibble of the first byte.
    if (state->scale == 1 && state->cellWidth == 8) {
      for (std::size_t at = first; at < end; ++at, out += 4) {
        const auto [foreground, background] = state->colors(at);
        const std::uint32_t pixels =
            glyphRowNibbles(state->glyphBits(pic.cells[at], glyphLine), foreground, background);
        out[0] = static_cast<std::uint8_t>(pixels >> 24);
        out[1] = static_cast<std::uint8_t>(pixels >> 16);
        out[2] = static_cast<std::uint8_t>(pixels >> 8);
        out[3] = static_cast<std::uint8_t>(pixels);
      }
      return;
    }
    NibbleWriter writer(out);
    for (std::size_t at = first; at < end; ++at) {
      const PictureCell& cell = pic.cells[at];
      const auto [foreground, background] = state->colors(at);
      const std::uint8_t bits = state->glyphBits(cell, glyphLine);
      std::uint64_t pixels = glyphRowNibbles(bits, foreground, background);
      int count = 8;
      if (state->cellWidth == 9) {
        // The ninth pixel is appended as the lowest nibble, to the right of the glyph's eight.
        pixels = pixels << 4 | (state->ninthLit(cell, bits) ? foreground : background);
        count = 9;
      }
      if (state->scale == 1) {
        writer.put(pixels, count);
        continue;
      }
      // Nibbles are taken from the highest (leftmost pixel) down, each one put scale times.
      for (int x = count - 1; x >= 0; --x) {
        for (int copy = 0; copy < state->scale; ++copy) writer.put(pixels >> (4 * x) & 0xF, 1);
      }
    }
    writer.finish();
  };
  return lines;
}

}  // namespace lvn
