/*
 * Translates SDL's physical keys into the PC keyboard's set-1 scan codes through one constant
 * table that pcKeyForScancode searches row by row. Each row gives the code sent, whether it goes
 * after the 0xE0 prefix, and the control character the key types. The unprefixed keys come first
 * in code order, then the gray keys with their extended flag set. A scancode with no row gets no
 * event, so the caller drops that key.
 */
#include "frontends/window/sdl_keys.h"

#include <array>

namespace lvn::window {
namespace {

// One row of the table: an SDL key and what the PC keyboard sends for it.
struct PcKey {
  SDL_Scancode scancode;
  // The set-1 make code; the gray keys reuse their keypad twins' codes, and only `extended` tells
  // them apart.
  std::uint8_t code;
  bool extended;
  // The control character the key types (27 Esc, 8 Backspace, 9 Tab, 13 Enter), or 0 where SDL's
  // text input supplies the character instead.
  std::uint8_t character;
};

// The array's size must equal the rows: one more row than the size fails to compile, and one fewer
// leaves zero-filled rows at the end.
constexpr std::array<PcKey, 103> kPcKeys = {{
    {SDL_SCANCODE_ESCAPE, 0x01, false, 27},
    {SDL_SCANCODE_1, 0x02, false, 0},
    {SDL_SCANCODE_2, 0x03, false, 0},
    {SDL_SCANCODE_3, 0x04, false, 0},
    {SDL_SCANCODE_4, 0x05, false, 0},
    {SDL_SCANCODE_5, 0x06, false, 0},
    {SDL_SCANCODE_6, 0x07, false, 0},
    {SDL_SCANCODE_7, 0x08, false, 0},
    {SDL_SCANCODE_8, 0x09, false, 0},
    {SDL_SCANCODE_9, 0x0A, false, 0},
    {SDL_SCANCODE_0, 0x0B, false, 0},
    {SDL_SCANCODE_MINUS, 0x0C, false, 0},
    {SDL_SCANCODE_EQUALS, 0x0D, false, 0},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false, 8},
    {SDL_SCANCODE_TAB, 0x0F, false, 9},
    {SDL_SCANCODE_Q, 0x10, false, 0},
    {SDL_SCANCODE_W, 0x11, false, 0},
    {SDL_SCANCODE_E, 0x12, false, 0},
    {SDL_SCANCODE_R, 0x13, false, 0},
    {SDL_SCANCODE_T, 0x14, false, 0},
    {SDL_SCANCODE_Y, 0x15, false, 0},
    {SDL_SCANCODE_U, 0x16, false, 0},
    {SDL_SCANCODE_I, 0x17, false, 0},
    {SDL_SCANCODE_O, 0x18, false, 0},
    {SDL_SCANCODE_P, 0x19, false, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false, 0},
    {SDL_SCANCODE_RETURN, 0x1C, false, 13},
    {SDL_SCANCODE_LCTRL, 0x1D, false, 0},
    {SDL_SCANCODE_A, 0x1E, false, 0},
    {SDL_SCANCODE_S, 0x1F, false, 0},
    {SDL_SCANCODE_D, 0x20, false, 0},
    {SDL_SCANCODE_F, 0x21, false, 0},
    {SDL_SCANCODE_G, 0x22, false, 0},
    {SDL_SCANCODE_H, 0x23, false, 0},
    {SDL_SCANCODE_J, 0x24, false, 0},
    {SDL_SCANCODE_K, 0x25, false, 0},
    {SDL_SCANCODE_L, 0x26, false, 0},
    {SDL_SCANCODE_SEMICOLON, 0x27, false, 0},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false, 0},
    {SDL_SCANCODE_GRAVE, 0x29, false, 0},
    {SDL_SCANCODE_LSHIFT, 0x2A, false, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false, 0},
    {SDL_SCANCODE_Z, 0x2C, false, 0},
    {SDL_SCANCODE_X, 0x2D, false, 0},
    {SDL_SCANCODE_C, 0x2E, false, 0},
    {SDL_SCANCODE_V, 0x2F, false, 0},
    {SDL_SCANCODE_B, 0x30, false, 0},
    {SDL_SCANCODE_N, 0x31, false, 0},
    {SDL_SCANCODE_M, 0x32, false, 0},
    {SDL_SCANCODE_COMMA, 0x33, false, 0},
    {SDL_SCANCODE_PERIOD, 0x34, false, 0},
    {SDL_SCANCODE_SLASH, 0x35, false, 0},
    {SDL_SCANCODE_RSHIFT, 0x36, false, 0},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false, 0},
    {SDL_SCANCODE_LALT, 0x38, false, 0},
    {SDL_SCANCODE_SPACE, 0x39, false, 0},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, false, 0},
    {SDL_SCANCODE_F1, 0x3B, false, 0},
    {SDL_SCANCODE_F2, 0x3C, false, 0},
    {SDL_SCANCODE_F3, 0x3D, false, 0},
    {SDL_SCANCODE_F4, 0x3E, false, 0},
    {SDL_SCANCODE_F5, 0x3F, false, 0},
    {SDL_SCANCODE_F6, 0x40, false, 0},
    {SDL_SCANCODE_F7, 0x41, false, 0},
    {SDL_SCANCODE_F8, 0x42, false, 0},
    {SDL_SCANCODE_F9, 0x43, false, 0},
    {SDL_SCANCODE_F10, 0x44, false, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false, 0},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, false, 0},
    {SDL_SCANCODE_KP_7, 0x47, false, 0},
    {SDL_SCANCODE_KP_8, 0x48, false, 0},
    {SDL_SCANCODE_KP_9, 0x49, false, 0},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false, 0},
    {SDL_SCANCODE_KP_4, 0x4B, false, 0},
    {SDL_SCANCODE_KP_5, 0x4C, false, 0},
    {SDL_SCANCODE_KP_6, 0x4D, false, 0},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false, 0},
    {SDL_SCANCODE_KP_1, 0x4F, false, 0},
    {SDL_SCANCODE_KP_2, 0x50, false, 0},
    {SDL_SCANCODE_KP_3, 0x51, false, 0},
    {SDL_SCANCODE_KP_0, 0x52, false, 0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false, 0},
    {SDL_SCANCODE_F11, 0x57, false, 0},
    {SDL_SCANCODE_F12, 0x58, false, 0},
    // The gray keys: the same codes as their keypad twins, sent after the 0xE0 prefix.
    {SDL_SCANCODE_KP_ENTER, 0x1C, true, 13},
    {SDL_SCANCODE_RCTRL, 0x1D, true, 0},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true, 0},
    {SDL_SCANCODE_RALT, 0x38, true, 0},
    {SDL_SCANCODE_HOME, 0x47, true, 0},
    {SDL_SCANCODE_UP, 0x48, true, 0},
    {SDL_SCANCODE_PAGEUP, 0x49, true, 0},
    {SDL_SCANCODE_LEFT, 0x4B, true, 0},
    {SDL_SCANCODE_RIGHT, 0x4D, true, 0},
    {SDL_SCANCODE_END, 0x4F, true, 0},
    {SDL_SCANCODE_DOWN, 0x50, true, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true, 0},
    {SDL_SCANCODE_INSERT, 0x52, true, 0},
    {SDL_SCANCODE_DELETE, 0x53, true, 0},
    {SDL_SCANCODE_LGUI, 0x5B, true, 0},
    {SDL_SCANCODE_RGUI, 0x5C, true, 0},
    {SDL_SCANCODE_APPLICATION, 0x5D, true, 0},
}};

}  // namespace

// Returns the key as a press, with pressed set to true; for a release the caller clears pressed
// itself, as handleKey does.
std::optional<KeyEvent> pcKeyForScancode(SDL_Scancode scancode) {
  // A linear scan where the first matching row wins, so each scancode must appear in only one row.
  for (const PcKey& key : kPcKeys) {
    if (key.scancode == scancode) return KeyEvent{key.code, key.extended, key.character, true};
  }
  // Keys with no row, such as SDL_SCANCODE_PRINTSCREEN, get nothing here, and handleKey then
  // ignores them.
  return std::nullopt;
}

}  // namespace lvn::window
