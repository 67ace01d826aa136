// A CellPicture drawn as pixels: cell sizes, the ninth column, stretching and exact colours.
#include "picture/cell_raster.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "picture/raster/scene_fonts.h"

namespace lvn {
namespace {

// width and height are the expected pixel size of the 10 by 3 cell picture. For Vga9 that is 10 ×
// 9 = 90 wide and 3 × 16 = 48 high; stretching turns the 48 lines into 64, and scale 2 doubles
// both sizes.
struct SizeCase {
  const char* name;
  int spacing;
  int fontHeight;  // 16: the built-in font
  bool stretch;
  int scale;
  int width;
  int height;
};

// Cases print as their names.
void PrintTo(const SizeCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class CellRasterSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CellRasterSize, CellsOfTheAskedSize) {
  const SizeCase& c = GetParam();
  // blankCellPicture takes columns first and then rows.
  CellPicture picture = blankCellPicture(10, 3);
  picture.letterSpacing = c.spacing;
  // For 16-line cases the picture keeps its default font and draws with the built-in one.
  if (c.fontHeight != 16) picture.font = codePageFont(c.fontHeight, 437);
  CellRasterOptions options;
  options.stretchToDos = c.stretch;
  options.scale = c.scale;
  const PictureLines lines = cellPictureLines(picture, options);
  EXPECT_EQ(lines.width, c.width);
  EXPECT_EQ(lines.height, c.height);
  const RgbImage image = linesToImage(lines);
  EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
}

// The name lambda turns each case's name into the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, CellRasterSize,
                         ::testing::Values(SizeCase{"Vga8", 8, 16, false, 1, 80, 48},
                                           SizeCase{"Vga9", 9, 16, false, 1, 90, 48},
                                           SizeCase{"Vga50", 8, 8, false, 1, 80, 24},
                                           SizeCase{"Ega", 8, 14, false, 1, 80, 42},
                                           SizeCase{"StretchedToDos", 9, 16, true, 1, 90, 64},
                                           SizeCase{"Scaled", 8, 16, false, 2, 160, 96}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CellRaster, ExactColoursAndThePalette) {
  CellPicture picture = blankCellPicture(2, 1);
  // Cell (0, 0) has an exact 24-bit foreground. Cell (0, 1) blinks, with palette colour 14 in
  // front of an exact background.
  picture.at(0, 0) = {0xDB, 0x123456, paletteColor(1), false};
  picture.at(0, 1) = {0xDB, paletteColor(14), 0xFEDCBA, true};
  const RgbImage image = linesToImage(cellPictureLines(picture, {}));
  // Pixel (3, 8) lies inside the first cell's full block 0xDB, so it shows that cell's foreground.
  EXPECT_EQ(image.at(3, 8), 0x123456u) << "24-bit colour kept exactly";
  // x = 11 falls in the second cell, which covers pixels 8 to 15, so the pixel shows palette
  // colour 14, 0xFFFF55.
  EXPECT_EQ(image.at(11, 8), 0xFFFF55u) << "a blinking cell in its shown half";
  CellRasterOptions hidden;
  hidden.blinkPhaseShown = false;
  EXPECT_EQ(linesToImage(cellPictureLines(picture, hidden)).at(11, 8), 0xFEDCBAu);

  // More than 256 colours: direct pixels, no palette.
  CellPicture many = blankCellPicture(300, 1);
  for (int c = 0; c < 300; ++c) many.at(0, c).background = static_cast<std::uint32_t>(c);
  const PictureLines lines = cellPictureLines(many, {});
  EXPECT_TRUE(lines.colors.empty());
  // Cell 299 starts at x = 299 × 8, and its background value, 299, is written out unchanged.
  EXPECT_EQ(linesToImage(lines).at(299 * 8, 0), 299u);
  // The four colours are 0x123456, palette colours 1 and 14, and 0xFEDCBA.
  EXPECT_EQ(cellPictureLines(picture, {}).colors.size(), 4u);
}

TEST(CellRaster, NinthColumnRepeatsLineDrawingOnly) {
  CellPicture picture = blankCellPicture(2, 1);
  picture.letterSpacing = 9;
  picture.at(0, 0).glyph = 0xC4;  // ─
  picture.at(0, 1).glyph = 0xDB;  // █ is 0xDB: inside 0xC0-0xDF too
  const RgbImage image = linesToImage(cellPictureLines(picture, {}));
  const std::uint32_t gray = 0xAAAAAA;
  std::set<std::uint32_t> ninth;
  // x = 8 is the ninth pixel of the first cell, the one that the 9-pixel spacing adds.
  for (int y = 0; y < 16; ++y) ninth.insert(image.at(8, y));
  EXPECT_TRUE(ninth.contains(gray)) << "the line continues into the ninth column";
  CellPicture letters = blankCellPicture(1, 1);
  letters.letterSpacing = 9;
  letters.at(0, 0).glyph = 0xB3;  // │ lies outside the range: its ninth column stays blank
  const RgbImage other = linesToImage(cellPictureLines(letters, {}));
  // The ninth column of 0xB3 stays 0 because the blank picture's background is black.
  for (int y = 0; y < 16; ++y) EXPECT_EQ(other.at(8, y), 0u);
}

// The 4-bit lines the PNG writer takes are `line`'s indices packed two a byte, for every cell
// width, font height, stretch and scale (an odd number of 9-pixel cells ends in half a byte),
// with hidden blinking, glyphs past the font, and 24-bit colours among the 16.
TEST(CellRaster, PackedLinesAreTheLinesPacked) {
  CellPicture picture = blankCellPicture(5, 3);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 5; ++column) {
      const int n = row * 5 + column;
      // The glyphs run from 0xB0 in steps of 3 up to 0xDA, so they reach into the line-drawing
      // block. Both colours come from the first 15 palette entries, and every fourth cell blinks.
      picture.at(row, column) = {static_cast<std::uint16_t>(0xB0 + n * 3), paletteColor(n % 15),
                                 paletteColor((n * 7 + 3) % 15), n % 4 == 0};
    }
  }
  picture.at(1, 2).glyph = 400;  // past a 256-glyph font: drawn blank
  picture.at(2, 4).foreground = 0x123456;
  for (const int spacing : {8, 9}) {
    for (const int fontHeight : {16, 8}) {
      for (const bool stretch : {false, true}) {
        for (const int scale : {1, 3}) {
          picture.letterSpacing = spacing;
          picture.font = fontHeight == 16 ? std::nullopt : codePageFont(fontHeight, 437);
          CellRasterOptions options;
          options.stretchToDos = stretch;
          options.scale = scale;
          // Scale 3 draws blinking cells in their hidden half, so each phase is covered.
          options.blinkPhaseShown = scale == 1;
          const PictureLines lines = cellPictureLines(picture, options);
          ASSERT_TRUE(lines.packedLine);
          std::vector<std::uint32_t> indices(static_cast<std::size_t>(lines.width));
          // Two indices fit in each byte, rounded up. Five 9-pixel cells give 45 pixels, which
          // pack into 23 bytes, and the last low half stays empty.
          std::vector<std::uint8_t> packed((indices.size() + 1) / 2);
          for (int y = 0; y < lines.height; ++y) {
            lines.line(y, indices.data());
            std::vector<std::uint8_t> expected(packed.size());
            for (std::size_t x = 0; x < indices.size(); ++x) {
              // Even pixels go to the high half of the byte and odd pixels to the low half.
              expected[x / 2] |= static_cast<std::uint8_t>(indices[x] << (x % 2 == 0 ? 4 : 0));
            }
            lines.packedLine(y, packed.data());
            ASSERT_EQ(packed, expected)
                << "line " << y << ", " << spacing << "-pixel cells, font " << fontHeight
                << ", scale " << scale << (stretch ? ", stretched" : "");
          }
        }
      }
    }
  }
  // The 15 palette colours plus 0x123456 already make 16, so 0x010203 pushes the count past the
  // 4-bit limit.
  picture.at(0, 0).background = 0x010203;  // a 17th colour: 8-bit pixels, no packed lines
  EXPECT_FALSE(cellPictureLines(picture, {}).packedLine);
}

