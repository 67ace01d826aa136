// Loading speed of the scene-format loaders on generated pieces a few thousand rows long.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "scene/scene_file.h"

namespace {

// Produces count two-byte cells, a byte from 0xB0 to 0xB3 then a random byte: 160 x 2000 cells
// make 640,000 bytes.
std::string cells(int count, std::mt19937& random) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += static_cast<char>(0xB0 + random() % 4);
    bytes += static_cast<char>(random() % 256);
  }
  return bytes;
}

// Writes value as two bytes, low byte first: 2000 gives 0xD0 then 0x07.
std::string word(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// 80 x 2000, each row as runs of 8 cells of one character and attribute.
std::string compressedXBin() {
  std::mt19937 random(1996);
  std::string bytes = "XBIN\x1a" + word(80) + word(2000) + '\x10' + '\x0c';
  // 20,000 runs of three bytes each follow the header, ten to each of the 2000 rows.
  for (int run = 0; run < 2000 * 10; ++run) {
    bytes += '\xc7';
    bytes += static_cast<char>(0xB0 + random() % 4);
    bytes += static_cast<char>(random() % 256);
  }
  return bytes;
}

std::string textLines() {
  std::mt19937 random(1993);
  std::string text;
  for (int line = 0; line < 5000; ++line) {
    // Each line repeats one random letter up to 79 times, so empty lines occur too.
    text += std::string(random() % 80, static_cast<char>('a' + random() % 26)) + "\r\n";
  }
  return text;
}

template <typename Load>
void loadBench(benchmark::State& state, const std::string& bytes, Load load,
               const std::optional<lvn::SauceRecord>& sauce = std::nullopt) {
  // Every iteration hands the loader the same bytes and SAUCE record, none unless one is given.
  for (auto _ : state) benchmark::DoNotOptimize(load(bytes, sauce));
  // Bytes processed are the input size times iterations, so the rate is input bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void binary160x2000(benchmark::State& state) {
  std::mt19937 random(1995);
  loadBench(state, cells(160 * 2000, random), lvn::loadBinaryScene);
}
void xbinCompressed80x2000(benchmark::State& state) {
  loadBench(state, compressedXBin(), lvn::loadXBinScene);
}
void text5000Lines(benchmark::State& state) {
  loadBench(state, textLines(), lvn::loadTextScene);
}
void pcBoard5000Lines(benchmark::State& state) {
  std::string text;
  for (int line = 0; line < 5000; ++line) text += "@X1Fhello @X4Eworld @X07and more text\r\n";
  loadBench(state, text, lvn::loadPcBoardScene);
}

}  // namespace

BENCHMARK(binary160x2000);
BENCHMARK(xbinCompressed80x2000);
BENCHMARK(text5000Lines);
BENCHMARK(pcBoard5000Lines);
