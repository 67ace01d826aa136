// What the scene-file loaders share: reading bytes with bounds checked, the VGA attribute byte,
// palettes and fonts stored in the file, and a picture whose rows grow as a stream writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture/cell_picture.h"
#include "scene/sauce.h"
#include "scene/scene_file.h"

namespace lvn {

// Bytes read front to back; reading past the end throws SceneError naming `what` was cut.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t left() const { return bytes_.size() - position_; }
  bool atEnd() const { return position_ >= bytes_.size(); }
  std::size_t position() const { return position_; }
  std::uint8_t byte(std::string_view what);
  std::uint16_t word(std::string_view what);     // little-endian
  std::uint32_t bigLong(std::string_view what);  // big-endian
  std::string_view take(std::size_t count, std::string_view what);

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

// A character and its VGA attribute byte: foreground in bits 0-3, background in bits 4-6, and
// bit 7 a bright background with iCE colours, else blinking.
PictureCell attributeCell(std::uint8_t character, std::uint8_t attribute, bool iceColors);

// 16 palette entries of three 6-bit values (red, green, blue), as the VGA's DAC holds them.
void readPalette(std::string_view bytes, CellPicture& picture);
// A font of `glyphCount` glyphs, `height` bytes each, that the file brings: named after the
// format ("the XBin's own").
CellFont readFont(std::string_view bytes, int height, int glyphCount, std::string_view format);

// The width SAUCE gives a character file (TInfo1), or `fallback`; throws if it is absurd.
int sauceWidth(const std::optional<SauceRecord>& sauce, int fallback);
// Throws SceneError unless 1 <= columns <= kMaxSceneColumns.
void checkColumns(long columns, std::string_view source);
// SAUCE's letter spacing (8 or 9 pixels) and aspect ratio, where it asks for them.
void applySauceLook(const std::optional<SauceRecord>& sauce, CellPicture& picture);

// A picture of a fixed width that grows downwards as cells are written; bounded by
// kMaxSceneRows and kMaxSceneCells.
class GrowingPicture {
 public:
  explicit GrowingPicture(int columns);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Columns up to the rightmost cell written.
  int widest() const { return widest_; }
  void put(int row, int column, const PictureCell& cell);
  // Makes sure rows 0..row exist (blank), as a cursor moving down does.
  void reach(int row);
  void clear();
  // The picture; a file that wrote nothing throws SceneError.
  CellPicture finish();

 private:
  int columns_;
  int rows_ = 0;
  int widest_ = 0;
  std::vector<PictureCell> cells_;
};

// A cursor that writes characters the way DOS did: the cursor wraps to the next row as soon as
// a row is full, LF ends a line, CR goes back to the row's start (and ends the line in a file
// with no LF at all, as old Macintosh text does), a tab moves to the next multiple of 8.
class TextWriter {
 public:
  TextWriter(int columns, bool carriageReturnEndsLines)
      : picture_(columns), carriageReturnEndsLines_(carriageReturnEndsLines) {}
  GrowingPicture& picture() { return picture_; }
  PictureCell pen;  // the colours the next character is drawn in
  int row = 0;
  int column = 0;
  // Handles CR, LF and tab; any other byte is drawn as its glyph.
  void write(std::uint8_t character);
  void draw(std::uint8_t character);
  void newLine();
  // Keeps the cursor inside the width after a move.
  void clampColumn();

 private:
  GrowingPicture picture_;
  bool carriageReturnEndsLines_;
};

}  // namespace lvn
