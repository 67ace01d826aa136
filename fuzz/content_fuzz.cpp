// libFuzzer target: any bytes as the content file. Every section, and one past the last, is
// read into the reader's table and copied to a work file, the way the menu items do it: each
// operation must end, store at most 250 entries of at most 80 characters, and copy exactly the
// lines the reader shows. The table lives on the heap so a write past it is reported.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "program/content/content_file.h"
#include "program/shell/program_state.h"

namespace {

const std::string& workFilePath() {
  static const std::string path = "/dev/shm/lvn-content-fuzz-" + std::to_string(::getpid());
  return path;
}

std::string readWorkFile() {
  std::ifstream in(workFilePath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void openText(std::string_view text) {
  lvn::ContentFileState& state = lvn::contentFileState();
  if (!state.contentFile.openMemory(text, lvn::kContentFileName)) std::abort();
  state.currentLine = " ";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] { std::remove(workFilePath().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto lines = std::make_unique<lvn::ReaderLines>();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  lvn::resetProgramState();
  // Sections past the last separator all read alike: one of them is enough.
  std::size_t separators = 0;
  for (std::size_t at = text.find('\xF8'); at != std::string_view::npos;
       at = text.find('\xF8', at + 1)) {
    ++separators;
  }
  const int lastSection = static_cast<int>(std::min<std::size_t>(separators + 2, 15));
  for (int section = 1; section <= lastSection; ++section) {
    openText(text);
    const int fillIndex = lvn::readTextSection(section, *lines);
    if (fillIndex < 1 || fillIndex > lvn::kReaderLineCount + 1) std::abort();
    std::string expected;
    for (int i = 1; i < fillIndex; ++i) {
      const std::string& line = (*lines)[static_cast<std::size_t>(i)];
      if (line.size() > lvn::kContentLineLength) std::abort();
      expected += line + "\r\n";
    }
    if (lvn::contentFileState().contentFile.isOpen()) std::abort();

    openText(text);
    lvn::extractAnsiSection(section, workFilePath());
    const std::string extracted = readWorkFile();
    // A section cut at 250 entries goes on in the work file.
    if (fillIndex <= lvn::kReaderLineCount ? extracted != expected
                                           : extracted.compare(0, expected.size(), expected)) {
      std::abort();
    }
  }
  lvn::resetProgramState();
  return 0;
}
