// The viewer's own keyboard interrupt handler: while installed on vector 9 it keeps a table of
// held keys, their count and the last pressed key, and passes nothing on to the system.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace lvn {

struct KeyboardState {
  std::array<std::uint8_t, 128> keyDown{};  // 1 while the key with that scan code is held
  std::uint8_t keysDownCount = 0;           // always the number of 1s in keyDown
  std::uint8_t lastScanCode = 0;            // most recent press, auto-repeats included
  InterruptHandler savedKeyboardVector = nullptr;
};

KeyboardState& keyboardState();
// Back to the program-start state (all zero); for tests.
void resetKeyboardState();

// Saves vector 9, puts keyboardInterruptHandler there and clears the key table.
void installKeyboardHandler();
// Puts the saved vector back; the key table keeps what it held.
void restoreKeyboardHandler();
// Clears keyDown and keysDownCount; lastScanCode stays.
void clearKeyState();
// Runs once per keyboard byte: reads port 0x60, updates the table, acknowledges the interrupt.
void keyboardInterruptHandler();

}  // namespace lvn
