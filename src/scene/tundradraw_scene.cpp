// TundraDraw: "\x18" "TUNDRA24", then a stream of characters drawn left to right, wrapping at the
// width (80 columns, or SAUCE's), and four commands: 1 moves to a row and column (two 32-bit
// big-endian numbers), and 2, 4 and 6 draw one character after setting the foreground, the
// background or both to a 24-bit colour (32-bit big-endian 0x00RRGGBB each).
#include "scene/format_common.h"

namespace lvn {

namespace {

constexpr std::string_view kTundraHeader = "\x18TUNDRA24";
constexpr std::uint8_t kPositionCommand = 1;
constexpr std::uint8_t kForegroundCommand = 2;
constexpr std::uint8_t kBackgroundCommand = 4;
constexpr std::uint8_t kBothCommand = 6;

}  // namespace

CellPicture loadTundraDrawScene(std::string_view content, const std::optional<SauceRecord>& sauce) {
  if (!content.starts_with(kTundraHeader)) {
    throw SceneError{"not a TundraDraw file: it does not start with \"\\x18TUNDRA24\""};
  }
  GrowingPicture growing(sauceWidth(sauce, 80));
  const int columns = growing.columns();
  ByteReader reader(content.substr(kTundraHeader.size()));
  PictureCell pen;
  pen.foreground = 0xAAAAAA;
  pen.background = 0x000000;
  std::int64_t row = 0;
  std::int64_t column = 0;
  while (!reader.atEnd()) {
    std::uint8_t character = reader.byte("the image");
    if (character == kPositionCommand) {
      row = reader.bigLong("a move");
      column = reader.bigLong("a move");
      if (row >= kMaxSceneRows || column >= columns) {
        throw SceneError{"a move to row " + std::to_string(row + 1) + ", column " +
                         std::to_string(column + 1) + " lies outside " + std::to_string(columns) +
                         " columns and " + std::to_string(kMaxSceneRows) + " rows"};
      }
      continue;
    }
    if (character == kForegroundCommand || character == kBackgroundCommand ||
        character == kBothCommand) {
      const std::uint8_t command = character;
      character = reader.byte("a colour command");
      if (command != kBackgroundCommand) pen.foreground = reader.bigLong("a colour") & 0xFFFFFF;
      if (command != kForegroundCommand) pen.background = reader.bigLong("a colour") & 0xFFFFFF;
    }
    pen.glyph = character;
    growing.put(static_cast<int>(row), static_cast<int>(column), pen);
    if (++column == columns) {
      column = 0;
      ++row;
    }
  }
  CellPicture picture = growing.finish();
  applySauceLook(sauce, picture);
  return picture;
}

}  // namespace lvn
