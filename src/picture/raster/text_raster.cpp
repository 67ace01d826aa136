/*
 * Draws text screens into pixels: each cell's glyph rows from vgaFont become foreground or
 * background pixels, eight columns wide, or nine with the ninth-column option. rasterizeFrame and
 * rasterizeRows fill a whole RgbImage, and scaleImage enlarges one by repeating pixels.
 * rowsAsLines instead returns callbacks that draw one requested line as colour numbers or packed
 * 4-bit pixels. A shared RowsState caches the current text row and line, so the lines of one cell
 * row or scale block reuse work. linesToImage turns such lines back into an RgbImage.
 */
#include "picture/raster/text_raster.h"

#include <algorithm>
#include <array>
#include <memory>

#include "picture/raster/nibble_pixels.h"

namespace lvn {

// Turns cursor start and end scan-line values into an inclusive range of pixel lines. The hidden
// bit gives {1, 0}, which callers' first-to-last loops skip. E.g. (6, 7): last is first + 1, so
// first = 8 * 2 - 3 = 13 and last = 14; (0, 7) takes the other branch and spans 0 to 15. Only
// `last` is clamped, so a start past the cell leaves an empty range.
std::pair<int, int> cursorPixelLines(std::uint8_t startLine, std::uint8_t endLine) {
  constexpr std::uint8_t kHiddenBit = 0x20;
  if ((startLine & kHiddenBit) != 0) return {1, 0};
  int first = startLine & 0x1F;
  int last = endLine & 0x1F;
  // Shapes given for an 8-line cell are stretched to the 16-line cell the way the VGA BIOS
  // does it, so the underline cursor (6, 7) sits on lines 13 and 14.
  if (first < 8 && last < 8) {
    if (last == first + 1) {
      first = (last + 1) * 2 - 3;
      last = (last + 1) * 2 - 2;
    } else {
      first *= 2;
      last = last * 2 + 1;
    }
  }
  last = std::min(last, kCellHeight - 1);
  return {first, last};
}

// Draws one cell with its top-left pixel at (x, y); the caller keeps the cell inside the image.
// Each set bit n of `extraLines` lights glyph line n fully, which draws the cursor in the
// foreground colour.
void drawCell(RgbImage& image, int x, int y, const FrameCell& cell, const RasterOptions& options,
              std::uint32_t extraLines) {
  const GlyphRows& rows = vgaFont()[cell.glyph];
  const bool ninth = options.ninthColumn;
  const bool repeatEighth = ninthColumnRepeatsEighth(cell.glyph);
  for (int line = 0; line < kCellHeight; ++line) {
    std::uint8_t bits = rows[static_cast<std::size_t>(line)];
    if ((extraLines >> line & 1) != 0) bits = 0xFF;
    std::uint32_t* out = &image.pixels[static_cast<std::size_t>(y + line) * image.width + x];
    for (int column = 0; column < kGlyphWidth; ++column) {
      out[column] = (bits << column & 0x80) != 0 ? cell.foreground : cell.background;
    }
    // The ninth pixel copies the eighth only for glyphs ninthColumnRepeatsEighth picks; for the
    // others it is background.
    if (ninth)
      out[kGlyphWidth] = repeatEighth && (bits & 1) != 0 ? cell.foreground : cell.background;
  }
}

void rasterizeFrame(const VideoFrame& frame, RgbImage& image, const RasterOptions& options) {
  const int width = cellWidth(options);
  image.width = kScreenColumns * width;
  image.height = kFrameHeight;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  std::uint32_t cursorLines = 0;
  // Bit n of the mask stands for pixel line n; it is built only when the cursor is visible and in
  // its shown blink phase.
  if (frame.cursorVisible && frame.cursorBlinkOn) {
    auto [first, last] = cursorPixelLines(frame.cursorStartLine, frame.cursorEndLine);
    for (int line = first; line <= last; ++line) cursorLines |= 1u << line;
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      // Cursor row and column count from 1.
      const bool cursorHere = row + 1 == frame.cursorRow && column + 1 == frame.cursorColumn;
      drawCell(image, column * width, row * kCellHeight, frame.at(row, column), options,
               cursorHere ? cursorLines : 0);
    }
  }
}

