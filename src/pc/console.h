// The windowed text console over video memory: colours, a window, cursor positioning, line
// insertion and deletion, output with wrap and scroll, and the key reader.
#pragma once

#include <cstdint>
#include <string_view>

namespace lvn {

struct ConsoleState {
  std::uint8_t textAttribute = 7;
  int windowLeft = 1;  // 1-based screen coordinates, inclusive
  int windowTop = 1;
  int windowRight = 80;
  int windowBottom = 25;
  int cursorColumn = 1;  // window-relative, 1-based
  int cursorRow = 1;
  std::uint8_t pendingScanCode = 0;  // second half of an extended key
  bool hasPendingScanCode = false;
};

ConsoleState& console();
void resetConsole();

void consoleSetTextColor(std::uint8_t color);
void consoleSetTextBackground(std::uint8_t color);
void consoleSetWindow(int left, int top, int right, int bottom);
void consoleClearWindow();
void consoleGotoXY(int column, int row);
void consoleInsertLine();
void consoleDeleteLine();
void consoleWrite(std::string_view text);
void consoleWriteLine(std::string_view text);
// Waits for a key; a key without a character gives 0 and then, on the next call, its scan code.
std::uint8_t consoleReadKey();

}  // namespace lvn
