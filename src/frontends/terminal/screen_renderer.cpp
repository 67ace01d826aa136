#include "frontends/terminal/screen_renderer.h"

#include <algorithm>
#include <cstdlib>

#include "pc/cp437.h"
#include "pc/video_frame.h"

namespace lvn::terminal {

ScreenCell visibleCell(std::uint8_t glyph, std::uint32_t foreground, std::uint32_t background) {
  // Byte 0 and the no-break space look like a space; a glyph in its own background colour
  // looks like a space too.
  if (glyph == 0x00 || glyph == 0xFF || foreground == background) glyph = ' ';
  if (glyph == ' ') return ScreenCell{' ', kAnyColor, background};
  // A full block is shown as a blank in its colour: a font's block glyph that falls short of
  // the cell would leave the background as thin lines through every solid area. The blank is
  // also the cheapest way to send it.
  if (glyph == 0xDB) return ScreenCell{' ', kAnyColor, foreground};
  // The lower and right half blocks are the upper and left ones in swapped colours; one form
  // each lets cells that look alike compare equal.
  if (glyph == kLowerHalfBlock) return ScreenCell{kUpperHalfBlock, background, foreground};
  if (glyph == kRightHalfBlock) return ScreenCell{kLeftHalfBlock, background, foreground};
  return ScreenCell{glyph, foreground, background};
}

ScreenFrame frameFromVideo(const VideoFrame& video, const TextPalette& palette) {
  ScreenFrame frame;
  for (std::size_t i = 0; i < frame.cells.size(); ++i) {
    const FrameCell& cell = video.cells[i];
    frame.cells[i] = visibleCell(cell.glyph, cell.foreground, cell.background);
  }
  frame.palette = palette;
  frame.cursorVisible = video.cursorVisible;
  frame.cursorColumn = video.cursorColumn;
  frame.cursorRow = video.cursorRow;
  return frame;
}

ScreenFrame frameFromMachine(const Machine& m) {
  return frameFromVideo(videoFrameFromMachine(m), textPaletteFromMachine(m));
}

ColorDepth colorDepthFor(std::string_view colorTerm, std::string_view term) {
  if (colorTerm == "truecolor" || colorTerm == "24bit" || term.ends_with("-direct")) {
    return ColorDepth::trueColor;
  }
  if (term == "linux" || term == "ansi" || term == "cons25" || term.starts_with("vt")) {
    return ColorDepth::ansi16;
  }
  return ColorDepth::indexed256;
}

int nearestPcColor(std::uint32_t rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    std::uint32_t shade = powerOnColorRgb(i);
    long dr = static_cast<long>(rgb >> 16 & 0xFF) - static_cast<long>(shade >> 16 & 0xFF);
    long dg = static_cast<long>(rgb >> 8 & 0xFF) - static_cast<long>(shade >> 8 & 0xFF);
    long db = static_cast<long>(rgb & 0xFF) - static_cast<long>(shade & 0xFF);
    long distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

int nearestIndexedColor(std::uint32_t rgb) {
  static constexpr std::array<int, 6> kLevels = {0, 95, 135, 175, 215, 255};
  int r = static_cast<int>(rgb >> 16 & 0xFF);
  int g = static_cast<int>(rgb >> 8 & 0xFF);
  int b = static_cast<int>(rgb & 0xFF);
  int best = 16;
  long bestDistance = -1;
  auto consider = [&](int index, int cr, int cg, int cb) {
    // Weighted towards green, as the eye is.
    long distance = 2L * (r - cr) * (r - cr) + 4L * (g - cg) * (g - cg) + 3L * (b - cb) * (b - cb);
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = index;
    }
  };
  for (int i = 0; i < 216; ++i) {
    consider(16 + i, kLevels[static_cast<std::size_t>(i / 36)],
             kLevels[static_cast<std::size_t>(i / 6 % 6)],
             kLevels[static_cast<std::size_t>(i % 6)]);
  }
  for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
  return best;
}

namespace {

void appendNumber(std::string& out, unsigned value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out.push_back(digits[--count]);
}

ScreenCell unknownCell() {
  return ScreenCell{0, kUnknownColor, kUnknownColor};
}

std::uint64_t rowHash(const ScreenCell* cells, int row, int columns) {
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
  for (int c = 0; c < columns; ++c) {
    const ScreenCell& cell = cells[row * kScreenColumns + c];
    mix(cell.glyph);
    mix(cell.foreground);
    mix(cell.background);
  }
  return hash;
}

}  // namespace

std::string_view paletteResetSequence(PaletteControl control) {
  switch (control) {
    case PaletteControl::osc4:
      return "\x1b]104\x1b\\";
    case PaletteControl::linuxConsole:
      return "\x1b]R";
    default:
      return {};
  }
}

ScreenRenderer::ScreenRenderer(ColorDepth depth, bool synchronized, PaletteControl paletteControl)
    : depth_(depth), synchronized_(synchronized), paletteControl_(paletteControl) {
  shown_.fill(unknownCell());
}

void ScreenRenderer::setTerminalSize(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  invalidate();
}

void ScreenRenderer::invalidate() {
  fullRepaint_ = true;
  paletteSent_ = false;  // the terminal's colours may have been given back meanwhile
}

void ScreenRenderer::setTopRow(int row) {
  topRow_ = std::max(row, 0);
}

void ScreenRenderer::setNotice(std::string_view text) {
  if (text == notice_) return;
  notice_ = text;
  noticeShown_ = false;
  regionSet_ = false;  // the scroll region grows or shrinks by the notice's row
  // The row under the notice is drawn again once the notice is gone.
  const int row = screenRows() - 1;
  std::fill_n(shown_.begin() + row * kScreenColumns, kScreenColumns, unknownCell());
}

int ScreenRenderer::screenRows() const {
  // A terminal too small for the screen shows as many of its rows as fit.
  return std::min(rows_, kScreenRows);
}

int ScreenRenderer::visibleRows() const {
  return screenRows() - (notice_.empty() ? 0 : 1);
}

int ScreenRenderer::visibleColumns() const {
  return std::min(columns_, kScreenColumns);
}

int ScreenRenderer::topRow() const {
  return std::clamp(topRow_, 0, kScreenRows - screenRows());
}

void ScreenRenderer::moveTo(int row, int column) {
  if (cursor_.row == row && cursor_.column == column) return;
  if (cursor_.row == row && row >= 0) {
    // Along the row: carriage return, or a relative or absolute column.
    if (column == 0 && originColumn_ == 0) {
      out_ += '\r';
    } else if (cursor_.column >= 0) {
      out_ += "\x1b[";
      int distance = column - cursor_.column;
      if (std::abs(distance) != 1) appendNumber(out_, static_cast<unsigned>(std::abs(distance)));
      out_ += distance > 0 ? 'C' : 'D';
    } else {
      out_ += "\x1b[";
      appendNumber(out_, static_cast<unsigned>(originColumn_ + column + 1));
      out_ += 'G';
    }
    cursor_.column = column;
    return;
  }
  out_ += "\x1b[";
  const int terminalRow = originRow_ + row;
  const int terminalColumn = originColumn_ + column;
  if (terminalRow != 0 || terminalColumn != 0) {
    appendNumber(out_, static_cast<unsigned>(terminalRow + 1));
    if (terminalColumn != 0) {
      out_ += ';';
      appendNumber(out_, static_cast<unsigned>(terminalColumn + 1));
    }
  }
  out_ += 'H';
  cursor_ = {row, column};
}

void ScreenRenderer::sendPalette(const std::array<std::uint32_t, 16>& palette) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = palette[static_cast<std::size_t>(i)];
    if (paletteSent_ && sentPalette_[static_cast<std::size_t>(i)] == rgb) continue;
    // The terminal numbers colours red first, the PC blue first: swap bits 0 and 2.
    const unsigned ansi = (i & 0xA) | (i >> 2 & 0x1) | (i << 2 & 0x4);
    if (paletteControl_ == PaletteControl::linuxConsole) {
      out_ += "\x1b]P";
      out_ += kHex[ansi];
      for (int shift = 20; shift >= 0; shift -= 4) out_ += kHex[rgb >> shift & 0xF];
    } else {
      out_ += "\x1b]4;";
      appendNumber(out_, ansi);
      out_ += ";rgb:";
      for (int shift = 16; shift >= 0; shift -= 8) {
        out_ += kHex[rgb >> (shift + 4) & 0xF];
        out_ += kHex[rgb >> shift & 0xF];
        if (shift != 0) out_ += '/';
      }
      out_ += "\x1b\\";
    }
  }
  sentPalette_ = palette;
  paletteSent_ = true;
  indexedCache_.clear();
}

