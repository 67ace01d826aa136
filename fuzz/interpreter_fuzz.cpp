// libFuzzer target: any bytes, split into lines the way the loader splits a file, go through
// the interpreter. Build: clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
//   -Isrc fuzz/interpreter_fuzz.cpp src/ansi/*.cpp src/platform/*.cpp -o interpreter_fuzz
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ansi/document.h"
#include "ansi/interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lvn::releaseDocument();
  lvn::resetDocumentCursor();
  const lvn::AnsiDocument& doc = lvn::document();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    std::size_t end = input.find('\r');
    std::string_view line = input.substr(0, end);
    if (line.size() > lvn::kMaxAnsiLineLength) line = line.substr(0, lvn::kMaxAnsiLineLength);
    lvn::interpretAnsiLine(line);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  if (doc.lastRow > lvn::kMaxDocumentRows) __builtin_trap();
  lvn::releaseDocument();
  return 0;
}
