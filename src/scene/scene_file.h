// Scene art read by its own format: every loader turns a file's bytes into a CellPicture, and
// loadSceneFile picks the loader by the file's content first and its name second.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture/cell_picture.h"
#include "scene/sauce.h"

namespace lvn {

enum class SceneFormat { kAnsi, kPcBoard, kBinary, kXBin, kArtworx, kIceDraw, kTundraDraw, kText };

// A file that cannot be shown; `what` says why, without the file's name (the caller adds it).
struct SceneError {
  std::string what;
};

struct SceneFile {
  SceneFormat format = SceneFormat::kAnsi;
  CellPicture picture;
  std::optional<SauceRecord> sauce;
  std::vector<std::string> notes;  // e.g. a font no package supplies, drawn with the VGA font
};

// The format of a file, by its content (XBin's and ADF's and TundraDraw's and IDF's signatures,
// SAUCE's data and file type) and then by its name's extension.
SceneFormat detectSceneFormat(std::string_view bytes, std::string_view fileName,
                              const std::optional<SauceRecord>& sauce);

// Reads the whole file as its format. Throws SceneError.
SceneFile loadSceneFile(std::string_view bytes, std::string_view fileName);

// The loaders, given the file's content without its SAUCE record and comment block.
CellPicture loadAnsiScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadPcBoardScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadBinaryScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadXBinScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadArtworxScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadIceDrawScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadTundraDrawScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadTextScene(std::string_view content, const std::optional<SauceRecord>& sauce);

}  // namespace lvn
