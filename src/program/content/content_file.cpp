/*
 * Reads the content file section by section through one shared ContentFileState. skipSections
 * moves past separator lines, then readTextSection or copySection hands on the lines up to and
 * including the next separator and closes the file. Every read starts from wherever the file now
 * stands, so openContentFile must come before each section read. currentLine must not hold a
 * separator when a read starts.
 */
#include "program/content/content_file.h"

#include <cerrno>
#include <cstring>

#include "pc/runtime_error.h"

namespace lvn {

namespace {

bool isSeparator(const std::string& line) {
  return line == kSectionSeparator;
}

// Reads the next line into currentLine; false (nothing read) at the end of the file, which
// would otherwise give empty lines for ever.
bool readNextLine(ContentFileState& state) {
  if (state.contentFile.atEnd()) return false;
  state.contentFile.readLine(state.currentLine, kContentLineLength);
  return true;
}

// errno is read first, before building the message can change it.
[[noreturn]] void fileError(const char* location, const std::string& path, int fallback) {
  const int error = errno;
  runtimeError(runtimeErrorNumberForErrno(error, fallback), location,
               path + ": " + std::strerror(error));
}

}  // namespace

ContentFileState& contentFileState() {
  static ContentFileState state;
  return state;
}

void resetContentFileState() {
  ContentFileState& state = contentFileState();
  // Close errors are swallowed so that the reset always reaches the fields below.
  try {
    state.contentFile.close();
  } catch (...) {
  }
  try {
    state.extractFile.close();
  } catch (...) {
  }
  state.currentLine.clear();
  state.sectionCounter = 0;
}

void openContentFile(const std::string& path) {
  ContentFileState& state = contentFileState();
  state.contentFile.close();
  if (!state.contentFile.open(path)) fileError("openContentFile", path, kErrorDiskRead);
}

void openContentMemory(std::string_view bytes, const std::string& name) {
  ContentFileState& state = contentFileState();
  state.contentFile.close();
  if (!state.contentFile.openMemory(bytes, name)) {
    fileError("openContentFile", name, kErrorHeapOverflow);
  }
}

void skipSections(int n) {
  ContentFileState& state = contentFileState();
  // Section 1 needs no skipping: with n = 1 the loop never runs.
  state.sectionCounter = 1;
  // The inner loop tests before it reads: currentLine must not hold a separator on entry.
  while (state.sectionCounter != n) {
    while (!isSeparator(state.currentLine)) {
      if (!readNextLine(state)) return;
    }
    ++state.sectionCounter;
    // A blank replaces the separator just passed, so the inner loop reads on instead of stopping
    // on it at once.
    state.currentLine = " ";
  }
}

int readTextSection(int n, ReaderLines& readerLines) {
  ContentFileState& state = contentFileState();
  skipSections(n);
  int fillIndex = 1;
  // The test comes before the read, so the separator line is stored too: lines a, b and the
  // separator fill entries 1 to 3 and give a result of 4.
  while (!isSeparator(state.currentLine) && fillIndex <= kReaderLineCount) {
    if (!readNextLine(state)) break;
    readerLines[static_cast<std::size_t>(fillIndex)] = state.currentLine;
    ++fillIndex;
  }
  state.contentFile.close();
  return fillIndex;
}

void extractAnsiSection(int n, const std::string& extractPath) {
  ContentFileState& state = contentFileState();
  if (!state.extractFile.create(extractPath)) {
    fileError("extractAnsiSection", extractPath, kErrorAccessDenied);
  }
  copySection(n, [&state](std::string_view line) { state.extractFile.writeLine(line); });
  state.extractFile.close();
}

int copySection(int n, const SectionLineSink& sink) {
  ContentFileState& state = contentFileState();
  skipSections(n);
  int count = 0;
  while (!isSeparator(state.currentLine)) {
    if (!readNextLine(state)) break;
    sink(state.currentLine);
    ++count;
  }
  state.contentFile.close();
  return count;
}

}  // namespace lvn
