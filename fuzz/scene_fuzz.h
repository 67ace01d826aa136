// What every scene-format fuzz target checks: any bytes, with the SAUCE record at their end if
// there is one, either load as a picture that holds together or fail with SceneError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scene/scene_file.h"

namespace lvn {

inline void checkPicture(const CellPicture& picture) {
  if (picture.columns < 1 || picture.columns > kMaxSceneColumns) std::abort();
  if (picture.rows < 1 || picture.rows > kMaxSceneRows) std::abort();
  if (picture.cells.size() != static_cast<std::size_t>(picture.columns) * picture.rows) {
    std::abort();
  }
  const int glyphs = picture.font ? picture.font->glyphCount : 256;
  if (picture.font &&
      picture.font->bitmaps.size() != static_cast<std::size_t>(glyphs) * picture.font->height) {
    std::abort();
  }
  for (const PictureCell& cell : picture.cells) {
    if (cell.glyph >= glyphs) std::abort();
  }
}

template <typename Load>
int fuzzSceneLoader(const std::uint8_t* data, std::size_t size, Load load) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<SauceRecord> sauce = readSauce(bytes);
  if (sauce) bytes.remove_suffix(128);
  try {
    checkPicture(load(bytes, sauce));
  } catch (const SceneError& error) {
    if (error.what.empty()) std::abort();
  }
  return 0;
}

}  // namespace lvn
