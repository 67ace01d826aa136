// SAUCE records: where they are found, how fields are trimmed, what is cut from the content.
#include "scene/sauce.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lvn {
namespace {

// Builds 128-byte SAUCE records to check readSauce, withoutSauce and describeSauce. record pads a
// title with spaces or NULs, fixes the width at 80 and sets the comment count. Each parameterised
// case states whether a record is found, its trimmed title and how many comments are read. It also
// states what withoutSauce leaves, which drops the 0x1A mark and any comment block along with the
// record.
std::string record(std::string title, char pad, int commentLines = 0) {
  title.resize(35, pad);
  std::string r = "SAUCE00" + title + std::string(20, pad) + std::string(20, pad) + "19960401";
  // File size (4 bytes), then data type 1 and file type 1, then TInfo1 0x50 and TInfo2 0x19 as
  // little-endian words, read as width 80, then TInfo3 and TInfo4.
  r += std::string(4, '\0') + "\x01\x01" + std::string("\x50\0\x19\0", 4) + std::string(4, '\0');
  // The count need not match a block: CommentCountWithoutBlock gives 3 and expects none read.
  r += static_cast<char>(commentLines);
  r += '\x03';
  std::string font = "IBM VGA";
  font.resize(22, pad);
  return r + font;
}

struct SauceCase {
  const char* name;
  std::string bytes;
  bool found;
  std::string title;
  std::string content;  // what withoutSauce leaves
  std::size_t comments;
};

// Cases print as their names.
void PrintTo(const SauceCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class SauceRead : public ::testing::TestWithParam<SauceCase> {};

TEST_P(SauceRead, FindsTrimsAndCuts) {
  const SauceCase& c = GetParam();
  const auto sauce = readSauce(c.bytes);
  ASSERT_EQ(sauce.has_value(), c.found);
  EXPECT_EQ(withoutSauce(c.bytes, sauce), c.content);
  if (!sauce) return;
  EXPECT_EQ(sauce->title, c.title);
  EXPECT_EQ(sauce->author, "");
  EXPECT_EQ(sauce->fontName, "IBM VGA");
  EXPECT_EQ(sauce->width, 80);
  EXPECT_EQ(sauce->comments.size(), c.comments);
}

// One COMNT block holding one 64-byte line, 'hello' and 59 spaces.
const std::string kComment = "COMNT" + std::string("hello") + std::string(59, ' ');

// OneByteShort loses the S of SAUCE00, so nothing is found and withoutSauce returns the bytes
// whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, SauceRead,
    ::testing::Values(
        SauceCase{"OnlyTheRecord", record("T", ' '), true, "T", "", 0},
        SauceCase{"SpacePadded", "art\x1a" + record("Night", ' '), true, "Night", "art", 0},
        SauceCase{"NulPadded", "art\x1a" + record("Night", '\0'), true, "Night", "art", 0},
        SauceCase{"WithComments", "art\x1a" + kComment + record("C", ' ', 1), true, "C", "art", 1},
        SauceCase{"CommentCountWithoutBlock", "art\x1a" + record("C", ' ', 3), true, "C", "art", 0},
        SauceCase{"OneByteShort", record("T", ' ').substr(1), false, "", record("T", ' ').substr(1),
                  0},
        SauceCase{"NoRecord", "plain text", false, "", "plain text", 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SauceDescribe, ShowsTypeCommentsAndNoNuls) {
  auto sauce = readSauce("a\x1a" + kComment + record("Title", '\0', 1));
  ASSERT_TRUE(sauce);
  const std::string text = describeSauce(*sauce);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_NE(text.find("  title:  Title\n"), std::string::npos);
  EXPECT_NE(text.find("  type:   character: ANSI\n"), std::string::npos);
  EXPECT_NE(text.find("  note:   hello\n"), std::string::npos);
}

}  // namespace
}  // namespace lvn
