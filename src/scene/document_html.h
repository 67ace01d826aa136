// The loaded document as one self-contained web page: CP437 shown as Unicode, the VGA's
// power-on colours, attribute bit 7 blinking with the VGA's timing or, switched on the page or
// from the start, as bright backgrounds. No script and nothing fetched from elsewhere.
#pragma once

#include <string>

namespace lvn {

struct HtmlExportOptions {
  std::string title;               // the page's title, in code page 437
  bool brightBackgrounds = false;  // start with bit 7 as bright backgrounds
};

// Rows 1 to lastRow of document(), 8 × 16-pixel cells.
std::string exportDocumentHtml(const HtmlExportOptions& options);

}  // namespace lvn
