// Shows the emulated PC in a web page: the frame goes to the page's canvas, the page's key
// events come in as PC keys. The program's loops keep blocking: pump() suspends the program
// and hands control back to the browser until a key arrives or the next frame is due.
// Built only with the web toolchain.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/frontend.h"
#include "picture/raster/text_raster.h"

namespace lvn {

class BrowserFrontEnd : public FrontEnd {
 public:
  BrowserFrontEnd();
  void present(const Machine& m) override;
  void pump(std::optional<TimePoint> deadline) override;
  void restore() override;
  bool catchesUpLateFrames() const override { return true; }

 private:
  // Hands every key the page has queued to the keyboard controller; false when none was.
  bool takeQueuedKeys();
  RgbImage image_;
  std::vector<std::uint8_t> pixels_;  // RGBA, what the canvas shows
};

}  // namespace lvn
