// A CellPicture drawn as pixels: cells of 8 or 9 pixels by the font's height (8, 14 or 16), as
// a VGA draws text, optionally stretched to a DOS screen's 4:3, line by line for the PNG writer.
#pragma once

#include "picture/cell_picture.h"
#include "picture/raster/text_raster.h"

namespace lvn {

struct CellRasterOptions {
  int letterSpacing = 0;        // 8 or 9; 0: the picture's own
  bool stretchToDos = false;    // tall DOS pixels: every line drawn 1.35 times as high
  bool blinkPhaseShown = true;  // blinking cells with their glyph shown
  int scale = 1;                // each pixel as scale x scale
};

// The height of a picture drawn with `stretch`: DOS text pixels are 1.35 times as tall as wide
// (400 lines shown on a 4:3 screen 720 pixels wide).
int stretchedHeight(int height);

// The font the picture is drawn with: its own, or the VGA font scene art is drawn with.
const CellFont& cellPictureFont(const CellPicture& picture);

// The picture, line by line. With at most 256 colours the lines hold indices into `colors`
// (so the PNG gets a palette), otherwise 0xRRGGBB.
PictureLines cellPictureLines(const CellPicture& picture, const CellRasterOptions& options);

}  // namespace lvn
