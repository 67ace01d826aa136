// The loaded document written out for other programs: raw 160-byte rows, or ANSI text for
// today's terminals (CP437 as UTF-8, colours from the VGA's power-on palette).
#pragma once

#include <cstdint>
#include <string>

namespace lvn {

struct AnsiExportOptions {
  bool trueColor = true;        // 24-bit SGR; false for the 16 standard colours
  bool blinkAsBlinking = true;  // attribute bit 7 as SGR 5; false for bright backgrounds
};

// Rows 1 to lastRow of document(), 160 bytes each; a row that does not exist gives zeros.
std::string exportDocumentBin();
// Rows 1 to lastRow of document(), 80 cells each, every row ended by SGR 0 and a newline.
std::string exportDocumentAnsi(const AnsiExportOptions& options);

}  // namespace lvn
