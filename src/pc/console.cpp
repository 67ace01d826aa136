/*
 * Keeps one console state for the whole program and draws into video memory through it. Output
 * writes character and attribute bytes into the window's cells, wraps at the window's right edge
 * and scrolls the window's rows up at its bottom. Cursor positions are window-relative and
 * 1-based; syncHardwareCursor turns them into screen positions for the machine and marks it as
 * needing a present. The key reader takes entries from the machine's key buffer, yielding until
 * one arrives, and keeps an extended key's scan code for the next call.
 */
#include "pc/console.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace lvn {
namespace {

// A function-local static: every call shares the same state, built on first use.
ConsoleState& state() {
  static ConsoleState instance;
  return instance;
}

int windowWidth() {
  // The bounds are inclusive, so the default 1 to 80 gives 80 columns.
  return state().windowRight - state().windowLeft + 1;
}
int windowHeight() {
  return state().windowBottom - state().windowTop + 1;
}

void syncHardwareCursor() {
  Machine& m = machine();
  // Window left 10 with cursor column 3 gives screen column 12.
  m.cursorColumn = state().windowLeft + state().cursorColumn - 1;
  m.cursorRow = state().windowTop + state().cursorRow - 1;
  m.needsPresent = true;
}

// Blanks window row `row` (window-relative) in the current attribute.
void blankWindowRow(std::uint8_t* video, int row) {
  const ConsoleState& c = state();
  std::uint8_t* cell = video + videoOffset(c.windowLeft, c.windowTop + row - 1);
  for (int i = 0; i < windowWidth(); ++i) {
    cell[2 * i] = ' ';
    cell[2 * i + 1] = c.textAttribute;
  }
}

void copyWindowRow(std::uint8_t* video, int fromRow, int toRow) {
  const ConsoleState& c = state();
  // memmove because source and destination lie in the same buffer; each cell is two bytes, a
  // character then its attribute.
  std::memmove(video + videoOffset(c.windowLeft, c.windowTop + toRow - 1),
               video + videoOffset(c.windowLeft, c.windowTop + fromRow - 1),
               static_cast<std::size_t>(windowWidth() * 2));
}

// Rows `fromRow`..bottom move up by one; the bottom row becomes blank.
void shiftUpFrom(int fromRow) {
  std::uint8_t* video = videoMemoryForWriting();
  // Copying from the top down reads each row before it is overwritten.
  for (int row = fromRow; row < windowHeight(); ++row) copyWindowRow(video, row + 1, row);
  blankWindowRow(video, windowHeight());
}

void newLine() {
  ConsoleState& c = state();
  c.cursorColumn = 1;
  if (c.cursorRow < windowHeight()) {
    ++c.cursorRow;
  } else {
    shiftUpFrom(1);
  }
}

void putCharacter(std::uint8_t character) {
  ConsoleState& c = state();
  std::uint8_t* cell = videoMemoryForWriting() + videoOffset(c.windowLeft + c.cursorColumn - 1,
                                                             c.windowTop + c.cursorRow - 1);
  cell[0] = character;
  cell[1] = c.textAttribute;
  // Passing the window's last column starts a new line, which scrolls when the cursor is already
  // on the bottom row.
  if (++c.cursorColumn > windowWidth()) newLine();
}

}  // namespace

ConsoleState& console() {
  return state();
}

void resetConsole() {
  state() = ConsoleState{};
}

void consoleSetTextColor(std::uint8_t color) {
  ConsoleState& c = state();
  // Keeps bits 4 to 6 and puts the colour's low four bits under them: attribute 0x17 with colour
  // 0x0E gives 0x1E.
  c.textAttribute = static_cast<std::uint8_t>((c.textAttribute & 0x70) | (color & 0x0F));
}

void consoleSetTextBackground(std::uint8_t color) {
  ConsoleState& c = state();
  // Keeps bit 7 and the low four bits and puts the colour's three low bits into bits 4 to 6:
  // attribute 0x07 with colour 1 gives 0x17.
  c.textAttribute = static_cast<std::uint8_t>((c.textAttribute & 0x8F) | ((color & 0x07) << 4));
}

void consoleSetWindow(int left, int top, int right, int bottom) {
  // A window that does not fit the screen is ignored, as the classic console does.
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom) {
    return;
  }
  ConsoleState& c = state();
  c.windowLeft = left;
  c.windowTop = top;
  c.windowRight = right;
  c.windowBottom = bottom;
  c.cursorColumn = 1;
  c.cursorRow = 1;
  syncHardwareCursor();
}

void consoleClearWindow() {
  std::uint8_t* video = videoMemoryForWriting();
  for (int row = 1; row <= windowHeight(); ++row) blankWindowRow(video, row);
  state().cursorColumn = 1;
  state().cursorRow = 1;
  syncHardwareCursor();
}

void consoleGotoXY(int column, int row) {
  // Positions outside the window are ignored.
  if (column < 1 || row < 1 || column > windowWidth() || row > windowHeight()) return;
  state().cursorColumn = column;
  state().cursorRow = row;
  syncHardwareCursor();
}

void consoleInsertLine() {
  std::uint8_t* video = videoMemoryForWriting();
  // Copying from the bottom up moves the rows below the cursor down one; the window's last row is
  // lost.
  for (int row = windowHeight(); row > state().cursorRow; --row) copyWindowRow(video, row - 1, row);
  blankWindowRow(video, state().cursorRow);
}

void consoleDeleteLine() {
  shiftUpFrom(state().cursorRow);
}

void consoleWrite(std::string_view text) {
  ConsoleState& c = state();
  for (char ch : text) {
    auto byte = static_cast<std::uint8_t>(ch);
    switch (byte) {
      case '\r':
        c.cursorColumn = 1;
        break;
      // Unlike newLine, a line feed leaves the column where it is.
      case '\n':
        if (c.cursorRow < windowHeight()) {
          ++c.cursorRow;
        } else {
          shiftUpFrom(1);
        }
        break;
      case 7:  // bell: a PC beeps; nothing is drawn
        break;
      case 8:
        if (c.cursorColumn > 1) --c.cursorColumn;
        break;
      default:
        putCharacter(byte);
        break;
    }
  }
  // The cursor is synced once, after the whole string.
  syncHardwareCursor();
}

void consoleWriteLine(std::string_view text) {
  consoleWrite(text);
  newLine();
  syncHardwareCursor();
}

std::uint8_t consoleReadKey() {
  ConsoleState& c = state();
  if (c.hasPendingScanCode) {
    c.hasPendingScanCode = false;
    return c.pendingScanCode;
  }
  Machine& m = machine();
  while (m.keyBuffer.empty()) yieldToMachine(WakeOn::input);
  KeyBufferEntry entry = m.keyBuffer.front();
  m.keyBuffer.pop_front();
  // A character of 0 marks an extended key: this call returns 0 and the next returns the scan code
  // without reading the buffer.
  if (entry.character == 0) {
    c.pendingScanCode = entry.scanCode;
    c.hasPendingScanCode = true;
  }
  return entry.character;
}

}  // namespace lvn
