// Names and characters of PC keys, as front-ends and key scripts spell them, turned into the
// set-1 scan codes the keyboard controller sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/machine.h"

namespace lvn {

inline constexpr std::uint8_t kScanEsc = 1;
inline constexpr std::uint8_t kScanEnter = 28;
inline constexpr std::uint8_t kScanF3 = 61;
inline constexpr std::uint8_t kScanF4 = 62;
inline constexpr std::uint8_t kScanF12 = 88;
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPageUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPageDown = 81;

// The key (scan code and character) that types `character` on a US keyboard, or nothing.
std::optional<KeyEvent> keyForCharacter(char character);
// A key by name: Up Down Left Right Home End PgUp PgDn F1..F10 Enter KpEnter Esc Space Tab
// Backspace, a single printable character, or scan:NN / scan:NNe (decimal set-1 code, e =
// extended). Names are matched without regard to case; single characters exactly.
std::optional<KeyEvent> keyForName(std::string_view name);

}  // namespace lvn
