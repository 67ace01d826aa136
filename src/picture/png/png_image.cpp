#include "picture/png/png_image.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lvn {

namespace {

constexpr std::size_t kMaxPaletteColors = 256;
// Measured on real art (bench/png_vs_ansilove.sh), the same pixels as other renderers draw:
// cells repeat a text row's width back, so ordinary LZ77 matches are what compress, and the
// match finder's effort is what finds them. Level 7 is the cheapest level whose files are
// smaller than other renderers' at their default, for libdeflate (0.97x, at 60% of zlib 7's
// time) as for zlib (0.95x); --optimize takes libdeflate's smallest (0.81x, 40 times the time).
constexpr int kDefaultLevel = 7;
constexpr int kOptimizeLevel = 12;  // libdeflate's; zlib's is 9
constexpr int kMemoryLevel = 8;     // zlib's default: these compress better with it than with 9
constexpr std::size_t kIdatBytes = 64 * 1024;

// The image's colours in order of first use; false when there are more than 256.
bool collectColors(const RgbImage& image, std::vector<std::uint32_t>& colors) {
  std::uint32_t last = 0;
  bool haveLast = false;
  for (const std::uint32_t color : image.pixels) {
    if (haveLast && color == last) continue;
    last = color;
    haveLast = true;
    if (std::find(colors.begin(), colors.end(), color) != colors.end()) continue;
    if (colors.size() == kMaxPaletteColors) return false;
    colors.push_back(color);
  }
  return true;
}

// One line as libpng takes it: packed palette indices (4 or 8 bits) or RGB bytes, made as
// libpng asks for them.
class RowEncoder {
 public:
  explicit RowEncoder(const PictureLines& lines) : lines_(lines) {
    if (!lines.colors.empty() && lines.colors.size() <= kMaxPaletteColors) {
      colors_ = lines.colors;
      bitDepth_ = colors_.size() <= 16 ? 4 : 8;
      row_.resize(bitDepth_ == 4 ? (lines.width + 1) / 2 : lines.width);
    } else {
      row_.resize(static_cast<std::size_t>(lines.width) * 3);
    }
    if (!(bitDepth_ == 4 && lines.packedLine))
      pixels_.resize(static_cast<std::size_t>(lines.width));
  }
  bool paletted() const { return !colors_.empty(); }
  int bitDepth() const { return bitDepth_; }
  std::vector<png_color> palette() const {
    std::vector<png_color> palette;
    for (const std::uint32_t color : colors_) {
      palette.push_back({static_cast<png_byte>(color >> 16), static_cast<png_byte>(color >> 8),
                         static_cast<png_byte>(color)});
    }
    return palette;
  }
  std::size_t rowBytes() const { return row_.size(); }
  png_bytep encode(int y) {
    encodeInto(y, row_.data());
    return row_.data();
  }
  // Line y into `out`, rowBytes() of it.
  void encodeInto(int y, std::uint8_t* out) {
    if (bitDepth_ == 4 && lines_.packedLine) {
      lines_.packedLine(y, out);
      return;
    }
    lines_.line(y, pixels_.data());
    const std::uint32_t* in = pixels_.data();
    const auto width = static_cast<std::size_t>(lines_.width);
    if (!paletted()) {
      for (std::size_t x = 0; x < width; ++x) {
        out[3 * x] = static_cast<std::uint8_t>(in[x] >> 16);
        out[3 * x + 1] = static_cast<std::uint8_t>(in[x] >> 8);
        out[3 * x + 2] = static_cast<std::uint8_t>(in[x]);
      }
      return;
    }
    // Indices past the palette (a broken picture) show as its first colour.
    const std::size_t count = colors_.size();
    auto index = [count](std::uint32_t value) {
      return static_cast<std::uint8_t>(value < count ? value : 0);
    };
    if (bitDepth_ == 8) {
      for (std::size_t x = 0; x < width; ++x) out[x] = index(in[x]);
    } else {
      for (std::size_t x = 0; x < width; x += 2) {
        const std::uint8_t low = x + 1 < width ? index(in[x + 1]) : 0;
        out[x / 2] = static_cast<std::uint8_t>(index(in[x]) << 4 | low);
      }
    }
  }

 private:
  const PictureLines& lines_;
  std::vector<std::uint32_t> pixels_;
  std::vector<std::uint32_t> colors_;
  std::vector<std::uint8_t> row_;
  int bitDepth_ = 8;
};

// libpng reports errors by longjmp; nothing with a destructor is made between setjmp and the
// calls that may jump.
// Where encoded bytes go when they are kept in memory; a failed append is remembered, since
// nothing may be thrown through libpng.
struct MemorySink {
  std::string* bytes;
  bool failed = false;
};

void appendToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<MemorySink*>(png_get_io_ptr(png));
  try {
    sink->bytes->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    sink->failed = true;
  }
}

void flushNothing(png_structp) {}

// The caller reports a failure with its cause; libpng's own words would only repeat it.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

// One compressor a thread, kept: its tables are large, and pictures come one after another.
struct CompressorCache {
  libdeflate_compressor* compressor = nullptr;
  int level = 0;
  CompressorCache() = default;
  CompressorCache(const CompressorCache&) = delete;
  CompressorCache& operator=(const CompressorCache&) = delete;
  ~CompressorCache() { reset(); }
  void reset() {
    if (compressor != nullptr) libdeflate_free_compressor(compressor);
    compressor = nullptr;
  }
  libdeflate_compressor* at(int wanted) {
    if (compressor == nullptr || level != wanted) {
      reset();
      compressor = libdeflate_alloc_compressor(wanted);
      level = wanted;
    }
    return compressor;
  }
};
thread_local CompressorCache compressors;

