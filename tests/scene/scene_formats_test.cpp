// The scene formats other than ANSI, each read from small files made here byte by byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scene/scene_file.h"

namespace lvn {
namespace {

using namespace std::string_literals;

// Builds small files for each scene format other than ANSI and runs them through three
// parameterised suites. Each loader must give the expected size and cells, and each malformed
// input must throw a SceneError whose message contains a given cause. detectSceneFormat must pick
// the expected format from content, SAUCE record and file name. One Loader type and one LoadCase
// table cover BIN, XBin, ArtWorx, iCE Draw, TundraDraw, PCBoard, plain text and DIZ. Palette
// formats state colours as indices through vga, while TundraDraw cells state 24-bit colours
// through cell; word writes 16 bits little-endian.
std::string word(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}
// TundraDraw moves and colours are 32-bit, most significant byte first, so bigLong(78) is 00 00 00
// 4E.
std::string bigLong(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16 & 0xFF),
          static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)};
}
std::string repeated(std::size_t count, char c) {
  return std::string(count, c);
}

// Only data type, file type, width and flags are set; every other field keeps its default.
SauceRecord sauceOf(std::uint8_t dataType, std::uint8_t fileType, std::uint16_t width = 0,
                    std::uint8_t flags = 0) {
  SauceRecord sauce;
  sauce.dataType = dataType;
  sauce.fileType = fileType;
  sauce.width = width;
  sauce.flags = flags;
  return sauce;
}

// A 16-colour palette of 6-bit values where colour i is (i, 2i, 63 - i).
std::string rampPalette() {
  std::string palette;
  for (int i = 0; i < 16; ++i)
    palette += {static_cast<char>(i), static_cast<char>(2 * i), static_cast<char>(63 - i)};
  return palette;
}
// Widens a 6-bit level to 8 bits by shifting left two and copying its top two bits below, so 63
// becomes 255. rampColor(9) is (9, 18, 54), which gives 0x2449DB.
std::uint32_t rampColor(int i) {
  auto level = [](int six) { return static_cast<std::uint32_t>(six << 2 | six >> 4); };
  return level(i) << 16 | level(2 * i) << 8 | level(63 - i);
}

using Loader = std::function<CellPicture(std::string_view, const std::optional<SauceRecord>&)>;

struct Cell {
  int row;
  int column;
  PictureCell expected;
};
PictureCell cell(std::uint16_t glyph, std::uint32_t foreground, std::uint32_t background,
                 bool blink = false) {
  return {glyph, foreground, background, blink};
}
// Colours are given as palette indices and turned into RGB by paletteColor, so the cases follow
// whatever that palette holds.
PictureCell vga(std::uint16_t glyph, int foreground, int background, bool blink = false) {
  return cell(glyph, paletteColor(foreground), paletteColor(background), blink);
}

// Cells not listed are only counted through the size assertion; more, when set, checks fields such
// as spacing, palette and font.
struct LoadCase {
  std::string name;
  Loader load;
  std::string content;
  std::optional<SauceRecord> sauce;
  int columns;
  int rows;
  std::vector<Cell> cells;
  std::function<void(const CellPicture&)> more = nullptr;
};

// Width and height are 16-bit words, followed by the font height and the flags; rest carries
// palette, font and image in that order. The cases use 0x01 palette, 0x02 font, 0x04 compression,
// 0x08 non-blink and 0x10 512 glyphs.
std::string xbin(int width, int height, int fontHeight, int flags, const std::string& rest) {
  return "XBIN\x1a"s + word(width) + word(height) + static_cast<char>(fontHeight) +
         static_cast<char>(flags) + rest;
}
// ArtWorx: version, 64-entry palette where entry e is (e, e, e), font, image.
std::string artworx(const std::string& image) {
  std::string palette;
  for (int entry = 0; entry < 64; ++entry) palette += repeated(3, static_cast<char>(entry));
  // Before the image come 1 + 192 + 4096 = 4289 bytes, so ArtworxCutInFont, cut at 3000, stops
  // inside the font.
  return "\x01"s + palette + repeated(4096, '\x55') + image;
}
// The edges are left, top, right and bottom, with top and bottom zero. The width is right minus
// left plus one, so (0, 3) gives 4 columns and (0, 40000) the 40001 of IceDrawTooWide.
std::string iceDraw(int x1, int x2, const std::string& image) {
  return "\x04"
         "1.4"s +
         word(x1) + word(0) + word(x2) + word(0) + image + repeated(4096, '\x0f') + rampPalette();
}
// In the Tundra cases 0x06 sets foreground then background, 0x02 the foreground, 0x04 the
// background, and 0x01 moves to a 0-based row then column. Other bytes are glyphs that wrap after
// column 79. A colour's top byte is dropped, so 0xFF010203 shows as 0x010203.
const std::string kTundra = "\x18TUNDRA24";

