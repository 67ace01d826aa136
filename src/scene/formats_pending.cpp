// Stand-ins until each format's loader lands; detection goes by extension only.
#include <algorithm>
#include <cctype>

#include "scene/scene_file.h"

namespace lvn {

// The file name is lowercased byte by byte, so ".BIN" and ".Bin" match alike; anything ending in
// neither ".bin" nor ".xb", including an empty name, is taken as ANSI. The content and SAUCE are
// not examined.
SceneFormat detectSceneFormat(std::string_view, std::string_view fileName,
                              const std::optional<SauceRecord>&) {
  std::string name(fileName);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (name.ends_with(".bin")) return SceneFormat::kBinary;
  if (name.ends_with(".xb")) return SceneFormat::kXBin;
  return SceneFormat::kAnsi;
}

// Gives each named loader the shared loader signature and a body that throws SceneError for any
// input.
#define LVN_PENDING(loader)                                                 \
  CellPicture loader(std::string_view, const std::optional<SauceRecord>&) { \
    throw SceneError{"this format is not read yet"};                        \
  }
LVN_PENDING(loadPcBoardScene)
LVN_PENDING(loadBinaryScene)
LVN_PENDING(loadXBinScene)
LVN_PENDING(loadArtworxScene)
LVN_PENDING(loadIceDrawScene)
LVN_PENDING(loadTundraDrawScene)
LVN_PENDING(loadTextScene)
#undef LVN_PENDING

}  // namespace lvn
