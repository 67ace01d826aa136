// iCE Draw IDF: a 12-byte header ("\x04" "1.4" or "1.3", then the image's corners x1, y1, x2, y2),
// the image as character and attribute pairs where the pair 01 00 starts a run (a 16-bit count,
// then the pair to repeat), and at the end an 8 x 16 font of 256 glyphs and a 16-colour palette
// of 6-bit values. The colours are always iCE colours (bright backgrounds).
#include "scene/format_common.h"

namespace lvn {

namespace {

constexpr std::size_t kIdfHeaderBytes = 12;
constexpr std::size_t kIdfFontBytes = 256 * 16;
constexpr std::size_t kIdfPaletteBytes = 48;

}  // namespace

CellPicture loadIceDrawScene(std::string_view content, const std::optional<SauceRecord>&) {
  ByteReader header(content);
  const std::string_view id = header.take(4, "the header");
  if (id !=
          "\x04"
          "1.4" &&
      id !=
          "\x04"
          "1.3") {
    throw SceneError{"not an iCE Draw file: it does not start with \"\\x04 1.4\" or \"1.3\""};
  }
  const int x1 = header.word("the header");
  header.word("the header");
  const int x2 = header.word("the header");
  header.word("the header");
  if (x2 < x1) {
    throw SceneError{"the header's right edge (" + std::to_string(x2) + ") is left of its left (" +
                     std::to_string(x1) + ")"};
  }
  if (content.size() < kIdfHeaderBytes + kIdfFontBytes + kIdfPaletteBytes) {
    throw SceneError{"the file ends before its font and palette (" +
                     std::to_string(content.size()) + " bytes, at least " +
                     std::to_string(kIdfHeaderBytes + kIdfFontBytes + kIdfPaletteBytes) +
                     " needed)"};
  }
  const std::size_t dataEnd = content.size() - kIdfFontBytes - kIdfPaletteBytes;
  GrowingPicture growing(x2 - x1 + 1);
  const int columns = growing.columns();
  ByteReader reader(content.substr(kIdfHeaderBytes, dataEnd - kIdfHeaderBytes));
  long position = 0;
  auto write = [&](std::uint8_t character, std::uint8_t attribute) {
    growing.put(static_cast<int>(position / columns), static_cast<int>(position % columns),
                attributeCell(character, attribute, true));
    ++position;
  };
  while (!reader.atEnd()) {
    const std::uint8_t character = reader.byte("the image");
    const std::uint8_t attribute = reader.byte("the image");
    if (character != 0x01 || attribute != 0x00) {
      write(character, attribute);
      continue;
    }
    const int count = reader.word("a run");
    const std::uint8_t runCharacter = reader.byte("a run");
    const std::uint8_t runAttribute = reader.byte("a run");
    for (int i = 0; i < count; ++i) write(runCharacter, runAttribute);
  }
  CellPicture picture = growing.finish();
  picture.font = readFont(content.substr(dataEnd, kIdfFontBytes), 16, 256, "IDF");
  readPalette(content.substr(dataEnd + kIdfFontBytes), picture);
  return picture;
}

}  // namespace lvn
