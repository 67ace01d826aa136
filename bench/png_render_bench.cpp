// The VGA picture: rasterizing a screen, a document picture, PNG encoding, and the whole
// file-to-PNG step over the corpus in one process (files per second).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus.h"
#include "picture/cell_raster.h"
#include "picture/png/png_image.h"
#include "picture/raster/text_raster.h"
#include "program/ansi/document.h"
#include "scene/document_picture.h"
#include "scene/scene_file.h"

namespace {

std::vector<std::string> corpusFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(lvn::bench::corpusDirectory() / "ansi", error)) {
    files.push_back(entry.path().string());
  }
  return files;
}

std::string scratchPng() {
  return (std::filesystem::temp_directory_path() /
          ("lvn-bench-" + std::to_string(getpid()) + ".png"))
      .string();
}

void BM_RasterizeScreen(benchmark::State& state) {
  lvn::resetMachine();
  std::uint8_t* video = lvn::videoMemoryForWriting();
  for (int i = 0; i < lvn::kVideoMemorySize; i += 2) {
    video[i] = static_cast<std::uint8_t>(0xB0 + i % 48);
    video[i + 1] = static_cast<std::uint8_t>(i * 7);
  }
  lvn::RgbImage image;
  for (auto _ : state) {
    lvn::rasterizeFrame(lvn::videoFrameFromMachine(lvn::machine()), image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_RasterizeScreen);

// The largest corpus piece: picture alone, then PNG encoding alone.
std::string largestPiece() {
  std::string largest;
  std::uintmax_t size = 0;
  for (const std::string& file : corpusFiles()) {
    if (std::filesystem::file_size(file) > size) {
      size = std::filesystem::file_size(file);
      largest = file;
    }
  }
  return largest;
}

void BM_DocumentPictureLargest(benchmark::State& state) {
  const std::string file = largestPiece();
  if (file.empty() || !lvn::loadAnsiFile(file)) {
    state.SkipWithError("the corpus is missing (../shared/corpus)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(lvn::documentPicture({}).pixels.data());
  lvn::releaseDocument();
}
BENCHMARK(BM_DocumentPictureLargest)->Unit(benchmark::kMillisecond);

void BM_WritePngLargest(benchmark::State& state) {
  const std::string file = largestPiece();
  if (file.empty() || !lvn::loadAnsiFile(file)) {
    state.SkipWithError("the corpus is missing (../shared/corpus)");
    return;
  }
  const lvn::RgbImage image = lvn::documentPicture({});
  lvn::releaseDocument();
  const std::string out = scratchPng();
  for (auto _ : state) lvn::writePng(image, out);
  std::filesystem::remove(out);
}
BENCHMARK(BM_WritePngLargest)->Unit(benchmark::kMillisecond);

// Every corpus piece from its file to a PNG file, as lvn-render does it, in one process.
void BM_CorpusToPngInProcess(benchmark::State& state) {
  const std::vector<std::string> files = corpusFiles();
  if (files.empty()) {
    state.SkipWithError("the corpus is missing (../shared/corpus)");
    return;
  }
  const std::string out = scratchPng();
  for (auto _ : state) {
    for (const std::string& file : files) {
      lvn::loadAnsiFile(file);
      lvn::writePng(lvn::documentPicture({}), out);
      lvn::releaseDocument();
    }
  }
  std::filesystem::remove(out);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.size()));
}
BENCHMARK(BM_CorpusToPngInProcess)->Unit(benchmark::kMillisecond);

// Every corpus piece as scene art, drawn and encoded to PNG bytes in memory (loading excluded):
// compressed whole (libdeflate), as lvn-render does, or streamed row by row (zlib through
// libpng), as a picture too large to hold would be. Bytes: the PNGs' total size.
void BM_SceneCorpusPng(benchmark::State& state) {
  std::vector<lvn::SceneFile> scenes;
  for (const std::string& file : corpusFiles()) {
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    try {
      scenes.push_back(
          lvn::loadSceneFile(bytes.str(), std::filesystem::path(file).filename().string()));
    } catch (const std::exception&) {
    }
  }
  if (scenes.empty()) {
    state.SkipWithError("the corpus is missing (../shared/corpus)");
    return;
  }
  lvn::PngOptions options;
  if (state.range(0) == 0) options.wholeImageLimit = 0;
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const lvn::SceneFile& scene : scenes) {
      total += lvn::encodePng(lvn::cellPictureLines(scene.picture, {}), options).size();
    }
  }
  state.counters["bytes"] = static_cast<double>(total);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scenes.size()));
}
BENCHMARK(BM_SceneCorpusPng)->ArgName("whole")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
