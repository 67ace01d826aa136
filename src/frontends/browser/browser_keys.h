// Browser keyboard events as PC keys: KeyboardEvent.code names the physical key, which gives
// the set-1 scan code; KeyboardEvent.key gives the character the key types in the user's
// layout. Plain C++ so the mapping is the same in every build.
#pragma once

#include <optional>
#include <string_view>

#include "pc/machine.h"

namespace lvn {

struct BrowserKey {
  std::string_view code;  // KeyboardEvent.code, e.g. "ArrowDown", "KeyA", "NumpadEnter"
  std::string_view key;   // KeyboardEvent.key, e.g. "a", "Enter", "ArrowDown"
  bool pressed = true;    // keydown (auto-repeat included) or keyup
  bool control = false;   // Ctrl held: letters type control characters
};

// The PC key behind a browser event, or nothing for keys a PC keyboard does not have.
// Releases carry no character.
std::optional<KeyEvent> keyForBrowserEvent(const BrowserKey& event);

}  // namespace lvn
