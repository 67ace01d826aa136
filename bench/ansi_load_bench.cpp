// Loading speed of the ANSI loader: a generated worst case and the real-art corpus.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "corpus.h"
#include "program/ansi/document.h"
#include "program/ansi/interpreter.h"

namespace {

// 1500 lines of 255 characters, dense with colour codes and cursor moves.
std::string denseAnsiText() {
  // A fixed seed makes every run generate the same text, so timings from different runs compare.
  std::mt19937 random(1994);
  const std::vector<std::string> sequences = {
      "\x1b[1;33;44m", "\x1b[0m", "\x1b[5C", "\x1b[2D", "\x1b[s",         "\x1b[u",
      "\x1b[37m",      "\x1b[1A", "\x1b[1B", "\x1b[K",  "\x1b[0;1;35;40m"};
  std::string text;
  for (int line = 0; line < 1500; ++line) {
    std::string current;
    while (current.size() < 255) {
      // About one append in three is a whole escape sequence; the rest are single bytes from 0xB0
      // to 0xB3.
      if (random() % 3 == 0) {
        current += sequences[random() % sequences.size()];
      } else {
        current += static_cast<char>(0xB0 + random() % 4);
      }
    }
    // A sequence appended near the end can overshoot 255, so the line is cut back, possibly inside
    // that sequence; each line then takes 257 bytes with its CR LF, 385,500 bytes in all.
    current.resize(255);
    text += current + "\r\n";
  }
  return text;
}

// Owns a uniquely named file in the temporary folder holding the given bytes, and deletes it when
// destroyed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lvn-bench-XXXXXX").string();
    // mkstemp fills in the XXXXXX in place, which is why the pattern is passed writable; its
    // descriptor is closed at once because the bytes are written through a stream opened by path.
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) std::abort();
    close(descriptor);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~TemporaryFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void BM_LoadDenseAnsi(benchmark::State& state) {
  const std::string text = denseAnsiText();
  // Generating the text and writing the file happen before the timed loop, so only loading and
  // releasing are measured.
  const TemporaryFile file(text);
  for (auto _ : state) {
    benchmark::DoNotOptimize(lvn::loadAnsiFile(file.path()));
    // Releasing after each load makes every iteration start from an empty document; its cost is
    // included in the timing.
    lvn::releaseDocument();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.SetLabel("1500 lines x 255 chars");
}
BENCHMARK(BM_LoadDenseAnsi)->Unit(benchmark::kMicrosecond);

// The floor under BM_LoadDenseAnsi: the same lines, already in memory, only scanned for their
// escape sequences and final characters, nothing interpreted. With a random mix of sequences
// and characters most of the time goes to mispredicted branches, which no interpreter that
// reads the line byte by byte avoids.
void BM_ScanDenseAnsiOnly(benchmark::State& state) {
  const std::string text = denseAnsiText();
  std::array<bool, 256> isFinal{};
  for (char c : lvn::kSequenceFinals) isFinal[static_cast<unsigned char>(c)] = true;
  for (auto _ : state) {
    std::size_t sequences = 0;
    std::size_t position = 0;
    const std::size_t length = text.size();
    while (position < length) {
      if (text[position] != '\x1b') {
        ++position;
        continue;
      }
      // Skips the ESC and the byte after it, then stops one past the first final byte; a sequence
      // cut off by the end of the text still counts.
      std::size_t end = position + 2;
      while (end < length && !isFinal[static_cast<unsigned char>(text[end++])]) {
      }
      ++sequences;
      position = end;
    }
    benchmark::DoNotOptimize(sequences);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ScanDenseAnsiOnly)->Unit(benchmark::kMicrosecond);

void BM_LoadCorpus(benchmark::State& state) {
  const std::filesystem::path directory = lvn::bench::corpusDirectory() / "ansi";
  std::vector<std::string> paths;
  std::int64_t bytes = 0;
  if (std::filesystem::is_directory(directory)) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (!entry.is_regular_file()) continue;
      paths.push_back(entry.path().string());
      // Sizes are summed once, before timing, and give the bytes-per-second figure for a pass over
      // all files.
      bytes += static_cast<std::int64_t>(entry.file_size());
    }
  }
  if (paths.empty()) {
    state.SkipWithError("no ANSI corpus");
    return;
  }
  for (auto _ : state) {
    for (const std::string& path : paths) {
      benchmark::DoNotOptimize(lvn::loadAnsiFile(path));
      lvn::releaseDocument();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
  // Rate plus invert turns documents per second into seconds per document: 10 passes over 40 files
  // in 2 seconds give 200 a second, reported as 5 ms each.
  state.counters["per_document"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(paths.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadCorpus)->Unit(benchmark::kMillisecond);

// The largest piece of the corpus: real art that fills the whole document.
void BM_LoadLargestCorpusFile(benchmark::State& state) {
  const std::filesystem::path directory = lvn::bench::corpusDirectory() / "ansi";
  std::filesystem::path largest;
  std::uintmax_t largestSize = 0;
  if (std::filesystem::is_directory(directory)) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      // Strictly greater keeps the first file seen among equally large ones, in the directory
      // iterator's order.
      if (entry.is_regular_file() && entry.file_size() > largestSize) {
        largestSize = entry.file_size();
        largest = entry.path();
      }
    }
  }
  if (largest.empty()) {
    state.SkipWithError("no ANSI corpus");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(lvn::loadAnsiFile(largest.string()));
    // Reading the row count and releasing are kept out of the timing here, unlike in
    // BM_LoadCorpus.
    state.PauseTiming();
    state.counters["rows"] = lvn::document().lastRow;
    lvn::releaseDocument();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(largestSize));
  state.SetLabel(largest.filename().string());
}
BENCHMARK(BM_LoadLargestCorpusFile)->Unit(benchmark::kMicrosecond);

}  // namespace
