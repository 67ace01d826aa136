#include "picture/cell_raster.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "picture/raster/scene_fonts.h"

namespace lvn {

namespace {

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

const CellFont& cellPictureFont(const CellPicture& picture) {
  if (picture.font && picture.font->height > 0 &&
      picture.font->bitmaps.size() >=
          static_cast<std::size_t>(picture.font->glyphCount) * picture.font->height) {
    return *picture.font;
  }
  return sceneVgaFont();
}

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
    std::unordered_map<std::uint32_t, std::uint32_t> indexOf;  // colour to its index
    bool indexed = false;
    std::vector<std::uint32_t> band;  // one row of cells, drawn once for all its lines
    int bandRow = -1;
    std::uint32_t color(std::uint32_t cellColor) const {
      const std::uint32_t rgb = resolveColor(*picture, cellColor);
      return indexed ? indexOf.at(rgb) : rgb;
    }
  };
  auto state = std::make_shared<State>();
  state->picture = &picture;
  state->glyphs = glyphsFor(picture);
  const int spacing = options.letterSpacing != 0 ? options.letterSpacing : picture.letterSpacing;
  state->cellWidth = spacing == 9 ? 9 : 8;
  state->scale = std::max(options.scale, 1);
  state->stretch = options.stretchToDos;
  state->blinkShown = options.blinkPhaseShown;
  state->baseHeight = picture.rows * state->glyphs.height;

  PictureLines lines;
  lines.width = picture.columns * state->cellWidth * state->scale;
  const int height = state->stretch ? stretchedHeight(state->baseHeight) : state->baseHeight;
  lines.height = height * state->scale;
  for (const PictureCell& cell : picture.cells) {
    for (std::uint32_t c : {cell.foreground, cell.background}) {
      const std::uint32_t rgb = resolveColor(picture, c);
      if (state->indexOf.size() <= kMaxIndexedColors && !state->indexOf.contains(rgb)) {
        state->indexOf.emplace(rgb, static_cast<std::uint32_t>(lines.colors.size()));
        lines.colors.push_back(rgb);
      }
    }
    if (state->indexOf.size() > kMaxIndexedColors) break;
  }
  if (lines.colors.empty()) {
    lines.colors.push_back(resolveColor(picture, paletteColor(0)));
    state->indexOf.emplace(lines.colors[0], 0);
  }
  state->indexed = lines.colors.size() <= kMaxIndexedColors;
  if (!state->indexed) lines.colors.clear();

  const int bandWidth = picture.columns * state->cellWidth;
  state->band.resize(static_cast<std::size_t>(bandWidth) * state->glyphs.height);
  lines.line = [state, bandWidth](int y, std::uint32_t* out) {
    const Glyphs& glyphs = state->glyphs;
    int sourceY = y / state->scale;
    if (state->stretch) {
      // The source line whose stretched span holds this line.
      sourceY = std::min(static_cast<int>(static_cast<long long>(sourceY) * 20 / 27),
                         state->baseHeight - 1);
    }
    const int row = sourceY / glyphs.height;
    if (row != state->bandRow) {
      state->bandRow = row;
      const CellPicture& pic = *state->picture;
      for (int column = 0; column < pic.columns; ++column) {
        const PictureCell& cell = pic.at(row, column);
        const std::uint32_t background = state->color(cell.background);
        const bool hidden = cell.blink && !state->blinkShown;
        const std::uint32_t foreground = hidden ? background : state->color(cell.foreground);
        const bool inFont = cell.glyph < glyphs.count;
        const std::uint8_t* bits =
            glyphs.bitmaps + static_cast<std::size_t>(inFont ? cell.glyph : 0) * glyphs.height;
        const bool ninth = state->cellWidth == 9 && cell.glyph >= 0xC0 && cell.glyph <= 0xDF;
        for (int line = 0; line < glyphs.height; ++line) {
          const std::uint8_t b = inFont ? bits[line] : 0;
          std::uint32_t* px = &state->band[static_cast<std::size_t>(line) * bandWidth +
                                           static_cast<std::size_t>(column) * state->cellWidth];
          for (int x = 0; x < 8; ++x) px[x] = (b << x & 0x80) != 0 ? foreground : background;
          if (state->cellWidth == 9) px[8] = ninth && (b & 1) != 0 ? foreground : background;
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
      std::fill_n(out + static_cast<std::ptrdiff_t>(x) * state->scale, state->scale, in[x]);
    }
  };
  return lines;
}

}  // namespace lvn
