// XBin: an 11-byte header ("XBIN", Ctrl-Z, width, height, font height, flags), then an optional
// palette (16 x 3 six-bit values), an optional font (256 or 512 glyphs) and the image, raw or
// compressed row by row in runs of up to 64 cells.
#include <algorithm>
#include <utility>

#include "picture/raster/scene_fonts.h"
#include "scene/format_common.h"

namespace lvn {

namespace {

constexpr std::uint8_t kPaletteFlag = 0x01;
constexpr std::uint8_t kFontFlag = 0x02;
constexpr std::uint8_t kCompressFlag = 0x04;
constexpr std::uint8_t kNonBlinkFlag = 0x08;
constexpr std::uint8_t kFont512Flag = 0x10;

enum RunType { kRawRun = 0, kCharacterRun = 1, kAttributeRun = 2, kBothRun = 3 };

struct XBinLook {
  bool iceColors = false;
  bool font512 = false;
};

PictureCell xbinCell(std::uint8_t character, std::uint8_t attribute, const XBinLook& look) {
  PictureCell cell = attributeCell(character, attribute, look.iceColors);
  if (look.font512) {
    // Foreground bit 3 picks the second 256 glyphs, leaving eight foreground colours.
    if ((attribute & 0x08) != 0) cell.glyph = static_cast<std::uint16_t>(cell.glyph + 256);
    cell.foreground = paletteColor(attribute & 0x07);
  }
  return cell;
}

void readCompressedRow(ByteReader& reader, CellPicture& picture, int row, const XBinLook& look) {
  int column = 0;
  while (column < picture.columns) {
    const std::uint8_t control = reader.byte("the compressed image");
    const int type = control >> 6;
    const int count = (control & 0x3F) + 1;
    if (column + count > picture.columns) {
      throw SceneError{"a compressed run of " + std::to_string(count) + " cells at row " +
                       std::to_string(row + 1) + ", column " + std::to_string(column + 1) +
                       " runs past the row's end (" + std::to_string(picture.columns) +
                       " columns)"};
    }
    std::uint8_t character = 0;
    std::uint8_t attribute = 0;
    if (type == kCharacterRun || type == kBothRun) character = reader.byte("the compressed image");
    if (type == kAttributeRun || type == kBothRun) attribute = reader.byte("the compressed image");
    for (int i = 0; i < count; ++i) {
      switch (type) {
        case kRawRun:
          character = reader.byte("the compressed image");
          attribute = reader.byte("the compressed image");
          break;
        case kCharacterRun:
          attribute = reader.byte("the compressed image");
          break;
        case kAttributeRun:
          character = reader.byte("the compressed image");
          break;
        default:
          break;
      }
      picture.at(row, column++) = xbinCell(character, attribute, look);
    }
  }
}

// An XBin without a font of its own is shown in the text mode its font height picks: the
// BIOS's 8-line (80 x 50) or 14-line (EGA) font, else the 16-line one.
std::optional<CellFont> builtInFont(int height) {
  static const std::optional<CellFont> kFont8 = sceneFontForName("IBM VGA50").font;
  static const std::optional<CellFont> kFont14 = sceneFontForName("IBM EGA").font;
  if (height == 8) return kFont8;
  if (height == 14) return kFont14;
  return std::nullopt;
}

}  // namespace

CellPicture loadXBinScene(std::string_view content, const std::optional<SauceRecord>&) {
  ByteReader reader(content);
  if (reader.take(std::min<std::size_t>(5, content.size()), "the header") != "XBIN\x1a") {
    throw SceneError{"not an XBin file: it does not start with \"XBIN\" and Ctrl-Z"};
  }
  const int columns = reader.word("the header");
  const int rows = reader.word("the header");
  const int fontHeight = reader.byte("the header");
  const std::uint8_t flags = reader.byte("the header");
  if (columns == 0 || rows == 0) {
    throw SceneError{"the XBin holds no image (" + std::to_string(columns) + " x " +
                     std::to_string(rows) + " cells)"};
  }
  checkColumns(columns, "the XBin header");
  if (rows > kMaxSceneRows || static_cast<long>(rows) * columns > kMaxSceneCells) {
    throw SceneError{"the XBin is " + std::to_string(columns) + " x " + std::to_string(rows) +
                     " cells, more than can be shown"};
  }
  const bool font512 = (flags & kFont512Flag) != 0;
  if ((flags & kFontFlag) != 0 && (fontHeight < 1 || fontHeight > 32)) {
    throw SceneError{"the XBin's font is " + std::to_string(fontHeight) +
                     " pixels high (1 to 32 is possible)"};
  }

  std::string_view paletteBytes;
  if ((flags & kPaletteFlag) != 0) paletteBytes = reader.take(48, "the palette");
  std::optional<CellFont> font;
  if ((flags & kFontFlag) != 0) {
    const int glyphs = font512 ? 512 : 256;
    const std::string_view bytes =
        reader.take(static_cast<std::size_t>(glyphs) * fontHeight, "the font");
    font = readFont(bytes, fontHeight, glyphs, "XBin");
  } else {
    font = builtInFont(fontHeight);
  }

  // Each cell takes at least 2 bytes raw, and a compressed row at least 3 bytes for every 64
  // cells: a truncated file is refused before its picture is made.
  const std::size_t runsPerRow = (static_cast<std::size_t>(columns) + 63) / 64;
  const bool compressed = (flags & kCompressFlag) != 0;
  const std::size_t leastBytes = compressed ? static_cast<std::size_t>(rows) * runsPerRow * 3
                                            : static_cast<std::size_t>(rows) * columns * 2;
  if (reader.left() < leastBytes) {
    throw SceneError{"the file ends inside the image: " + std::to_string(columns) + " x " +
                     std::to_string(rows) + " cells need at least " + std::to_string(leastBytes) +
                     " bytes, " + std::to_string(reader.left()) + " are there"};
  }

  CellPicture picture = blankCellPicture(columns, rows);
  if (!paletteBytes.empty()) readPalette(paletteBytes, picture);
  picture.font = std::move(font);
  // 512 glyphs only with a font of 512 glyphs in the file.
  const XBinLook look{(flags & kNonBlinkFlag) != 0, font512 && (flags & kFontFlag) != 0};
  for (int row = 0; row < rows; ++row) {
    if (compressed) {
      readCompressedRow(reader, picture, row, look);
      continue;
    }
    for (int column = 0; column < columns; ++column) {
      const std::string_view pair = reader.take(2, "the image");
      picture.at(row, column) =
          xbinCell(static_cast<std::uint8_t>(pair[0]), static_cast<std::uint8_t>(pair[1]), look);
    }
  }
  return picture;
}

}  // namespace lvn
