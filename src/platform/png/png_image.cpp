/*
 * Writes an RgbImage as a PNG to a file or to standard output with libpng, and reads a PNG back as
 * 0xRRGGBB pixels. encode() first tries to index the image: up to 16 colours give 4-bit palette
 * rows, up to 256 give 8-bit ones, and more give 24-bit RGB. writeRows() hands those rows to
 * libpng. writePng() builds the row pointers, opens the output and turns any failure into a
 * runtime_error naming the path.
 */
#include "platform/png/png_image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace lvn {

namespace {

constexpr std::size_t kMaxPaletteColors = 256;

// The image's colours in order of first use, and each pixel's index; empty when there are more
// than 256.
bool buildPalette(const RgbImage& image, std::vector<std::uint32_t>& colors,
                  std::vector<std::uint8_t>& indices) {
  // Indices are filled as colours are found; on false, indices and colors are only partly filled,
  // and encode() falls back to RGB.
  indices.resize(image.pixels.size());
  std::uint32_t lastColor = 0;
  std::uint8_t lastIndex = 0;
  bool haveLast = false;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint32_t color = image.pixels[i];
    // A pixel equal to the one before reuses its index, which skips the linear palette search on
    // runs of one colour.
    if (!haveLast || color != lastColor) {
      std::size_t found = 0;
      while (found < colors.size() && colors[found] != color) ++found;
      if (found == colors.size()) {
        // The 257th distinct colour ends the attempt.
        if (colors.size() == kMaxPaletteColors) return false;
        colors.push_back(color);
      }
      lastColor = color;
      lastIndex = static_cast<std::uint8_t>(found);
      haveLast = true;
    }
    indices[i] = lastIndex;
  }
  return true;
}

// Rows as libpng takes them: packed palette indices (4 or 8 bits) or RGB bytes.
struct EncodedRows {
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_RGB;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> bytes;
  std::size_t rowBytes = 0;
};

EncodedRows encode(const RgbImage& image) {
  EncodedRows rows;
  std::vector<std::uint32_t> colors;
  std::vector<std::uint8_t> indices;
  const auto width = static_cast<std::size_t>(image.width);
  if (buildPalette(image, colors, indices)) {
    rows.colorType = PNG_COLOR_TYPE_PALETTE;
    for (std::uint32_t color : colors) {
      rows.palette.push_back({static_cast<png_byte>(color >> 16), static_cast<png_byte>(color >> 8),
                              static_cast<png_byte>(color)});
    }
    // For example, 12 colours give 4 bits and 40 give 8.
    rows.bitDepth = colors.size() <= 16 ? 4 : 8;
    // Two pixels per byte, rounded up: width 5 takes 3 bytes.
    rows.rowBytes = rows.bitDepth == 4 ? (width + 1) / 2 : width;
    // Zeroed so that the |= packing below starts clean and an odd width leaves the last low half
    // at 0.
    rows.bytes.assign(rows.rowBytes * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
      const std::uint8_t* in = &indices[y * width];
      std::uint8_t* out = &rows.bytes[y * rows.rowBytes];
      if (rows.bitDepth == 8) {
        std::memcpy(out, in, width);
      } else {
        for (std::size_t x = 0; x < width; ++x) {
          // Even x goes in the high half, since PNG puts the leftmost pixel there.
          out[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? in[x] << 4 : in[x]);
        }
      }
    }
    return rows;
  }
  // Three bytes per pixel, in R, G, B order.
  rows.rowBytes = width * 3;
  rows.bytes.resize(rows.rowBytes * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    rows.bytes[3 * i] = static_cast<std::uint8_t>(image.pixels[i] >> 16);
    rows.bytes[3 * i + 1] = static_cast<std::uint8_t>(image.pixels[i] >> 8);
    rows.bytes[3 * i + 2] = static_cast<std::uint8_t>(image.pixels[i]);
  }
  return rows;
}

// libpng reports errors by longjmp; nothing with a destructor lives between setjmp and the
// calls that may jump.
bool writeRows(std::FILE* file, const RgbImage& image, EncodedRows& rows,
               std::vector<png_bytep>& rowPointers) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error jumps back here with setjmp returning nonzero, so both structs are destroyed
  // and false is returned.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // Screens are large areas of few colours: fast deflate, no filtering, still small files.
  png_set_compression_level(png, 3);
  png_set_filter(png, 0,
                 rows.colorType == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), rows.bitDepth, rows.colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (rows.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, rows.palette.data(), static_cast<int>(rows.palette.size()));
  }
  // The row pointers point into rows.bytes, which must stay in place until png_write_png returns.
  png_set_rows(png, info, rowPointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void writePng(const RgbImage& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) {
    throw std::runtime_error("cannot write " + path + ": the image is empty");
  }
  EncodedRows rows = encode(image);
  std::vector<png_bytep> rowPointers(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) rowPointers[y] = &rows.bytes[y * rows.rowBytes];
  // A path of "-" writes to standard output, which is flushed rather than closed.
  const bool toStdout = path == "-";
  std::FILE* file = toStdout ? stdout : std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  }
  // Cleared so that a nonzero errno after writing comes from the write, not from earlier calls.
  errno = 0;
  bool written = writeRows(file, image, rows, rowPointers);
  // The close or flush runs before written is tested, so the file is closed even when encoding
  // failed.
  written = (toStdout ? std::fflush(file) : std::fclose(file)) == 0 && written;
  if (!written) {
    throw std::runtime_error("cannot write " + path + ": " +
                             (errno != 0 ? std::strerror(errno) : "the PNG encoder failed"));
  }
}

std::optional<RgbImage> readPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return std::nullopt;
  // Asking for RGB has libpng's simplified reader convert palette, grey and 16-bit images to 8-bit
  // R, G, B.
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows packed back to back, width * 3 bytes each.
  if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  RgbImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    // Three bytes per pixel, packed as 0xRRGGBB.
    image.pixels[i] = static_cast<std::uint32_t>(bytes[3 * i]) << 16 |
                      static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  }
  return image;
}

}  // namespace lvn
