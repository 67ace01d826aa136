// The off-screen document an ANSI file is interpreted into: up to 1500 rows of 80 cells, each
// row laid out exactly like a row of video memory, and the interpreter's cursor.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "program/ansi/text_attribute.h"

namespace lvn {

inline constexpr int kMaxDocumentRows = 1500;
inline constexpr int kDocumentColumns = 80;
inline constexpr std::size_t kMaxAnsiLineLength = 255;

struct DocumentCell {
  std::uint8_t character = 0;
  std::uint8_t attribute = 0;
};

struct DocumentRow {
  std::array<DocumentCell, kDocumentColumns> cells{};
};
static_assert(sizeof(DocumentRow) == 160, "a document row must match a row of video memory");

struct AnsiDocument {
  // rows[1..1500]; rows[0] is never used. An empty entry is a row not yet created.
  std::array<std::unique_ptr<DocumentRow>, kMaxDocumentRows + 1> rows;
  std::int16_t lastRow = 1;
  std::int16_t cursorRow = 1;
  std::int16_t cursorColumn = 1;
  std::uint8_t screenRow = 1;
  std::int16_t savedColumn = 1;
  std::int16_t savedScreenRow = 1;
  std::int16_t savedRow = 1;
  TextAttributeState colors;
};

// The program's one document.
AnsiDocument& document();

// Creates row `row` (1..1500) as all zero bytes if it does not exist yet. A heap that cannot
// supply it ends the program with runtime error 203.
void ensureRow(int row);
// Builds the document from the named file; false when the file cannot be opened.
bool loadAnsiFile(const std::string& name);
// Builds the document from text already in memory, read exactly as a file would be.
void loadAnsiText(std::string_view text);
// Gives every row back; lastRow keeps its value.
void releaseDocument();
// Puts the cursor, the saved cursor, lastRow and the colours into the state a load starts
// from (rows are left as they are).
void resetDocumentCursor();

}  // namespace lvn
