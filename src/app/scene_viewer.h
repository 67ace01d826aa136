// lvn FILE as scene art: each piece drawn as its own format lays it out (any width, its font,
// 24-bit colours), scrolled and panned a window at a time. The pack's own viewer stays as it is
// (lvn --as-pack FILE).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pc/frontend.h"
#include "scene/scene_file.h"

namespace lvn {

struct ScenePiece {
  std::string path;
  SceneFile scene;
};

// Reads and loads one file onto `pieces`; empty, or what went wrong, naming the file.
std::string loadScenePiece(const std::string& path, std::vector<ScenePiece>& pieces);
// Reads and loads every file; on the first failure says which and why on standard error and
// gives false. Nothing is shown yet.
bool loadScenePieces(const std::vector<std::string>& paths, std::vector<ScenePiece>& pieces);

// Shows each piece in turn on the attached front-end: Up, Down, Page Up, Page Down, Home and
// End scroll, Left and Right pan a piece wider than the screen, Esc or Enter goes to the next.
// `rowsShown` is 0 for a pixel display (as many rows as fit 400 pixel lines) or the rows a
// character display shows.
int viewScenePieces(FrontEnd& frontEnd, const std::vector<ScenePiece>& pieces, int rowsShown);

// What the menus do with a file dropped onto the program: show it as scene art (a file that
// cannot be loaded is named on standard error, and the menu stays).
std::function<void(const std::string&)> droppedSceneViewer(FrontEnd& frontEnd, int rowsShown);

}  // namespace lvn
