#include "program/keyboard/keyboard_handler.h"

namespace lvn {

namespace {
KeyboardState state;
}

KeyboardState& keyboardState() {
  return state;
}

void resetKeyboardState() {
  state = KeyboardState{};
}

void installKeyboardHandler() {
  state.savedKeyboardVector = getInterruptVector(kKeyboardVector);
  setInterruptVector(kKeyboardVector, keyboardInterruptHandler);
  // Cleared after the vector is replaced, so a byte arriving in between cannot leave a stale flag.
  clearKeyState();
}

void restoreKeyboardHandler() {
  setInterruptVector(kKeyboardVector, state.savedKeyboardVector);
}

void clearKeyState() {
  state.keyDown.fill(0);
  state.keysDownCount = 0;
}

void keyboardInterruptHandler() {
  const std::uint8_t b = inPort(kKeyboardDataPort);
  // Prefix bytes (0xE0, 0xE1) are deliberately not special: they count as releases of codes 96
  // and 97, so the gray keys end up with their keypad twins' codes.
  if (b >= 128) {
    const std::uint8_t k = static_cast<std::uint8_t>(b - 128);
    // Only a change of flag moves the count, so it can never wrap.
    if (state.keyDown[k] != 0) --state.keysDownCount;
    state.keyDown[k] = 0;
  } else {
    if (state.keyDown[b] == 0) ++state.keysDownCount;
    state.keyDown[b] = 1;
    state.lastScanCode = b;
  }
  outPort(kInterruptControllerPort, 0x20);
}

}  // namespace lvn
