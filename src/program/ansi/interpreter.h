// The ANSI line interpreter: writes one line of an ANSI file into the document and carries out
// its escape sequences (colours, cursor moves, save/restore, clears).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lvn {

// The characters that end an escape sequence. Letter case matters.
inline constexpr std::array<char, 13> kSequenceFinals = {'\x0e', 'A', 'B', 'C', 'D', 'H', 'J',
                                                         'K',    'f', 'h', 'm', 's', 'u'};

// The value of `text` as a signed 16-bit integer (the low 16 bits of a 32-bit value); 0 when
// the text is not a number. Accepts leading blanks, one sign, decimal digits or '$' and hex
// digits, and nothing after the digits.
std::int16_t parseInteger(std::string_view text);

// Interprets one line (its line end already removed, at most 255 characters) into document().
void interpretAnsiLine(std::string_view line);

}  // namespace lvn
