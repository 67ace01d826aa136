/*
 * Builds a TrueType font file in memory from a bitmap cell font and wraps it as a CSS @font-face
 * data URL. outlineOf() turns each glyph's lit pixels into rectangle contours on a grid of 64
 * units per pixel. cellTrueTypeFont() gathers these into the glyf, loca and hmtx tables and maps
 * code points to glyphs in a format 4 cmap. It then writes the fixed metric tables and the table
 * directory with per-table checksums, and patches the head table's checksum adjustment over the
 * whole file. Bytes is the big-endian writer every table is built with, and vgaFontFaceCss()
 * caches the finished CSS.
 */
#include "picture/web_font.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "pc/cp437.h"
#include "picture/raster/vga_font.h"

namespace lvn {

namespace {

// A 16-line font then has 1024 units per em, so at a 16px font size each pixel is exactly 64 units
// and every edge lands on a whole pixel.
constexpr int kUnitsPerPixel = 64;  // a font size of as many px as the cell is high
// Start of the Unicode private-use area, where glyphs without a code page 437 character are
// placed.
constexpr std::uint32_t kPrivateUse = 0xE000;

// Appends integers big-endian, as TrueType stores them: u32(0x01020304) adds the bytes 01 02 03
// 04.
class Bytes {
 public:
  void u8(std::uint32_t value) { data_.push_back(static_cast<char>(value & 0xFF)); }
  void u16(std::uint32_t value) {
    u8(value >> 8);
    u8(value);
  }
  void u32(std::uint32_t value) {
    u16(value >> 16);
    u16(value);
  }
  void tag(std::string_view text) { data_.append(text); }
  // Tables must start on 4-byte boundaries; zero bytes fill the gap.
  void pad4() {
    while (data_.size() % 4 != 0) u8(0);
  }
  void append(const std::string& bytes) { data_ += bytes; }
  std::size_t size() const { return data_.size(); }
  const std::string& str() const { return data_; }
  // Overwrites 4 bytes in place, big-endian; the offset must already have been written.
  void put32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) data_[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  }

 private:
  std::string data_;
};

// The TrueType table checksum is the sum of big-endian 32-bit words, wrapping at 2^32. A short
// tail is read as if padded with zeros, so padding a table does not change its sum.
std::uint32_t checksum(const std::string& bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      word = word << 8 | (i + j < bytes.size() ? static_cast<std::uint8_t>(bytes[i + j]) : 0u);
    }
    sum += word;
  }
  return sum;
}

struct Outline {
  std::string bytes;  // the glyf entry, padded to 4 bytes; empty for a blank glyph
  // Left edge in font units, later written as the glyph's left side bearing in hmtx.
  int xMin = 0;
  int points = 0;
  int contours = 0;
};

// The coordinate bytes of one axis: a zero delta says so in the flags, a small one takes a byte
// with its sign in the flags, the rest two bytes.
void appendDelta(int delta, std::uint8_t shortBit, std::uint8_t sameOrPositiveBit,
                 std::uint8_t& flags, Bytes& out) {
  // A zero delta writes no byte; the same-or-positive bit without the short bit then means "repeat
  // the last coordinate".
  if (delta == 0) {
    flags |= sameOrPositiveBit;
  } else if (delta >= -255 && delta <= 255) {
    flags |= shortBit;
    if (delta > 0) flags |= sameOrPositiveBit;
    out.u8(static_cast<std::uint32_t>(delta > 0 ? delta : -delta));
  } else {
    // Deltas here are multiples of 64, so one such as 320 takes two bytes, in two's complement
    // when negative.
    out.u16(static_cast<std::uint16_t>(delta));
  }
}

