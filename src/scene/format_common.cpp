/*
 * Holds the helpers the scene loaders share. ByteReader reads forward and throws SceneError on
 * truncation. attributeCell and readPalette turn VGA bytes into picture cells and colours.
 * GrowingPicture keeps cells row-major at a fixed width, extends its rows whenever put or reach
 * touches a lower one, and hands its cells over in finish. TextWriter drives a GrowingPicture with
 * a cursor that wraps, ends lines and throws once rows run out.
 */
#include "scene/format_common.h"

#include <algorithm>
#include <utility>

namespace lvn {

std::uint8_t ByteReader::byte(std::string_view what) {
  return static_cast<std::uint8_t>(take(1, what)[0]);
}

// Little-endian: the bytes 34 12 give 0x1234.
std::uint16_t ByteReader::word(std::string_view what) {
  const std::string_view two = take(2, what);
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(two[0]) |
                                    static_cast<std::uint8_t>(two[1]) << 8);
}

// Big-endian: the bytes 00 00 01 02 give 258.
std::uint32_t ByteReader::bigLong(std::string_view what) {
  const std::string_view four = take(4, what);
  std::uint32_t value = 0;
  for (char c : four) value = value << 8 | static_cast<std::uint8_t>(c);
  return value;
}

// On a throw the position is left where it was; the message names the file's total size in bytes.
std::string_view ByteReader::take(std::size_t count, std::string_view what) {
  if (count > left()) {
    throw SceneError{"the file ends inside " + std::string(what) + " (truncated at byte " +
                     std::to_string(bytes_.size()) + ")"};
  }
  const std::string_view part = bytes_.substr(position_, count);
  position_ += count;
  return part;
}

// For attribute 0x9E the foreground is 14; with iCE colours the background is 9 and nothing
// blinks, without them the background is 1 and the cell blinks.
PictureCell attributeCell(std::uint8_t character, std::uint8_t attribute, bool iceColors) {
  PictureCell cell;
  cell.glyph = character;
  cell.foreground = paletteColor(attribute & 0x0F);
  const bool high = (attribute & 0x80) != 0;
  cell.background = paletteColor((attribute >> 4 & 0x07) | (high && iceColors ? 8 : 0));
  cell.blink = high && !iceColors;
  return cell;
}

// Reads bytes 0 to 47 without a size check, so callers must pass at least 48 bytes.
void readPalette(std::string_view bytes, CellPicture& picture) {
  for (int color = 0; color < 16; ++color) {
    std::uint32_t rgb = 0;
    for (int part = 0; part < 3; ++part) {
      const auto value =
          static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(color * 3 + part)]);
      // The top bits repeated in the low ones, as scene viewers widen 6-bit values.
      const int six = value & 0x3F;
      // The top two bits of each byte are dropped; 63 becomes 252 | 3 = 255 and 42 becomes 168 | 2
      // = 170.
      rgb = rgb << 8 | static_cast<std::uint32_t>(six << 2 | six >> 4);
    }
    picture.palette[static_cast<std::size_t>(color)] = rgb;
  }
}

CellFont readFont(std::string_view bytes, int height, int glyphCount, std::string_view format) {
  CellFont font;
  font.name = "the " + std::string(format) + "'s own";
  font.height = height;
  font.glyphCount = glyphCount;
  // Callers must pass at least height × glyphCount bytes.
  font.bitmaps.assign(bytes.begin(), bytes.begin() + static_cast<long>(height) * glyphCount);
  return font;
}

void checkColumns(long columns, std::string_view source) {
  if (columns < 1 || columns > kMaxSceneColumns) {
    throw SceneError{std::string(source) + " gives a width of " + std::to_string(columns) +
                     " columns (1 to " + std::to_string(kMaxSceneColumns) + " can be shown)"};
  }
}

int sauceWidth(const std::optional<SauceRecord>& sauce, int fallback) {
  // Only data type 1 is consulted, and a width of 0 means none is given.
  if (!sauce || sauce->dataType != 1 || sauce->width == 0) return fallback;
  checkColumns(sauce->width, "SAUCE");
  return sauce->width;
}

void applySauceLook(const std::optional<SauceRecord>& sauce, CellPicture& picture) {
  if (!sauce) return;
  // Flag bits 1-2 give spacing (1 means 8, 2 means 9, any other value leaves the picture's
  // default); bits 3-4 equal to 1 mean the legacy aspect ratio.
  const int spacing = sauce->flags >> 1 & 0x03;
  if (spacing == 2) picture.letterSpacing = 9;
  if (spacing == 1) picture.letterSpacing = 8;
  picture.legacyAspect = (sauce->flags >> 3 & 0x03) == 1;
}

GrowingPicture::GrowingPicture(int columns) : columns_(columns) {
  checkColumns(columns, "the file");
}

void GrowingPicture::reach(int row) {
  if (row < rows_) return;
  // Both limits are checked before anything grows, so a failing call leaves rows_ and cells_
  // unchanged.
  if (row >= kMaxSceneRows || static_cast<long>(row + 1) * columns_ > kMaxSceneCells) {
    throw SceneError{"the picture is taller than " +
                     std::to_string(std::min<long>(kMaxSceneRows, kMaxSceneCells / columns_)) +
                     " rows, the most that can be shown at " + std::to_string(columns_) +
                     " columns"};
  }
  rows_ = row + 1;
  const std::size_t needed = static_cast<std::size_t>(rows_) * columns_;
  if (needed > cells_.capacity()) {
    // Half as much again, so a jump far down is followed by few (costly) moves of all cells.
    cells_.reserve(std::min(needed + needed / 2, static_cast<std::size_t>(kMaxSceneCells)));
  }
  // New rows are filled with default cells, which is what makes them blank.
  cells_.resize(needed);
}

void GrowingPicture::put(int row, int column, const PictureCell& cell) {
  reach(row);
  widest_ = std::max(widest_, column + 1);
  cells_[static_cast<std::size_t>(row) * columns_ + column] = cell;
}

void GrowingPicture::clear() {
  rows_ = 0;
  widest_ = 0;
  cells_.clear();
}

// The cells are moved out and clear() resets the state, leaving the object empty and ready for
// reuse.
CellPicture GrowingPicture::finish() {
  if (rows_ == 0) throw SceneError{"the file holds nothing to show"};
  CellPicture picture = blankCellPicture(columns_, 0);
  picture.rows = rows_;
  picture.cells = std::move(cells_);
  clear();
  return picture;
}

void TextWriter::write(std::uint8_t character) {
  switch (character) {
    case '\r':
      if (carriageReturnEndsLines_) {
        newLine();
      } else {
        column = 0;
      }
      break;
    case '\n':
      newLine();
      break;
    case '\t':
      // A tab at column 13 goes to 16; near the right edge it stops at the last column and doesn't
      // wrap.
      column = std::min(column / 8 * 8 + 8, picture_.columns() - 1);
      break;
    default:
      draw(character);
  }
}

void TextWriter::draw(std::uint8_t character) {
  pen.glyph = character;
  picture_.put(row, column, pen);
  // The wrap comes right after the last column is drawn, so a full row followed by CR LF leaves an
  // empty row.
  if (++column >= picture_.columns()) newLine();
}

void TextWriter::newLine() {
  column = 0;
  if (row + 1 >= kMaxSceneRows) picture_.reach(row + 1);  // says the picture is too tall
  ++row;
}

void TextWriter::clampColumn() {
  column = std::clamp(column, 0, picture_.columns() - 1);
}

}  // namespace lvn