std::uint32_t ScreenRenderer::terminalColor(std::uint32_t rgb) {
  if (depth_ == ColorDepth::trueColor) return rgb;
  if (depth_ == ColorDepth::ansi16 && paletteSent_) {
    // The terminal's colours are the DAC's: a colour is the text colour that has it now.
    for (int i = 0; i < 16; ++i) {
      if (sentPalette_[static_cast<std::size_t>(i)] == rgb) return static_cast<std::uint32_t>(i);
    }
  }
  auto found = indexedCache_.find(rgb);
  if (found != indexedCache_.end()) return found->second;
  auto index = static_cast<std::uint8_t>(depth_ == ColorDepth::ansi16 ? nearestPcColor(rgb)
                                                                      : nearestIndexedColor(rgb));
  indexedCache_.emplace(rgb, index);
  return index;
}

void ScreenRenderer::appendColor(std::uint32_t color, bool foreground) {
  if (depth_ == ColorDepth::ansi16) {
    // SGR numbers colours red first, the PC blue first: swap bits 0 and 2.
    unsigned ansi = (color & 0x2) | (color >> 2 & 0x1) | (color << 2 & 0x4);
    unsigned base = foreground ? (color & 0x8 ? 90 : 30) : (color & 0x8 ? 100 : 40);
    appendNumber(out_, base + ansi);
    return;
  }
  out_ += foreground ? "38;" : "48;";
  if (depth_ == ColorDepth::trueColor) {
    out_ += "2;";
    appendNumber(out_, color >> 16 & 0xFF);
    out_ += ';';
    appendNumber(out_, color >> 8 & 0xFF);
    out_ += ';';
    appendNumber(out_, color & 0xFF);
  } else {
    out_ += "5;";
    appendNumber(out_, color);
  }
}

