// The SAUCE record that art editors append to a file: 128 bytes at the very end, starting
// "SAUCE00", after a 0x1A mark and an optional comment block ("COMNT" and 64 bytes a line).
// The pack's viewer never reads it (the 0x1A ends its reading); the scene loaders and the
// tools use all of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lvn {

inline constexpr std::size_t kSauceRecordSize = 128;
inline constexpr std::size_t kSauceCommentLineSize = 64;

// SAUCE data types.
inline constexpr std::uint8_t kSauceCharacter = 1;
inline constexpr std::uint8_t kSauceBinaryText = 5;
inline constexpr std::uint8_t kSauceXBin = 6;

struct SauceRecord {
  std::string title;  // fields as stored (code page 437), trailing blanks and NULs removed
  std::string author;
  std::string group;
  std::string date;  // CCYYMMDD as stored
  std::uint32_t fileSize = 0;
  std::uint8_t dataType = 0;
  std::uint8_t fileType = 0;
  std::uint16_t width = 0;            // TInfo1: characters a line, for character files
  std::uint16_t lines = 0;            // TInfo2
  std::uint8_t flags = 0;             // TFlags
  std::string fontName;               // TInfoS
  int commentLines = 0;               // as the record says
  std::vector<std::string> comments;  // the comment block's lines, when it is there

  // Bit 0 of the flags: attribute bit 7 is a bright background, not blinking.
  bool iceColors() const { return (flags & 0x01) != 0; }
  // Bits 1-2: 8 or 9 pixels a cell; 0 when the record does not say.
  int letterSpacing() const {
    const int bits = (flags >> 1) & 0x03;
    return bits == 1 ? 8 : bits == 2 ? 9 : 0;
  }
  // Bits 3-4 = 01: drawn for a DOS screen's tall pixels (stretch to 4:3 to see it as meant).
  bool legacyAspect() const { return ((flags >> 3) & 0x03) == 1; }
  bool squarePixels() const { return ((flags >> 3) & 0x03) == 2; }
};

// The record at the end of `bytes`, if there is one (a file may be nothing but the record).
std::optional<SauceRecord> readSauce(std::string_view bytes);
// The file's content without the record, its comment block and the 0x1A before them.
std::string_view withoutSauce(std::string_view bytes, const std::optional<SauceRecord>& sauce);
// The data type and file type in words, e.g. "character: ANSI".
std::string sauceTypeName(const SauceRecord& record);
// "title: ...\nauthor: ...\n..." with every field shown safely.
std::string describeSauce(const SauceRecord& record);

}  // namespace lvn