std::vector<LoadCase> loadCases() {
  // Without SAUCE a BIN is 160 columns wide. 'A' in 0x1F plus 320 bytes of 'B' makes 161 cells and
  // two rows: 'B' in 0x42 (2 on 4) starts row 1, and the unfilled rest is blank, 7 on 0.
  std::vector<LoadCase> cases;
  // BIN
  cases.push_back({"BinWithoutSauceIs160Wide",
                   loadBinaryScene,
                   "A\x1f" + repeated(320, 'B'),
                   std::nullopt,
                   160,
                   2,
                   {{0, 0, vga('A', 15, 1)}, {1, 0, vga('B', 2, 4)}, {1, 1, vga(' ', 7, 0)}}});
  // Data type 5 takes its width from the file type doubled: 40 gives 80 columns, and 640 bytes
  // make 320 cells, four rows.
  cases.push_back({"BinWidthFromSauceFileType",
                   loadBinaryScene,
                   repeated(4 * 80 * 2, '\x07'),
                   sauceOf(5, 40),
                   80,
                   4,
                   {{3, 79, vga(7, 7, 0)}}});
  // With file type 0 the SAUCE width 2 applies. Without iCE flags, 0x9C is foreground 12 (low
  // nibble), background 1 (bits 4 to 6) and blinking (bit 7).
  cases.push_back({"BinWidthFromTInfo1WhenFileTypeIsZero",
                   loadBinaryScene,
                   "a\x9c"
                   "b\x07"
                   "c\x07",
                   sauceOf(5, 0, 2),
                   2,
                   2,
                   {{0, 0, vga('a', 12, 1, true)}, {1, 0, vga('c', 7, 0)}}});
  // A character record also gives a BIN its width: 8 bytes of 'x' make four cells of 0x78, 8 on 7,
  // over two rows.
  cases.push_back({"BinWidthFromTInfo1OfACharacterRecord",
                   loadBinaryScene,
                   repeated(8, 'x'),
                   sauceOf(1, 1, 2),
                   2,
                   2,
                   {{1, 1, vga('x', 8, 7)}}});
  // Flags 0x03 turn the same 0x9C into background 9 without blinking and set 8-pixel spacing.
  cases.push_back({"BinIceColoursFromSauce",
                   loadBinaryScene,
                   "a\x9c",
                   sauceOf(5, 1, 0, 0x03),
                   2,
                   1,
                   {{0, 0, vga('a', 12, 9)}},
                   [](const CellPicture& p) { EXPECT_EQ(p.letterSpacing, 8); }});
  // 'ab' is one cell, 'a' in 0x62; flags 0x04 and 0x08 give 9-pixel spacing and the legacy aspect.
  cases.push_back({"BinLetterSpacingAndAspectFromSauce",
                   loadBinaryScene,
                   "ab",
                   sauceOf(5, 1, 0, 0x04 | 0x08),
                   2,
                   1,
                   {{0, 0, vga('a', 2, 6)}},
                   [](const CellPicture& p) {
                     EXPECT_EQ(p.letterSpacing, 9);
                     EXPECT_TRUE(p.legacyAspect);
                   }});
  // XBin
  cases.push_back({"XBinRawImage",
                   loadXBinScene,
                   xbin(2, 2, 16, 0,
                        "a\x1f"
                        "b\x9c"
                        "cdef"),
                   std::nullopt,
                   2,
                   2,
                   {{0, 0, vga('a', 15, 1)},
                    {0, 1, vga('b', 12, 1, true)},
                    {1, 1, vga('e', 'f' & 15, 'f' >> 4 & 7)}},
                   [](const CellPicture& p) { EXPECT_FALSE(p.font); }});
  // Without the font flag, glyphHeight follows the header's font height.
  cases.push_back({"XBinWithoutFontTakesTheBiosFontOfItsHeight",
                   loadXBinScene,
                   xbin(1, 1, 8, 0, "a\x07"),
                   std::nullopt,
                   1,
                   1,
                   {{0, 0, vga('a', 7, 0)}},
                   [](const CellPicture& p) { EXPECT_EQ(p.glyphHeight(), 8); }});
  // Flag 0x10 without a font does not split glyphs: 0x0C keeps glyph 'A' and foreground 12.
  cases.push_back({"XBin512FlagWithoutAFontIs256Glyphs",
                   loadXBinScene,
                   xbin(1, 1, 8, 0x10, "A\x0c"),
                   std::nullopt,
                   1,
                   1,
                   {{0, 0, vga('A', 12, 0)}}});
  // A compressed byte's top two bits choose raw, character, attribute or both, and its low six
  // bits hold the count less one. So 0x01, 0x41, 0x81 and 0xC1 each cover two cells of the
  // eight-wide row.
  cases.push_back({"XBinCompressionAllFourRuns",
                   loadXBinScene,
                   xbin(8, 1, 16, 0x04,
                        "\x01"
                        "a\x01"
                        "b\x02"  // 2 raw cells
                        "\x41"
                        "c\x03\x04"  // character run: 'c' in two attributes
                        "\x81\x05"
                        "de"  // attribute run: two characters in 0x05
                        "\xc1"
                        "f\x06"s),  // both: 'f' in 0x06 twice
                   std::nullopt,
                   8,
                   1,
                   {{0, 0, vga('a', 1, 0)},
                    {0, 1, vga('b', 2, 0)},
                    {0, 2, vga('c', 3, 0)},
                    {0, 3, vga('c', 4, 0)},
                    {0, 4, vga('d', 5, 0)},
                    {0, 5, vga('e', 5, 0)},
                    {0, 6, vga('f', 6, 0)},
                    {0, 7, vga('f', 6, 0)}}});
  // Runs are counted per row: 0xC1 fills row 0's two cells exactly, and the next run starts at row
  // 1, column 0.
  cases.push_back({"XBinRunsStartAfreshEachRow",
                   loadXBinScene,
                   xbin(2, 2, 16, 0x04,
                        "\xc1"
                        "x\x07"
                        "\xc1"
                        "y\x70"s),
                   std::nullopt,
                   2,
                   2,
                   {{0, 1, vga('x', 7, 0)}, {1, 0, vga('y', 0, 7)}}});
  // The 48-byte palette and 2048-byte font come before the image. With non-blink set, 0xF1 is 1 on
  // 15 and does not blink, whereas 0x9C blinks in XBinRawImage.
  cases.push_back(
      {"XBinPaletteFontAndNonBlink",
       loadXBinScene,
       xbin(1, 1, 8, 0x01 | 0x02 | 0x08, rampPalette() + repeated(256 * 8, '\x3c') + "z\xf1"),
       std::nullopt,
       1,
       1,
       {{0, 0, vga('z', 1, 15)}},
       [](const CellPicture& p) {
         EXPECT_EQ(p.palette[0], rampColor(0));
         EXPECT_EQ(p.palette[9], rampColor(9));
         EXPECT_EQ(p.palette[15], rampColor(15));
         ASSERT_TRUE(p.font);
         EXPECT_EQ(p.font->height, 8);
         EXPECT_EQ(p.font->glyphCount, 256);
         EXPECT_EQ(p.font->bitmaps.size(), 256u * 8);
         EXPECT_EQ(p.glyphHeight(), 8);
       }});
  // With a 512-glyph font, foreground bit 3 picks the upper 256 glyphs: 0x0C draws glyph 256 + 'A'
  // in colour 4, and 0x04 draws 'A' in that same colour.
  cases.push_back({"XBin512GlyphsFromForegroundBit3",
                   loadXBinScene,
                   xbin(2, 1, 16, 0x02 | 0x10,
                        repeated(512 * 16, '\x18') + "A\x0c"
                                                     "A\x04"),
                   std::nullopt,
                   2,
                   1,
                   {{0, 0, vga(256 + 'A', 4, 0)}, {0, 1, vga('A', 4, 0)}},
                   [](const CellPicture& p) {
                     ASSERT_TRUE(p.font);
                     EXPECT_EQ(p.font->glyphCount, 512);
                     EXPECT_EQ(p.font->name, "the XBin's own");
                     EXPECT_EQ(p.font->bitmaps.size(), 512u * 16);
                   }});
  // ArtWorx
  cases.push_back({"ArtworxPaletteFontAnd80Columns",
                   loadArtworxScene,
                   artworx("a\x96" + repeated(160, '\x01')),
                   std::nullopt,
                   80,
                   2,
                   {{0, 0, vga('a', 6, 9)}, {1, 0, vga(1, 1, 0)}},
                   [](const CellPicture& p) {
                     // Text colour 6 is drawn through palette entry 20, colour 8 through 56.
                     EXPECT_EQ(p.palette[6], 0x515151u);
                     // Entry 56 widens to 56 << 2 | 56 >> 4 = 227, 0xE3, and entry 20 to 81, 0x51.
                     // The image, 'a' in 0x96 plus 160 bytes, is 81 cells, which is two rows.
                     EXPECT_EQ(p.palette[8], 0xE3E3E3u);
                     ASSERT_TRUE(p.font);
                     EXPECT_EQ(p.font->bitmaps[4095], 0x55);
                   }});
  // iCE Draw
  cases.push_back({"IceDrawRunsAndWidthFromHeader",
                   loadIceDrawScene,
                   iceDraw(0, 3,
                           "a\x9f"
                           "\x01\x00"s +
                               word(6) + "r\x1e"),
                   std::nullopt,
                   4,
                   2,
                   {{0, 0, vga('a', 15, 9)},
                    {0, 1, vga('r', 14, 1)},
                    {1, 2, vga('r', 14, 1)},
                    {1, 3, vga(' ', 7, 0)}},
                   [](const CellPicture& p) {
                     // The image is 'a' in 0x9F, then a run: marker word 1, count 6 and the cell
                     // 'r' in 0x1E. These 7 cells over 4 columns wrap into row 1 and leave its
                     // column 3 blank.
                     EXPECT_EQ(p.palette[5], rampColor(5));
                     ASSERT_TRUE(p.font);
                     EXPECT_EQ(p.font->bitmaps[0], 0x0f);
                   }});
  // The palette's last byte is 0x1A, the value of the mark before a SAUCE record: it stays.
  std::string lastBlue26 = iceDraw(2, 3, "xyz\x00"s);
  // A blue of 26 widens to 104 | 1 = 105, so colour 15 is 0x3C7969 instead of 0x3C79C3.
  lastBlue26.back() = '\x1a';
  // Edges 2 and 3 give 2 columns. 'xyz' and a NUL are two cells: 'x' in 0x79 (9 on 7) and 'z' in
  // 0, black on black.
  cases.push_back({"IceDrawOddLeftEdgeAndPaletteEndingIn1A",
                   loadIceDrawScene,
                   lastBlue26,
                   sauceOf(1, 0),
                   2,
                   1,
                   {{0, 0, vga('x', 9, 7)}, {0, 1, vga('z', 0, 0)}},
                   [](const CellPicture& p) { EXPECT_EQ(p.palette[15], 0x3C7969u); }});
  // TundraDraw
  cases.push_back({"TundraDrawColoursMovesAndWrap",
                   loadTundraDrawScene,
                   kTundra +
                       "\x06"
                       "A"s +
                       bigLong(0x123456) + bigLong(0xFF000000u | 0x010203) + "B" + "\x01"s +
                       bigLong(2) + bigLong(78) +
                       "\x02"
                       "C"s +
                       bigLong(0xABCDEF) + "D" +
                       "\x04"
                       "E"s +
                       bigLong(0x00FF00),
                   std::nullopt,
                   80,
                   4,
                   {{0, 0, cell('A', 0x123456, 0x010203)},
                    {0, 1, cell('B', 0x123456, 0x010203)},
                    {2, 78, cell('C', 0xABCDEF, 0x010203)},
                    {2, 79, cell('D', 0xABCDEF, 0x010203)},
                    {3, 0, cell('E', 0xABCDEF, 0x00FF00)}}});
  // File type 8 with width 2 spreads 'abc' over two rows in 0xAAAAAA on black, as no colour
  // command comes first.
  cases.push_back({"TundraDrawWidthFromSauce",
                   loadTundraDrawScene,
                   kTundra + "abc",
                   sauceOf(1, 8, 2),
                   2,
                   2,
                   {{1, 0, cell('c', 0xAAAAAA, 0)}}});
  // PCBoard
  cases.push_back({"PcBoardColourCodes",
                   loadPcBoardScene,
                   "@X1Fa@XC4b@x12c",
                   std::nullopt,
                   80,
                   1,
                   {{0, 0, vga('a', 15, 1)},
                    {0, 1, vga('b', 4, 4, true)},
                    {0, 2, vga('@', 4, 4, true)},
                    {0, 6, vga('c', 4, 4, true)}}});
  // In PcBoardColourCodes, @X takes two hex digits, background first. Lowercase @x is no code, so
  // '@x12' prints and 'c' lands at column 6. Here SAUCE flags 1 make 0xC4 background 12 without
  // blinking.
  cases.push_back({"PcBoardIceColoursFromSauce",
                   loadPcBoardScene,
                   "@XC4b",
                   sauceOf(1, 4, 0, 1),
                   80,
                   1,
                   {{0, 0, vga('b', 4, 12)}}});
  // @CLS@ removes 'gone' and its line end, leaving one row. @POS:10@ moves to 1-based column 10,
  // index 9, and @POS:x@ is no move, so its '@' prints at column 10.
  cases.push_back({"PcBoardClearAndPosition",
                   loadPcBoardScene,
                   "gone\r\n@CLS@@X07a@POS:10@b@POS:x@",
                   std::nullopt,
                   80,
                   1,
                   {{0, 0, vga('a', 7, 0)},
                    {0, 1, vga(' ', 7, 0)},
                    {0, 9, vga('b', 7, 0)},
                    {0, 10, vga('@', 7, 0)}}});
  // Bold with 31 on 44 gives 12 on 1. ESC[2;5H is 1-based, putting 'b' at row 1, column 4, and
  // ESC[A goes up one row keeping the column, so 'c' is at row 0, column 5.
  cases.push_back({"PcBoardAnsiSequences",
                   loadPcBoardScene,
                   "\x1b[1;31;44ma\x1b[0m\x1b[2;5Hb\x1b[Ac\x1b[7md",
                   std::nullopt,
                   80,
                   2,
                   {{0, 0, vga('a', 12, 1)},
                    {1, 4, vga('b', 7, 0)},
                    {0, 5, vga('c', 7, 0)},
                    {0, 6, vga('d', 0, 7)}}});
  // Plain text
  // With LFs in the file a lone CR goes back to the row's start: 'e' overwrites 'd'.
  cases.push_back({"TextLineEndsTabsAndCtrlZ",
                   loadTextScene,
                   "a\tb\r\nc\nd\re\x07\x1a"
                   "after",
                   std::nullopt,
                   80,
                   3,
                   {{0, 0, vga('a', 7, 0)},
                    {0, 8, vga('b', 7, 0)},
                    {1, 0, vga('c', 7, 0)},
                    {2, 0, vga('e', 7, 0)},
                    {2, 1, vga(7, 7, 0)},
                    {2, 2, vga(' ', 7, 0)}}});
  // With no LF in the file, each CR ends a line: the second CR in a row leaves row 2 empty, and
  // 'x' starts row 3.
  cases.push_back({"TextWithoutLineFeedsEndsLinesAtCr",
                   loadTextScene,
                   "ab\rcd\r\rx",
                   std::nullopt,
                   80,
                   4,
                   {{1, 1, vga('d', 7, 0)}, {2, 0, vga(' ', 7, 0)}, {3, 0, vga('x', 7, 0)}}});
  // The 80th 'x' moves straight to row 1, so the CRLF after it leaves row 1 empty. The closing
  // CRLF adds no row.
  cases.push_back({"TextWrapsAtOnceWhenARowIsFull",
                   loadTextScene,
                   repeated(80, 'x') + "\r\nB\r\n",
                   std::nullopt,
                   80,
                   3,
                   {{0, 79, vga('x', 7, 0)}, {1, 0, vga(' ', 7, 0)}, {2, 0, vga('B', 7, 0)}}});
  // SAUCE width 2 wraps 'abc' onto a second row, and flags 0x04 give 9-pixel spacing.
  cases.push_back({"TextWidthFromSauce",
                   loadTextScene,
                   "abc",
                   sauceOf(1, 0, 2, 0x04),
                   2,
                   2,
                   {{1, 0, vga('c', 7, 0)}},
                   [](const CellPicture& p) { EXPECT_EQ(p.letterSpacing, 9); }});
  cases.push_back({"DizAsWideAsItsWidestLine",
                   loadDizTextScene,
                   "abc  \t\r\nxy \r\n",
                   std::nullopt,
                   5,
                   2,
                   {{0, 4, vga(' ', 7, 0)}, {1, 1, vga('y', 7, 0)}}});
  // The SAUCE width of 40 replaces the 3 columns the text would measure.
  cases.push_back({"DizWidthFromSauce", loadDizTextScene, "abc", sauceOf(1, 0, 40), 40, 1, {}});
  return cases;
}

