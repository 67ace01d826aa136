/*
 * Checks applySgrCode, which folds SGR codes one at a time into a TextAttributeState, and the
 * ansiToPcColor table behind it. In every case, currentAttr must equal fgAttr + 16 × bgAttr cut to
 * a byte.
 */
#include "program/ansi/text_attribute.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace lvn {
namespace {

struct SgrCase {
  std::vector<std::int16_t> codes;
  std::uint8_t currentAttr;
};

TEST(ApplySgrCode, CodesInOrderGiveTheAttribute) {
  // For {1, 5, 44}: 7 + 8 for bright, 0x80 for blink, and blue 4 swapped to 1 in the high nibble
  // give 0x9F. Codes such as 2, 7, 22, 48, 90 or negatives leave the state as it was.
  const std::vector<SgrCase> cases = {
      {{}, 0x07},         {{1, 31}, 0x0C},   {{31, 1}, 0x0C},    {{5}, 0x87},
      {{1, 5, 44}, 0x9F}, {{34, 5}, 0x81},   {{5, 34}, 0x81},    {{5, 1}, 0x8F},
      {{1, 47}, 0x7F},    {{30, 47}, 0x70},  {{1, 0, 32}, 0x02}, {{5, 0, 32}, 0x02},
      {{44, 0}, 0x07},    {{1}, 0x0F},       {{1, 22}, 0x0F},    {{31, 7}, 0x04},
      {{31, 29}, 0x04},   {{31, 38}, 0x04},  {{31, 39}, 0x04},   {{44, 48}, 0x17},
      {{31, 90}, 0x04},   {{31, 107}, 0x04}, {{31, -1}, 0x04},   {{31, -32768}, 0x04},
      {{31, 2}, 0x04},    {{30}, 0x00},      {{37}, 0x07},       {{40}, 0x07},
      {{47}, 0x77},       {{33, 41}, 0x46},  {{36, 43}, 0x63},   {{1, 5, 37, 47}, 0xFF},
  };
  for (const SgrCase& c : cases) {
    TextAttributeState state;
    for (std::int16_t code : c.codes) applySgrCode(state, static_cast<std::int16_t>(code));
    std::string codes;
    for (std::int16_t code : c.codes) codes += std::to_string(code) + " ";
    EXPECT_EQ(state.currentAttr, c.currentAttr) << codes;
    EXPECT_EQ(state.currentAttr, static_cast<std::uint8_t>(state.fgAttr + 16 * state.bgAttr))
        << codes;
  }
}

TEST(ApplySgrCode, ResetRestoresTheDefaultState) {
  TextAttributeState state;
  for (int code : {1, 5, 33, 46, 0}) applySgrCode(state, static_cast<std::int16_t>(code));
  const TextAttributeState fresh;
  EXPECT_EQ(state.fgIndex, fresh.fgIndex);
  EXPECT_EQ(state.fgAttr, fresh.fgAttr);
  EXPECT_EQ(state.bgAttr, fresh.bgAttr);
  EXPECT_EQ(state.boldOn, fresh.boldOn);
  EXPECT_EQ(state.blinkOn, fresh.blinkOn);
  EXPECT_EQ(state.currentAttr, fresh.currentAttr);
}

TEST(AnsiToPcColor, SwapsBitsZeroAndTwo) {
  for (int i = 0; i < 16; ++i) {
    // For example, 1 becomes 4, 3 becomes 6 and 9 becomes 12.
    const int swapped = (i & 0b1010) | ((i & 1) << 2) | ((i >> 2) & 1);
    EXPECT_EQ(ansiToPcColor[static_cast<std::size_t>(i)], swapped) << i;
  }
}

}  // namespace
}  // namespace lvn
