// SDL's physical keys as the PC keyboard sends them: set-1 scan codes, with the gray keys
// (arrows, the block above them, keypad Enter and slash, right Ctrl and Alt) as extended.
#pragma once

#include <SDL.h>

#include <optional>

#include "pc/machine.h"

namespace lvn::window {

// The key's scan code and extended flag, with the character it types when that is a control
// character (Enter, Esc, Backspace, Tab); printable characters come from SDL's text input.
// Nothing for keys a PC keyboard does not have.
std::optional<KeyEvent> pcKeyForScancode(SDL_Scancode scancode);

}  // namespace lvn::window
