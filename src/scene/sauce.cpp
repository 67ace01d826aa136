#include "scene/sauce.h"

#include "pc/cp437.h"

namespace lvn {

namespace {

constexpr std::size_t kRecordSize = 128;

std::string field(std::string_view record, std::size_t offset, std::size_t length) {
  std::string_view text = record.substr(offset, length);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return std::string(text);
}

std::uint16_t word(std::string_view record, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(record[offset]) |
                                    static_cast<std::uint8_t>(record[offset + 1]) << 8);
}

std::string formatDate(const std::string& date) {
  if (date.size() != 8) return date;
  for (char c : date) {
    if (c < '0' || c > '9') return date;
  }
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

}  // namespace

std::optional<SauceRecord> readSauce(std::string_view bytes) {
  if (bytes.size() < kRecordSize) return std::nullopt;
  const std::string_view record = bytes.substr(bytes.size() - kRecordSize);
  if (record.substr(0, 5) != "SAUCE") return std::nullopt;
  SauceRecord sauce;
  sauce.title = field(record, 7, 35);
  sauce.author = field(record, 42, 20);
  sauce.group = field(record, 62, 20);
  sauce.date = field(record, 82, 8);
  sauce.dataType = static_cast<std::uint8_t>(record[94]);
  sauce.fileType = static_cast<std::uint8_t>(record[95]);
  sauce.width = word(record, 96);
  sauce.lines = word(record, 98);
  sauce.commentLines = static_cast<std::uint8_t>(record[104]);
  sauce.flags = static_cast<std::uint8_t>(record[105]);
  sauce.fontName = field(record, 106, 22);
  return sauce;
}

std::string describeSauce(const SauceRecord& record) {
  auto line = [](std::string_view name, const std::string& value) {
    return std::string(name) + displaySafely(value, 80) + "\n";
  };
  std::string flags = record.iceColors() ? "iCE colours (bright backgrounds)" : "blinking";
  const int spacing = (record.flags >> 1) & 0x03;
  if (spacing == 1) flags += ", 8-pixel font";
  if (spacing == 2) flags += ", 9-pixel font";
  const int aspect = (record.flags >> 3) & 0x03;
  if (aspect == 1) flags += ", legacy aspect";
  if (aspect == 2) flags += ", square pixels";
  std::string text = line("  title:  ", record.title) + line("  author: ", record.author) +
                     line("  group:  ", record.group) + line("  date:   ", formatDate(record.date));
  text += "  flags:  " + flags + "\n";
  if (record.dataType == 1 && record.width > 0) {
    text += "  size:   " + std::to_string(record.width) + " columns, " +
            std::to_string(record.lines) + " lines\n";
  }
  if (!record.fontName.empty()) text += line("  font:   ", record.fontName);
  return text;
}

}  // namespace lvn
