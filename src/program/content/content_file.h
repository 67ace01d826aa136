// The content file "lvn.dat": numbered sections of lines, each ended by a line holding only the
// character 0xF8. Operations to open it, read a text section into the reader's line table and
// copy an ANSI section into the work file "DaANSI".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pc/text_file.h"

namespace lvn {

inline constexpr int kReaderLineCount = 250;
inline constexpr std::size_t kContentLineLength = 80;
inline constexpr char kContentFileName[] = "lvn.dat";
inline constexpr char kExtractFileName[] = "DaANSI";
// The whole text of a separator line.
inline constexpr char kSectionSeparator[] = "\xF8";

// The reader's line table: entries 1 to 250 (entry 0 is unused), each up to 80 characters.
using ReaderLines = std::array<std::string, kReaderLineCount + 1>;

struct ContentFileState {
  TextFileReader contentFile;
  TextFileWriter extractFile;
  std::string currentLine;  // the line last read; empty at program start
  std::uint8_t sectionCounter = 0;
};

ContentFileState& contentFileState();
// Closes any open file and empties currentLine (a fresh start, for tests and tools).
void resetContentFileState();

// Opens the content file for reading from its start; failure is a runtime error.
void openContentFile(const std::string& path = kContentFileName);
// Opens content already in memory, read exactly as the file would be; `bytes` must outlive the
// reading and `name` stands for it in messages.
void openContentMemory(std::string_view bytes, const std::string& name);
// From the start of the file, moves the read position to the first line of section n. The end
// of the file ends the search (the position then stays at the end).
void skipSections(int n);
// Reads section n, its separator line included, into readerLines[1...], closes the content
// file and gives back the fill index (entries stored + 1). At most 250 entries are stored, so
// the result is 1 to 251; a longer section is cut. The end of the file ends the section, so a
// missing section gives 1 and a last section without its separator has no separator entry.
int readTextSection(int n, ReaderLines& readerLines);
// Creates the work file, copies section n into it (separator line included, CR LF line ends,
// lines cut to 80 characters), then closes the content file and the work file. A missing
// section leaves the work file empty.
void extractAnsiSection(int n, const std::string& extractPath = kExtractFileName);
// The same copy handed line by line (no line end) to `sink` instead of a file; closes the content
// file. Gives back the number of lines handed over.
using SectionLineSink = std::function<void(std::string_view line)>;
int copySection(int n, const SectionLineSink& sink);

}  // namespace lvn
