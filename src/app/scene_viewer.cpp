/*
 * Loads scene files into pieces and shows each piece a window at a time. viewScenePieces builds a
 * SceneView for the current top and left offsets, copies its cells into video memory, hands it to
 * the front-end and then waits for a key to scroll, pan or move to the next piece. viewOf copies
 * only the visible window of the picture and renders it both as character cells and as pixels.
 * When any shown cell blinks, it also renders the hidden half of the blink. A file dropped while a
 * piece is shown is loaded and viewed in turn, and then the interrupted piece is drawn again.
 */
#include "app/scene_viewer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>

#include "app/command_line.h"
#include "pc/console.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "picture/cell_export.h"
#include "picture/cell_raster.h"
#include "program/shell/shell.h"

namespace lvn {

namespace {

// The screen of a pixel display: 400 pixel lines, 80 columns.
constexpr int kViewColumns = kScreenColumns;
// The rows a pixel display shows come from this number: 16-line glyphs give 400/16 = 25 rows, and
// 14-line glyphs give 400/14 = 28 rows, which is 392 lines; viewOf pads the rest with black.
constexpr int kViewLines = 400;
// Either of these key values ends the current piece and moves on to the next one.
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kEnter = 13;

// `window`'s cells as a character display shows them in one half of the blink.
VideoFrame cellsOf(const CellPicture& window, bool blinkShown) {
  VideoFrame frame;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      FrameCell& out = frame.cells[static_cast<std::size_t>(r * kScreenColumns + c)];
      // Each cell starts as a blank space with attribute 0x07, so positions past the window's rows
      // or columns stay blank.
      out = FrameCell{' ', 0x07, 0, 0};
      if (r >= window.rows || c >= window.columns) continue;
      const PictureCell& cell = window.at(r, c);
      out.glyph = static_cast<std::uint8_t>(cell.glyph);
      out.background = resolveColor(window, cell.background);
      out.foreground =
          cell.blink && !blinkShown ? out.background : resolveColor(window, cell.foreground);
      // Palette colours keep their index, while 24-bit colours are mapped to the nearest palette
      // entry for the attribute byte.
      const int fg = isPaletteColor(cell.foreground)
                         ? paletteIndex(cell.foreground)
                         : nearestPaletteIndex(window, resolveColor(window, cell.foreground));
      const int bg = isPaletteColor(cell.background) ? paletteIndex(cell.background)
                                                     : nearestPaletteIndex(window, out.background);
      // The foreground goes in the low bits, the background is masked to 3 bits in bits 4 to 6,
      // and bit 7 is the blink bit: for example, fg 14, bg 9 and blink give 0x0E | 0x10 | 0x80 =
      // 0x9E.
      out.attribute = static_cast<std::uint8_t>(fg | (bg & 7) << 4 | (cell.blink ? 0x80 : 0));
    }
  }
  frame.cursorVisible = false;
  return frame;
}

// The window of `picture` from (top, left): cells for character displays, pixels for the rest,
// each in both halves of the blink when any cell shown blinks.
std::shared_ptr<SceneView> viewOf(const CellPicture& picture, int top, int left, int rows) {
  auto view = std::make_shared<SceneView>();
  // A whole screen, black past a small piece's edges: a piece is never stretched to fit. Only
  // the window's cells are copied, not the whole piece's, at every key.
  CellPicture window = blankCellPicture(kViewColumns, rows);
  // These settings are carried over so that the window renders with the piece's own palette,
  // spacing, aspect and font.
  window.palette = picture.palette;
  window.letterSpacing = picture.letterSpacing;
  window.legacyAspect = picture.legacyAspect;
  window.font = picture.font;
  // Both loops stop at the window's edge and at the piece's edge, whichever comes first, so
  // nothing is read past the picture.
  for (int r = 0; r < window.rows && top + r < picture.rows; ++r) {
    for (int c = 0; c < window.columns && left + c < picture.columns; ++c) {
      window.at(r, c) = picture.at(top + r, left + c);
      view->blinks = view->blinks || window.at(r, c).blink;
    }
  }
  view->cells = cellsOf(window, true);
  RgbImage image = linesToImage(cellPictureLines(window, {}));
  view->width = image.width;
  view->height = std::max(image.height, kViewLines);  // 8x14 cells leave a few lines
  view->pixels = std::move(image.pixels);
  // This pads the pixels with black up to width times height, so the buffer matches the declared
  // height when the glyph rows fall short of 400 lines.
  view->pixels.resize(static_cast<std::size_t>(view->width) * view->height, 0);
  if (view->blinks) {
    view->hiddenCells = cellsOf(window, false);
    CellRasterOptions hidden;
    hidden.blinkPhaseShown = false;
    view->hiddenPixels = linesToImage(cellPictureLines(window, hidden)).pixels;
    // The hidden phase gets the same size as the shown one, so either phase can be swapped in.
    view->hiddenPixels.resize(view->pixels.size(), 0);
  }
  return view;
}

