// Bytes the terminal front-end sends for one-row viewer steps through the densest tall piece
// of the corpus, at each colour depth, printed beside what `less -R` sends to scroll the same
// piece (as lvn-render writes it) one line at a time in a pseudo-terminal of the same size.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corpus.h"
#include "frontends/terminal/screen_renderer.h"
#include "pc/machine.h"
#include "program/ansi/document.h"
#include "scene/document_export.h"

namespace {

using lvn::terminal::ColorDepth;

constexpr int kSteps = 60;

std::vector<std::string> tallPieces() {
  const std::filesystem::path directory = lvn::bench::corpusDirectory() / "ansi";
  std::vector<std::string> result;
  if (!std::filesystem::is_directory(directory)) return result;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (lvn::loadAnsiFile(entry.path().string()) && lvn::document().lastRow >= 25 + kSteps) {
      result.push_back(entry.path().string());
    }
    lvn::releaseDocument();
  }
  std::sort(result.begin(), result.end());
  return result;
}

// The screen with document rows top..top+24, as the viewer shows it.
lvn::terminal::ScreenFrame frameAt(int top) {
  std::uint8_t* video = lvn::videoMemoryForWriting();
  const lvn::AnsiDocument& doc = lvn::document();
  for (int r = 0; r < lvn::kScreenRows; ++r) {
    const auto& row = doc.rows[static_cast<std::size_t>(top + r)];
    for (int c = 0; c < lvn::kScreenColumns; ++c) {
      lvn::DocumentCell cell = row ? row->cells[static_cast<std::size_t>(c)] : lvn::DocumentCell{};
      video[r * lvn::kScreenRowBytes + c * 2] = cell.character;
      video[r * lvn::kScreenRowBytes + c * 2 + 1] = cell.attribute;
    }
  }
  lvn::terminal::ScreenFrame frame = lvn::terminal::frameFromMachine(lvn::machine());
  frame.cursorVisible = false;  // the program hides it from the start
  return frame;
}

double lvnBytesPerStep(ColorDepth depth) {
  lvn::terminal::ScreenRenderer renderer(depth);
  renderer.setTerminalSize(80, 25);
  renderer.render(frameAt(1));
  std::size_t total = 0;
  for (int step = 1; step <= kSteps; ++step) total += renderer.render(frameAt(1 + step)).size();
  return static_cast<double>(total) / kSteps;
}

// Reads what the pseudo-terminal gives until it has been quiet for a moment.
std::size_t drain(int fd, int quietMs) {
  std::size_t total = 0;
  char buffer[65536];
  for (;;) {
    pollfd descriptor{fd, POLLIN, 0};
    if (::poll(&descriptor, 1, quietMs) <= 0) return total;
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count <= 0) return total;
    total += static_cast<std::size_t>(count);
  }
}

// `less -R` on the piece in a 80x26 pseudo-terminal (25 rows of text and its prompt line).
double lessBytesPerStep(const std::string& rendering) {
  char path[] = "/tmp/lvn-bench-XXXXXX";
  int file = ::mkstemp(path);
  if (file < 0) return -1;
  if (::write(file, rendering.data(), rendering.size()) != static_cast<ssize_t>(rendering.size())) {
    ::close(file);
    return -1;
  }
  ::close(file);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 26;
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("LESS");
    ::execlp("less", "less", "-R", path, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  double result = -1;
  if (pid > 0) {
    drain(master, 500);
    std::size_t total = 0;
    for (int step = 0; step < kSteps; ++step) {
      if (::write(master, "j", 1) != 1) break;
      total += drain(master, 100);
    }
    result = static_cast<double>(total) / kSteps;
    if (::write(master, "q", 1) != 1) ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
  }
  ::unlink(path);
  return result;
}

// The densest piece is the one whose steps cost the most at 24-bit.
void BM_ViewerStepBytes(benchmark::State& state) {
  lvn::resetMachine();
  const std::vector<std::string> pieces = tallPieces();
  if (pieces.empty()) {
    state.SkipWithError("no tall piece in the ANSI corpus");
    return;
  }
  std::string densest;
  double trueColor = 0, indexed = 0, ansi16 = 0, sum = 0;
  for (auto _ : state) {
    trueColor = sum = 0;
    for (const std::string& piece : pieces) {
      lvn::loadAnsiFile(piece);
      double bytes = lvnBytesPerStep(ColorDepth::trueColor);
      sum += bytes;
      if (bytes > trueColor) {
        trueColor = bytes;
        densest = piece;
        indexed = lvnBytesPerStep(ColorDepth::indexed256);
        ansi16 = lvnBytesPerStep(ColorDepth::ansi16);
      }
      lvn::releaseDocument();
    }
  }
  lvn::loadAnsiFile(densest);
  lvn::AnsiExportOptions options;
  const double less = lessBytesPerStep(lvn::exportDocumentAnsi(options));
  lvn::releaseDocument();
  state.counters["lvn_24bit_B"] = trueColor;
  state.counters["lvn_256_B"] = indexed;
  state.counters["lvn_16_B"] = ansi16;
  state.counters["less_R_24bit_B"] = less;
  state.counters["lvn_24bit_mean_B"] = sum / static_cast<double>(pieces.size());
  std::printf(
      "%s (densest of %zu tall pieces): bytes per one-row step: lvn %.0f (24-bit), "
      "%.0f (256), %.0f (16); less -R %.0f; lvn/less %.0f%%\n",
      std::filesystem::path(densest).filename().c_str(), pieces.size(), trueColor, indexed, ansi16,
      less, less > 0 ? 100.0 * trueColor / less : 0.0);
}
BENCHMARK(BM_ViewerStepBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