void PrintTo(const LoadCase& c, std::ostream* out) {
  *out << c.name;
}

class SceneFormatLoad : public ::testing::TestWithParam<LoadCase> {};

// The size is asserted first, so a wrong size stops the case before at() reads any listed cell.
TEST_P(SceneFormatLoad, CellsColoursAndSize) {
  const LoadCase& c = GetParam();
  const CellPicture picture = c.load(c.content, c.sauce);
  ASSERT_EQ(picture.columns, c.columns);
  ASSERT_EQ(picture.rows, c.rows);
  ASSERT_EQ(picture.cells.size(), static_cast<std::size_t>(c.columns) * c.rows);
  for (const Cell& expected : c.cells) {
    const PictureCell& got = picture.at(expected.row, expected.column);
    EXPECT_EQ(got.glyph, expected.expected.glyph) << expected.row << "," << expected.column;
    EXPECT_EQ(got.foreground, expected.expected.foreground)
        << std::hex << "row " << expected.row << " column " << expected.column;
    EXPECT_EQ(got.background, expected.expected.background)
        << std::hex << "row " << expected.row << " column " << expected.column;
    EXPECT_EQ(got.blink, expected.expected.blink) << expected.row << "," << expected.column;
  }
  if (c.more) c.more(picture);
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneFormatLoad, ::testing::ValuesIn(loadCases()),
                         [](const auto& param) { return param.param.name; });

