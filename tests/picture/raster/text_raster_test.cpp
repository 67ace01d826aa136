#include "picture/raster/text_raster.h"

#include <gtest/gtest.h>

#include <set>

#include "pc/cp437.h"
#include "program/ansi/display_adapter.h"

namespace lvn {
namespace {

// Colour of a DAC entry as 0xRRGGBB, worked out here from the 6-bit values the way a VGA's
// 8-bit output carries them (value * 255 / 63, rounded).
std::uint32_t dacRgb(const Machine& m, int color) {
  const auto& entry = m.dac[static_cast<std::size_t>(dacEntryForColor(color))];
  std::uint32_t rgb = 0;
  for (std::uint8_t component : entry) rgb = rgb << 8 | (component * 255 + 31) / 63;
  return rgb;
}

class TextRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMachine();
    setCursorShape(0x20, 0);  // the power-on cursor would cover cell (1, 1)
  }
  void TearDown() override {
    resetMachine();
    resetDisplayAdapter();
  }

  static void putCell(int column, int row, std::uint8_t glyph, std::uint8_t attribute) {
    std::uint8_t* video = videoMemoryForWriting();
    video[videoOffset(column, row)] = glyph;
    video[videoOffset(column, row) + 1] = attribute;
  }

  // Checks the cell at (column, row) of `image` pixel by pixel against the font's bits.
  static void expectCell(const RgbImage& image, int column, int row, std::uint8_t glyph,
                         std::uint32_t foreground, std::uint32_t background, int width = 9) {
    const GlyphRows& rows = vgaFont()[glyph];
    for (int line = 0; line < 16; ++line) {
      for (int x = 0; x < width; ++x) {
        const int bit = x < 8 ? x : 7;
        const bool set =
            (rows[line] >> (7 - bit) & 1) != 0 && (x < 8 || (glyph >= 0xC0 && glyph <= 0xDF));
        const std::uint32_t want = set ? foreground : background;
        const std::uint32_t got = image.at((column - 1) * width + x, (row - 1) * 16 + line);
        if (got != want) {
          ADD_FAILURE() << "glyph 0x" << std::hex << int(glyph) << " at column " << std::dec
                        << column << " row " << row << " pixel (" << x << ", " << line
                        << "): " << std::hex << got << " instead of " << want;
          return;
        }
      }
    }
  }

  // All 256 glyphs in rows 1 to 4 with `attribute`, from row `firstRow` on.
  static void putAllGlyphs(int firstRow, std::uint8_t attribute) {
    for (int glyph = 0; glyph < 256; ++glyph) {
      putCell(glyph % 80 + 1, firstRow + glyph / 80, static_cast<std::uint8_t>(glyph), attribute);
    }
  }
};

TEST_F(TextRasterTest, AllGlyphsInSeveralAttributesAndBothBlinkPhases) {
  const std::uint8_t attributes[] = {0x07, 0x1E, 0xCB, 0xF0};
  for (int i = 0; i < 4; ++i) putAllGlyphs(1 + 5 * i, attributes[i]);
  machine().dac[dacEntryForColor(1)] = {10, 20, 63};  // a changed DAC entry shows
  Machine& m = machine();
  struct Phase {
    bool blinkEnabled;
    std::uint64_t frame;
  };
  for (const Phase phase : {Phase{true, 0}, Phase{true, kBlinkHalfPeriodFrames},
                            Phase{false, kBlinkHalfPeriodFrames}}) {
    m.blinkEnabled = phase.blinkEnabled;
    m.frameCount = phase.frame;
    const bool hidden = phase.blinkEnabled && phase.frame == kBlinkHalfPeriodFrames;
    const RgbImage image = rasterizeFrame(videoFrameFromMachine(m));
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t attribute = attributes[i];
      const bool high = (attribute & 0x80) != 0;
      const int backgroundColor = (attribute >> 4 & 7) + (high && !phase.blinkEnabled ? 8 : 0);
      const std::uint32_t background = dacRgb(m, backgroundColor);
      const std::uint32_t foreground = high && hidden ? background : dacRgb(m, attribute & 0x0F);
      for (int glyph = 0; glyph < 256; ++glyph) {
        expectCell(image, glyph % 80 + 1, 1 + 5 * i + glyph / 80, static_cast<std::uint8_t>(glyph),
                   foreground, background);
      }
    }
  }
}

TEST_F(TextRasterTest, GrayPaletteFromTheDisplayAdapter) {
  putAllGlyphs(1, 0x4E);  // yellow on red
  captureGrayPalette();
  applyPaletteMode(2);
  const RgbImage image = rasterizeFrame(videoFrameFromMachine(machine()));
  // Yellow (63, 63, 21) and red (42, 0, 0) as the means of their components.
  const std::uint32_t yellowGray = 0x010101u * ((49 * 255 + 31) / 63);
  const std::uint32_t redGray = 0x010101u * ((14 * 255 + 31) / 63);
  for (int glyph = 0; glyph < 256; ++glyph) {
    expectCell(image, glyph % 80 + 1, 1 + glyph / 80, static_cast<std::uint8_t>(glyph), yellowGray,
               redGray);
  }
}

