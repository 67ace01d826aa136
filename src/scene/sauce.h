// The SAUCE record that ANSI editors append to a file: 128 bytes at the very end, starting
// "SAUCE00", after a 0x1A mark (and an optional comment block). The viewer never reads it (the
// 0x1A ends its reading); the tools use its title, author and iCE-colour flag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lvn {

struct SauceRecord {
  std::string title;  // fields as stored (code page 437), trailing blanks and NULs removed
  std::string author;
  std::string group;
  std::string date;  // CCYYMMDD as stored
  std::uint8_t dataType = 0;
  std::uint8_t fileType = 0;
  std::uint16_t width = 0;  // TInfo1: characters a line, for character files
  std::uint16_t lines = 0;  // TInfo2
  std::uint8_t flags = 0;   // TFlags
  std::string fontName;     // TInfoS
  int commentLines = 0;

  // Bit 0 of the flags: attribute bit 7 is a bright background, not blinking.
  bool iceColors() const { return (flags & 0x01) != 0; }
};

// The record at the end of `bytes`, if there is one.
std::optional<SauceRecord> readSauce(std::string_view bytes);
// "title: ...\nauthor: ...\n..." with every field shown safely.
std::string describeSauce(const SauceRecord& record);

}  // namespace lvn