// The same window in video memory, nearest colours, for what reads the machine's screen.
void copyToVideoMemory(const SceneView& view) {
  std::uint8_t* memory = videoMemoryForWriting();
  for (std::size_t i = 0; i < view.cells.cells.size(); ++i) {
    // Video memory holds two bytes per cell, the glyph first and then the attribute, in the same
    // row-major order as the frame.
    memory[2 * i] = view.cells.cells[i].glyph;
    memory[2 * i + 1] = view.cells.cells[i].attribute;
  }
}

// A file dropped onto the program while a piece is shown: shown in its turn, then back here.
bool showDroppedPiece(FrontEnd& frontEnd, int rowsShown) {
  // std::exchange takes the pending drop and clears it, so each dropped file is shown only once.
  const std::string path = std::exchange(shell().droppedFile, {});
  if (path.empty()) return false;
  std::vector<ScenePiece> pieces;
  if (loadScenePieces({path}, pieces)) viewScenePieces(frontEnd, pieces, rowsShown);
  // This returns true even when loading failed, so the caller redraws its piece instead of acting
  // on the key.
  return true;
}

}  // namespace

std::string loadScenePiece(const std::string& path, std::vector<ScenePiece>& pieces) {
  std::string bytes;
  if (const int error = readBoundedFile(path, bytes)) return describeFileError(path, error);
  try {
    // Only the part after the last '/' is passed as the name: "art/a.ans" gives "a.ans".
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    pieces.push_back({path, loadSceneFile(bytes, name)});
  } catch (const SceneError& error) {
    return path + ": " + error.what;
  } catch (const std::bad_alloc&) {
    return path + ": out of memory";
  }
  return {};
}

// This stops at the first failure, but pieces loaded before that failure remain in `pieces`.
bool loadScenePieces(const std::vector<std::string>& paths, std::vector<ScenePiece>& pieces) {
  for (const std::string& path : paths) {
    if (const std::string error = loadScenePiece(path, pieces); !error.empty()) {
      std::cerr << "lvn: " << error << "\n";
      return false;
    }
  }
  return true;
}

std::function<void(const std::string&)> droppedSceneViewer(FrontEnd& frontEnd, int rowsShown) {
  // The front-end is captured by reference, so it must outlive the returned function.
  return [&frontEnd, rowsShown](const std::string& path) {
    std::vector<ScenePiece> pieces;
    if (loadScenePieces({path}, pieces)) viewScenePieces(frontEnd, pieces, rowsShown);
  };
}

int viewScenePieces(FrontEnd& frontEnd, const std::vector<ScenePiece>& pieces, int rowsShown) {
  for (const ScenePiece& piece : pieces) {
    const CellPicture& picture = piece.scene.picture;
    // A zero or negative rowsShown means a pixel display: rows are 400 divided by the glyph
    // height, and never fewer than 1.
    const int rows = rowsShown > 0 ? rowsShown : std::max(kViewLines / picture.glyphHeight(), 1);
    // A picture of 100 rows with 25 shown gives lastTop 75; a picture no taller than the window
    // gives 0.
    const int lastTop = std::max(picture.rows - rows, 0);
    const int lastLeft = std::max(picture.columns - kViewColumns, 0);
    int top = 0;
    int left = 0;
    bool next = false;
    while (!next) {
      // The view is rebuilt from the picture after every key, at the current offsets.
      const std::shared_ptr<SceneView> view = viewOf(picture, top, left, rows);
      copyToVideoMemory(*view);
      frontEnd.setSceneView(view);
      const std::uint8_t key = consoleReadKey();
      // A key of 0 means an extended key, whose scan code comes in a second read; any other key
      // leaves scanCode at 0, which matches no case.
      const std::uint8_t scanCode = key == 0 ? consoleReadKey() : 0;
      // The drop is checked after a key has woken the loop, and continue redraws this piece
      // without acting on that key.
      if (showDroppedPiece(frontEnd, rowsShown)) continue;
      if (key == kEsc || key == kEnter) {
        next = true;
        continue;
      }
      switch (scanCode) {
        case kScanUp:
          top = std::max(top - 1, 0);
          break;
        case kScanDown:
          top = std::min(top + 1, lastTop);
          break;
        case kScanPageUp:
          top = std::max(top - rows, 0);
          break;
        case kScanPageDown:
          top = std::min(top + rows, lastTop);
          break;
        case kScanHome:
          top = 0;
          break;
        case kScanEnd:
          top = lastTop;
          break;
        case kScanLeft:
          // Panning moves 8 columns at a time, clamped between 0 and lastLeft.
          left = std::max(left - 8, 0);
          break;
        case kScanRight:
          left = std::min(left + 8, lastLeft);
          break;
        default:
          break;
      }
    }
  }
  // The scene view is cleared, so the front-end draws the machine's screen again.
  frontEnd.setSceneView(nullptr);
  return 0;
}

}  // namespace lvn