TEST(SceneFonts, NamesToFonts) {
  EXPECT_FALSE(sceneFontForName("IBM VGA").font);
  // Plain "IBM VGA" gives no font of its own, so the built-in font is used, and leaves standIn
  // empty.
  EXPECT_TRUE(sceneFontForName("IBM VGA").standIn.empty());
  EXPECT_EQ(sceneFontForName("IBM VGA50").font->height, 8);
  EXPECT_EQ(sceneFontForName("IBM EGA").font->height, 14);
  EXPECT_EQ(sceneFontForName("IBM EGA43").font->height, 8);
  const auto cyrillic = sceneFontForName("IBM VGA 866");
  ASSERT_TRUE(cyrillic.font);
  // 866's 0x80 is Cyrillic А, drawn like a Latin A; 437's 0x80 is Ç.
  const auto& vga = sceneVgaFont();
  // Each glyph takes 16 bytes, so glyph g begins at g × 16.
  EXPECT_TRUE(std::equal(cyrillic.font->bitmaps.begin() + 0x80 * 16,
                         cyrillic.font->bitmaps.begin() + 0x81 * 16,
                         vga.bitmaps.begin() + 'A' * 16));
  EXPECT_FALSE(sceneFontForName("Amiga Topaz 1").standIn.empty());
  // An unknown code page number still gives a non-empty standIn.
  EXPECT_FALSE(sceneFontForName("IBM VGA 9999").standIn.empty());
}

}  // namespace
}  // namespace lvn
