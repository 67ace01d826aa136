/*
 * Reads and writes CR LF text files. TextFileReader pulls the stream in 64 KiB chunks through
 * refill(). peekByte and nextByte hand out single bytes, and readLine copies whole runs between
 * CRs. Byte 0x1A ends the text for good. TextFileWriter appends CR LF to each line. Failures
 * during reading, writing or closing throw runtime errors 100, 101 or 103.
 */
#include "pc/text_file.h"

#include <cerrno>
#include <cstring>

#include "pc/runtime_error.h"

namespace lvn {
namespace {

// Once seen, sawEndMark_ makes every later read report EOF, even when bytes follow the mark.
constexpr int kEndOfTextMark = 0x1A;

std::string describe(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

}  // namespace

// Closes without reporting errors; only close() raises them.
TextFileReader::~TextFileReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextFileReader::open(const std::string& path) {
  return openStream(std::fopen(path.c_str(), "rb"), path);
}

bool TextFileReader::openMemory(std::string_view bytes, const std::string& name) {
  // An empty stream stands in for empty text (fmemopen takes no zero-length buffer everywhere).
  static char emptyText = 0;
  // A one-byte static buffer is opened and then seeked to its end, so the first read finds
  // nothing.
  void* data = bytes.empty() ? &emptyText : const_cast<char*>(bytes.data());
  std::FILE* stream = fmemopen(data, bytes.empty() ? 1 : bytes.size(), "rb");
  if (stream != nullptr && bytes.empty()) std::fseek(stream, 0, SEEK_END);
  return openStream(stream, name);
}

bool TextFileReader::openStream(std::FILE* stream, const std::string& path) {
  if (file_ != nullptr) std::fclose(file_);
  path_ = path;
  sawEndMark_ = false;
  buffer_.clear();
  position_ = 0;
  file_ = stream;
  // A failed fopen or fmemopen returns false, with errno left as that call set it.
  if (file_ == nullptr) return false;
  // A directory opens on Linux but cannot be read; report it the way an open would.
  if (!refill() && std::ferror(file_)) {
    // fclose may overwrite errno, so it is saved and put back for the caller.
    int error = errno;
    std::fclose(file_);
    file_ = nullptr;
    errno = error;
    return false;
  }
  return true;
}

bool TextFileReader::refill() {
  constexpr std::size_t kChunk = 64 * 1024;
  buffer_.resize(kChunk);
  std::size_t got = std::fread(buffer_.data(), 1, kChunk, file_);
  buffer_.resize(got);
  position_ = 0;
  // False at end of file and on error alike; callers tell them apart with ferror.
  return got > 0;
}

int TextFileReader::nextByte() {
  int byte = peekByte();
  if (byte != EOF) ++position_;
  return byte;
}

int TextFileReader::peekByte() {
  if (file_ == nullptr) runtimeError(kErrorFileNotOpen, "readLine", path_ + ": file not open");
  if (sawEndMark_) return EOF;
  if (position_ >= buffer_.size() && !refill()) {
    if (std::ferror(file_)) runtimeError(kErrorDiskRead, "readLine", describe(path_, errno));
    return EOF;
  }
  auto byte = static_cast<unsigned char>(buffer_[position_]);
  if (byte == kEndOfTextMark) {
    sawEndMark_ = true;
    return EOF;
  }
  return byte;
}

std::string TextFileReader::readLine(std::size_t capacity) {
  std::string line;
  readLine(line, capacity);
  return line;
}

void TextFileReader::readLine(std::string& line, std::size_t capacity) {
  line.clear();
  for (;;) {
    // Take the run up to the next CR or end mark in one go.
    if (position_ >= buffer_.size() && peekByte() == EOF) return;
    // A refill whose first byte is the mark sets sawEndMark_ in peekByte.
    if (sawEndMark_) return;
    const char* begin = buffer_.data() + position_;
    const char* end = buffer_.data() + buffer_.size();
    const auto* carriageReturn =
        static_cast<const char*>(std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
    const char* stop = carriageReturn != nullptr ? carriageReturn : end;
    const auto* endMark = static_cast<const char*>(
        std::memchr(begin, kEndOfTextMark, static_cast<std::size_t>(stop - begin)));
    if (endMark != nullptr) stop = endMark;
    std::size_t room = capacity - line.size();
    std::size_t run = static_cast<std::size_t>(stop - begin);
    // Characters past capacity are skipped, not kept for the next call: with capacity 3,
    // "abcdef\r\n" gives "abc" and consumes the whole line.
    line.append(begin, run < room ? run : room);
    position_ += run;
    // The chunk ended without a CR, so the loop refills and keeps adding to the same line.
    if (stop == end) continue;
    if (*stop == static_cast<char>(kEndOfTextMark)) {
      sawEndMark_ = true;
      return;
    }
    ++position_;  // the CR
    // A lone CR also ends a line. A following LF is consumed even when it starts the next chunk,
    // because peekByte refills. A bare LF never ends a line.
    if (peekByte() == '\n') ++position_;
    return;
  }
}

bool TextFileReader::atEnd() {
  // May refill the buffer, so it can throw a read error.
  return file_ == nullptr || peekByte() == EOF;
}

void TextFileReader::close() {
  // file_ is cleared before fclose, so a close that throws still leaves the reader closed.
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  file_ = nullptr;
  buffer_.clear();
  position_ = 0;
  if (std::fclose(file) != 0) runtimeError(kErrorDiskRead, "close", describe(path_, errno));
}

TextFileWriter::~TextFileWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextFileWriter::create(const std::string& path) {
  // Any earlier file is closed without checking for errors; "wb" creates or truncates the file.
  if (file_ != nullptr) std::fclose(file_);
  path_ = path;
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

void TextFileWriter::writeLine(std::string_view line) {
  if (file_ == nullptr) runtimeError(kErrorFileNotOpen, "writeLine", path_ + ": file not open");
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
      std::fwrite("\r\n", 1, 2, file_) != 2) {
    runtimeError(kErrorDiskWrite, "writeLine", describe(path_, errno));
  }
}

void TextFileWriter::close() {
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  file_ = nullptr;
  // Flushing first reports buffered-write failures as 101. Its errno is saved before fclose can
  // change it.
  if (std::fflush(file) != 0) {
    int error = errno;
    std::fclose(file);
    runtimeError(kErrorDiskWrite, "close", describe(path_, error));
  }
  if (std::fclose(file) != 0) runtimeError(kErrorDiskWrite, "close", describe(path_, errno));
}

}  // namespace lvn
