// Stand-ins until the scene ANSI loader lands.
#include "scene/scene_file.h"

namespace lvn {

CellPicture loadAnsiScene(std::string_view, const std::optional<SauceRecord>&) {
  throw SceneError{"ANSI scene files are not read yet"};
}

SceneFile loadSceneFile(std::string_view, std::string_view) {
  throw SceneError{"scene files are not read yet"};
}

}  // namespace lvn
