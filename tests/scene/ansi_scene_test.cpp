// The scene ANSI loader: layout (line ends, wrapping, positioning), colours and SAUCE.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scene/scene_file.h"

namespace lvn {
namespace {

// A SAUCE record for a character file: width, flags, font.
std::string sauceRecord(int width, int flags = 0, std::string font = "", int commentLines = 0) {
  // Builds the 128-byte SAUCE layout: id and version, then title 35, author 20, group 20 and date
  // 8, then four bytes of file size left zero.
  std::string record = "SAUCE00";
  record += std::string(35, ' ') + std::string(20, ' ') + std::string(20, ' ') + "20240101";
  record += std::string(4, '\0');
  record += '\x01';  // character
  record += '\x01';  // ANSI
  // The width goes in the first info field, low byte first, so 132 becomes 0x84 then 0x00.
  record += static_cast<char>(width & 0xFF);
  record += static_cast<char>(width >> 8);
  // The other three info fields stay zero.
  record += std::string(6, '\0');
  record += static_cast<char>(commentLines);
  // Bit 0 of the flags byte asks for ice colours, as the colour cases use.
  record += static_cast<char>(flags);
  // The font name fills the last 22 bytes, padded with zeros.
  font.resize(22, '\0');
  return record + font;
}

// row and column are zero-based, as picture.at takes them.
struct LayoutCase {
  const char* name;
  std::string text;
  int width;  // SAUCE width; 0: no SAUCE
  int columns;
  int rows;
  int row;  // where the glyph 'X' must be
  int column;
};

// Cases print as their names.
void PrintTo(const LayoutCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class AnsiLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AnsiLayout, PlacesTheGlyph) {
  const LayoutCase& c = GetParam();
  std::optional<SauceRecord> sauce;
  // A width of 0 passes no SAUCE, which leaves 80 columns.
  if (c.width != 0) sauce = readSauce(sauceRecord(c.width));
  const CellPicture picture = loadAnsiScene(c.text, sauce);
  EXPECT_EQ(picture.columns, c.columns);
  EXPECT_EQ(picture.rows, c.rows);
  ASSERT_LT(c.row, picture.rows);
  EXPECT_EQ(picture.at(c.row, c.column).glyph, 'X');
}

// NoLineLengthLimit: 300 'a's wrap every 80 columns, so 'X' at index 300 lands on row 3, column
// 60, using four rows. UpDownBack: after "abc" and two line ends the cursor is on row 2. Up two,
// forward three, down one and back one then put 'X' at row 1, column 2. Only two rows are counted
// because nothing is drawn on row 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiLayout,
    ::testing::Values(
        LayoutCase{"CrLf", "a\r\nX", 0, 80, 2, 1, 0}, LayoutCase{"Lf", "a\nb\nX", 0, 80, 3, 2, 0},
        LayoutCase{"LoneCrEndsLinesWithoutLf", "a\rb\rX", 0, 80, 3, 2, 0},
        LayoutCase{"LoneCrIgnoredBesideLf", "ab\rX\r\nc", 0, 80, 2, 0, 2},
        LayoutCase{"NoLineLengthLimit", std::string(300, 'a') + "X", 0, 80, 4, 3, 60},
        LayoutCase{"WrapsAtSauceWidth", std::string(132, 'a') + "X", 132, 132, 2, 1, 0},
        LayoutCase{"FullLineThenCrLfLeavesABlankRow", std::string(80, 'a') + "\r\nX", 0, 80, 3, 2,
                   0},
        LayoutCase{"SauceWidthZeroIs80", std::string(80, 'a') + "X", 0, 80, 2, 1, 0},
        LayoutCase{"RowsAsUsedNotPadded", "X\r\n\r\n\r\n", 0, 80, 1, 0, 0},
        LayoutCase{"Position", "\x1b[3;5HX", 0, 80, 3, 2, 4},
        LayoutCase{"PositionF", "\x1b[2;79fX", 0, 80, 2, 1, 78},
        LayoutCase{"ForwardStopsAtTheLastColumn", "\x1b[200CX", 0, 80, 1, 0, 79},
        LayoutCase{"UpDownBack", "abc\r\n\r\n\x1b[2A\x1b[3C\x1b[1B\x1b[DX", 0, 80, 2, 1, 2},
        LayoutCase{"SaveRestore", "\x1b[s\x1b[5Bq\x1b[uX", 0, 80, 6, 0, 0},
        LayoutCase{"DecSaveRestore",
                   "ab\x1b"
                   "7\r\nq\x1b"
                   "8X",
                   0, 80, 2, 0, 2},
        LayoutCase{"ClearStartsAgain", "a\r\nb\r\nc\x1b[2JX", 0, 80, 1, 0, 0},
        LayoutCase{"Tab", "a\tX", 0, 80, 1, 0, 8},
        LayoutCase{"MusicNotShown", "\x1b[MFT120 L8 CDE\x0eX", 0, 80, 1, 0, 0},
        LayoutCase{"EndsAtSub", "X\x1a\r\nzzz", 0, 80, 1, 0, 0},
        LayoutCase{"PrivateModesIgnored", "\x1b[?7h\x1b[?25lX", 0, 80, 1, 0, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// foreground and background are the expected RGB values. ice sets bit 0 of the SAUCE flags.
struct ColorCase {
  const char* name;
  std::string text;
  bool ice;
  std::uint32_t foreground;
  std::uint32_t background;
  bool blink;
};

// Cases print as their names.
void PrintTo(const ColorCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class AnsiColors : public ::testing::TestWithParam<ColorCase> {};

TEST_P(AnsiColors, ColoursTheGlyph) {
  const ColorCase& c = GetParam();
  // ice travels through the SAUCE flags, so the same text can be tried with and without it.
  const auto sauce = readSauce(sauceRecord(80, c.ice ? 1 : 0));
  const CellPicture picture = loadAnsiScene(c.text + "X", sauce);
  const PictureCell& cell = picture.at(0, 0);
  EXPECT_EQ(cell.foreground, c.foreground);
  EXPECT_EQ(cell.background, c.background);
  EXPECT_EQ(cell.blink, c.blink);
}

// Basic colours follow PC palette order, with bold adding 8. Red 31 is 4, so bold red is 12, and
// blue 44 is 1. With ice, blink on 41 becomes background 4 + 8 = 12 instead of blinking.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiColors,
    ::testing::Values(
        ColorCase{"Default", "", false, paletteColor(7), paletteColor(0), false},
        ColorCase{"BoldRedOnBlue", "\x1b[1;31;44m", false, paletteColor(12), paletteColor(1),
                  false},
        ColorCase{"BlinkWithoutIce", "\x1b[5;41m", false, paletteColor(7), paletteColor(4), true},
        ColorCase{"BlinkWithIceIsBrightBackground", "\x1b[5;41m", true, paletteColor(7),
                  paletteColor(12), false},
        ColorCase{"IceSwitchedOnInTheFile", "\x1b[?33h\x1b[5;41m", false, paletteColor(7),
                  paletteColor(12), false},
        ColorCase{"InverseKeepsBoldOnTheForeground", "\x1b[1;7;31;42m", false, paletteColor(10),
                  paletteColor(4), false},
        ColorCase{"ResetBetween", "\x1b[1;33m\x1b[0m", false, paletteColor(7), paletteColor(0),
                  false},
        ColorCase{"AixtermBright", "\x1b[93;104m", false, paletteColor(14), paletteColor(9), false},
        ColorCase{"Xterm256Low", "\x1b[38;5;1;48;5;12m", false, paletteColor(4), paletteColor(9),
                  false},
        ColorCase{"Xterm256Cube", "\x1b[38;5;196m", false, 0xFF0000u, paletteColor(0), false},
        ColorCase{"Xterm256Gray", "\x1b[48;5;232m", false, paletteColor(7), 0x080808u, false},
        ColorCase{"TrueColor", "\x1b[38;2;1;2;3;48;2;250;251;252m", false, 0x010203u, 0xFAFBFCu,
                  false},
        ColorCase{"TrueColorThenBasic", "\x1b[38;2;1;2;3;44m", false, 0x010203u, paletteColor(1),
                  false},
        ColorCase{"PabloForeground", "\x1b[1;10;20;30t", false, 0x0A141Eu, paletteColor(0), false},
        ColorCase{"PabloBackground", "\x1b[0;255;128;0t", false, paletteColor(7), 0xFF8000u,
                  false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(AnsiScene, EraseLineTakesTheBackground) {
  // The cursor moves to column index 2 of the first row, the background turns blue, and
  // erase-to-end blanks from there on. 'b' at index 1 survives, while the erased cells up to
  // column 79 take the blue background.
  const CellPicture picture = loadAnsiScene("abcdef\x1b[1;3H\x1b[44m\x1b[K", std::nullopt);
  EXPECT_EQ(picture.at(0, 1).glyph, 'b');
  EXPECT_EQ(picture.at(0, 2).glyph, ' ');
  EXPECT_EQ(picture.at(0, 79).background, paletteColor(1));
}

TEST(AnsiScene, RefusesWhatIsTooBig) {
  // 65535 columns in SAUCE, and rows past the bound: an error, never a silent cut.
  EXPECT_THROW(loadAnsiScene("x", readSauce(sauceRecord(65535))), SceneError);
  // The 1-based row kMaxSceneRows + 1 lies one past the bound.
  EXPECT_THROW(loadAnsiScene("\x1b[" + std::to_string(kMaxSceneRows + 1) + "HX", std::nullopt),
               SceneError);
  // kMaxSceneRows * 80 characters fill exactly the allowed rows at 80 columns; one more wraps onto
  // a row past them.
  const std::string tall(static_cast<std::size_t>(kMaxSceneRows) * 80 + 1, 'x');
  EXPECT_THROW(loadAnsiScene(tall, std::nullopt), SceneError);
  EXPECT_NO_THROW(
      loadAnsiScene(std::string(static_cast<std::size_t>(kMaxSceneRows) * 80, 'x'), std::nullopt));
}

TEST(SceneFile, AppliesSauce) {
  // The comment block is "COMNT" followed by one 64-character line: the 19-character text padded
  // with 45 spaces. The record's comment count of 1 says how many lines precede it.
  const std::string comment = "COMNT" + std::string("Drawn for the party") + std::string(45, ' ');
  // Under the SAUCE flags layout, 0x01 is ice, 0x04 is letter spacing 9 and 0x08 is legacy aspect.
  // The 0x1A byte ends the drawing after 'X'.
  const std::string file =
      "\x1b[31mX\x1a" + comment + sauceRecord(40, 0x01 | 0x04 | 0x08, "IBM VGA50 866", 1);
  const SceneFile scene = loadSceneFile(file, "art.ans");
  EXPECT_EQ(scene.format, SceneFormat::kAnsi);
  EXPECT_EQ(scene.picture.columns, 40);
  EXPECT_EQ(scene.picture.rows, 1) << "the comment block and SAUCE are not drawn";
  EXPECT_EQ(scene.picture.letterSpacing, 9);
  EXPECT_TRUE(scene.picture.legacyAspect);
  ASSERT_TRUE(scene.picture.font);
  EXPECT_EQ(scene.picture.font->height, 8);
  ASSERT_TRUE(scene.sauce);
  // The comment comes back with its padding spaces trimmed.
  EXPECT_EQ(scene.sauce->comments, std::vector<std::string>{"Drawn for the party"});
  EXPECT_TRUE(scene.notes.empty());
}

TEST(SceneFile, FontsNoPackageSuppliesAreNoted) {
  // A font name with no font supplied leaves the font empty and adds one note that names it.
  const SceneFile scene = loadSceneFile("X\x1a" + sauceRecord(80, 0, "Amiga Topaz 2+"), "a.ans");
  EXPECT_FALSE(scene.picture.font);
  ASSERT_EQ(scene.notes.size(), 1u);
  EXPECT_NE(scene.notes[0].find("Amiga Topaz 2+"), std::string::npos);
}

}  // namespace
}  // namespace lvn
