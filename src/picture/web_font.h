// The VGA's text font as a web font, so that a page shows the same glyphs as the PNG whatever
// fonts the reader has installed: a small TrueType font made from the rasterizer's own glyph
// table, every lit pixel run a square-cornered outline on a 64-unit grid, so that at 16 px the
// edges fall on whole pixels and nothing is smoothed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "picture/cell_picture.h"

namespace lvn {

// The font family name the CSS below declares.
inline constexpr std::string_view kWebFontFamily = "lvn-vga";

// The TrueType bytes: 8 x 16-pixel cells at font-size 16px, the baseline at the cell's bottom,
// the 256 code page 437 glyphs at their Unicode code points.
std::string vgaTrueTypeFont();

// "@font-face{...}" with the font as a data: URL, for a page's style sheet.
std::string vgaFontFaceCss();
std::string fontFaceCss(std::string_view family, const std::string& trueType);

// Any cell font the same way: `cellWidth` (8 or 9) pixels by the font's height at a font size
// of its height in px; glyph g at webFontCodePoint(g).
std::string cellTrueTypeFont(const CellFont& font, int cellWidth);
// Code page 437's character for glyphs 1 to 255 (so that the page's text reads as the art's),
// private-use code points for glyph 0 and those past 255 of a 512-character font.
std::uint32_t webFontCodePoint(int glyph);

// `text` with &, <, > and " written as HTML entities, for the pages' text and titles.
void appendHtmlEscaped(std::string& out, std::string_view text);

}  // namespace lvn