RgbImage rasterizeFrame(const VideoFrame& frame, const RasterOptions& options) {
  RgbImage image;
  rasterizeFrame(frame, image, options);
  return image;
}

RgbImage rasterizeRows(std::span<const std::uint8_t> rowBytes, const TextPalette& palette,
                       bool blinkEnabled, bool blinkPhaseShown, const RasterOptions& options) {
  // A trailing partial row is ignored; each cell's two bytes go to resolveCell in order.
  const int rows = static_cast<int>(rowBytes.size() / kScreenRowBytes);
  const int width = cellWidth(options);
  RgbImage image;
  image.width = kScreenColumns * width;
  image.height = rows * kCellHeight;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row) * kScreenRowBytes + 2 * column;
      drawCell(image, column * width, row * kCellHeight,
               resolveCell(rowBytes[at], rowBytes[at + 1], palette, blinkEnabled, blinkPhaseShown),
               options);
    }
  }
  return image;
}

// Each source row is widened once into the first of its `factor` output rows, and that row is then
// copied to the rest. E.g. factor 2 turns 720 x 400 into 1440 x 800, each pixel a 2 x 2 block. A
// factor of 1 or less returns a copy.
RgbImage scaleImage(const RgbImage& image, int factor) {
  if (factor <= 1) return image;
  RgbImage scaled;
  scaled.width = image.width * factor;
  scaled.height = image.height * factor;
  scaled.pixels.resize(static_cast<std::size_t>(scaled.width) * scaled.height);
  for (int y = 0; y < image.height; ++y) {
    std::uint32_t* out = &scaled.pixels[static_cast<std::size_t>(y) * factor * scaled.width];
    for (int x = 0; x < image.width; ++x) {
      std::fill_n(out + static_cast<std::ptrdiff_t>(x) * factor, factor, image.at(x, y));
    }
    for (int copy = 1; copy < factor; ++copy) {
      std::copy_n(out, scaled.width, out + static_cast<std::ptrdiff_t>(copy) * scaled.width);
    }
  }
  return scaled;
}

namespace {

// What rowsAsLines() keeps between lines: the cells of the text row being drawn, and the last
// line drawn (which a scale repeats).
struct RowsState {
  std::vector<std::uint8_t> bytes;
  // Entry i holds i, so resolved cells carry colour numbers instead of RGB values.
  TextPalette numbers{};
  bool blinkEnabled = true;
  bool blinkPhaseShown = true;
  RasterOptions options;
  int scale = 1;
  std::array<FrameCell, kScreenColumns> cells{};
  // -1 matches no row or line, so the first request always fills its cache.
  int cellsRow = -1;
  std::vector<std::uint32_t> indices;  // one line at scale 1, a colour number a pixel
  int indicesLine = -1;
  std::vector<std::uint8_t> packed;  // one line as packedLine gives it
  int packedLine = -1;

  // Resolves a row's cells only when the row changes, so all lines of one text row share a single
  // pass.
  void loadCells(int row) {
    if (row == cellsRow) return;
    cellsRow = row;
    const std::size_t base = static_cast<std::size_t>(row) * kScreenRowBytes;
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::size_t at = base + 2 * static_cast<std::size_t>(column);
      cells[static_cast<std::size_t>(column)] =
          resolveCell(bytes[at], bytes[at + 1], numbers, blinkEnabled, blinkPhaseShown);
    }
  }

  // Line `sourceY` of the unscaled picture, a colour number a pixel.
  const std::vector<std::uint32_t>& indexLine(int sourceY) {
    if (sourceY == indicesLine) return indices;
    indicesLine = sourceY;
    loadCells(sourceY / kCellHeight);
    const int glyphLine = sourceY % kCellHeight;
    const int width = cellWidth(options);
    indices.resize(static_cast<std::size_t>(kScreenColumns * width));
    std::uint32_t* out = indices.data();
    for (const FrameCell& cell : cells) {
      const std::uint8_t bits = vgaFont()[cell.glyph][static_cast<std::size_t>(glyphLine)];
      for (int column = 0; column < kGlyphWidth; ++column) {
        *out++ = (bits << column & 0x80) != 0 ? cell.foreground : cell.background;
      }
      if (options.ninthColumn) {
        *out++ = ninthColumnRepeatsEighth(cell.glyph) && (bits & 1) != 0 ? cell.foreground
                                                                         : cell.background;
      }
    }
    return indices;
  }

