// Which loader reads a file: its content first (the signatures XBin, TundraDraw and iCE Draw
// files start with, the layout of an ArtWorx file, SAUCE's data and file type), then its name.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "scene/scene_file.h"

namespace lvn {

namespace {

// SAUCE data types and the character file types that name a format.
constexpr std::uint8_t kCharacterData = 1;
constexpr std::uint8_t kBinaryTextData = 5;
constexpr std::uint8_t kXBinData = 6;
constexpr std::uint8_t kAsciiFile = 0;
constexpr std::uint8_t kPcBoardFile = 4;
constexpr std::uint8_t kTundraDrawFile = 8;

// An ArtWorx file: version 1, then a palette of 64 six-bit triples, a 4096-byte font and the
// image.
bool looksLikeArtworx(std::string_view bytes) {
  constexpr std::size_t kImageStart = 1 + 192 + 4096;
  if (bytes.size() < kImageStart || bytes[0] != 1) return false;
  return std::all_of(bytes.begin() + 1, bytes.begin() + 193,
                     [](char c) { return static_cast<std::uint8_t>(c) < 64; });
}

// PCBoard's "@X" colour codes: "@X" and two hex digits.
bool hasColorCodes(std::string_view bytes) {
  for (std::size_t at = bytes.find("@X"); at != std::string_view::npos && at + 3 < bytes.size();
       at = bytes.find("@X", at + 2)) {
    if (std::isxdigit(static_cast<unsigned char>(bytes[at + 2])) &&
        std::isxdigit(static_cast<unsigned char>(bytes[at + 3]))) {
      return true;
    }
  }
  return false;
}

std::string lowerExtension(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(fileName.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

SceneFormat detectSceneFormat(std::string_view bytes, std::string_view fileName,
                              const std::optional<SauceRecord>& sauce) {
  static constexpr std::string_view kIceDraw14 = "\0041.4";
  static constexpr std::string_view kIceDraw13 = "\0041.3";
  if (bytes.starts_with("XBIN\x1a")) return SceneFormat::kXBin;
  if (bytes.starts_with("\x18TUNDRA24")) return SceneFormat::kTundraDraw;
  if (bytes.starts_with(kIceDraw14) || bytes.starts_with(kIceDraw13)) return SceneFormat::kIceDraw;
  if (sauce && sauce->dataType == kBinaryTextData) return SceneFormat::kBinary;
  if (sauce && sauce->dataType == kXBinData) return SceneFormat::kXBin;

  struct NamedFormat {
    std::string_view extension;
    SceneFormat format;
  };
  static constexpr std::array<NamedFormat, 11> kByExtension = {{
      {"ans", SceneFormat::kAnsi},
      {"bin", SceneFormat::kBinary},
      {"xb", SceneFormat::kXBin},
      {"adf", SceneFormat::kArtworx},
      {"idf", SceneFormat::kIceDraw},
      {"tnd", SceneFormat::kTundraDraw},
      {"pcb", SceneFormat::kPcBoard},
      {"asc", SceneFormat::kText},
      {"nfo", SceneFormat::kText},
      {"diz", SceneFormat::kText},
      {"txt", SceneFormat::kText},
  }};
  const std::string extension = lowerExtension(fileName);
  const auto named = std::find_if(kByExtension.begin(), kByExtension.end(),
                                  [&](const NamedFormat& n) { return n.extension == extension; });
  const bool hasName = named != kByExtension.end();
  const SceneFormat byName = hasName ? named->format : SceneFormat::kAnsi;

  // ArtWorx has no signature: its layout counts where the name says nothing else.
  if (looksLikeArtworx(bytes) && (!hasName || byName == SceneFormat::kArtworx)) {
    return SceneFormat::kArtworx;
  }
  // Text that holds ANSI sequences is ANSI, whatever its name says.
  const bool hasEscapes = bytes.find("\x1b[") != std::string_view::npos;
  if (sauce && sauce->dataType == kCharacterData) {
    if (sauce->fileType == kPcBoardFile) return SceneFormat::kPcBoard;
    if (sauce->fileType == kTundraDrawFile) return SceneFormat::kTundraDraw;
    if (sauce->fileType == kAsciiFile && !hasEscapes &&
        !(hasName && byName == SceneFormat::kAnsi)) {
      return SceneFormat::kText;
    }
  }
  if (byName == SceneFormat::kPcBoard || (!hasEscapes && hasColorCodes(bytes))) {
    return SceneFormat::kPcBoard;
  }
  if (byName == SceneFormat::kText) return hasEscapes ? SceneFormat::kAnsi : SceneFormat::kText;
  return byName;
}

bool isSceneFileName(std::string_view fileName, bool withTextFiles) {
  static constexpr std::string_view kExtensions[] = {"ans", "ansi", "asc", "ice", "diz", "nfo",
                                                     "bin", "xb",   "pcb", "adf", "idf", "tnd"};
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  if (fileName.rfind('.') == 0) return false;  // a hidden file with no name before the dot
  const std::string extension = lowerExtension(fileName);
  if (withTextFiles && extension == "txt") return true;
  return std::find(std::begin(kExtensions), std::end(kExtensions), extension) !=
         std::end(kExtensions);
}

}  // namespace lvn
