/*
 * Turns the embedded PSF1 console fonts into a 256-entry table of 8 x 16 glyphs, indexed by code
 * page 437 byte. parsePsf1() checks the header, copies the bitmaps and maps each Unicode code in
 * the font's table to its glyph. buildGlyphTable() then looks up each byte's character in the
 * fonts in order, falling back to kStandIns. vgaFont() does both once and keeps the result.
 */
#include "picture/raster/vga_font.h"

#include <algorithm>
#include <utility>

#include "pc/cp437.h"

namespace lvn {

namespace assets {
// Font bytes in the order vgaFont() tries them; the first font that has a character supplies its
// glyph.
extern const std::span<const std::uint8_t> kVga16Greek;
extern const std::span<const std::uint8_t> kVga16Uni2;
}  // namespace assets

namespace {

// The four header bytes are these two magic bytes, the mode byte and the glyph height, one byte
// per 8-pixel line.
constexpr std::uint8_t kPsf1Magic0 = 0x36;
constexpr std::uint8_t kPsf1Magic1 = 0x04;
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1StartSequence = 0xFFFE;

// Characters the fonts may lack, with shapes that stand in for them.
constexpr std::pair<char32_t, char32_t> kStandIns[] = {
    {0x25BA, 0x25B6},  // black right-pointing pointer: the triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer: the triangle
    {0x25BA, 0x25B8},
    {0x25C4, 0x25C2},
};

}  // namespace

std::optional<int> PsfFont::glyphFor(char32_t codePoint) const {
  auto found = glyphForCode.find(codePoint);
  if (found == glyphForCode.end()) return std::nullopt;
  return found->second;
}

std::optional<PsfFont> parsePsf1(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != kPsf1Magic0 || bytes[1] != kPsf1Magic1) return std::nullopt;
  const std::uint8_t mode = bytes[2];
  PsfFont font;
  font.height = bytes[3];
  font.glyphCount = (mode & kPsf1Mode512) != 0 ? 512 : 256;
  // A font without the Unicode table is refused, since glyphs are found only through that table.
  if (font.height == 0 || (mode & kPsf1ModeHasTable) == 0) return std::nullopt;
  const std::size_t glyphBytes = static_cast<std::size_t>(font.glyphCount) * font.height;
  if (bytes.size() < 4 + glyphBytes) return std::nullopt;
  font.bitmaps.assign(bytes.begin() + 4,
                      bytes.begin() + 4 + static_cast<std::ptrdiff_t>(glyphBytes));
  // The table holds, glyph by glyph, the UCS-2 characters it shows, then any sequences
  // (skipped here), ended by 0xFFFF.
  std::size_t at = 4 + glyphBytes;
  for (int glyph = 0; glyph < font.glyphCount; ++glyph) {
    bool inSequence = false;
    while (true) {
      if (at + 2 > bytes.size()) return std::nullopt;
      // Entries are little-endian 16-bit, so the bytes 0x25 0x00 read as 0x0025.
      const auto code = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
      at += 2;
      if (code == kPsf1Separator) break;
      // The start marker itself is also kept out, because inSequence is set before the check;
      // every code after it, up to the separator, belongs to sequences.
      if (code == kPsf1StartSequence) inSequence = true;
      // try_emplace keeps the first glyph that lists a code, so a character listed by two glyphs
      // maps to the lower one.
      if (!inSequence) font.glyphForCode.try_emplace(code, glyph);
    }
  }
  return font;
}

GlyphTable buildGlyphTable(std::span<const PsfFont> fonts) {
  // Value-initialised, so bytes no font covers, and lines past a short font's height, stay blank.
  GlyphTable table{};
  auto copyFrom = [&](GlyphRows& rows, char32_t codePoint) {
    for (const PsfFont& font : fonts) {
      auto glyph = font.glyphFor(codePoint);
      if (!glyph) continue;
      // Fonts taller than 16 lines are cut; shorter ones are padded with blank lines.
      const int lines = std::min(font.height, kGlyphHeight);
      const std::uint8_t* source =
          font.bitmaps.data() + static_cast<std::size_t>(*glyph) * font.height;
      std::copy_n(source, lines, rows.begin());
      return true;
    }
    return false;
  };
  for (int byte = 0; byte < 256; ++byte) {
    GlyphRows& rows = table[static_cast<std::size_t>(byte)];
    const char32_t codePoint = cp437ToUnicode(static_cast<std::uint8_t>(byte));
    if (copyFrom(rows, codePoint)) continue;
    for (const auto& [wanted, standIn] : kStandIns) {
      if (wanted == codePoint && copyFrom(rows, standIn)) break;
    }
  }
  return table;
}

const GlyphTable& vgaFont() {
  // A function-local static, so the parsing runs only on the first call; a font that fails to
  // parse is skipped, and with none the table is all blank.
  static const GlyphTable table = [] {
    std::vector<PsfFont> fonts;
    for (auto bytes : {assets::kVga16Greek, assets::kVga16Uni2}) {
      if (auto font = parsePsf1(bytes)) fonts.push_back(std::move(*font));
    }
    return buildGlyphTable(fonts);
  }();
  return table;
}

}  // namespace lvn