  // Line `sourceY` packed into 4-bit pixels, each pixel `scale` times.
  const std::vector<std::uint8_t>& packedSourceLine(int sourceY) {
    // A repeat of the cached source line returns it as is, so the `scale` output lines of one
    // block pack it once.
    if (sourceY == packedLine) return packed;
    packedLine = sourceY;
    const int width = kScreenColumns * cellWidth(options) * scale;
    // Two pixels a byte, rounded up; e.g. 721 pixels give 361 bytes, the last half byte written by
    // finish().
    packed.assign(static_cast<std::size_t>(width + 1) / 2, 0);
    NibbleWriter writer(packed.data());
    if (scale == 1) {
      // A whole cell at a time: its eight glyph pixels picked from two repeated nibbles.
      loadCells(sourceY / kCellHeight);
      const int glyphLine = sourceY % kCellHeight;
      const GlyphTable& font = vgaFont();
      for (const FrameCell& cell : cells) {
        const std::uint8_t bits = font[cell.glyph][static_cast<std::size_t>(glyphLine)];
        const std::uint32_t pixels = glyphRowNibbles(bits, cell.foreground, cell.background);
        if (!options.ninthColumn) {
          writer.put(pixels, 8);
          continue;
        }
        const bool ninthLit = ninthColumnRepeatsEighth(cell.glyph) && (bits & 1) != 0;
        // Nine nibbles, the eight glyph pixels shifted up and the ninth in the low four bits: 36
        // bits, within put's 14-nibble limit.
        writer.put(static_cast<std::uint64_t>(pixels) << 4 |
                       ((ninthLit ? cell.foreground : cell.background) & 0xF),
                   9);
      }
    } else {
      // When scaled, each colour number is repeated `scale` times, keeping only its low four bits.
      for (const std::uint32_t index : indexLine(sourceY)) {
        for (int copy = 0; copy < scale; ++copy) writer.put(index & 0xF, 1);
      }
    }
    writer.finish();
    return packed;
  }
};

}  // namespace

PictureLines rowsAsLines(std::vector<std::uint8_t> rowBytes, const TextPalette& palette,
                         bool blinkEnabled, bool blinkPhaseShown, const RasterOptions& options,
                         int scale) {
  scale = std::max(scale, 1);
  const int rows = static_cast<int>(rowBytes.size() / kScreenRowBytes);
  PictureLines lines;
  lines.width = kScreenColumns * cellWidth(options) * scale;
  lines.height = rows * kCellHeight * scale;
  lines.colors.assign(palette.begin(), palette.end());
  // Cells are resolved through a palette of the colour numbers themselves, so the drawn pixels
  // are indices into `palette`.
  auto state = std::make_shared<RowsState>();
  state->bytes = std::move(rowBytes);
  for (std::size_t i = 0; i < state->numbers.size(); ++i) {
    state->numbers[i] = static_cast<std::uint32_t>(i);
  }
  state->blinkEnabled = blinkEnabled;
  state->blinkPhaseShown = blinkPhaseShown;
  state->options = options;
  state->scale = scale;
  lines.line = [state](int y, std::uint32_t* out) {
    const std::vector<std::uint32_t>& in = state->indexLine(y / state->scale);
    // fill_n returns the end of what it wrote, advancing `out` by `scale` pixels for each source
    // pixel.
    for (const std::uint32_t index : in) out = std::fill_n(out, state->scale, index);
  };
  lines.packedLine = [state](int y, std::uint8_t* out) {
    const std::vector<std::uint8_t>& in = state->packedSourceLine(y / state->scale);
    std::copy(in.begin(), in.end(), out);
  };
  return lines;
}

RgbImage linesToImage(const PictureLines& lines) {
  RgbImage image;
  image.width = lines.width;
  image.height = lines.height;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    std::uint32_t* out = &image.pixels[static_cast<std::size_t>(y) * image.width];
    lines.line(y, out);
    // Without colours, the callback's values stay as the pixels; otherwise each is an index, and
    // one outside the table becomes colour 0.
    if (lines.colors.empty()) continue;
    for (int x = 0; x < image.width; ++x)
      out[x] = lines.colors[out[x] < lines.colors.size() ? out[x] : 0];
  }
  return image;
}

}  // namespace lvn