void ScreenRenderer::setColors(const ScreenCell& cell) {
  std::uint32_t foreground =
      cell.foreground == kAnyColor ? currentForeground_ : terminalColor(cell.foreground);
  std::uint32_t background =
      cell.background == kAnyColor ? currentBackground_ : terminalColor(cell.background);
  bool setForeground = foreground != currentForeground_;
  bool setBackground = background != currentBackground_;
  if (!setForeground && !setBackground) return;
  out_ += "\x1b[";
  if (setForeground) appendColor(foreground, true);
  if (setForeground && setBackground) out_ += ';';
  if (setBackground) appendColor(background, false);
  out_ += 'm';
  currentForeground_ = foreground;
  currentBackground_ = background;
}

void ScreenRenderer::drawCell(const ScreenCell& cell) {
  if (cell.glyph == kUpperHalfBlock || cell.glyph == kLeftHalfBlock) {
    // A half block goes out in whichever form needs fewer colour changes. Either way the other
    // half is the background, so a glyph that falls short shows no foreign colour.
    auto changes = [&](std::uint32_t foreground, std::uint32_t background) {
      return (terminalColor(foreground) != currentForeground_) +
             (terminalColor(background) != currentBackground_);
    };
    if (changes(cell.background, cell.foreground) < changes(cell.foreground, cell.background)) {
      setColors(ScreenCell{0, cell.background, cell.foreground});
      out_ += cp437ToUtf8(cell.glyph == kUpperHalfBlock ? kLowerHalfBlock : kRightHalfBlock);
      return;
    }
  }
  setColors(cell);
  out_ += cp437ToUtf8(cell.glyph);
}

void ScreenRenderer::scroll(int shift) {
  int rows = visibleRows();
  if (!regionSet_) {
    out_ += "\x1b[";
    appendNumber(out_, static_cast<unsigned>(originRow_ + 1));
    out_ += ';';
    appendNumber(out_, static_cast<unsigned>(originRow_ + rows));
    out_ += 'r';
    regionSet_ = true;
    cursor_ = {};  // setting the region homes the cursor
  }
  // The scroll moves whole terminal rows: in a wider terminal the row that comes in is filled
  // in the current background, which must then be the black around the screen.
  if (columns_ > kScreenColumns) setColors(ScreenCell{' ', kAnyColor, 0});
  int count = std::abs(shift);
  if (shift > 0) {
    // Content moves up: line feeds at the region's bottom row.
    moveTo(rows - 1, 0);
    if (count == 1) {
      out_ += '\n';
    } else {
      out_ += "\x1b[";
      appendNumber(out_, static_cast<unsigned>(count));
      out_ += 'S';
    }
  } else {
    moveTo(0, 0);
    if (count == 1) {
      out_ += "\x1bM";
    } else {
      out_ += "\x1b[";
      appendNumber(out_, static_cast<unsigned>(count));
      out_ += 'T';
    }
  }
  // Rows that came into view are drawn whole: not every terminal fills them in the current
  // background colour.
  std::array<ScreenCell, kScreenColumns* kScreenRows> before = shown_;
  for (int r = 0; r < rows; ++r) {
    int from = r + shift;
    for (int c = 0; c < kScreenColumns; ++c) {
      shown_[static_cast<std::size_t>(r * kScreenColumns + c)] =
          from >= 0 && from < rows ? before[static_cast<std::size_t>(from * kScreenColumns + c)]
                                   : unknownCell();
    }
  }
}

void ScreenRenderer::drawNotice() {
  // Dark on light gray, as a status line: it must not pass for part of the art.
  constexpr std::uint32_t kNoticeForeground = 0x000000;
  constexpr std::uint32_t kNoticeBackground = 0xAAAAAA;
  const int columns = visibleColumns();
  moveTo(screenRows() - 1, 0);
  for (int c = 0; c < columns; ++c) {
    const auto glyph = static_cast<std::size_t>(c) < notice_.size()
                           ? static_cast<std::uint8_t>(notice_[static_cast<std::size_t>(c)])
                           : std::uint8_t{' '};
    drawCell(visibleCell(glyph, kNoticeForeground, kNoticeBackground));
  }
  cursor_.column = columns < columns_ ? columns : -1;
  noticeShown_ = true;
}

