// The loaded document as a picture: every row as the viewer's screen would show it, 720 pixels
// wide and 16 a row, with blinking cells in the half of the blink where they are shown.
#pragma once

#include "picture/raster/text_raster.h"

namespace lvn {

struct DocumentPictureOptions {
  bool blinkAsBlinking = true;  // false: attribute bit 7 as a bright background
  bool gray = false;            // the viewer's gray palette
  bool plain = false;           // the viewer's plain mode: every cell light gray on black
  bool ninthColumn = true;
  int scale = 1;
};

// Rows 1 to lastRow of document(). The gray palette and plain mode come from the display
// adapter's own operations, run on a freshly powered-on machine (this resets the machine).
RgbImage documentPicture(const DocumentPictureOptions& options);
// The same picture line by line, for writing it out without holding it whole.
PictureLines documentPictureLines(const DocumentPictureOptions& options);

}  // namespace lvn
