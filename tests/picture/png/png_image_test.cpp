#include "picture/png/png_image.h"

#include <gtest/gtest.h>

#include <fstream>

#include "frontends/headless/headless_frontend.h"
#include "temp_directory.h"

namespace lvn {
namespace {

RgbImage imageOf(int width, int height, std::uint32_t (*color)(int x, int y)) {
  RgbImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.pixels.push_back(color(x, y));
  }
  return image;
}

// Few colours go through a palette of 4 or 8 bits, many as RGB; every path reads back exactly,
// odd widths included (the last 4-bit pixel of a row shares its byte with nothing).
TEST(PngImageTest, WritesWhatItReadsBack) {
  testing::TemporaryDirectory directory;
  const RgbImage images[] = {
      imageOf(9, 3,
              [](int x, int y) { return 0x0000AAu * static_cast<std::uint32_t>((x + y) % 2); }),
      imageOf(
          33, 5,
          [](int x, int y) { return static_cast<std::uint32_t>((x * 7 + y) % 16) * 0x101010u; }),
      imageOf(40, 20,
              [](int x, int y) {
                return (static_cast<std::uint32_t>(x * 20 + y) * 0x010203u) & 0xFFFFFFu;
              }),
      imageOf(300, 2, [](int x, int y) { return static_cast<std::uint32_t>(x * 977 + y * 31); }),
  };
  for (const RgbImage& image : images) {
    writePng(image, "out.png");
    auto read = readPng("out.png");
    ASSERT_TRUE(read) << image.width << " x " << image.height;
    EXPECT_EQ(*read, image) << image.width << " x " << image.height;
  }
}

// A picture made line by line as palette indices reads back as the same picture drawn whole,
// with every option that changes the palette or the size.
TEST(PngImageTest, PicturesMadeLineByLineReadBackWhole) {
  testing::TemporaryDirectory directory;
  std::vector<std::uint8_t> rows(3 * 160);
  for (std::size_t i = 0; i < rows.size(); i += 2) {
    rows[i] = static_cast<std::uint8_t>(0xB0 + i % 50);
    rows[i + 1] = static_cast<std::uint8_t>(i * 13);
  }
  TextPalette palette = powerOnTextPalette();
  palette[3] = 0x123456;
  for (const int scale : {1, 2, 3}) {
    for (const bool ninth : {true, false}) {
      const PictureLines lines =
          rowsAsLines(rows, palette, false, true, RasterOptions{ninth}, scale);
      const std::string bytes = encodePng(lines);
      std::ofstream("lines.png", std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      auto read = readPng("lines.png");
      ASSERT_TRUE(read);
      RgbImage whole = rasterizeRows(rows, palette, false, true, RasterOptions{ninth});
      if (scale > 1) whole = scaleImage(whole, scale);
      EXPECT_EQ(*read, whole) << "scale " << scale << (ninth ? "" : ", 8-pixel cells");
      EXPECT_EQ(linesToImage(lines), whole);
      // Compressed whole, or streamed row by row (as a picture too large to hold is).
      const std::string optimized = encodePng(lines, PngOptions{.optimize = true});
      for (const bool streamed : {false, true}) {
        const std::string other =
            streamed ? encodePng(lines, PngOptions{.optimize = true, .wholeImageLimit = 0})
                     : optimized;
        std::ofstream("other.png", std::ios::binary)
            .write(other.data(), static_cast<std::streamsize>(other.size()));
        EXPECT_EQ(readPng("other.png"), whole)
            << "optimized, scale " << scale << (streamed ? ", streamed" : "");
      }
      EXPECT_LE(optimized.size(), bytes.size());
      const std::string streamed = encodePng(lines, PngOptions{.wholeImageLimit = 0});
      std::ofstream("streamed.png", std::ios::binary)
          .write(streamed.data(), static_cast<std::streamsize>(streamed.size()));
      EXPECT_EQ(readPng("streamed.png"), whole) << "streamed, scale " << scale;
    }
  }
}

TEST(PngImageTest, FailuresAreReported) {
  testing::TemporaryDirectory directory;
  const RgbImage image = imageOf(2, 2, [](int, int) { return 0u; });
  EXPECT_THROW(writePng(image, "no/such/dir/out.png"), std::runtime_error);
  EXPECT_THROW(writePng(RgbImage{}, "empty.png"), std::runtime_error);
  EXPECT_FALSE(readPng("missing.png"));
  std::ofstream("text.png") << "not a picture";
  EXPECT_FALSE(readPng("text.png"));
}

// A .png shot is the picture of the machine's screen at that frame, blink phase included.
TEST(PngImageTest, ShotsShowTheFrameOfTheirMoment) {
  testing::TemporaryDirectory directory;
  resetMachine();
  std::uint8_t* video = videoMemoryForWriting();
  video[0] = 'B';
  video[1] = 0x9E;                                // blinking
  machine().frameCount = kBlinkHalfPeriodFrames;  // the hidden half
  setPngShotWriter(&writePng);
  saveShot(machine(), "shot.png");
  setPngShotWriter(nullptr);
  auto read = readPng("shot.png");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, rasterizeFrame(videoFrameFromMachine(machine())));
  EXPECT_EQ(read->width, 720);
  EXPECT_EQ(read->height, 400);
  EXPECT_EQ(read->at(2, 5), 0x0000AAu) << "the letter is hidden in this half";
  EXPECT_THROW(saveShot(machine(), "again.png"), std::runtime_error) << "no writer set";
  resetMachine();
}

}  // namespace
}  // namespace lvn
