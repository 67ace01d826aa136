// Code page 437 glyphs as Unicode, for every byte 0 to 255 (the control range included, since
// the screen shows every byte as a glyph).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lvn {

char32_t cp437ToUnicode(std::uint8_t byte);
// The glyph of `byte` as UTF-8 (1 to 3 bytes).
std::string_view cp437ToUtf8(std::uint8_t byte);
// The CP437 byte for a Unicode character, or -1 when code page 437 has no glyph for it.
int unicodeToCp437(char32_t codePoint);
// Each byte as its glyph in UTF-8 (control bytes included, so none reaches a terminal as a
// control), NUL as a blank; at most `maxColumns` glyphs, then "…".
std::string displaySafely(std::string_view bytes, std::size_t maxColumns);

}  // namespace lvn
