/*
 * Turns the document's rows into one HTML page whose text and colours come from CSS alone. Each
 * row becomes a div of spans, one span for each run of neighbouring cells that share an attribute
 * byte, and a 256-entry table records which attributes were used. The art is built before the
 * style sheet because that table decides which classes the sheet defines. Attributes with bit 7
 * set get a blink animation, plus a second rule that a checkbox placed before the art turns on to
 * show bit 7 as a bright background instead.
 */
#include "scene/document_html.h"

#include <array>
#include <cstdio>

#include "pc/cp437.h"
#include "pc/machine.h"
#include "picture/web_font.h"
#include "program/ansi/document.h"

namespace lvn {

namespace {

// 32 frames of the 70.086 Hz text mode: 16 with the glyph hidden, then 16 with it shown.
constexpr char kBlinkPeriod[] = "456.58ms";

// Formats the 24-bit power-on colour as "#rrggbb"; eight bytes hold the '#', six digits and the
// terminator.
std::string hexColor(int color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(powerOnColorRgb(color)));
  return text;
}

// An attribute's class name, "a" and two hex digits: 0x1F gives "a1f".
std::string attributeClass(int attribute) {
  char text[4];
  std::snprintf(text, sizeof text, "a%02x", static_cast<unsigned>(attribute));
  return text;
}

// NUL and space both become an ASCII space, so an empty cell still takes its 8 pixels under
// white-space:pre.
void appendGlyph(std::string& out, std::uint8_t character) {
  if (character == 0 || character == ' ') {
    out += ' ';
  } else {
    appendHtmlEscaped(out, cp437ToUtf8(character));
  }
}

// A row that doesn't exist in doc.rows reads as default cells.
DocumentCell cellAt(const AnsiDocument& doc, int row, int column) {
  const auto& entry = doc.rows[static_cast<std::size_t>(row)];
  return entry ? entry->cells[static_cast<std::size_t>(column)] : DocumentCell{};
}

}  // namespace

std::string exportDocumentHtml(const HtmlExportOptions& options) {
  const AnsiDocument& doc = document();
  // Rows past kMaxDocumentRows are never read.
  const int lastRow = doc.lastRow < kMaxDocumentRows ? doc.lastRow : kMaxDocumentRows;

  std::array<bool, 256> used{};
  std::string art;
  for (int row = 1; row <= lastRow; ++row) {
    art += "<div>";
    int column = 0;
    while (column < kDocumentColumns) {
      const std::uint8_t attribute = cellAt(doc, row, column).attribute;
      // Runs end at the first cell of another attribute: cells 0-2 in 0x07 and cell 3 in 0x1F give
      // a 24-pixel span "a07", then a new span begins at column 3.
      int end = column;
      while (end < kDocumentColumns && cellAt(doc, row, end).attribute == attribute) ++end;
      used[attribute] = true;
      // Each span gets a fixed width of 8 pixels a cell, which the letter-spacing rule below
      // relies on to keep columns aligned in any fallback font.
      art += "<span class=\"" + attributeClass(attribute) +
             "\" style=\"width:" + std::to_string((end - column) * 8) + "px\">";
      for (int c = column; c < end; ++c) appendGlyph(art, cellAt(doc, row, c).character);
      art += "</span>";
      column = end;
    }
    art += "</div>\n";
  }

  std::string title;
  // Each title byte is taken as code page 437 and turned into UTF-8 before it is escaped.
  for (char c : options.title) title += cp437ToUtf8(static_cast<std::uint8_t>(c));

  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  appendHtmlEscaped(out, title);
  out += "</title>\n<style>\n" + vgaFontFaceCss() +
         "body{margin:0;background:#000;color:#aaa}\n"
         "#bright{display:none}\n"
         ".art{width:640px;font:16px/16px '" +
         std::string(kWebFontFamily) +
         "','Unifont','DejaVu Sans Mono','Liberation Mono',monospace}\n"
         ".art div{height:16px;overflow:hidden}\n"
         ".art span{display:inline-block;height:16px;overflow:hidden;vertical-align:top;"
         "white-space:pre;letter-spacing:calc(8px - 1ch)}\n"
         "label{display:inline-block;margin:8px;font:14px sans-serif;cursor:pointer}\n"
         "@keyframes lvn-blink{0%{color:transparent}50%{color:var(--f)}}\n";
  for (int attribute = 0; attribute < 256; ++attribute) {
    if (!used[static_cast<std::size_t>(attribute)]) continue;
    const std::string name = attributeClass(attribute);
    const std::string foreground = hexColor(attribute & 0x0F);
    out += "." + name + "{--f:" + foreground + ";color:" + foreground +
           ";background:" + hexColor((attribute >> 4) & 0x07);
    // With bit 7 set, the blinking rule's background uses only bits 4-6 and the checked rule uses
    // bits 4-7: 0x9C shows background 1 while blinking and 9 when the box is checked.
    if ((attribute & 0x80) != 0) {
      out += ";animation:lvn-blink " + std::string(kBlinkPeriod) + " step-end infinite}\n";
      out += "#bright:checked~.art ." + name + "{background:" + hexColor((attribute >> 4) & 0x0F) +
             ";animation:none}\n";
    } else {
      out += "}\n";
    }
  }
  // The checkbox must come before the art, since the "~" selector only reaches later siblings.
  out += "</style>\n</head>\n<body>\n<input type=\"checkbox\" id=\"bright\"";
  if (options.brightBackgrounds) out += " checked";
  out += ">\n<div class=\"art\">\n" + art + "</div>\n";
  out += "<label for=\"bright\">Blinking or bright backgrounds</label>\n</body>\n</html>\n";
  return out;
}

}  // namespace lvn
