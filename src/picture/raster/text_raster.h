// Text mode drawn as a VGA draws it: cells of 9 x 16 pixels, the glyph's 8 columns and a ninth
// that repeats the eighth for the line-drawing glyphs, the underline cursor. Free of any
// windowing or image-file library so every front-end (and the web page) can use it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "pc/video_frame.h"
#include "picture/raster/vga_font.h"

namespace lvn {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = kGlyphHeight;
inline constexpr int kFrameWidth = kScreenColumns * kCellWidth;  // 720
inline constexpr int kFrameHeight = kScreenRows * kCellHeight;   // 400

// Pixels as 0xRRGGBB, row by row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const RgbImage&) const = default;
};

struct RasterOptions {
  bool ninthColumn = true;  // false: 8-pixel cells, as in the VGA's 8-dot modes
};

inline int cellWidth(const RasterOptions& options) {
  return options.ninthColumn ? kCellWidth : kGlyphWidth;
}

// Glyphs 0xC0 to 0xDF (the line-drawing block) extend into the ninth column; all others leave
// it in the background colour.
inline bool ninthColumnRepeatsEighth(std::uint8_t glyph) {
  return glyph >= 0xC0 && glyph <= 0xDF;
}

// The pixel lines the cursor covers in a 16-line cell, from the shape the program set
// (lines of an 8-line cell, as the BIOS takes them). Empty (first > last) when none shows.
std::pair<int, int> cursorPixelLines(std::uint8_t startLine, std::uint8_t endLine);

// Draws one cell with its top-left corner at (x, y); `extraLines` are glyph lines forced on
// (the cursor), bit i for line i.
void drawCell(RgbImage& image, int x, int y, const FrameCell& cell, const RasterOptions& options,
              std::uint32_t extraLines = 0);

// The whole screen: 720 x 400 (640 x 400 without the ninth column), cursor included when it is
// shown and in the on half of its blink. Reuses `image`'s storage.
void rasterizeFrame(const VideoFrame& frame, RgbImage& image, const RasterOptions& options = {});
RgbImage rasterizeFrame(const VideoFrame& frame, const RasterOptions& options = {});

// Rows laid out like video memory (160 bytes a row), drawn 80 cells wide; no cursor.
RgbImage rasterizeRows(std::span<const std::uint8_t> rowBytes, const TextPalette& palette,
                       bool blinkEnabled, bool blinkPhaseShown, const RasterOptions& options = {});

// Each pixel as a factor x factor block.
RgbImage scaleImage(const RgbImage& image, int factor);

// A picture made line by line, so a tall one is never held whole. With `colors` given (at
// most 256), `line` writes each pixel as its index in them; without, as 0xRRGGBB.
struct PictureLines {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> colors;
  std::function<void(int y, std::uint32_t* out)> line;  // writes line y (taken in order)
  // Optional, for at most 16 colours: line y as a PNG stores it, two pixels a byte with the
  // left one in the high half, (width + 1) / 2 bytes. Saves the encoder unpacking `line`.
  std::function<void(int y, std::uint8_t* out)> packedLine;
};

// rasterizeRows(), then scaleImage(), line by line; with packedLine, drawn straight into 4-bit
// pixels, and only one text row of cells held at a time.
PictureLines rowsAsLines(std::vector<std::uint8_t> rowBytes, const TextPalette& palette,
                         bool blinkEnabled, bool blinkPhaseShown, const RasterOptions& options,
                         int scale);
RgbImage linesToImage(const PictureLines& lines);

}  // namespace lvn