// Lit pixels as rectangles, drawn clockwise: each run of lit pixels in a row, grown downwards
// while the rows below have the same run.
// `rows` holds one byte a pixel line, bit 7 leftmost; a ninth column repeats the eighth.
Outline outlineOf(const std::uint8_t* rows, int height, bool ninthColumn) {
  // The ninth column only widens the scan; the glyph's advance in the font comes from the caller's
  // cellWidth.
  const int width = ninthColumn ? 9 : 8;
  const int unitsPerEm = height * kUnitsPerPixel;
  const int advance = width * kUnitsPerPixel;
  struct Rectangle {
    int x0, x1, top, bottom;  // in pixels, rows counted from the top
  };
  std::vector<Rectangle> done;
  std::vector<Rectangle> open;
  // One row past the last is scanned as blank, so every rectangle still open is closed and moved
  // to done.
  for (int row = 0; row <= height; ++row) {
    // Shifted left one place so that pixel x is bit 0x100 >> x: bit 8 is column 0, bit 1 column 7,
    // and bit 0 the ninth column.
    unsigned bits = row < height ? static_cast<unsigned>(rows[row]) << 1 : 0;  // 9 bits
    // Copies column 7 into column 8.
    if (ninthColumn) bits |= (bits >> 1) & 1;
    std::vector<Rectangle> next;
    for (int x = 0; x < width;) {
      if ((bits & (0x100u >> x)) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && (bits & (0x100u >> x)) != 0) ++x;
      Rectangle grown{start, x, row, row + 1};
      // A run carries an open rectangle down only when it spans exactly the same columns; any
      // other run starts a new rectangle, so a T shape gives one rectangle for the bar and one for
      // the stem.
      for (Rectangle& above : open) {
        if (above.x0 == start && above.x1 == x) {
          grown.top = above.top;
          // The -1 mark keeps a carried rectangle out of done below.
          above.x0 = above.x1 = -1;  // carried on
        }
      }
      next.push_back(grown);
    }
    for (const Rectangle& above : open) {
      if (above.x0 >= 0) done.push_back(above);
    }
    open = std::move(next);
  }
  Outline outline;
  if (done.empty()) return outline;
  // Starts from the opposite extremes so that the first rectangle sets all four bounds.
  int xMin = advance, xMax = 0, yMin = unitsPerEm, yMax = 0;
  std::vector<std::pair<int, int>> points;
  for (const Rectangle& box : done) {
    const int left = box.x0 * kUnitsPerPixel;
    const int right = box.x1 * kUnitsPerPixel;
    // Rows count down from the top, but font y counts up from the baseline at the cell's bottom:
    // in a 16-line font the top of row 0 is y 1024 and the bottom of row 15 is y 0.
    const int top = (height - box.top) * kUnitsPerPixel;
    const int bottom = (height - box.bottom) * kUnitsPerPixel;
    // Top-left, top-right, bottom-right, bottom-left: clockwise with y pointing up.
    points.insert(points.end(), {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    xMin = std::min(xMin, left);
    xMax = std::max(xMax, right);
    yMin = std::min(yMin, bottom);
    yMax = std::max(yMax, top);
  }
  Bytes glyph;
  glyph.u16(static_cast<std::uint32_t>(done.size()));
  for (int value : {xMin, yMin, xMax, yMax}) glyph.u16(static_cast<std::uint16_t>(value));
  // Each rectangle's four points end at index 4i + 3, that is 3, 7, 11 and so on.
  for (std::size_t i = 0; i < done.size(); ++i) glyph.u16(static_cast<std::uint32_t>(4 * i + 3));
  glyph.u16(0);  // no instructions
  Bytes xs, ys;
  std::string flags;
  int lastX = 0, lastY = 0;
  // Each point is stored as a delta from the one before, starting from (0, 0); the flags for all
  // points come first, then all x bytes, then all y bytes.
  for (const auto& [x, y] : points) {
    std::uint8_t flag = 0x01;  // on the curve
    // 0x02 and 0x10 are the short and same-or-positive flags for x, and 0x04 and 0x20 the same
    // flags for y.
    appendDelta(x - lastX, 0x02, 0x10, flag, xs);
    appendDelta(y - lastY, 0x04, 0x20, flag, ys);
    flags += static_cast<char>(flag);
    lastX = x;
    lastY = y;
  }
  glyph.append(flags);
  glyph.append(xs.str());
  glyph.append(ys.str());
  glyph.pad4();
  outline.bytes = glyph.str();
  outline.xMin = xMin;
  outline.points = static_cast<int>(points.size());
  outline.contours = static_cast<int>(done.size());
  return outline;
}

// Gives UTF-16 big-endian by putting a zero byte before each character, which holds only for ASCII
// input such as the name strings.
std::string utf16(std::string_view ascii) {
  std::string out;
  for (char c : ascii) {
    out += '\0';
    out += c;
  }
  return out;
}

// Base64 with '=' padding: each 3 bytes become 4 digits, and a final group of n bytes writes n + 1
// digits then '=', so a single byte gives two digits and "==".
std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = 0;
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    for (std::size_t j = 0; j < 3; ++j) {
      group = group << 8 | (j < n ? static_cast<std::uint8_t>(bytes[i + j]) : 0u);
    }
    for (std::size_t j = 0; j < 4; ++j) {
      out += j <= n ? kDigits[(group >> (18 - 6 * j)) & 0x3F] : '=';
    }
  }
  return out;
}

}  // namespace

