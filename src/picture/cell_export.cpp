/*
 * Writes a CellPicture out as ANSI text, raw BIN bytes or a self-contained HTML page. ANSI true
 * colour and HTML resolve every cell colour to 0xRRGGBB. 16-colour ANSI and BIN reduce each colour
 * to a palette index, and a direct colour becomes the picture's nearest palette entry. The HTML
 * page embeds the font chosen by cellPictureFont, the same one the raster draws with, so the
 * page's cells match the PNG's.
 */
#include "picture/cell_export.h"

#include <array>
#include <cstdio>
#include <map>
#include <tuple>

#include "pc/cp437.h"
#include "picture/cell_raster.h"
#include "picture/raster/scene_fonts.h"
#include "picture/web_font.h"

namespace lvn {

namespace {

// 32 frames of the 70.086 Hz text mode: 16 with the glyph hidden, then 16 with it shown.
constexpr char kBlinkPeriod[] = "456.58ms";
// The @font-face rules and the .art font list must both use this name, or the embedded font is not
// used.
constexpr char kArtFontFamily[] = "lvn-art";
// PC colour numbers are blue-first, ANSI's red-first; swapping bits 0 and 2 maps either way.
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

int paletteIndexOf(const CellPicture& picture, std::uint32_t color) {
  // A palette colour keeps its own index. A direct colour is measured against this picture's
  // palette, not a fixed one.
  return isPaletteColor(color) ? paletteIndex(color) : nearestPaletteIndex(picture, color);
}

// The prefix is followed by the decimal channels, separated by semicolons; ";38;2;" with 0xFF8000
// gives ";38;2;255;128;0".
void appendRgb(std::string& out, const char* prefix, std::uint32_t rgb) {
  out += prefix;
  out += std::to_string((rgb >> 16) & 0xFF) + ';' + std::to_string((rgb >> 8) & 0xFF) + ';' +
         std::to_string(rgb & 0xFF);
}

// One to three bytes, which covers code points below 0x10000; for example 0x2591 becomes E2 96 91.
void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void appendGlyph(std::string& out, int glyph) {
  std::string character;
  // A space stays a space. Every other glyph goes through webFontCodePoint and is then
  // HTML-escaped, so "<" or "&" cannot break the markup.
  appendUtf8(character, glyph == ' ' ? ' ' : webFontCodePoint(glyph));
  appendHtmlEscaped(out, character);
}

// The font the PNG draws the picture with, so that the page's cells are the PNG's. Most art
// names no font: the VGA font's two faces are made once, not once a page.
std::string pictureFontCss(const CellPicture& picture, int cellWidth) {
  const CellFont& font = cellPictureFont(picture);
  // Only the built-in VGA font, recognised by its address, is cached. The two statics are built on
  // first use, one per cell width, and reused for every later page.
  if (&font == &sceneVgaFont()) {
    static const std::string narrow = fontFaceCss(kArtFontFamily, cellTrueTypeFont(font, 8));
    static const std::string wide = fontFaceCss(kArtFontFamily, cellTrueTypeFont(font, 9));
    return cellWidth == 9 ? wide : narrow;
  }
  // A picture's own font is converted again on each call.
  return fontFaceCss(kArtFontFamily, cellTrueTypeFont(font, cellWidth));
}

std::string hexColor(std::uint32_t rgb) {
  char text[8];
  // Any bits above the 24 colour bits are masked off; 0xAA5500 gives "#aa5500".
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

}  // namespace

// The distance is the squared difference summed over the three channels. Against 0xAA5500,
// 0xA05000 scores 10² + 5² + 0 = 125. On a tie the lower index wins, since only a strictly smaller
// distance replaces the best.
int nearestPaletteIndex(const CellPicture& picture, std::uint32_t rgb) {
  int best = 0;
  // -1 means no candidate yet, so entry 0 is always taken first.
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t p = picture.palette[static_cast<std::size_t>(i)];
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      const long d =
          static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((p >> shift) & 0xFF);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

std::string cellPictureAnsi(const CellPicture& picture, const CellAnsiOptions& options) {
  std::string out;
  out.reserve(static_cast<std::size_t>(picture.rows) * (picture.columns * 2 + 8));
  for (int row = 0; row < picture.rows; ++row) {
    std::string shown;  // the SGR the terminal has now; none at the start of a row
    for (int column = 0; column < picture.columns; ++column) {
      const PictureCell& cell = picture.at(row, column);
      std::uint32_t foreground = cell.foreground;
      std::uint32_t background = cell.background;
      // A full block goes on its own colour, so that a font whose block falls short of the
      // cell shows no seams. A blinking one keeps its background, which shows while it blinks.
      if (cell.glyph == 0xDB && !cell.blink) background = foreground;
      // Every sequence starts with reset 0, so nothing from the previous cell, blink included,
      // carries over.
      std::string sgr = "\x1b[0";
      if (options.trueColor) {
        appendRgb(sgr, ";38;2;", resolveColor(picture, foreground));
        appendRgb(sgr, ";48;2;", resolveColor(picture, background));
      } else {
        // In 16-colour mode, bit 3 of the index picks the bright range (90-97 or 100-107) and bits
        // 0-2 are reordered through kPcToAnsi. For example index 12 gives 12 & 7 = 4, which
        // becomes ANSI 1, so the foreground code is 91.
        const int fg = paletteIndexOf(picture, foreground);
        const int bg = paletteIndexOf(picture, background);
        const int fgAnsi = kPcToAnsi[static_cast<std::size_t>(fg & 7)];
        const int bgAnsi = kPcToAnsi[static_cast<std::size_t>(bg & 7)];
        sgr += ';' + std::to_string(fg < 8 ? 30 + fgAnsi : 90 + fgAnsi);
        sgr += ';' + std::to_string(bg < 8 ? 40 + bgAnsi : 100 + bgAnsi);
      }
      if (cell.blink) sgr += ";5";
      sgr += 'm';
      // A sequence is written only when it differs from the last one on this row, so a run of
      // equal cells costs one SGR.
      if (sgr != shown) {
        out += sgr;
        shown = std::move(sgr);
      }
      out += cp437ToUtf8(static_cast<std::uint8_t>(cell.glyph));
    }
    // The reset at each row's end keeps the row's colours from running on, and the next row starts
    // from defaults, just as `shown` starts empty.
    out += "\x1b[0m\n";
  }
  return out;
}

std::string cellPictureBin(const CellPicture& picture) {
  std::string out;
  out.reserve(static_cast<std::size_t>(picture.rows) * picture.columns * 2);
  for (const PictureCell& cell : picture.cells) {
    const int fg = paletteIndexOf(picture, cell.foreground);
    int bg = paletteIndexOf(picture, cell.background);
    // Blink takes bit 3 of the background, which becomes attribute bit 7. A blinking cell on
    // background 4 or on 12 stores 12 either way.
    if (cell.blink) bg = (bg & 7) | 8;
    out += static_cast<char>(cell.glyph & 0xFF);
    // Foreground goes in the low nibble and background in the high one; fg 14 on bg 1 gives 0x1E.
    out += static_cast<char>(fg | bg << 4);
  }
  return out;
}

std::string cellPictureHtml(const CellPicture& picture, const CellHtmlOptions& options) {
  // Any spacing but 9 draws 8-pixel cells.
  const int cellWidth = picture.letterSpacing == 9 ? 9 : 8;
  const int cellHeight = cellPictureFont(picture).height;
  using Look = std::tuple<std::uint32_t, std::uint32_t, bool>;
  // Each distinct (foreground, background, blink) look gets one CSS class, numbered in order of
  // first appearance; the map later lists every class once.
  std::map<Look, int> classes;
  std::string art;
  for (int row = 0; row < picture.rows; ++row) {
    art += "<div>";
    int column = 0;
    while (column < picture.columns) {
      auto lookAt = [&](int c) {
        const PictureCell& cell = picture.at(row, c);
        return Look{resolveColor(picture, cell.foreground), resolveColor(picture, cell.background),
                    cell.blink};
      };
      const Look look = lookAt(column);
      int end = column;
      while (end < picture.columns && lookAt(end) == look) ++end;
      // size() is read before the insertion, so a new look gets the next number, while try_emplace
      // keeps the id of a look already seen.
      const int id = classes.try_emplace(look, static_cast<int>(classes.size())).first->second;
      art += "<span class=\"c" + std::to_string(id) +
             "\" style=\"width:" + std::to_string((end - column) * cellWidth) + "px\">";
      for (int c = column; c < end; ++c) appendGlyph(art, picture.at(row, c).glyph);
      art += "</span>";
      column = end;
    }
    art += "</div>\n";
  }

  std::string title;
  // The title's bytes are CP437; each is converted to UTF-8 before escaping, as the page declares
  // utf-8.
  for (char c : options.title) title += cp437ToUtf8(static_cast<std::uint8_t>(c));
  const std::string width = std::to_string(cellWidth) + "px";
  const std::string height = std::to_string(cellHeight) + "px";
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  appendHtmlEscaped(out, title);
  // The picture's glyphs travel with the page: no font of the reader's is involved.
  out += "</title>\n<style>\n";
  out += pictureFontCss(picture, cellWidth);
  out += "body{margin:0;background:#000;color:#aaa}\n";
  if (options.stretchToDos) {
    // The page keeps room below for what the stretch adds.
    const int lines = picture.rows * cellHeight;
    out += ".art{transform:scaleY(1.35);transform-origin:0 0;margin-bottom:" +
           std::to_string(stretchedHeight(lines) - lines) + "px}\n";
  }
  out += ".art{width:";
  // The letter-spacing of cell width minus 1ch pads each glyph to one cell, provided the font's
  // glyphs are 1ch wide; every row and span is also clipped to exactly one cell height.
  out += std::to_string(picture.columns * cellWidth) + "px;font:" + height + "/" + height + " '" +
         kArtFontFamily +
         "','Unifont','DejaVu Sans Mono','Liberation Mono',monospace}\n.art div{height:" + height +
         ";overflow:hidden;white-space:nowrap}\n.art span{display:inline-block;height:" + height +
         ";overflow:hidden;vertical-align:top;white-space:pre;letter-spacing:calc(" + width +
         " - 1ch)}\n@keyframes lvn-blink{0%{color:transparent}50%{color:var(--f)}}\n";
  for (const auto& [look, id] : classes) {
    const auto& [foreground, background, blink] = look;
    out += ".c" + std::to_string(id) + "{--f:" + hexColor(foreground) +
           ";color:" + hexColor(foreground) + ";background:" + hexColor(background);
    // With step-end the colour stays transparent for the first half of each period and shows --f
    // for the second, matching kBlinkPeriod's hidden-then-shown order.
    if (blink) out += ";animation:lvn-blink " + std::string(kBlinkPeriod) + " step-end infinite";
    out += "}\n";
  }
  out += "</style>\n</head>\n<body>\n<div class=\"art\">\n" + art + "</div>\n</body>\n</html>\n";
  return out;
}

}  // namespace lvn