struct ErrorCase {
  std::string name;
  Loader load;
  std::string content;
  std::optional<SauceRecord> sauce;
  std::string cause;  // a part of the message
};

// Numbers in the causes come from the input. 65535 is the SAUCE or header width. TundraDraw
// reports 0-based positions plus one, so row 0xFFFFFFFF appears as 4294967296, which is more than
// 32 bits hold.
std::vector<ErrorCase> errorCases() {
  // One 8-pixel font of 256 glyphs: XBinFontCut gives 10 bytes fewer, and XBin512FontCut, needing
  // 4096, gives this and two bytes. XBinImageCut has 3999 of the 4000 bytes that 80 × 25 cells
  // need.
  const std::string font8 = repeated(256 * 8, '\x01');
  return {
      {"BinEmpty", loadBinaryScene, "", std::nullopt, "nothing to show"},
      {"BinSauceWidthAbsurd", loadBinaryScene, "ab", sauceOf(5, 0, 65535), "65535 columns"},
      {"XBinNotXBin", loadXBinScene, "XBIM\x1a" + repeated(20, 'a'), std::nullopt, "not an XBin"},
      {"XBinHeaderCut", loadXBinScene, "XBIN\x1a\x50", std::nullopt, "ends inside the header"},
      {"XBinImageCut", loadXBinScene, xbin(80, 25, 16, 0, repeated(3999, 'a')), std::nullopt,
       "ends inside the image"},
      {"XBinCompressedImageCut", loadXBinScene,
       xbin(4, 2, 16, 0x04,
            "\xc3"
            "a\x07"
            "\x03"
            "bcbcbc"s),
       std::nullopt, "ends inside the compressed image"},
      {"XBinRunOverrunsItsRow", loadXBinScene,
       xbin(4, 2, 16, 0x04,
            "\xc4"
            "a\x07"
            "\xc3"
            "a\x07"s),
       std::nullopt, "runs past the row's end"},
      {"XBinFontCut", loadXBinScene, xbin(1, 1, 8, 0x02, font8.substr(10)), std::nullopt,
       "ends inside the font"},
      {"XBinFontHeightZero", loadXBinScene, xbin(1, 1, 0, 0x02, "a\x07"), std::nullopt,
       "0 pixels high"},
      {"XBinFontHeight33", loadXBinScene, xbin(1, 1, 33, 0x02, "a\x07"), std::nullopt,
       "33 pixels high"},
      {"XBin512FontCut", loadXBinScene, xbin(1, 1, 8, 0x12, font8 + "a\x07"), std::nullopt,
       "ends inside the font"},
      {"XBinPaletteCut", loadXBinScene, xbin(1, 1, 16, 0x01, repeated(47, '\x01')), std::nullopt,
       "ends inside the palette"},
      {"XBinWidthZero", loadXBinScene, xbin(0, 5, 16, 0, ""), std::nullopt, "no image"},
      {"XBinTooWide", loadXBinScene, xbin(65535, 1, 16, 0, ""), std::nullopt, "65535 columns"},
      {"XBinTooLarge", loadXBinScene, xbin(1000, 65535, 16, 0x04, ""), std::nullopt,
       "more than can be shown"},
      {"ArtworxCutInFont", loadArtworxScene, artworx("").substr(0, 3000), std::nullopt,
       "ends inside the font"},
      {"ArtworxNoImage", loadArtworxScene, artworx(""), std::nullopt, "nothing to show"},
      {"IceDrawTooShort", loadIceDrawScene,
       "\x04"
       "1.4"s +
           repeated(100, '\0'),
       std::nullopt, "before its font and palette"},
      {"IceDrawNotIceDraw", loadIceDrawScene,
       "\x04"
       "2.0"s +
           repeated(5000, '\0'),
       std::nullopt, "not an iCE Draw"},
      {"IceDrawEdgesSwapped", loadIceDrawScene, iceDraw(5, 3, "ab"), std::nullopt, "left of"},
      {"IceDrawTooWide", loadIceDrawScene, iceDraw(0, 40000, "ab"), std::nullopt, "40001 columns"},
      {"IceDrawRunCut", loadIceDrawScene, iceDraw(0, 79, "\x01\x00\x05"s), std::nullopt,
       "ends inside a run"},
      {"IceDrawRunsPastTheLimit", loadIceDrawScene,
       iceDraw(0, 0, "\x01\x00"s + word(65535) + "ab" + "\x01\x00"s + word(65535) + "ab"),
       std::nullopt, "taller than 100000 rows"},
      {"TundraNotTundra", loadTundraDrawScene, "\x18TUNDRA25abc", std::nullopt, "not a TundraDraw"},
      {"TundraMoveOutside", loadTundraDrawScene, kTundra + "\x01"s + bigLong(0) + bigLong(80),
       std::nullopt, "column 81"},
      {"TundraMoveFarDown", loadTundraDrawScene,
       kTundra + "\x01"s + bigLong(0xFFFFFFFFu) + bigLong(0) + "a", std::nullopt, "row 4294967296"},
      {"TundraColourCut", loadTundraDrawScene,
       kTundra + "\x06"
                 "a\x00\x00",
       std::nullopt, "ends inside a colour"},
      {"TextEmpty", loadTextScene,
       "\x1a"
       "text after the mark",
       std::nullopt, "nothing to show"},
      {"TextSauceWidthAbsurd", loadTextScene, "abc", sauceOf(1, 0, 65535), "65535 columns"},
      {"TextTooTall", loadTextScene, repeated(100000, '\n') + "x", std::nullopt,
       "taller than 100000 rows"},
  };
}

