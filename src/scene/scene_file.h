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

// The format's name as a user knows it, e.g. "XBin".
std::string_view sceneFormatName(SceneFormat format);

// The largest picture a scene file may make: room for the longest real pieces (tens of thousands
// of rows), and a bound on the memory one file can take (16 bytes a cell).
inline constexpr int kMaxSceneColumns = 1000;
inline constexpr int kMaxSceneRows = 100000;
inline constexpr long kMaxSceneCells = 8'000'000;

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

// Whether a file found in a folder is taken as art, by its name's extension: what `lvn DIR`
// shows and, with `withTextFiles` (.txt, the notes that travel with art), what `lvn-render DIR`
// renders.
bool isSceneFileName(std::string_view fileName, bool withTextFiles);

// Reads the whole file as its format. Throws SceneError.
SceneFile loadSceneFile(std::string_view bytes, std::string_view fileName);

struct SceneLoadOptions {
  std::optional<bool> iceColors;  // set: bit 7 as bright backgrounds (or blinking), whatever
                                  // SAUCE says
};
SceneFile loadSceneFile(std::string_view bytes, std::string_view fileName,
                        const SceneLoadOptions& options);

// The rows a picture of `columns` may have.
int sceneRowLimit(int columns);
// The width SAUCE gives (TInfo1), or `fallback` when it gives none. Throws SceneError for a
// width beyond kMaxSceneColumns.
int sceneColumns(const std::optional<SauceRecord>& sauce, int fallback);
// SAUCE's letter spacing, aspect and font applied to a loaded picture.
void applySauce(SceneFile& file);

// The loaders, given the file's content without its SAUCE record, comment block and the Ctrl-Z
// before them (a binary format's last byte may be 0x1A too, so the loaders take what they get).
CellPicture loadAnsiScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadPcBoardScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadBinaryScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadXBinScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadArtworxScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadIceDrawScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadTundraDrawScene(std::string_view content, const std::optional<SauceRecord>& sauce);
CellPicture loadTextScene(std::string_view content, const std::optional<SauceRecord>& sauce);
// A FILE_ID.DIZ as plain text: as wide as its widest line, the way file lists show it, unless
// SAUCE gives the width.
CellPicture loadDizTextScene(std::string_view content, const std::optional<SauceRecord>& sauce);

}  // namespace lvn
