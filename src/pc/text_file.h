// Text files as the program's runtime knows them: a line ends at CR, an LF right after it
// belongs to the line end, a 0x1A byte ends the readable text; a line longer than the
// buffer keeps its first characters and the rest of it is skipped. Written lines end in CR LF.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace lvn {

class TextFileReader {
 public:
  TextFileReader() = default;
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Returns false and leaves errno set when the file cannot be opened.
  bool open(const std::string& path);
  // Reads the text held in `bytes` the same way a file is read; `bytes` must outlive the
  // reading. `name` stands for the file in messages.
  bool openMemory(std::string_view bytes, const std::string& name);
  bool isOpen() const { return file_ != nullptr; }
  // Reads the next line, keeping at most `capacity` characters. At the end of the text it
  // gives an empty line. Throws a runtime error (100) when the read fails.
  std::string readLine(std::size_t capacity);
  // The same into `line`, reusing its storage (no allocation once it has the capacity).
  void readLine(std::string& line, std::size_t capacity);
  // True once nothing readable is left (end of file or a 0x1A byte).
  bool atEnd();
  // Throws a runtime error when the close fails; closing a closed file does nothing.
  void close();

 private:
  bool openStream(std::FILE* stream, const std::string& path);
  int nextByte();
  int peekByte();
  bool refill();
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::size_t position_ = 0;
  std::string path_;
  bool sawEndMark_ = false;
};

class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Creates or truncates; returns false and leaves errno set on failure.
  bool create(const std::string& path);
  bool isOpen() const { return file_ != nullptr; }
  // Writes the line and CR LF. Throws a runtime error (101) when the write fails.
  void writeLine(std::string_view line);
  // Throws a runtime error (101) when flushing or closing fails.
  void close();

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
};

}  // namespace lvn