TEST_F(TextRasterTest, NinthColumnRule) {
  struct Case {
    std::uint8_t glyph;
    bool repeatsEighth;
  };
  const Case cases[] = {
      {0xBF, false},  // just before the line-drawing block
      {0xC0, true},   // its first glyph
      {0xC4, true},   // horizontal line
      {0xDB, true},   // full block
      {0xDF, true},   // its last glyph
      {0xE0, false},  // just after it
      {0xB3, false},  // vertical line, outside the block: nothing to join
      {'A', false},  {0x00, false}, {0xFF, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ninthColumnRepeatsEighth(c.glyph), c.repeatsEighth) << std::hex << int(c.glyph);
    putCell(1, 1, c.glyph, 0x1F);  // white on blue
    const RgbImage image = rasterizeFrame(videoFrameFromMachine(machine()));
    const GlyphRows& rows = vgaFont()[c.glyph];
    for (int line = 0; line < 16; ++line) {
      const bool eighthSet = (rows[line] & 1) != 0;
      EXPECT_EQ(image.at(8, line), c.repeatsEighth && eighthSet ? 0xFFFFFFu : 0x0000AAu)
          << "glyph 0x" << std::hex << int(c.glyph) << " line " << std::dec << line;
    }
  }
  // Without the ninth column the cells are 8 pixels wide and nothing else changes.
  putAllGlyphs(1, 0x1F);
  const RgbImage narrow = rasterizeFrame(videoFrameFromMachine(machine()), RasterOptions{false});
  ASSERT_EQ(narrow.width, 640);
  for (int glyph = 0; glyph < 256; ++glyph) {
    expectCell(narrow, glyph % 80 + 1, 1 + glyph / 80, static_cast<std::uint8_t>(glyph), 0xFFFFFF,
               0x0000AA, 8);
  }
}

TEST_F(TextRasterTest, UnderlineCursorBlinksOnItsOwnAndCanBeHidden) {
  putCell(5, 3, 'x', 0x1E);   // the cursor takes the cell's foreground
  putCell(6, 3, 0xC4, 0x1E);  // and joins the ninth column only in the line-drawing block
  Machine& m = machine();
  setCursorShape(6, 7);
  m.cursorColumn = 5;
  m.cursorRow = 3;
  EXPECT_EQ(cursorPixelLines(6, 7), std::make_pair(13, 14));
  const std::uint32_t yellow = 0xFFFF55;
  const std::uint32_t blue = 0x0000AA;

  const RgbImage on = rasterizeFrame(videoFrameFromMachine(m));
  for (int line = 0; line < 16; ++line) {
    for (int x = 0; x < 9; ++x) {
      const std::uint32_t got = on.at(4 * 9 + x, 2 * 16 + line);
      if (line == 13 || line == 14) {
        EXPECT_EQ(got, x < 8 ? yellow : blue) << "cursor line " << line << " x " << x;
      } else {
        const bool set = x < 8 && (vgaFont()['x'][line] >> (7 - x) & 1) != 0;
        EXPECT_EQ(got, set ? yellow : blue) << "line " << line << " x " << x;
      }
    }
  }
  m.cursorColumn = 6;
  const RgbImage onLine = rasterizeFrame(videoFrameFromMachine(m));
  EXPECT_EQ(onLine.at(5 * 9 + 8, 2 * 16 + 13), yellow);

  m.cursorColumn = 5;
  m.frameCount = 8;  // the cursor's off half
  const RgbImage off = rasterizeFrame(videoFrameFromMachine(m));
  expectCell(off, 5, 3, 'x', yellow, blue);
  m.frameCount = 16;  // on again, while blinking text would still be hidden
  EXPECT_EQ(rasterizeFrame(videoFrameFromMachine(m)), on);

  m.frameCount = 0;
  setCursorShape(0x20, 0);  // hidden
  expectCell(rasterizeFrame(videoFrameFromMachine(m)), 5, 3, 'x', yellow, blue);
  setCursorShape(0, 7);  // a full block, stretched to all 16 lines
  EXPECT_EQ(cursorPixelLines(0, 7), std::make_pair(0, 15));
  setCursorShape(7, 2);  // start below end: no cursor
  expectCell(rasterizeFrame(videoFrameFromMachine(m)), 5, 3, 'x', yellow, blue);
}