std::uint32_t webFontCodePoint(int glyph) {
  // Glyph 0 and glyphs past 255 go to the private-use area: 0 to 0xE000, 256 to 0xE100, 511 to
  // 0xE1FF.
  if (glyph == 0 || glyph > 0xFF) return kPrivateUse + static_cast<std::uint32_t>(glyph);
  return static_cast<std::uint32_t>(cp437ToUnicode(static_cast<std::uint8_t>(glyph)));
}

std::string cellTrueTypeFont(const CellFont& font, int cellWidth) {
  const int unitsPerEm = font.height * kUnitsPerPixel;
  const int advance = cellWidth * kUnitsPerPixel;
  // Glyph 0 is .notdef (blank), glyph 1 + g the font's glyph g; in a 9-pixel cell the line
  // drawing glyphs C0-DF reach into the ninth column, as the VGA draws them.
  std::vector<Outline> outlines(1);
  // Outline g + 1 is font glyph g, matching the glyph numbers the cmap uses below.
  for (int g = 0; g < font.glyphCount; ++g) {
    // The & 0xFF tests the byte within either half, so in a 512-glyph font glyphs 0x1C0 to 0x1DF
    // also get the ninth column.
    const bool ninth = cellWidth == 9 && (g & 0xFF) >= 0xC0 && (g & 0xFF) <= 0xDF;
    outlines.push_back(outlineOf(font.bitmaps.data() + static_cast<std::size_t>(g) * font.height,
                                 font.height, ninth));
  }
  const auto glyphCount = static_cast<std::uint32_t>(outlines.size());
  std::map<std::uint32_t, std::uint32_t> glyphFor;  // code point -> glyph
  for (int g = 0; g < font.glyphCount; ++g) {
    const std::uint32_t code = webFontCodePoint(g);
    // Codes of 0xFFFF and above are left out, because format 4 covers only the BMP and keeps
    // 0xFFFF for its closing segment.
    if (code < 0xFFFF) glyphFor.emplace(code, static_cast<std::uint32_t>(g + 1));
  }
  // emplace leaves an existing entry alone, so these two lines add a mapping only when no glyph
  // already has that code.
  glyphFor.emplace(0x20, 0x20 + 1);
  glyphFor.emplace(0xA0, 0xFF + 1);  // a no-break space, as pages write one

  int maxPoints = 0, maxContours = 0;
  Bytes glyf, loca, hmtx;
  // loca holds each glyph's start offset in glyf, plus one more for the end, so glyph i spans
  // loca[i] to loca[i + 1]; a blank glyph has two equal offsets.
  for (const Outline& outline : outlines) {
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    glyf.append(outline.bytes);
    // Every glyph shares the one advance, which makes the font monospaced.
    hmtx.u16(advance);
    hmtx.u16(static_cast<std::uint16_t>(outline.xMin));
    maxPoints = std::max(maxPoints, outline.points);
    maxContours = std::max(maxContours, outline.contours);
  }
  loca.u32(static_cast<std::uint32_t>(glyf.size()));

  Bytes cmap;
  // One segment for each code, each mapping only itself, plus the 0xFFFF segment that format 4
  // must end with.
  const auto segments = static_cast<std::uint32_t>(glyphFor.size() + 1);
  std::uint32_t searchRange = 1;
  std::uint32_t entrySelector = 0;
  // searchRange ends as twice the largest power of two not above the segment count: for 257
  // segments it is 512, entrySelector 8, and rangeShift 514 - 512 = 2.
  while (searchRange * 2 <= segments) {
    searchRange *= 2;
    ++entrySelector;
  }
  searchRange *= 2;
  cmap.u16(0);  // version
  cmap.u16(1);  // one encoding table: Windows Unicode BMP
  cmap.u16(3);
  cmap.u16(1);
  cmap.u32(12);
  cmap.u16(4);  // format 4
  cmap.u16(16 + segments * 8);
  cmap.u16(0);
  cmap.u16(segments * 2);
  cmap.u16(searchRange);
  cmap.u16(entrySelector);
  cmap.u16(segments * 2 - searchRange);
  for (const auto& [code, glyph] : glyphFor) cmap.u16(code);  // end codes
  cmap.u16(0xFFFF);
  cmap.u16(0);                                                // reserved
  for (const auto& [code, glyph] : glyphFor) cmap.u16(code);  // start codes
  cmap.u16(0xFFFF);
  // idDelta gives glyph = code + delta modulo 65536; mapping code 0x41 to glyph 0x42 stores 1.
  for (const auto& [code, glyph] : glyphFor) cmap.u16((glyph - code) & 0xFFFF);  // deltas
  // The closing segment's delta of 1 sends 0xFFFF to glyph 0, since 0xFFFF + 1 wraps to 0.
  cmap.u16(1);
  // Zero offsets mean glyphs come from the deltas alone.
  for (std::uint32_t i = 0; i < segments; ++i) cmap.u16(0);  // range offsets

  // The map is ordered, so these are the lowest and highest mapped codes, written into OS/2 below.
  const std::uint32_t firstCode = glyphFor.begin()->first;
  const std::uint32_t lastCode = glyphFor.rbegin()->first;

  Bytes head;
  head.u32(0x00010000);
  head.u32(0x00010000);
  head.u32(0);  // checksum adjustment, set at the end
  head.u32(0x5F0F3CF5);
  head.u16(0x000B);  // baseline at y 0, left side bearing at x 0, whole pixels per em
  head.u16(unitsPerEm);
  for (int i = 0; i < 4; ++i) head.u32(0);  // created, modified
  // The font's bounding box is the full cell: 0 to advance across and 0 to unitsPerEm up.
  for (int value : {0, 0, advance, unitsPerEm}) head.u16(static_cast<std::uint16_t>(value));
  head.u16(0);  // mac style
  head.u16(8);  // smallest readable size
  head.u16(2);
  // 32-bit offsets, matching the loca.u32 calls above.
  head.u16(1);  // 32-bit loca
  head.u16(0);

  Bytes hhea;
  hhea.u32(0x00010000);
  // With the baseline at the cell's bottom and no descent, a line is exactly one em high.
  hhea.u16(unitsPerEm);  // ascender: the whole cell above the baseline
  hhea.u16(0);
  hhea.u16(0);
  hhea.u16(advance);
  hhea.u16(0);
  hhea.u16(0);
  hhea.u16(advance);
  hhea.u16(1);
  hhea.u16(0);
  hhea.u16(0);
  for (int i = 0; i < 4; ++i) hhea.u16(0);
  hhea.u16(0);
  // hmtx has a full entry for every glyph, so the metric count equals the glyph count.
  hhea.u16(glyphCount);

  Bytes maxp;
  maxp.u32(0x00010000);
  maxp.u16(glyphCount);
  maxp.u16(static_cast<std::uint32_t>(maxPoints));
  maxp.u16(static_cast<std::uint32_t>(maxContours));
  maxp.u16(0);
  maxp.u16(0);
  maxp.u16(2);
  for (int i = 0; i < 8; ++i) maxp.u16(0);

  Bytes os2;
  os2.u16(4);
  os2.u16(advance);
  os2.u16(400);
  os2.u16(5);
  os2.u16(0);
  for (int value : {512, 512, 0, 0, 512, 512, 0, 512, 64, 512}) {
    os2.u16(static_cast<std::uint16_t>(value));
  }
  os2.u16(0);  // family class
  for (int value : {2, 0, 0, 9, 0, 0, 0, 0, 0, 0}) os2.u8(static_cast<std::uint32_t>(value));
  for (int i = 0; i < 4; ++i) os2.u32(0);  // Unicode ranges
  os2.tag("LVN ");
  os2.u16(0x00C0);  // regular; use the typographic metrics
  os2.u16(firstCode);
  os2.u16(std::min<std::uint32_t>(lastCode, 0xFFFF));
  os2.u16(unitsPerEm);
  os2.u16(0);
  os2.u16(0);
  os2.u16(unitsPerEm);
  os2.u16(0);
  os2.u32(1);            // code page 1252 ...
  os2.u32(0x80000000u);  // ... and 437
  os2.u16(0);
  os2.u16(0);
  os2.u16(0);
  os2.u16(0x20);
  os2.u16(1);

  Bytes name;
  const std::array<std::pair<int, std::string_view>, 6> names = {{{1, "lvn VGA"},
                                                                  {2, "Regular"},
                                                                  {3, "lvn VGA"},
                                                                  {4, "lvn VGA"},
                                                                  {5, "Version 1.0"},
                                                                  {6, "lvn-VGA"}}};
  name.u16(0);
  name.u16(static_cast<std::uint32_t>(names.size()));
  name.u16(static_cast<std::uint32_t>(6 + 12 * names.size()));
  std::string strings;
  for (const auto& [id, text] : names) {
    const std::string encoded = utf16(text);
    name.u16(3);
    name.u16(1);
    name.u16(0x409);
    name.u16(static_cast<std::uint32_t>(id));
    name.u16(static_cast<std::uint32_t>(encoded.size()));
    name.u16(static_cast<std::uint32_t>(strings.size()));
    strings += encoded;
  }
  name.append(strings);

  Bytes post;
  // Version 3 stores no glyph names.
  post.u32(0x00030000);
  post.u32(0);
  // Underline one pixel below the baseline and one pixel thick.
  post.u16(static_cast<std::uint16_t>(-kUnitsPerPixel));
  post.u16(kUnitsPerPixel);
  post.u32(1);  // fixed pitch
  for (int i = 0; i < 4; ++i) post.u32(0);

  // Tables in tag order, as the directory lists them.
  const std::vector<std::pair<std::string_view, std::string>> tables = {
      {"OS/2", os2.str()},  {"cmap", cmap.str()}, {"glyf", glyf.str()}, {"head", head.str()},
      {"hhea", hhea.str()}, {"hmtx", hmtx.str()}, {"loca", loca.str()}, {"maxp", maxp.str()},
      {"name", name.str()}, {"post", post.str()}};
  Bytes file;
  file.u32(0x00010000);
  file.u16(static_cast<std::uint32_t>(tables.size()));
  // This value holds for 8 to 15 tables; the 10 listed give entrySelector 3 and rangeShift 160 -
  // 128 = 32.
  file.u16(128);  // 16 * 8, the largest power of two at most the table count, times 16
  file.u16(3);
  file.u16(static_cast<std::uint32_t>(tables.size() * 16 - 128));
  // Table data starts after the 12-byte header and one 16-byte entry per table; each offset is
  // rounded up to 4 bytes, matching the padding written below.
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t headOffset = 0;
  for (const auto& [tag, bytes] : tables) {
    file.tag(tag);
    // Checksums are taken over the unpadded bytes, which gives the same sum as the padded ones
    // because padding is zeros.
    file.u32(checksum(bytes));
    file.u32(static_cast<std::uint32_t>(offset));
    file.u32(static_cast<std::uint32_t>(bytes.size()));
    if (tag == "head") headOffset = offset;
    offset += (bytes.size() + 3) / 4 * 4;
  }
  for (const auto& [tag, bytes] : tables) {
    file.append(bytes);
    file.pad4();
  }
  Bytes result = file;
  // The file is summed with the adjustment still 0; the adjustment, 8 bytes into the head table,
  // is then set so that the whole file's words sum to 0xB1B0AFBA.
  result.put32(headOffset + 8, 0xB1B0AFBAu - checksum(file.str()));
  return result.str();
}

// Cells of 8 pixels, so no glyph gets the ninth column; the bitmaps are the glyph table's 16 lines
// per glyph, joined end to end.
std::string vgaTrueTypeFont() {
  CellFont vga;
  vga.height = kGlyphHeight;
  for (const GlyphRows& rows : vgaFont())
    vga.bitmaps.insert(vga.bitmaps.end(), rows.begin(), rows.end());
  return cellTrueTypeFont(vga, kGlyphWidth);
}

std::string fontFaceCss(std::string_view family, const std::string& trueType) {
  return "@font-face{font-family:'" + std::string(family) + "';src:url(data:font/ttf;base64," +
         base64(trueType) + ") format('truetype')}\n";
}

std::string vgaFontFaceCss() {
  // Function-local static: the font and its base64 text are built on the first call only, and the
  // same string is returned after.
  static const std::string css = fontFaceCss(kWebFontFamily, vgaTrueTypeFont());
  return css;
}

// Only these four characters are replaced; every other byte, including multi-byte UTF-8, passes
// through unchanged.
void appendHtmlEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace lvn
