// PNG files of rasterized screens, through libpng.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "picture/raster/text_raster.h"

namespace lvn {

struct PngOptions {
  bool optimize = false;  // the smallest files the encoder makes, for many times the time
  // Palette pictures whose rows take at most this many bytes are compressed in one piece, which
  // is faster and smaller; larger ones are compressed as they are drawn, in bounded memory.
  std::size_t wholeImageLimit = std::size_t{16} << 20;
};

// Writes the image as a PNG; a screen has at most 16 colours, so it is stored with a palette
// (4 bits a pixel) whenever the colours allow. "-" writes to standard output. Throws
// std::runtime_error naming the file when it cannot be written.
void writePng(const RgbImage& image, const std::string& path);
// The same for a picture made line by line; its known colours give the palette at once.
void writePng(const PictureLines& lines, const std::string& path, const PngOptions& options = {});

// The PNG file's bytes, for writing elsewhere. Throws std::runtime_error when encoding fails.
std::string encodePng(const PictureLines& lines, const PngOptions& options = {});

// Reads any PNG as 8-bit RGB; empty when the file cannot be read or is not a PNG.
std::optional<RgbImage> readPng(const std::string& path);

}  // namespace lvn
