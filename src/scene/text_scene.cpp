// Plain text in code page 437 (.ASC, .NFO, .DIZ): light gray on black, 80 columns or SAUCE's
// width; every byte but the line ends and tabs is drawn as its glyph, and Ctrl-Z ends the text.
#include "scene/format_common.h"

namespace lvn {

CellPicture loadTextScene(std::string_view content, const std::optional<SauceRecord>& sauce) {
  TextWriter writer(sauceWidth(sauce, 80));
  for (char c : content) {
    if (c == '\x1a') break;
    writer.write(static_cast<std::uint8_t>(c));
  }
  CellPicture picture = writer.picture().finish();
  applySauceLook(sauce, picture);
  return picture;
}

}  // namespace lvn