// The zlib stream of all rows, unfiltered, compressed at once: for palette pictures (whose
// rows compress best unfiltered) up to options.wholeImageLimit bytes of rows. Empty otherwise,
// and when libdeflate fails, so that the rows are streamed instead.
std::vector<std::uint8_t> compressWhole(const PictureLines& image, RowEncoder& encoder,
                                        const PngOptions& options) {
  const std::size_t stride = encoder.rowBytes() + 1;
  if (!encoder.paletted() || stride > options.wholeImageLimit / image.height) return {};
  // Buffers left uninitialised: every row byte is written, and the compressed stream, a small
  // part of its bound, touches only the pages it fills.
  const std::size_t rowsSize = stride * static_cast<std::size_t>(image.height);
  const std::unique_ptr<std::uint8_t[]> rows(new std::uint8_t[rowsSize]);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* row = rows.get() + stride * static_cast<std::size_t>(y);
    row[0] = PNG_FILTER_VALUE_NONE;
    encoder.encodeInto(y, row + 1);
  }
  libdeflate_compressor* compressor =
      compressors.at(options.optimize ? kOptimizeLevel : kDefaultLevel);
  if (compressor == nullptr) return {};
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor, rowsSize);
  const std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[bound]);
  const std::size_t size =
      libdeflate_zlib_compress(compressor, rows.get(), rowsSize, stream.get(), bound);
  return {stream.get(), stream.get() + size};
}

// Writes to `file`, or to `memory` when there is no file: the rows compressed already
// (`whole`) or, when there are none, each row as it is drawn.
bool writeRows(std::FILE* file, MemorySink* memory, const PictureLines& image, RowEncoder& encoder,
               const std::vector<png_color>& palette, const std::vector<std::uint8_t>& whole,
               const PngOptions& options) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (file != nullptr) {
    png_init_io(png, file);
  } else {
    png_set_write_fn(png, memory, appendToMemory, flushNothing);
  }
  png_set_compression_level(png, options.optimize ? Z_BEST_COMPRESSION : kDefaultLevel);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_set_compression_mem_level(png, kMemoryLevel);
  png_set_compression_buffer_size(png, kIdatBytes);
  png_set_filter(png, 0, encoder.paletted() ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), encoder.bitDepth(),
               encoder.paletted() ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (encoder.paletted()) {
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_write_info(png, info);
  if (whole.empty()) {
    for (int y = 0; y < image.height; ++y) png_write_row(png, encoder.encode(y));
    png_write_end(png, nullptr);
  } else {
    for (std::size_t at = 0; at < whole.size(); at += kIdatBytes) {
      png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), whole.data() + at,
                      std::min(kIdatBytes, whole.size() - at));
    }
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  }
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void writePng(const RgbImage& image, const std::string& path) {
  PictureLines lines;
  lines.width = image.width;
  lines.height = image.height;
  if (!collectColors(image, lines.colors)) lines.colors.clear();
  const std::vector<std::uint32_t>& colors = lines.colors;
  lines.line = [&image, &colors, lastColor = std::uint32_t{0}, lastIndex = std::uint32_t{0},
                known = false](int y, std::uint32_t* out) mutable {
    const std::uint32_t* in = &image.pixels[static_cast<std::size_t>(y) * image.width];
    if (colors.empty()) {
      std::copy_n(in, image.width, out);
      return;
    }
    for (int x = 0; x < image.width; ++x) {
      if (!known || in[x] != lastColor) {
        known = true;
        lastColor = in[x];
        lastIndex = static_cast<std::uint32_t>(std::find(colors.begin(), colors.end(), lastColor) -
                                               colors.begin());
      }
      out[x] = lastIndex;
    }
  };
  writePng(lines, path);
}

void writePng(const PictureLines& image, const std::string& path, const PngOptions& options) {
  if (image.width <= 0 || image.height <= 0) {
    throw std::runtime_error("cannot write " + path + ": the image is empty");
  }
  RowEncoder encoder(image);
  const std::vector<png_color> palette = encoder.palette();
  const std::vector<std::uint8_t> whole = compressWhole(image, encoder, options);
  const bool toStdout = path == "-";
  std::FILE* file = toStdout ? stdout : std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw std::runtime_error(path + ": " + std::strerror(errno));
  }
  errno = 0;
  bool written = writeRows(file, nullptr, image, encoder, palette, whole, options);
  int error = errno;
  // A full disk often shows only at the final flush: its result decides, as the rows' does.
  if ((toStdout ? std::fflush(file) : std::fclose(file)) != 0) {
    if (written || error == 0) error = errno;
    written = false;
  }
  if (!written) {
    if (!toStdout) std::remove(path.c_str());  // no truncated picture that looks like a shot
    throw std::runtime_error(path + ": " +
                             (error != 0 ? std::strerror(error) : "the PNG encoder failed"));
  }
}

std::string encodePng(const PictureLines& lines, const PngOptions& options) {
  if (lines.width <= 0 || lines.height <= 0) throw std::runtime_error("the image is empty");
  RowEncoder encoder(lines);
  const std::vector<png_color> palette = encoder.palette();
  const std::vector<std::uint8_t> whole = compressWhole(lines, encoder, options);
  std::string bytes;
  bytes.reserve(whole.size() + 1024);
  MemorySink sink{&bytes};
  if (!writeRows(nullptr, &sink, lines, encoder, palette, whole, options) || sink.failed) {
    throw std::runtime_error("the PNG encoder failed");
  }
  return bytes;
}

std::optional<RgbImage> readPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  RgbImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint32_t>(bytes[3 * i]) << 16 |
                      static_cast<std::uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  }
  return image;
}

}  // namespace lvn
