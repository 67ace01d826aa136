// The fonts SAUCE names ("IBM VGA", "IBM VGA50 866", "IBM EGA 850", ...) built from Debian's
// console fonts (console-setup-linux) through their Unicode tables: the code page says which
// character each byte is, the console fonts draw it at the height the name asks for. The
// 16-line fonts start with console-data's default8x16, whose shapes are the VGA's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "picture/cell_picture.h"

namespace lvn {

struct SceneFontChoice {
  std::optional<CellFont> font;  // none: sceneVgaFont()
  // Empty when the font is drawn as named; otherwise why the VGA font stands in.
  std::string standIn;
};

// The font a SAUCE font name asks for. An empty name is the VGA font.
SceneFontChoice sceneFontForName(std::string_view name);

// The 8 x 16 font scene art is drawn with when it names none: code page 437.
const CellFont& sceneVgaFont();

// A font of the given height (8, 14 or 16) for a DOS code page; none for a page or height not
// known here.
std::optional<CellFont> codePageFont(int height, int codePage);

}  // namespace lvn
