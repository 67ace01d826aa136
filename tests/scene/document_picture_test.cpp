#include "scene/document_picture.h"

#include <gtest/gtest.h>

#include <set>

#include "program/ansi/display_adapter.h"
#include "program/ansi/document.h"

namespace lvn {
namespace {

class DocumentPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row 1: 'X' blinking yellow on red, then a full block in light cyan on blue; 30 rows.
    std::string text = "\x1b[5;1;33;41mX\x1b[0;1;36;44m\xdb\x1b[0m\r\n";
    for (int i = 0; i < 29; ++i) text += "x\r\n";
    loadAnsiText(text);
  }
  void TearDown() override {
    releaseDocument();
    resetMachine();
    resetDisplayAdapter();
  }
  static std::set<std::uint32_t> colors(const RgbImage& image) {
    return {image.pixels.begin(), image.pixels.end()};
  }
};

TEST_F(DocumentPictureTest, EveryRowSixteenPixelsHighBlinkShown) {
  ASSERT_GE(document().lastRow, 30);
  const RgbImage image = documentPicture({});
  EXPECT_EQ(image.width, 720);
  EXPECT_EQ(image.height, 16 * document().lastRow);
  EXPECT_EQ(image.at(0, 0), 0xAA0000u) << "red background";
  // The blinking letter is drawn in its shown half: yellow pixels exist in cell 1.
  bool yellow = false;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) yellow |= image.at(x, y) == 0xFFFF55u;
  }
  EXPECT_TRUE(yellow);
}

TEST_F(DocumentPictureTest, OptionsChangeTheColoursAsTheViewerWould) {
  DocumentPictureOptions bright;
  bright.blinkAsBlinking = false;
  EXPECT_EQ(documentPicture(bright).at(0, 0), 0xFF5555u) << "bright red background";

  DocumentPictureOptions gray;
  gray.gray = true;
  const RgbImage grayImage = documentPicture(gray);
  for (std::uint32_t color : colors(grayImage)) {
    EXPECT_EQ(color >> 16, color & 0xFF) << std::hex << color;
    EXPECT_EQ(color >> 8 & 0xFF, color & 0xFF) << std::hex << color;
  }
  EXPECT_EQ(grayImage.at(0, 0), 0x393939u) << "red (42, 0, 0) as gray 14";

  DocumentPictureOptions plain;
  plain.plain = true;
  EXPECT_EQ(colors(documentPicture(plain)), (std::set<std::uint32_t>{0x000000, 0xAAAAAA}));

  DocumentPictureOptions narrow;
  narrow.ninthColumn = false;
  narrow.scale = 2;
  const RgbImage narrowImage = documentPicture(narrow);
  EXPECT_EQ(narrowImage.width, 1280);
  EXPECT_EQ(narrowImage.height, 32 * document().lastRow);
  // The full block in column 2 starts right after 8 (not 9) scaled pixels.
  EXPECT_EQ(narrowImage.at(16, 0), 0x55FFFFu);
  EXPECT_EQ(narrowImage.at(15, 0), 0xAA0000u);
}

}  // namespace
}  // namespace lvn
