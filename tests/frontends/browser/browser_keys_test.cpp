#include "frontends/browser/browser_keys.h"

#include <gtest/gtest.h>

#include "pc/keys.h"

namespace lvn {
namespace {

struct Case {
  BrowserKey event;
  std::uint8_t scanCode;
  bool extended;
  std::uint8_t character;
};

TEST(BrowserKeysTest, MapsPhysicalKeysToScanCodesAndTheLayoutsCharacters) {
  const Case cases[] = {
      {{"ArrowDown", "ArrowDown"}, kScanDown, true, 0},
      {{"PageUp", "PageUp"}, kScanPageUp, true, 0},
      {{"Enter", "Enter"}, kScanEnter, false, 13},
      {{"NumpadEnter", "Enter"}, kScanEnter, true, 13},
      {{"Escape", "Escape"}, kScanEsc, false, 27},
      {{"F3", "F3"}, kScanF3, false, 0},
      {{"F4", "F4"}, kScanF4, false, 0},
      {{"KeyA", "a"}, 30, false, 'a'},
      {{"KeyA", "A"}, 30, false, 'A'},
      // An AZERTY keyboard: the key where Q sits types "a".
      {{"KeyQ", "a"}, 16, false, 'a'},
      {{"KeyC", "c", true, true}, 46, false, 3},
      {{"Digit1", "!", true, true}, 2, false, 0},
      // Keypad with Num Lock on types digits; off, it moves like the gray keys but is not one.
      {{"Numpad8", "8"}, 72, false, '8'},
      {{"Numpad8", "ArrowUp"}, 72, false, 0},
      {{"Space", " "}, 57, false, ' '},
      {{"Backspace", "Backspace"}, 14, false, 8},
      {{"Tab", "Tab"}, 15, false, 9},
      {{"Semicolon", "\xC3\xA9"}, 39, false, 0},  // a character code page 437 input lacks
      {{"KeyA", "a", false}, 30, false, 0},       // releases type nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event.code) + " / " + std::string(c.event.key));
    const auto key = keyForBrowserEvent(c.event);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->scanCode, c.scanCode);
    EXPECT_EQ(key->extended, c.extended);
    EXPECT_EQ(key->character, c.character);
    EXPECT_EQ(key->pressed, c.event.pressed);
  }
}

TEST(BrowserKeysTest, KeysAPcKeyboardLacksAreDropped) {
  for (const char* code : {"", "Fn", "AudioVolumeUp", "F13", "arrowdown"}) {
    EXPECT_FALSE(keyForBrowserEvent({code, "x"}).has_value()) << code;
  }
}

// The page's keys must reach the program exactly as the key scripts' keys do.
TEST(BrowserKeysTest, TheProgramsKeysEqualTheScriptedOnes) {
  const std::pair<const char*, const char*> keys[] = {
      {"ArrowUp", "up"}, {"ArrowDown", "down"}, {"ArrowLeft", "left"}, {"ArrowRight", "right"},
      {"Home", "home"},  {"End", "end"},        {"PageUp", "pgup"},    {"PageDown", "pgdn"},
      {"F3", "f3"},      {"F4", "f4"},          {"Escape", "esc"},     {"NumpadEnter", "kpenter"},
  };
  for (const auto& [code, name] : keys) {
    const auto fromPage = keyForBrowserEvent({code, name == std::string("kpenter") ? "Enter" : ""});
    const auto fromScript = keyForName(name);
    ASSERT_TRUE(fromPage && fromScript) << code;
    EXPECT_EQ(fromPage->scanCode, fromScript->scanCode) << code;
    EXPECT_EQ(fromPage->extended, fromScript->extended) << code;
  }
}

}  // namespace
}  // namespace lvn