std::string ScreenRenderer::render(const ScreenFrame& frame) {
  out_.clear();
  if (depth_ == ColorDepth::ansi16 && paletteControl_ != PaletteControl::none &&
      (!paletteSent_ || frame.palette != sentPalette_)) {
    sendPalette(frame.palette);
  }
  const int rows = visibleRows();
  const int columns = visibleColumns();
  const int top = topRow();
  if (fullRepaint_) {
    // A terminal larger than the screen shows it in the middle, on black.
    originRow_ = std::max(0, (rows_ - kScreenRows) / 2);
    originColumn_ = std::max(0, (columns_ - kScreenColumns) / 2);
    out_ += "\x1b[0m";
    currentForeground_ = kUnknownColor;
    currentBackground_ = kUnknownColor;
    setColors(ScreenCell{' ', kAnyColor, 0});
    out_ += "\x1b[2J";
    shown_.fill(unknownCell());
    cursor_ = {};
    regionSet_ = false;
    noticeShown_ = false;
    cursorShown_ = true;  // make sure the cursor's state is sent again
    fullRepaint_ = false;
  } else if (rows > 1) {
    // A whole-row shift of the last frame goes out as a scroll. Rows are compared by hash; a
    // collision costs only bytes, since the cell diff below still compares every cell.
    std::array<std::uint64_t, kScreenRows> newHashes{};
    std::array<std::uint64_t, kScreenRows> shownHashes{};
    for (int r = 0; r < rows; ++r) {
      newHashes[static_cast<std::size_t>(r)] = rowHash(frame.cells.data(), top + r, columns);
      shownHashes[static_cast<std::size_t>(r)] = rowHash(shown_.data(), r, columns);
    }
    auto matches = [&](int shift) {
      int count = 0;
      for (int r = 0; r < rows; ++r) {
        int from = r + shift;
        if (from >= 0 && from < rows &&
            newHashes[static_cast<std::size_t>(r)] == shownHashes[static_cast<std::size_t>(from)]) {
          ++count;
        }
      }
      return count;
    };
    int best = matches(0);
    int bestShift = 0;
    for (int shift = 1; shift < rows && best < rows; ++shift) {
      for (int sign : {1, -1}) {
        int count = matches(sign * shift);
        // Worth it only when it keeps more rows than it exposes.
        if (count > best && count > shift) {
          best = count;
          bestShift = sign * shift;
        }
      }
    }
    if (bestShift != 0) scroll(bestShift);
  }

  for (int r = 0; r < rows; ++r) {
    int c = 0;
    while (c < columns) {
      const ScreenCell& cell = frame.at(top + r, c);
      std::size_t index = static_cast<std::size_t>(r * kScreenColumns + c);
      if (cell == shown_[index]) {
        ++c;
        continue;
      }
      // Short runs of unchanged cells are cheaper to rewrite than to jump over.
      if (cursor_.row == r && cursor_.column >= 0 && cursor_.column < c &&
          c - cursor_.column <= 3) {
        for (int k = cursor_.column; k < c; ++k) drawCell(frame.at(top + r, k));
        cursor_.column = c;
      }
      moveTo(r, c);
      drawCell(cell);
      shown_[index] = cell;
      // Without autowrap the cursor stays on the last column.
      cursor_.column = c + 1 < columns_ ? c + 1 : -1;
      ++c;
    }
  }
  if (!notice_.empty() && !noticeShown_) drawNotice();

  const int cursorRow = frame.cursorRow - top;
  bool cursorVisible = frame.cursorVisible && cursorRow >= 1 && cursorRow <= rows &&
                       frame.cursorColumn >= 1 && frame.cursorColumn <= columns;
  // A visible cursor would wander over the screen while it is drawn.
  bool hideWhileDrawing = !out_.empty() && cursorShown_ && !synchronized_;
  if (hideWhileDrawing) cursorShown_ = false;
  if (cursorVisible) {
    moveTo(cursorRow - 1, frame.cursorColumn - 1);
    if (!cursorShown_) out_ += "\x1b[?25h";
  } else if (cursorShown_) {
    out_ += "\x1b[?25l";
  }
  cursorShown_ = cursorVisible;
  if (out_.empty()) return {};
  std::string result;
  if (synchronized_) result += "\x1b[?2026h";
  if (hideWhileDrawing) result += "\x1b[?25l";
  result += out_;
  if (synchronized_) result += "\x1b[?2026l";
  return result;
}

}  // namespace lvn::terminal
