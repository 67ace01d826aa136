// ArtWorx ADF: a version byte, the EGA's 64-colour palette (3 six-bit values each, the 16 text
// colours taken from the entries a VGA maps them to), an 8 x 16 font of 256 glyphs, then the
// image, a character and an attribute byte a cell, 80 columns, with bright backgrounds.
#include "pc/machine.h"
#include "scene/format_common.h"

namespace lvn {

namespace {

constexpr int kArtworxColumns = 80;
constexpr std::size_t kArtworxPaletteBytes = 64 * 3;
constexpr std::size_t kArtworxFontBytes = 256 * 16;

}  // namespace

CellPicture loadArtworxScene(std::string_view content, const std::optional<SauceRecord>&) {
  ByteReader reader(content);
  reader.byte("the header");
  const std::string_view palette = reader.take(kArtworxPaletteBytes, "the palette");
  const std::string_view font = reader.take(kArtworxFontBytes, "the font");
  const std::size_t cellCount = reader.left() / 2;
  const std::size_t rows = (cellCount + kArtworxColumns - 1) / kArtworxColumns;
  if (rows == 0) throw SceneError{"the file holds nothing to show"};
  if (rows > static_cast<std::size_t>(kMaxSceneRows)) {
    throw SceneError{"the picture is " + std::to_string(rows) + " rows, more than " +
                     std::to_string(kMaxSceneRows)};
  }
  CellPicture picture = blankCellPicture(kArtworxColumns, static_cast<int>(rows));
  std::string textPalette;
  for (int color = 0; color < 16; ++color) {
    textPalette += palette.substr(static_cast<std::size_t>(dacEntryForColor(color)) * 3, 3);
  }
  readPalette(textPalette, picture);
  picture.font = readFont(font, 16, 256, "ADF");
  for (std::size_t i = 0; i < cellCount; ++i) {
    const std::string_view pair = reader.take(2, "the image");
    picture.cells[i] =
        attributeCell(static_cast<std::uint8_t>(pair[0]), static_cast<std::uint8_t>(pair[1]), true);
  }
  return picture;
}

}  // namespace lvn
