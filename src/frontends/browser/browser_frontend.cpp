#include "frontends/browser/browser_frontend.h"

#include <emscripten.h>

#include <algorithm>

#include "frontends/browser/browser_keys.h"
#include "pc/video_frame.h"
#include "picture/raster/text_raster.h"

// The page's side lives in web/lvn-page.js as Module.lvnHost.

EM_JS(void, lvnHostPresent,
      (const std::uint8_t* rgba, int width, int height, const std::uint8_t* video, int videoSize), {
        Module.lvnHost.present(
            HEAPU8.slice(video, video + videoSize),
            function() { return new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4); },
            width, height);
      });

// Returns -1 when no key is queued, else bit 0 pressed and bit 1 Ctrl held; `age` gets how
// many milliseconds ago the page saw the key.
EM_JS(int, lvnHostNextKey, (char* code, int codeSize, char* key, int keySize, double* age), {
  var event = Module.lvnHost.nextKey();
  if (!event) return -1;
  stringToUTF8(event.code, code, codeSize);
  stringToUTF8(event.key, key, keySize);
  HEAPF64[age >> 3] = Math.max(0, performance.now() - event.time);
  return (event.pressed ? 1 : 0) | (event.control ? 2 : 0);
});

// Resolves when a key arrives or after `milliseconds` (never on its own when negative).
EM_ASYNC_JS(void, lvnHostWait, (double milliseconds), { await Module.lvnHost.wait(milliseconds); });

namespace lvn {

BrowserFrontEnd::BrowserFrontEnd() = default;

void BrowserFrontEnd::present(const Machine& m) {
  rasterizeFrame(videoFrameFromMachine(m), image_);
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

bool BrowserFrontEnd::takeQueuedKeys() {
  bool any = false;
  char code[32];
  char key[32];
  double age = 0;
  for (int flags; (flags = lvnHostNextKey(code, sizeof code, key, sizeof key, &age)) >= 0;) {
    const auto event = keyForBrowserEvent({code, key, (flags & 1) != 0, (flags & 2) != 0});
    if (!event) continue;
    // The page's event times put each key at the frame it belongs to, however late it is read.
    const auto ago = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(std::min(age, 1000.0)));
    keyboardControllerInputAt(*event, hostNow() - ago);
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
