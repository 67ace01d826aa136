/*
 * Turns characters and key names into set-1 KeyEvent presses. keyForCharacter finds a character's
 * index in two US-layout tables, where the index is the scan code. keyForName sends single
 * characters there. Otherwise it looks up a fixed table of named keys without regard to case, and
 * last parses a "scan:" form. Every event returned is a press with readerScanCode left at 0.
 */
#include "pc/keys.h"

#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace lvn {
namespace {

using namespace std::string_view_literals;

// Unshifted and shifted characters of the US layout, indexed by scan code.
constexpr std::string_view kPlain =
    "\0\x1b"
    "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 "sv;
// Must stay the same length as kPlain: keyForCharacter indexes both strings with the same code.
constexpr std::string_view kShifted =
    "\0\x1b"
    "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 "sv;

struct NamedKey {
  std::string_view name;
  std::uint8_t scanCode;
  bool extended;
  // The byte the key types, or 0 when it types none; only enter, kpenter, esc, space, tab and
  // backspace carry one.
  std::uint8_t character;
};

constexpr std::array<NamedKey, 24> kNamedKeys = {{
    {"up", kScanUp, true, 0},
    {"down", kScanDown, true, 0},
    {"left", kScanLeft, true, 0},
    {"right", kScanRight, true, 0},
    {"home", kScanHome, true, 0},
    {"end", kScanEnd, true, 0},
    {"pgup", kScanPageUp, true, 0},
    {"pgdn", kScanPageDown, true, 0},
    {"enter", kScanEnter, false, 13},
    {"kpenter", kScanEnter, true, 13},
    {"esc", kScanEsc, false, 27},
    {"space", 57, false, ' '},
    {"tab", 15, false, 9},
    {"backspace", 14, false, 8},
    {"f1", 59, false, 0},
    {"f2", 60, false, 0},
    {"f3", kScanF3, false, 0},
    {"f4", kScanF4, false, 0},
    {"f5", 63, false, 0},
    {"f6", 64, false, 0},
    {"f7", 65, false, 0},
    {"f8", 66, false, 0},
    {"f9", 67, false, 0},
    {"f10", 68, false, 0},
}};

std::string lowerCase(std::string_view text) {
  std::string result(text);
  // The unsigned char cast keeps bytes above 127 out of tolower's undefined negative range.
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

// No shift flag is returned, so 'a' and 'A' both give scan code 30 and differ only in character.
std::optional<KeyEvent> keyForCharacter(char character) {
  // A newline is typed as Enter, so '\n' gives code 28 with character '\r'.
  if (character == '\n') character = '\r';
  for (std::size_t code = 1; code < kPlain.size(); ++code) {
    // The '\0' guard keeps the empty slots of the tables (such as index 29) from matching a NUL
    // character.
    if (kPlain[code] == character && character != '\0') {
      return KeyEvent{static_cast<std::uint8_t>(code), false, static_cast<std::uint8_t>(character),
                      true};
    }
    if (kShifted[code] == character && character != '\0') {
      return KeyEvent{static_cast<std::uint8_t>(code), false, static_cast<std::uint8_t>(character),
                      true};
    }
  }
  return std::nullopt;
}

std::optional<KeyEvent> keyForName(std::string_view name) {
  // A single character is matched exactly, so "A" and "a" both yield code 30 but different
  // characters, and "f" is never looked up as a name.
  if (name.size() == 1) return keyForCharacter(name[0]);
  std::string lower = lowerCase(name);
  for (const NamedKey& key : kNamedKeys) {
    if (lower == key.name) return KeyEvent{key.scanCode, key.extended, key.character, true};
  }
  if (lower.starts_with("scan:")) {
    std::string_view digits = std::string_view(lower).substr(5);
    bool extended = false;
    // A trailing 'e' marks an extended key: "scan:72e" gives code 72 with extended set, like "up".
    if (!digits.empty() && digits.back() == 'e') {
      extended = true;
      digits.remove_suffix(1);
    }
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // This rejects an empty digit run ("scan:" or "scan:e"), any trailing non-digit, and codes
    // above 127, whose top bit the controller uses for releases.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        value > 127) {
      return std::nullopt;
    }
    return KeyEvent{static_cast<std::uint8_t>(value), extended, 0, true};
  }
  return std::nullopt;
}

}  // namespace lvn
