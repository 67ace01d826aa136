#include "scene/document_export.h"

#include <array>

#include "pc/cp437.h"
#include "pc/machine.h"
#include "program/ansi/document.h"
#include "program/ansi/text_attribute.h"

namespace lvn {

namespace {

// PC colour numbers are blue-first, ANSI's red-first; the table swaps bits 0 and 2, so it
// maps either way.
int pcToAnsiColor(int color) {
  return ansiToPcColor[static_cast<std::size_t>(color & 0x0F)];
}

void appendRgb(std::string& out, const char* prefix, int color) {
  const std::uint32_t rgb = powerOnColorRgb(color);
  out += prefix;
  out += std::to_string((rgb >> 16) & 0xFF) + ';' + std::to_string((rgb >> 8) & 0xFF) + ';' +
         std::to_string(rgb & 0xFF);
}

// How a cell is drawn: foreground, background (0-15) and blinking, as one comparable number.
int cellLook(const DocumentCell& cell, const AnsiExportOptions& options) {
  const int foreground = cell.attribute & 0x0F;
  int background = (cell.attribute >> 4) & 0x07;
  const bool highBit = (cell.attribute & 0x80) != 0;
  const bool blinking = highBit && options.blinkAsBlinking;
  if (highBit && !options.blinkAsBlinking) background += 8;
  // A full block goes on its own colour, so that a font whose block falls short of the cell
  // shows no seams. A blinking one keeps its background, which shows while it blinks.
  if (cell.character == 0xDB && !blinking) background = foreground;
  return foreground | background << 4 | (blinking ? 0x100 : 0);
}

void appendSgr(std::string& out, int look, const AnsiExportOptions& options) {
  const int foreground = look & 0x0F;
  const int background = (look >> 4) & 0x0F;
  out += "\x1b[0";
  if (options.trueColor) {
    appendRgb(out, ";38;2;", foreground);
    appendRgb(out, ";48;2;", background);
  } else {
    const int fg = pcToAnsiColor(foreground);
    const int bg = pcToAnsiColor(background);
    out += ';' + std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8);
    out += ';' + std::to_string(bg < 8 ? 40 + bg : 100 + bg - 8);
  }
  if ((look & 0x100) != 0) out += ";5";
  out += 'm';
}

}  // namespace

std::string exportDocumentBin() {
  const AnsiDocument& doc = document();
  std::string out;
  out.reserve(static_cast<std::size_t>(doc.lastRow) * sizeof(DocumentRow));
  for (int row = 1; row <= doc.lastRow && row <= kMaxDocumentRows; ++row) {
    const auto& entry = doc.rows[static_cast<std::size_t>(row)];
    for (int column = 0; column < kDocumentColumns; ++column) {
      const DocumentCell cell =
          entry ? entry->cells[static_cast<std::size_t>(column)] : DocumentCell{};
      out += static_cast<char>(cell.character);
      out += static_cast<char>(cell.attribute);
    }
  }
  return out;
}

std::string exportDocumentAnsi(const AnsiExportOptions& options) {
  const AnsiDocument& doc = document();
  std::string out;
  for (int row = 1; row <= doc.lastRow && row <= kMaxDocumentRows; ++row) {
    const auto& entry = doc.rows[static_cast<std::size_t>(row)];
    int shown = -1;  // the look the terminal has now; none at the start of a row
    for (int column = 0; column < kDocumentColumns; ++column) {
      const DocumentCell cell =
          entry ? entry->cells[static_cast<std::size_t>(column)] : DocumentCell{};
      const int look = cellLook(cell, options);
      if (look != shown) {
        appendSgr(out, look, options);
        shown = look;
      }
      out += cp437ToUtf8(cell.character);
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace lvn
