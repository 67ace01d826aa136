// BIN: a raw copy of text-mode video memory, a character byte and an attribute byte a cell. The
// file does not say its width: SAUCE does (file type = half the width; TInfo1 where the file
// type is 0), else it is 160 columns.
#include "scene/format_common.h"

namespace lvn {

namespace {

constexpr int kDefaultBinaryColumns = 160;

int binaryColumns(const std::optional<SauceRecord>& sauce) {
  if (!sauce) return kDefaultBinaryColumns;
  if (sauce->dataType == 5 && sauce->fileType != 0) return sauce->fileType * 2;
  // A record of another data type, or with no file type, may still give the width in TInfo1.
  if (sauce->width != 0) {
    checkColumns(sauce->width, "SAUCE");
    return sauce->width;
  }
  return kDefaultBinaryColumns;
}

}  // namespace

CellPicture loadBinaryScene(std::string_view content, const std::optional<SauceRecord>& sauce) {
  const int columns = binaryColumns(sauce);
  const std::size_t cellCount = content.size() / 2;
  const std::size_t rows = (cellCount + columns - 1) / columns;
  if (rows > static_cast<std::size_t>(kMaxSceneRows) ||
      rows * columns > static_cast<std::size_t>(kMaxSceneCells)) {
    throw SceneError{"the picture is " + std::to_string(rows) + " rows of " +
                     std::to_string(columns) + " columns, more than can be shown"};
  }
  if (rows == 0) throw SceneError{"the file holds nothing to show"};
  CellPicture picture = blankCellPicture(columns, static_cast<int>(rows));
  const bool ice = sauce && sauce->iceColors();
  for (std::size_t i = 0; i < cellCount; ++i) {
    picture.cells[i] = attributeCell(static_cast<std::uint8_t>(content[2 * i]),
                                     static_cast<std::uint8_t>(content[2 * i + 1]), ice);
  }
  applySauceLook(sauce, picture);
  return picture;
}

}  // namespace lvn