void PrintTo(const ErrorCase& c, std::ostream* out) {
  *out << c.name;
}

class SceneFormatError : public ::testing::TestWithParam<ErrorCase> {};

// An exception other than SceneError fails the test through gtest, and a load that returns
// normally reaches FAIL().
TEST_P(SceneFormatError, ThrowsWithTheCause) {
  const ErrorCase& c = GetParam();
  try {
    c.load(c.content, c.sauce);
    FAIL() << "no error";
  } catch (const SceneError& error) {
    EXPECT_NE(error.what.find(c.cause), std::string::npos) << error.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SceneFormatError, ::testing::ValuesIn(errorCases()),
                         [](const auto& param) { return param.param.name; });

struct DetectCase {
  std::string name;
  std::string content;
  std::string fileName;
  std::optional<SauceRecord> sauce;
  SceneFormat expected;
};

void PrintTo(const DetectCase& c, std::ostream* out) {
  *out << c.name;
}

class SceneFormatDetect : public ::testing::TestWithParam<DetectCase> {};

// A signature in the content (XBIN, TundraDraw, iCE Draw) beats both name and SAUCE. A .bin name
// beats the ArtWorx layout, which needs six-bit palette bytes, so 0x7F makes it ANSI.
TEST_P(SceneFormatDetect, ContentFirstThenName) {
  const DetectCase& c = GetParam();
  EXPECT_EQ(detectSceneFormat(c.content, c.fileName, c.sauce), c.expected);
}

// SAUCE data type 5 gives binary and 6 gives XBin. File types 4 and 8 give PCBoard and TundraDraw,
// and 0 gives text unless the name ends .ans or the content has escapes. Extensions match in any
// case, and a dot in a directory is no extension.
INSTANTIATE_TEST_SUITE_P(
    Formats, SceneFormatDetect,
    ::testing::Values(
        DetectCase{"XBinSignatureWhateverTheName", "XBIN\x1a...", "art.bin", std::nullopt,
                   SceneFormat::kXBin},
        DetectCase{"TundraSignature", kTundra + "x", "ART.ANS", std::nullopt,
                   SceneFormat::kTundraDraw},
        DetectCase{"IceDraw13Signature",
                   "\x04"
                   "1.3xyz",
                   "a", std::nullopt, SceneFormat::kIceDraw},
        DetectCase{"ArtworxLayout", artworx("ab"), "noname", std::nullopt, SceneFormat::kArtworx},
        DetectCase{"ArtworxNeedsSixBitPalette", "\x01\x7f" + artworx("ab").substr(2), "noname",
                   std::nullopt, SceneFormat::kAnsi},
        DetectCase{"BinNameBeatsArtworxLayout", artworx("ab"), "a.bin", std::nullopt,
                   SceneFormat::kBinary},
        DetectCase{"SauceBinaryText", "ab", "x.ans", sauceOf(5, 80), SceneFormat::kBinary},
        DetectCase{"SauceXBinType", "ab", "x", sauceOf(6, 0), SceneFormat::kXBin},
        DetectCase{"SaucePcBoard", "ab", "x.ans", sauceOf(1, 4), SceneFormat::kPcBoard},
        DetectCase{"SauceTundra", "ab", "x", sauceOf(1, 8), SceneFormat::kTundraDraw},
        DetectCase{"SauceAscii", "ab", "x", sauceOf(1, 0), SceneFormat::kText},
        DetectCase{"SauceAsciiNamedAnsIsAnsi", "ab", "x.ans", sauceOf(1, 0), SceneFormat::kAnsi},
        DetectCase{"SauceAsciiWithEscapesIsAnsi", "\x1b[1mab", "x", sauceOf(1, 0),
                   SceneFormat::kAnsi},
        DetectCase{"SauceAnsiLeavesItToTheName", "ab", "x.bin", sauceOf(1, 1),
                   SceneFormat::kBinary},
        DetectCase{"BinName", "ab", "DIR.X/ART.BIN", std::nullopt, SceneFormat::kBinary},
        DetectCase{"XbName", "ab", "a.Xb", std::nullopt, SceneFormat::kXBin},
        DetectCase{"AdfName", "ab", "a.adf", std::nullopt, SceneFormat::kArtworx},
        DetectCase{"IdfName", "ab", "a.idf", std::nullopt, SceneFormat::kIceDraw},
        DetectCase{"TndName", "ab", "a.tnd", std::nullopt, SceneFormat::kTundraDraw},
        DetectCase{"PcbName", "ab", "a.pcb", std::nullopt, SceneFormat::kPcBoard},
        DetectCase{"PcBoardCodesInAnyName", "@CLS@@X1Fhello", "a.ans", std::nullopt,
                   SceneFormat::kPcBoard},
        DetectCase{"NfoName", "ab", "FILE_ID.DIZ", std::nullopt, SceneFormat::kText},
        DetectCase{"AscWithEscapesIsAnsi", "\x1b[31mab", "a.asc", std::nullopt, SceneFormat::kAnsi},
        DetectCase{"TxtName", "ab", "readme.txt", std::nullopt, SceneFormat::kText},
        DetectCase{"AnythingElseIsAnsi", "ab", "a.ans", std::nullopt, SceneFormat::kAnsi},
        DetectCase{"NoExtension", "ab", "dir.d/art", std::nullopt, SceneFormat::kAnsi}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace lvn