TEST_F(TextRasterTest, RowsOfAnyLengthAndScaling) {
  std::vector<std::uint8_t> rows(3 * 160, 0);
  rows[0] = 0xDB;
  rows[1] = 0x8C;  // blinking light red on black: drawn in its shown half
  rows[2 * 160 + 2 * 79] = 'Z';
  rows[2 * 160 + 2 * 79 + 1] = 0x70;
  const RgbImage blinking = rasterizeRows(rows, powerOnTextPalette(), true, true);
  ASSERT_EQ(blinking.width, 720);
  ASSERT_EQ(blinking.height, 48);
  expectCell(blinking, 1, 1, 0xDB, 0xFF5555, 0x000000);
  expectCell(blinking, 80, 3, 'Z', 0x000000, 0xAAAAAA);
  expectCell(blinking, 2, 1, 0x00, 0x000000, 0x000000);
  const RgbImage bright = rasterizeRows(rows, powerOnTextPalette(), false, true);
  expectCell(bright, 1, 1, 0xDB, 0xFF5555, 0x555555);

  const RgbImage scaled = scaleImage(blinking, 3);
  ASSERT_EQ(scaled.width, 2160);
  ASSERT_EQ(scaled.height, 144);
  for (int y = 0; y < scaled.height; y += 7) {
    for (int x = 0; x < scaled.width; x += 5) {
      ASSERT_EQ(scaled.at(x, y), blinking.at(x / 3, y / 3)) << x << ", " << y;
    }
  }
}

// The font comes whole from the packaged console fonts: every byte that is not a blank on a
// PC has a shape of its own, and the few well-known shapes are right.
TEST(VgaFontTest, EveryGlyphHasItsOwnShape) {
  const GlyphTable& font = vgaFont();
  std::set<GlyphRows> seen;
  const GlyphRows blank{};
  for (int byte = 0; byte < 256; ++byte) {
    const GlyphRows& rows = font[static_cast<std::size_t>(byte)];
    const bool blankOnPc = byte == 0x00 || byte == 0x20 || byte == 0xFF;
    if (blankOnPc) {
      EXPECT_EQ(rows, blank) << "byte 0x" << std::hex << byte;
    } else {
      EXPECT_NE(rows, blank) << "byte 0x" << std::hex << byte << " has no shape";
      EXPECT_TRUE(seen.insert(rows).second) << "byte 0x" << std::hex << byte << " repeats a shape";
    }
  }
  GlyphRows full;
  full.fill(0xFF);
  EXPECT_EQ(font[0xDB], full);
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(font[0xDC][line], line < 8 ? 0x00 : 0xFF) << "lower half block, line " << line;
    EXPECT_EQ(font[0xDD][line], 0xF0) << "left half block, line " << line;
  }
}

TEST(PsfTest, ReadsGlyphsAndTheUnicodeTableAndRejectsBadFonts) {
  std::vector<std::uint8_t> psf = {0x36, 0x04, 0x02, 0x02};
  psf.resize(4 + 256 * 2, 0);
  psf[4 + 2 * 1] = 0xAA;  // glyph 1, line 0
  psf[4 + 2 * 1 + 1] = 0x55;
  auto add = [&](std::uint16_t code) {
    psf.push_back(static_cast<std::uint8_t>(code));
    psf.push_back(static_cast<std::uint8_t>(code >> 8));
  };
  for (int glyph = 0; glyph < 256; ++glyph) {
    if (glyph == 1) {
      add(0x263A);  // the smiling face
      add(0x0041);
      add(0xFFFE);  // a sequence: read past, never used as a character
      add(0x0042);
      add(0x0301);
    }
    add(0xFFFF);
  }
  auto font = parsePsf1(psf);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->glyphCount, 256);
  EXPECT_EQ(font->height, 2);
  EXPECT_EQ(font->glyphFor(0x263A), 1);
  EXPECT_EQ(font->glyphFor(U'A'), 1);
  EXPECT_FALSE(font->glyphFor(U'B'));
  EXPECT_FALSE(font->glyphFor(0x0301));

  // Glyphs shorter than 16 lines are padded with blank lines; missing characters stay blank.
  const std::vector<PsfFont> fonts = {*font};
  const GlyphTable table = buildGlyphTable(fonts);
  EXPECT_EQ(table[1], (GlyphRows{0xAA, 0x55}));
  EXPECT_EQ(table['A'], (GlyphRows{0xAA, 0x55}));
  EXPECT_EQ(table['B'], GlyphRows{});

  std::vector<std::uint8_t> badMagic = psf;
  badMagic[1] = 0x05;
  EXPECT_FALSE(parsePsf1(badMagic));
  std::vector<std::uint8_t> noTable = psf;
  noTable[2] = 0x00;
  EXPECT_FALSE(parsePsf1(noTable));
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{100}, psf.size() - 1}) {
    EXPECT_FALSE(parsePsf1(std::span(psf).first(cut))) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace lvn
