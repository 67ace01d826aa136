// A CellPicture drawn as pixels: cell sizes, the ninth column, stretching and exact colours.
#include "picture/cell_raster.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "picture/raster/scene_fonts.h"

namespace lvn {
namespace {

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
  CellPicture picture = blankCellPicture(10, 3);
  picture.letterSpacing = c.spacing;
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
  picture.at(0, 0) = {0xDB, 0x123456, paletteColor(1), false};
  picture.at(0, 1) = {0xDB, paletteColor(14), 0xFEDCBA, true};
  const RgbImage image = linesToImage(cellPictureLines(picture, {}));
  EXPECT_EQ(image.at(3, 8), 0x123456u) << "24-bit colour kept exactly";
  EXPECT_EQ(image.at(11, 8), 0xFFFF55u) << "a blinking cell in its shown half";
  CellRasterOptions hidden;
  hidden.blinkPhaseShown = false;
  EXPECT_EQ(linesToImage(cellPictureLines(picture, hidden)).at(11, 8), 0xFEDCBAu);

  // More than 256 colours: direct pixels, no palette.
  CellPicture many = blankCellPicture(300, 1);
  for (int c = 0; c < 300; ++c) many.at(0, c).background = static_cast<std::uint32_t>(c);
  const PictureLines lines = cellPictureLines(many, {});
  EXPECT_TRUE(lines.colors.empty());
  EXPECT_EQ(linesToImage(lines).at(299 * 8, 0), 299u);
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
  for (int y = 0; y < 16; ++y) ninth.insert(image.at(8, y));
  EXPECT_TRUE(ninth.contains(gray)) << "the line continues into the ninth column";
  CellPicture letters = blankCellPicture(1, 1);
  letters.letterSpacing = 9;
  letters.at(0, 0).glyph = 0xB3;  // │ lies outside the range: its ninth column stays blank
  const RgbImage other = linesToImage(cellPictureLines(letters, {}));
  for (int y = 0; y < 16; ++y) EXPECT_EQ(other.at(8, y), 0u);
}

TEST(SceneFonts, NamesToFonts) {
  EXPECT_FALSE(sceneFontForName("IBM VGA").font);
  EXPECT_TRUE(sceneFontForName("IBM VGA").standIn.empty());
  EXPECT_EQ(sceneFontForName("IBM VGA50").font->height, 8);
  EXPECT_EQ(sceneFontForName("IBM EGA").font->height, 14);
  EXPECT_EQ(sceneFontForName("IBM EGA43").font->height, 8);
  const auto cyrillic = sceneFontForName("IBM VGA 866");
  ASSERT_TRUE(cyrillic.font);
  // 866's 0x80 is Cyrillic А, drawn like a Latin A; 437's 0x80 is Ç.
  const auto& vga = sceneVgaFont();
  EXPECT_TRUE(std::equal(cyrillic.font->bitmaps.begin() + 0x80 * 16,
                         cyrillic.font->bitmaps.begin() + 0x81 * 16,
                         vga.bitmaps.begin() + 'A' * 16));
  EXPECT_FALSE(sceneFontForName("Amiga Topaz 1").standIn.empty());
  EXPECT_FALSE(sceneFontForName("IBM VGA 9999").standIn.empty());
}

}  // namespace
}  // namespace lvn
