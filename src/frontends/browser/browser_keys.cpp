/*
 * Turns a browser key event into a PC key. keyForBrowserEvent searches kCodes linearly for the
 * event's code to get the set-1 scan code and the extended flag. On a press, it also derives the
 * typed character from the event's key text through characterFor. Codes not in the table give no
 * key at all.
 */
#include "frontends/browser/browser_keys.h"

#include "pc/keys.h"

namespace lvn {
namespace {

// Keys marked extended share a scan code with their base key: ControlRight is 29, like
// ControlLeft, and is set apart only by this flag.
struct CodeEntry {
  std::string_view code;
  std::uint8_t scanCode;
  bool extended;
};

// Set-1 codes by KeyboardEvent.code. The gray keys send the 0xE0 prefix before their keypad
// twin's code; Pause and Print Screen send sequences the program never reads and are left out.
constexpr CodeEntry kCodes[] = {
    {"Escape", 1, false},
    {"Digit1", 2, false},
    {"Digit2", 3, false},
    {"Digit3", 4, false},
    {"Digit4", 5, false},
    {"Digit5", 6, false},
    {"Digit6", 7, false},
    {"Digit7", 8, false},
    {"Digit8", 9, false},
    {"Digit9", 10, false},
    {"Digit0", 11, false},
    {"Minus", 12, false},
    {"Equal", 13, false},
    {"Backspace", 14, false},
    {"Tab", 15, false},
    {"KeyQ", 16, false},
    {"KeyW", 17, false},
    {"KeyE", 18, false},
    {"KeyR", 19, false},
    {"KeyT", 20, false},
    {"KeyY", 21, false},
    {"KeyU", 22, false},
    {"KeyI", 23, false},
    {"KeyO", 24, false},
    {"KeyP", 25, false},
    {"BracketLeft", 26, false},
    {"BracketRight", 27, false},
    {"Enter", 28, false},
    {"ControlLeft", 29, false},
    {"KeyA", 30, false},
    {"KeyS", 31, false},
    {"KeyD", 32, false},
    {"KeyF", 33, false},
    {"KeyG", 34, false},
    {"KeyH", 35, false},
    {"KeyJ", 36, false},
    {"KeyK", 37, false},
    {"KeyL", 38, false},
    {"Semicolon", 39, false},
    {"Quote", 40, false},
    {"Backquote", 41, false},
    {"ShiftLeft", 42, false},
    {"Backslash", 43, false},
    {"KeyZ", 44, false},
    {"KeyX", 45, false},
    {"KeyC", 46, false},
    {"KeyV", 47, false},
    {"KeyB", 48, false},
    {"KeyN", 49, false},
    {"KeyM", 50, false},
    {"Comma", 51, false},
    {"Period", 52, false},
    {"Slash", 53, false},
    {"ShiftRight", 54, false},
    {"NumpadMultiply", 55, false},
    {"AltLeft", 56, false},
    {"Space", 57, false},
    {"CapsLock", 58, false},
    {"F1", 59, false},
    {"F2", 60, false},
    {"F3", kScanF3, false},
    {"F4", kScanF4, false},
    {"F5", 63, false},
    {"F6", 64, false},
    {"F7", 65, false},
    {"F8", 66, false},
    {"F9", 67, false},
    {"F10", 68, false},
    {"NumLock", 69, false},
    {"ScrollLock", 70, false},
    {"Numpad7", 71, false},
    {"Numpad8", 72, false},
    {"Numpad9", 73, false},
    {"NumpadSubtract", 74, false},
    {"Numpad4", 75, false},
    {"Numpad5", 76, false},
    {"Numpad6", 77, false},
    {"NumpadAdd", 78, false},
    {"Numpad1", 79, false},
    {"Numpad2", 80, false},
    {"Numpad3", 81, false},
    {"Numpad0", 82, false},
    {"NumpadDecimal", 83, false},
    {"IntlBackslash", 86, false},
    {"F11", 87, false},
    {"F12", 88, false},
    {"NumpadEnter", kScanEnter, true},
    {"ControlRight", 29, true},
    {"NumpadDivide", 53, true},
    {"AltRight", 56, true},
    {"Home", kScanHome, true},
    {"ArrowUp", kScanUp, true},
    {"PageUp", kScanPageUp, true},
    {"ArrowLeft", kScanLeft, true},
    {"ArrowRight", kScanRight, true},
    {"End", kScanEnd, true},
    {"ArrowDown", kScanDown, true},
    {"PageDown", kScanPageDown, true},
    {"Insert", 82, true},
    {"Delete", 83, true},
    {"MetaLeft", 91, true},
    {"MetaRight", 92, true},
    {"ContextMenu", 93, true},
};

// A single printable ASCII character is typed as it is. With Ctrl held, only letters type, giving
// c & 0x1F: both 'c' (0x63) and 'C' give 3, while Ctrl with a digit or punctuation types nothing.
std::uint8_t characterFor(std::string_view key, bool control) {
  if (key.size() == 1) {
    const auto c = static_cast<unsigned char>(key[0]);
    // Control bytes and single bytes above 0x7E type nothing; key texts longer than one byte fall
    // through to the name checks below.
    if (c < 0x20 || c > 0x7E) return 0;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (control) return letter ? static_cast<std::uint8_t>(c & 0x1F) : 0;
    return c;
  }
  // Named keys give their ASCII control codes whether or not Ctrl is held, so Ctrl+Enter still
  // types 13.
  if (key == "Enter") return 13;
  if (key == "Escape") return 27;
  if (key == "Backspace") return 8;
  if (key == "Tab") return 9;
  return 0;  // arrows, function keys, Home, End and the like type nothing
}

}  // namespace

std::optional<KeyEvent> keyForBrowserEvent(const BrowserKey& event) {
  for (const CodeEntry& entry : kCodes) {
    // The comparison is exact, and the first matching entry wins.
    if (entry.code != event.code) continue;
    // The character starts at 0, so a release never types anything.
    KeyEvent key{entry.scanCode, entry.extended, 0, event.pressed};
    if (event.pressed) key.character = characterFor(event.key, event.control);
    return key;
  }
  return std::nullopt;
}

}  // namespace lvn
