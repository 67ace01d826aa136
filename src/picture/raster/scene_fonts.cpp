/*
 * Turns a SAUCE font name into a 256-glyph cell font built from embedded console fonts.
 * sceneFontForName lowercases the name and matches it against known kinds to get a height and an
 * optional code page. It then returns one of three things: no font (meaning the shared
 * sceneVgaFont), a font from codePageFont, or a message saying why the VGA font stands in.
 * codePageFont maps each byte to a Unicode character, through code page 437 below 0x80 and the
 * page's table above. It copies each bitmap from the first console font of that height that draws
 * the character.
 */
#include "picture/raster/scene_fonts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <span>
#include <vector>

#include "pc/cp437.h"
#include "picture/raster/code_pages.h"
#include "picture/raster/vga_font.h"

namespace lvn {

namespace assets {
extern const std::span<const std::uint8_t> kVga16Greek;
extern const std::span<const std::uint8_t> kVga16Uni2;
extern const std::span<const std::uint8_t> kVga16Hebrew;
extern const std::span<const std::uint8_t> kVga14Greek;
extern const std::span<const std::uint8_t> kVga14Uni2;
extern const std::span<const std::uint8_t> kVga14Hebrew;
extern const std::span<const std::uint8_t> kVga8Greek;
extern const std::span<const std::uint8_t> kVga8Uni2;
extern const std::span<const std::uint8_t> kVga8Hebrew;
extern const std::span<const std::uint8_t> kVga16Default;
}  // namespace assets

namespace {

// Characters the fonts may lack, with shapes that stand in for them.
constexpr std::pair<char32_t, char32_t> kStandIns[] = {
    {0x25BA, 0x25B6}, {0x25C4, 0x25C0}, {0x25BA, 0x25B8}, {0x25C4, 0x25C2}};

// The embedded PSF1 fonts for one height, in search order. A blob that fails to parse or parses to
// another height is dropped, and any height but 8, 14 or 16 gives none. Only the 16-line list
// starts with the default font, which codePageFont skips for printable ASCII.
std::vector<PsfFont> consoleFonts(int height) {
  std::vector<std::span<const std::uint8_t>> sources;
  if (height == 16) {
    sources = {assets::kVga16Default, assets::kVga16Greek, assets::kVga16Uni2,
               assets::kVga16Hebrew};
  }
  if (height == 14) sources = {assets::kVga14Greek, assets::kVga14Uni2, assets::kVga14Hebrew};
  if (height == 8) sources = {assets::kVga8Greek, assets::kVga8Uni2, assets::kVga8Hebrew};
  std::vector<PsfFont> fonts;
  for (auto bytes : sources) {
    if (auto font = parsePsf1(bytes); font && font->height == height) {
      fonts.push_back(std::move(*font));
    }
  }
  return fonts;
}

// Copies the glyph from the first font in `fonts` that maps `codePoint`, one byte a row and
// `height` rows a glyph. Returns false and leaves `out` untouched when no font has it.
bool copyGlyph(std::span<const PsfFont> fonts, char32_t codePoint, std::uint8_t* out) {
  for (const PsfFont& font : fonts) {
    if (auto glyph = font.glyphFor(codePoint)) {
      std::copy_n(font.bitmaps.data() + static_cast<std::size_t>(*glyph) * font.height, font.height,
                  out);
      return true;
    }
  }
  return false;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::optional<CellFont> codePageFont(int height, int codePage) {
  const CodePageUpperHalf* upper = codePageUpperHalf(codePage);
  if (upper == nullptr || (height != 8 && height != 14 && height != 16)) return std::nullopt;
  const std::vector<PsfFont> fonts = consoleFonts(height);
  if (fonts.empty()) return std::nullopt;
  CellFont font;
  font.height = height;
  font.glyphCount = 256;
  // Every glyph starts blank, so a byte whose character is 0 in the page table, or that no font
  // draws, stays an empty cell.
  font.bitmaps.assign(static_cast<std::size_t>(256) * height, 0);
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t codePoint = byte < 0x80 ? cp437ToUnicode(static_cast<std::uint8_t>(byte))
                                           : (*upper)[static_cast<std::size_t>(byte - 0x80)];
    if (codePoint == 0) continue;
    std::uint8_t* out = font.bitmaps.data() + static_cast<std::size_t>(byte) * height;
    // console-data's default8x16 has the VGA's own block, line and symbol shapes but dotted
    // digits and its own letters; console-setup's letters are the VGA's.
    if (height == 16 && byte >= 0x20 && byte < 0x7F &&
        copyGlyph(std::span(fonts).subspan(1), codePoint, out)) {
      continue;
    }
    if (copyGlyph(fonts, codePoint, out)) continue;
    for (const auto& [wanted, standIn] : kStandIns) {
      if (wanted == codePoint && copyGlyph(fonts, standIn, out)) break;
    }
  }
  return font;
}

const CellFont& sceneVgaFont() {
  // Built on the first call and kept; every later call returns the same object.
  static const CellFont font = [] {
    std::optional<CellFont> built = codePageFont(16, 437);
    if (!built) {
      // Only when the embedded fonts are broken: the pack viewer's font, padded to 16 lines.
      built = CellFont{};
      built->bitmaps.resize(256 * 16);
      // Glyph g takes 16 bytes starting at g * 16.
      for (std::size_t g = 0; g < 256; ++g) {
        std::copy(vgaFont()[g].begin(), vgaFont()[g].end(), built->bitmaps.begin() + g * 16);
      }
    }
    built->name = "IBM VGA";
    return *built;
  }();
  return font;
}

SceneFontChoice sceneFontForName(std::string_view name) {
  SceneFontChoice choice;
  const std::string text = lowered(name);
  if (text.empty()) return choice;
  // "ibm " + kind + optional " page".
  struct Kind {
    std::string_view name;
    int height;  // 0: no package supplies it
  };
  // A shorter kind that also prefixes a longer name, as "ibm vga" does "ibm vga50", is rejected by
  // the space check below. E.g. "IBM EGA 850" lowers to "ibm ega 850", matches only "ibm ega",
  // leaves " 850", and asks for codePageFont(14, 850).
  constexpr Kind kKinds[] = {
      {"ibm vga50", 8}, {"ibm vga25g", 0}, {"ibm vga", 16}, {"ibm ega43", 8}, {"ibm ega", 14}};
  for (const Kind& kind : kKinds) {
    if (!text.starts_with(kind.name)) continue;
    std::string_view rest = std::string_view(text).substr(kind.name.size());
    int page = 437;
    if (!rest.empty()) {
      if (rest[0] != ' ') continue;  // e.g. "ibm vga50" seen while trying "ibm vga"
      rest.remove_prefix(1);
      // The rest must be exactly one decimal number; "850x" fails the end check and a second space
      // fails the parse.
      auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), page);
      if (error != std::errc{} || end != rest.data() + rest.size()) {
        choice.standIn = "the font \"" + std::string(name) +
                         "\" (a code page not known here) is drawn with the VGA font";
        return choice;
      }
    }
    if (kind.height == 0) {
      choice.standIn = "the font \"" + std::string(name) +
                       "\" is not supplied by any package; drawn with the VGA font";
      return choice;
    }
    // The 16-line page 437 font is sceneVgaFont itself, so nothing is built and `font` stays
    // empty.
    if (kind.height == 16 && page == 437) return choice;
    choice.font = codePageFont(kind.height, page);
    if (!choice.font) {
      choice.standIn = "the font \"" + std::string(name) + "\" (code page " + std::to_string(page) +
                       ") is not supplied by any package; drawn with the VGA font";
      return choice;
    }
    // The font keeps the name as written, not the lowered form.
    choice.font->name = std::string(name);
    return choice;
  }
  // Reached when no kind prefixes the name.
  choice.standIn = "the font \"" + std::string(name) +
                   "\" is not supplied by any package; drawn with the VGA font";
  return choice;
}

}  // namespace lvn
