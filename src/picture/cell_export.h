// A CellPicture written out for other programs: ANSI text for today's terminals (exact 24-bit
// colours, or the nearest of the 16 standard ones), a web page, or raw character/attribute
// pairs.
#pragma once

#include <string>

#include "picture/cell_picture.h"

namespace lvn {

struct CellAnsiOptions {
  bool trueColor = true;  // 24-bit SGR; false: the nearest of the 16 standard colours
};
// Every row ended by SGR 0 and a newline; CP437 as UTF-8; blinking cells with SGR 5.
std::string cellPictureAnsi(const CellPicture& picture, const CellAnsiOptions& options);

struct CellHtmlOptions {
  std::string title;          // in code page 437
  bool stretchToDos = false;  // every line 1.35 times as tall, as the PNG's --aspect draws it
};
// One self-contained page; blinking cells blink with the VGA's timing.
std::string cellPictureHtml(const CellPicture& picture, const CellHtmlOptions& options);

// Two bytes a cell (character, attribute), row by row; colours outside the palette become the
// nearest palette entry, blinking sets bit 7.
std::string cellPictureBin(const CellPicture& picture);

// The palette entry (0-15) nearest to a 0xRRGGBB colour.
int nearestPaletteIndex(const CellPicture& picture, std::uint32_t rgb);

}  // namespace lvn
