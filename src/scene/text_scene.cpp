// Plain text in code page 437 (.ASC, .NFO, .DIZ): light gray on black, 80 columns or SAUCE's
// width; every byte but the line ends and tabs is drawn as its glyph, and Ctrl-Z ends the text.
#include <algorithm>

#include "scene/format_common.h"

namespace lvn {

namespace {

CellPicture loadText(std::string_view content, const std::optional<SauceRecord>& sauce,
                     bool asWideAsItsLines) {
  TextWriter writer(sauceWidth(sauce, 80), content.find('\n') == std::string_view::npos);
  for (char c : content) {
    if (c == '\x1a') break;
    writer.write(static_cast<std::uint8_t>(c));
  }
  const int widest = writer.picture().widest();
  CellPicture picture = writer.picture().finish();
  if (asWideAsItsLines && sauceWidth(sauce, 0) == 0 && widest < picture.columns) {
    std::vector<PictureCell> cells;
    cells.reserve(static_cast<std::size_t>(widest) * picture.rows);
    for (int row = 0; row < picture.rows; ++row) {
      const auto start = picture.cells.begin() + static_cast<long>(row) * picture.columns;
      cells.insert(cells.end(), start, start + widest);
    }
    picture.cells = std::move(cells);
    picture.columns = widest;
  }
  applySauceLook(sauce, picture);
  return picture;
}

}  // namespace

CellPicture loadTextScene(std::string_view content, const std::optional<SauceRecord>& sauce) {
  return loadText(content, sauce, false);
}

CellPicture loadDizTextScene(std::string_view content, const std::optional<SauceRecord>& sauce) {
  return loadText(content, sauce, true);
}

}  // namespace lvn
