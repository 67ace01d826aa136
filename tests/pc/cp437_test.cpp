/*
 * Checks the CP437 conversions in both directions: chosen bytes against their expected UTF-8 text,
 * all 256 bytes against the control-character ranges, and bytes 1 to 255 through Unicode and back.
 * A few characters are also looked up in the reverse direction.
 */
#include "pc/cp437.h"

#include <gtest/gtest.h>

namespace lvn {
namespace {

TEST(Cp437Test, GlyphsAcrossTheTable) {
  struct Case {
    std::uint8_t byte;
    std::string_view utf8;
  };
  const Case cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x03, "\u2665"}, {0x0A, "\u25D9"}, {0x1B, "\u2190"},
      {0x1E, "\u25B2"}, {0x1F, "\u25BC"}, {'A', "A"},       {0x7F, "\u2302"}, {0x80, "\u00C7"},
      {0xB0, "\u2591"}, {0xB3, "\u2502"}, {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xDF, "\u2580"},
      {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    // The byte is printed as an int so that a failure shows a number and not a raw character.
    EXPECT_EQ(cp437ToUtf8(c.byte), c.utf8) << "byte " << int(c.byte);
  }
}

TEST(Cp437Test, NoByteBecomesAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    std::string_view s = cp437ToUtf8(static_cast<std::uint8_t>(b));
    ASSERT_FALSE(s.empty());
    ASSERT_LE(s.size(), 3u);
    unsigned char first = static_cast<unsigned char>(s[0]);
    // Only the first byte is checked here, because any multi-byte UTF-8 sequence begins at 0xC2 or
    // above, so a C0 control or DEL could only appear as a single leading byte.
    EXPECT_FALSE(first < 0x20 || first == 0x7F) << "byte " << b;
    char32_t u = cp437ToUnicode(static_cast<std::uint8_t>(b));
    // C1 controls, U+0080 to U+009F, encode as 0xC2 plus a continuation byte and so pass the
    // first-byte check, which is why the code point is tested on its own.
    EXPECT_FALSE(u >= 0x80 && u < 0xA0) << "byte " << b;
  }
}

TEST(Cp437Test, RoundTripThroughUnicode) {
  // Starts at 1 because byte 0 is drawn as a space, and the space maps back to 0x20 rather than 0.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << "byte " << b;
  }
  EXPECT_EQ(unicodeToCp437(U' '), 0x20);
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1);  // euro sign: not in the code page
  EXPECT_EQ(unicodeToCp437(U'\n'), -1);
}

}  // namespace
}  // namespace lvn
