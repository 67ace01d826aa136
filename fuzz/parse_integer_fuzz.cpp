// libFuzzer target: parseInteger against a slow model written from its rules alone, digit by
// digit in arbitrary precision (a decimal string compared by length and then by text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "program/ansi/interpreter.h"

namespace {

bool isDecimal(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
unsigned hexValue(char c) {
  if (isDecimal(c)) return static_cast<unsigned>(c - '0');
  if (c >= 'a') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

std::string withoutLeadingZeros(std::string_view digits) {
  std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

// a <= b for decimal digit strings without leading zeros.
bool decimalAtMost(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a <= b;
}

std::int16_t model(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string_view rest = text.substr(i);
  bool hex = !rest.empty() && rest[0] == '$';
  if (hex) rest.remove_prefix(1);
  if (rest.empty()) return 0;
  for (char c : rest) {
    if (!(hex ? isHex(c) : isDecimal(c))) return 0;
  }
  // Only the low 16 bits count; the 32-bit range decides validity.
  unsigned low16 = 0;
  if (hex) {
    std::size_t first = rest.find_first_not_of('0');
    if (first != std::string_view::npos && rest.size() - first > 8) return 0;
    for (char c : rest) low16 = (low16 * 16 + hexValue(c)) & 0xFFFFu;
  } else {
    const std::string magnitude = withoutLeadingZeros(rest);
    if (!decimalAtMost(magnitude, negative ? "2147483648" : "2147483647")) return 0;
    for (char c : magnitude) low16 = (low16 * 10 + static_cast<unsigned>(c - '0')) & 0xFFFFu;
  }
  if (negative) low16 = (0x10000u - low16) & 0xFFFFu;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (lvn::parseInteger(text) != model(text)) std::abort();
  return 0;
}
