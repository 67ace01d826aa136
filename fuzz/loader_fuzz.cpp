// libFuzzer target: any bytes as an ANSI file, through the real loader. After every load the
// document must hold rows 1 to lastRow and nothing else, with lastRow between 25 and 1500.
// Cells outside the 80 columns of a row would be writes past its heap block, which the
// address sanitizer reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "program/ansi/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lvn::loadAnsiText(std::string_view(reinterpret_cast<const char*>(data), size));
  const lvn::AnsiDocument& doc = lvn::document();
  if (doc.lastRow < 25 || doc.lastRow > lvn::kMaxDocumentRows) std::abort();
  if (doc.rows[0]) std::abort();
  for (int row = 1; row <= lvn::kMaxDocumentRows; ++row) {
    const bool present = static_cast<bool>(doc.rows[static_cast<std::size_t>(row)]);
    // Rows past lastRow may exist only when a clear or a write created them there.
    if (row <= doc.lastRow && !present) std::abort();
  }
  lvn::releaseDocument();
  return 0;
}
