/*
 * Paints the emulated text screen into an RGBA buffer and hands it, with the raw video memory, to
 * the page's JavaScript host, which also supplies keyboard events. present() redraws every cell
 * and the cursor through drawCells(). pump() first feeds any queued keys into the keyboard
 * controller and waits on the page only when none were there. restore() repaints the current
 * machine.
 */
#include "platform/browser/browser_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/browser/browser_keys.h"
#include "platform/video_frame.h"

// The page's side lives in web/lvn-page.js as Module.lvnHost.

EM_JS(void, lvnHostPresent,
      (const std::uint8_t* rgba, int width, int height, const std::uint8_t* video, int videoSize), {
        Module.lvnHost.present(
            HEAPU8.slice(video, video + videoSize),
            function() { return new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4); },
            width, height);
      });

// Returns -1 when no key is queued, else bit 0 pressed and bit 1 Ctrl held.
EM_JS(int, lvnHostNextKey, (char* code, int codeSize, char* key, int keySize), {
  var event = Module.lvnHost.nextKey();
  if (!event) return -1;
  stringToUTF8(event.code, code, codeSize);
  stringToUTF8(event.key, key, keySize);
  return (event.pressed ? 1 : 0) | (event.control ? 2 : 0);
});

// Resolves when a key arrives or after `milliseconds` (never on its own when negative).
EM_ASYNC_JS(void, lvnHostWait, (double milliseconds), { await Module.lvnHost.wait(milliseconds); });

namespace lvn {
namespace {

// The same 9 x 16 cell as the raster code, which fixes the frame's pixel size.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kFrameWidth = kScreenColumns * kCellWidth;
constexpr int kFrameHeight = kScreenRows * kCellHeight;

void putPixel(std::vector<std::uint8_t>& rgba, int x, int y, std::uint32_t rgb) {
  // Four bytes per pixel, rows kFrameWidth pixels long; x and y must lie inside the frame.
  std::uint8_t* p = &rgba[static_cast<std::size_t>((y * kFrameWidth + x) * 4)];
  p[0] = static_cast<std::uint8_t>(rgb >> 16);
  p[1] = static_cast<std::uint8_t>(rgb >> 8);
  p[2] = static_cast<std::uint8_t>(rgb);
  // Alpha is always opaque.
  p[3] = 0xFF;
}

// Until glyphs are drawn: each cell in its background with a block of its foreground where a
// visible character stands, and the cursor as its scan lines.
void drawCells(const VideoFrame& frame, std::vector<std::uint8_t>& rgba) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const FrameCell& cell = frame.at(row, column);
      // Space, 0 and 0xFF count as blank and get only the background.
      const bool ink = cell.glyph != ' ' && cell.glyph != 0 && cell.glyph != 0xFF;
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
          const bool inBlock = ink && x >= 1 && x <= 7 && y >= 3 && y <= 12;
          putPixel(rgba, column * kCellWidth + x, row * kCellHeight + y,
                   inBlock ? cell.foreground : cell.background);
        }
      }
    }
  }
  // Cursor row and column are 1-based; a start line past the end line hides the cursor.
  if (frame.cursorVisible && frame.cursorBlinkOn && frame.cursorStartLine <= frame.cursorEndLine &&
      frame.cursorRow >= 1 && frame.cursorRow <= kScreenRows && frame.cursorColumn >= 1 &&
      frame.cursorColumn <= kScreenColumns) {
    const FrameCell& cell = frame.at(frame.cursorRow - 1, frame.cursorColumn - 1);
    const int last = std::min<int>(frame.cursorEndLine * 2 + 1, kCellHeight - 1);
    for (int y = frame.cursorStartLine * 2; y <= last; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        putPixel(rgba, (frame.cursorColumn - 1) * kCellWidth + x,
                 (frame.cursorRow - 1) * kCellHeight + y, cell.foreground);
      }
    }
  }
}

}  // namespace

BrowserFrontEnd::BrowserFrontEnd()
    : pixels_(static_cast<std::size_t>(kFrameWidth * kFrameHeight * 4), 0xFF) {}

void BrowserFrontEnd::present(const Machine& m) {
  drawCells(videoFrameFromMachine(m), pixels_);
  // The page copies the video memory at once with slice, but gets the pixels through a function
  // that makes a view over the module's memory when called.
  lvnHostPresent(pixels_.data(), kFrameWidth, kFrameHeight, m.videoMemory.data(), kVideoMemorySize);
}

bool BrowserFrontEnd::takeQueuedKeys() {
  bool any = false;
  char code[32];
  char key[32];
  // The host returns -1 once its queue is empty; stringToUTF8 cuts names longer than the 31 bytes
  // the buffers hold.
  for (int flags; (flags = lvnHostNextKey(code, sizeof code, key, sizeof key)) >= 0;) {
    const auto event = keyForBrowserEvent({code, key, (flags & 1) != 0, (flags & 2) != 0});
    // Events keyForBrowserEvent cannot map are dropped and do not count as input.
    if (!event) continue;
    keyboardControllerInput(*event);
    any = true;
  }
  return any;
}

void BrowserFrontEnd::pump(std::optional<TimePoint> deadline) {
  // Keys already queued end the pump without waiting.
  if (takeQueuedKeys()) return;
  double milliseconds = -1;
  if (deadline) {
    const auto left = *deadline - std::chrono::steady_clock::now();
    // A deadline already passed waits 0 ms; with no deadline, -1 waits for a key alone.
    milliseconds = std::max(0.0, std::chrono::duration<double, std::milli>(left).count());
  }
  lvnHostWait(milliseconds);
  // Keys that arrived during the wait are fed in now.
  takeQueuedKeys();
}

void BrowserFrontEnd::restore() {
  present(machine());
}

}  // namespace lvn
