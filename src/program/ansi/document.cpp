#include "program/ansi/document.h"

#include <new>

#include "pc/runtime_error.h"
#include "pc/text_file.h"
#include "program/ansi/interpreter.h"

namespace lvn {

namespace {

constexpr int kMinimumDocumentRows = 25;

// Constant-initialised, so it exists before any code runs and needs no guard on each use.
constinit AnsiDocument theDocument;

}  // namespace

AnsiDocument& document() {
  return theDocument;
}

void resetDocumentCursor() {
  AnsiDocument& doc = document();
  doc.savedColumn = 1;
  doc.savedScreenRow = 1;
  doc.savedRow = 1;
  doc.cursorColumn = 1;
  doc.cursorRow = 1;
  doc.screenRow = 1;
  doc.lastRow = 1;
  doc.colors = TextAttributeState{};
}

void ensureRow(int row) {
  if (row < 1 || row > kMaxDocumentRows) return;
  std::unique_ptr<DocumentRow>& entry = document().rows[static_cast<std::size_t>(row)];
  if (entry) return;
  try {
    entry = std::make_unique<DocumentRow>();
  } catch (const std::bad_alloc&) {
    runtimeError(kErrorHeapOverflow, "ensureRow", "no memory for a document row");
  }
}

namespace {

void loadFrom(TextFileReader& ansiFile) {
  // One buffer for every line of the file.
  std::string ansiLine;
  ansiLine.reserve(kMaxAnsiLineLength);
  // The end test follows each line, so an empty file still gives one (empty) line.
  do {
    ansiFile.readLine(ansiLine, kMaxAnsiLineLength);
    interpretAnsiLine(ansiLine);
  } while (!ansiFile.atEnd());
  ansiFile.close();

  AnsiDocument& doc = document();
  if (doc.lastRow < kMinimumDocumentRows) doc.lastRow = kMinimumDocumentRows;
  for (int row = 1; row <= doc.lastRow; ++row) ensureRow(row);
}

// The viewer gives every row back before the next load; starting from an empty table here
// as well keeps a load independent of what was loaded before.
void startLoad() {
  resetDocumentCursor();
  releaseDocument();
}

}  // namespace

bool loadAnsiFile(const std::string& name) {
  startLoad();
  TextFileReader ansiFile;
  if (!ansiFile.open(name)) return false;
  loadFrom(ansiFile);
  return true;
}

void loadAnsiText(std::string_view text) {
  startLoad();
  TextFileReader ansiFile;
  if (!ansiFile.openMemory(text, "(memory)")) {
    runtimeError(kErrorHeapOverflow, "loadAnsiText", "cannot read text in memory");
  }
  loadFrom(ansiFile);
}

void releaseDocument() {
  for (std::unique_ptr<DocumentRow>& row : document().rows) row.reset();
}

}  // namespace lvn
