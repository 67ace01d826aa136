#include "frontends/browser/browser_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "frontends/browser/browser_keys.h"
#include "pc/video_frame.h"
#include "picture/raster/text_raster.h"
#include "program/shell/shell.h"

// The page's side lives in web/lvn-page.js as Module.lvnHost.

EM_JS(void, lvnHostPresent,
      (const std::uint8_t* rgba, int width, int height, const std::uint8_t* video, int videoSize), {
        Module.lvnHost.present(
            HEAPU8.slice(video, video + videoSize),
            function() { return new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4); },
            width, height);
      });

// Returns -1 when no key is queued, else bit 0 pressed and bit 1 Ctrl held; `age` gets how
// many milliseconds ago the page saw the key (negative for a key the page times ahead).
EM_JS(int, lvnHostNextKey, (char* code, int codeSize, char* key, int keySize, double* age), {
  var event = Module.lvnHost.nextKey();
  if (!event) return -1;
  stringToUTF8(event.code, code, codeSize);
  stringToUTF8(event.key, key, keySize);
  HEAPF64[age >> 3] = performance.now() - event.time;
  return (event.pressed ? 1 : 0) | (event.control ? 2 : 0);
});

// Resolves when a key arrives or after `milliseconds` (never on its own when negative).
EM_ASYNC_JS(void, lvnHostWait, (double milliseconds), { await Module.lvnHost.wait(milliseconds); });

namespace lvn {

BrowserFrontEnd::BrowserFrontEnd() = default;

void BrowserFrontEnd::present(const Machine& m) {
  if (const SceneView* view = sceneView(); view != nullptr && view->width > 0) {
    image_.width = view->width;
    image_.height = view->height;
    image_.pixels = view->pixelsAt(blinkPhaseVisible(m));
  } else {
    rasterizeFrame(videoFrameFromMachine(m), image_);
  }
  // The canvas takes bytes in R, G, B, A order.
  pixels_.resize(image_.pixels.size() * 4);
  std::uint8_t* out = pixels_.data();
  for (const std::uint32_t rgb : image_.pixels) {
    *out++ = static_cast<std::uint8_t>(rgb >> 16);
    *out++ = static_cast<std::uint8_t>(rgb >> 8);
    *out++ = static_cast<std::uint8_t>(rgb);
    *out++ = 0xFF;
  }
  lvnHostPresent(pixels_.data(), image_.width, image_.height, m.videoMemory.data(),
                 kVideoMemorySize);
}

namespace {

// Presses and releases of `presses`, at `time`: what a pointer types.
void typeKeys(const std::vector<KeyEvent>& presses, HostTime time) {
  for (KeyEvent key : presses) {
    keyboardControllerInputAt(key, time);
    key.pressed = false;
    key.character = 0;
    keyboardControllerInputAt(key, time);
  }
}

// The page's pointer actions come as events of their own: "Click" with "column,row" (a click
// or a tap on the screen) and "Drop" with the path of a dropped file in the file system.
bool takePointerAction(std::string_view code, const char* argument, HostTime time) {
  if (code == "Click") {
    int column = 0;
    int row = 0;
    if (std::sscanf(argument, "%d,%d", &column, &row) == 2)
      typeKeys(keysForClick(column, row), time);
    return true;
  }
  if (code == "Drop") {
    dropFile(argument);
    typeKeys({KeyEvent{kWakeScanCode, false, 0, true}}, time);
    return true;
  }
  return false;
}

}  // namespace

bool BrowserFrontEnd::takeQueuedKeys() {
  bool any = false;
  char code[32];
  char key[512];
  double age = 0;
  for (int flags; (flags = lvnHostNextKey(code, sizeof code, key, sizeof key, &age)) >= 0;) {
    // The page's event times put each key at the frame it belongs to, however late it is read.
    const auto ago = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(std::clamp(age, -1000.0, 1000.0)));
    const HostTime time = hostNow() - ago;
    if (takePointerAction(code, key, time)) {
      any = true;
      continue;
    }
    const auto event = keyForBrowserEvent({code, key, (flags & 1) != 0, (flags & 2) != 0});
    if (!event) continue;
    keyboardControllerInputAt(*event, time);
    any = true;
  }
  return any;
}

void BrowserFrontEnd::pump(std::optional<TimePoint> deadline) {
  if (takeQueuedKeys()) return;
  double milliseconds = -1;
  if (deadline) {
    const auto left = *deadline - hostNow();
    milliseconds = std::max(0.0, std::chrono::duration<double, std::milli>(left).count());
  }
  lvnHostWait(milliseconds);
  takeQueuedKeys();
}

void BrowserFrontEnd::restore() {
  present(machine());
}

}  // namespace lvn
