/*
 * Reads the 128-byte SAUCE record at the end of a file's bytes into a SauceRecord, cuts the record
 * and its trailing pieces off the content, and turns the record into readable text. readSauce and
 * withoutSauce both find the comment block through commentStart, from the record's own count, so
 * the two agree on where the content ends. sauceTypeName maps the data and file type bytes to
 * words, and describeSauce builds the multi-line summary on top of it and the flag accessors.
 */
#include "scene/sauce.h"

#include <array>

#include "pc/cp437.h"

namespace lvn {

namespace {

constexpr std::string_view kCommentId = "COMNT";
// A comment block has at most 255 lines (the count is one byte).
constexpr std::size_t kMaxCommentLines = 255;

// Cuts a fixed-width field out of the record and strips trailing spaces and NULs, so a title
// padded to 35 bytes comes back at its real length.
std::string field(std::string_view record, std::size_t offset, std::size_t length) {
  std::string_view text = record.substr(offset, length);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return std::string(text);
}

// Little-endian 16-bit value: bytes 0x50 0x00 give 80.
std::uint16_t word(std::string_view record, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(record[offset]) |
                                    static_cast<std::uint8_t>(record[offset + 1]) << 8);
}

// Only an all-digit eight-byte date is split: "19961231" becomes "1996-12-31". Any other text is
// returned as stored.
std::string formatDate(const std::string& date) {
  if (date.size() != 8) return date;
  for (char c : date) {
    if (c < '0' || c > '9') return date;
  }
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

// Where the comment block starts, if the record's count matches one in the file.
std::optional<std::size_t> commentStart(std::string_view bytes, int lines) {
  // A count of zero means no block is looked for, even if "COMNT" happens to be there.
  if (lines <= 0) return std::nullopt;
  // Example: 2 lines take 5 + 2 * 64 = 133 bytes, so the file needs at least 128 + 133 bytes.
  const std::size_t size =
      kCommentId.size() + static_cast<std::size_t>(lines) * kSauceCommentLineSize;
  if (bytes.size() < kSauceRecordSize + size) return std::nullopt;
  // The block sits directly before the record, so its start is counted back from the end.
  const std::size_t start = bytes.size() - kSauceRecordSize - size;
  if (bytes.substr(start, kCommentId.size()) != kCommentId) return std::nullopt;
  return start;
}

constexpr std::array<std::string_view, 9> kCharacterTypes = {"ASCII",     "ANSI",    "ANSImation",
                                                             "RIPscript", "PCBoard", "Avatar",
                                                             "HTML",      "source",  "TundraDraw"};
constexpr std::array<std::string_view, 9> kDataTypes = {"none",   "character", "bitmap",
                                                        "vector", "audio",     "binary text",
                                                        "XBin",   "archive",   "executable"};

}  // namespace

// The record is always the last 128 bytes. The two version bytes after "SAUCE" are skipped, and so
// are bytes 100 to 103.
std::optional<SauceRecord> readSauce(std::string_view bytes) {
  if (bytes.size() < kSauceRecordSize) return std::nullopt;
  const std::string_view record = bytes.substr(bytes.size() - kSauceRecordSize);
  if (record.substr(0, 5) != "SAUCE") return std::nullopt;
  SauceRecord sauce;
  sauce.title = field(record, 7, 35);
  sauce.author = field(record, 42, 20);
  sauce.group = field(record, 62, 20);
  sauce.date = field(record, 82, 8);
  // The file size is two little-endian words, low word first, combined into 32 bits.
  sauce.fileSize = static_cast<std::uint32_t>(word(record, 90)) |
                   static_cast<std::uint32_t>(word(record, 92)) << 16;
  sauce.dataType = static_cast<std::uint8_t>(record[94]);
  sauce.fileType = static_cast<std::uint8_t>(record[95]);
  sauce.width = word(record, 96);
  sauce.lines = word(record, 98);
  // One byte, so commentLines is 0 to 255.
  sauce.commentLines = static_cast<std::uint8_t>(record[104]);
  sauce.flags = static_cast<std::uint8_t>(record[105]);
  sauce.fontName = field(record, 106, 22);
  // Comments are read only when "COMNT" is found where the count puts it; otherwise the list stays
  // empty while commentLines keeps the record's number.
  if (auto start = commentStart(bytes, sauce.commentLines)) {
    for (std::size_t line = 0; line < static_cast<std::size_t>(sauce.commentLines); ++line) {
      sauce.comments.push_back(field(
          bytes, *start + kCommentId.size() + line * kSauceCommentLineSize, kSauceCommentLineSize));
    }
  }
  static_assert(kMaxCommentLines == 255);
  return sauce;
}

std::string_view withoutSauce(std::string_view bytes, const std::optional<SauceRecord>& sauce) {
  if (!sauce) return bytes;
  // Expects the same bytes the record was read from, so at least 128 bytes are there.
  std::size_t end = bytes.size() - kSauceRecordSize;
  if (auto start = commentStart(bytes, sauce->commentLines)) end = *start;
  // The 0x1A end-of-file mark is dropped only when it sits right before the block or record.
  if (end > 0 && bytes[end - 1] == '\x1a') --end;
  return bytes.substr(0, end);
}

std::string sauceTypeName(const SauceRecord& record) {
  // Values past the table are shown by number, e.g. "unknown data type 12".
  std::string text = record.dataType < kDataTypes.size()
                         ? std::string(kDataTypes[record.dataType])
                         : "unknown data type " + std::to_string(record.dataType);
  if (record.dataType == kSauceCharacter) {
    text += ": ";
    text += record.fileType < kCharacterTypes.size()
                ? std::string(kCharacterTypes[record.fileType])
                : "unknown file type " + std::to_string(record.fileType);
  } else if (record.dataType == kSauceBinaryText) {
    // For binary text the file type holds half the width: 40 gives "binary text, 80 columns".
    text += ", " + std::to_string(record.fileType * 2) + " columns";
  } else if (record.dataType != 0) {
    text += ", file type " + std::to_string(record.fileType);
  }
  return text;
}

std::string describeSauce(const SauceRecord& record) {
  auto line = [](std::string_view name, const std::string& value) {
    return std::string(name) + displaySafely(value, 80) + "\n";
  };
  // Bit 0 clear means attribute bit 7 blinks, so "blinking" is the default wording.
  std::string flags = record.iceColors() ? "iCE colours (bright backgrounds)" : "blinking";
  const int spacing = record.letterSpacing();
  if (spacing != 0) flags += ", " + std::to_string(spacing) + "-pixel font";
  if (record.legacyAspect()) flags += ", legacy aspect";
  if (record.squarePixels()) flags += ", square pixels";
  std::string text = line("  title:  ", record.title) + line("  author: ", record.author) +
                     line("  group:  ", record.group) + line("  date:   ", formatDate(record.date));
  text += "  flags:  " + flags + "\n";
  // Width and lines are shown only for character data with a width set.
  if (record.dataType == kSauceCharacter && record.width > 0) {
    text += "  size:   " + std::to_string(record.width) + " columns, " +
            std::to_string(record.lines) + " lines\n";
  }
  if (!record.fontName.empty()) text += line("  font:   ", record.fontName);
  text += "  type:   " + sauceTypeName(record) + "\n";
  for (const std::string& comment : record.comments) text += line("  note:   ", comment);
  return text;
}

}  // namespace lvn
