// The interface between the emulated PC and whatever shows it: a terminal, a window, or a
// script run without a screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pc/machine.h"
#include "pc/video_frame.h"

namespace lvn {

// A picture shown in place of the machine's text screen: the scene viewer's window on a piece
// wider, taller or more colourful than text mode. Character displays draw `cells`, pixel
// displays `pixels`.
struct SceneView {
  VideoFrame cells;
  int width = 0;  // pixels
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
  // Blinking cells: the same window with their glyphs hidden, shown in the blink's off half.
  bool blinks = false;
  VideoFrame hiddenCells;
  std::vector<std::uint32_t> hiddenPixels;

  const VideoFrame& cellsAt(bool blinkShown) const {
    return blinks && !blinkShown ? hiddenCells : cells;
  }
  const std::vector<std::uint32_t>& pixelsAt(bool blinkShown) const {
    return blinks && !blinkShown ? hiddenPixels : pixels;
  }
};

class FrontEnd {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~FrontEnd() = default;

  // Takes over the display and the keyboard.
  virtual void start() {}
  // Shows the machine's current screen (video memory, palette, blink phase, cursor).
  virtual void present(const Machine& m) = 0;
  // Waits for input until `deadline` (forever when empty) and hands any keys to
  // keyboardControllerInput(). May return early. With a virtual clock it instead runs the
  // next step of its own input and moves the clock itself.
  virtual void pump(std::optional<TimePoint> deadline) = 0;
  // Gives the display and keyboard back exactly as they were found. Safe to call twice.
  virtual void restore() {}
  // Front-ends driven by a script run on the virtual clock.
  virtual bool usesVirtualClock() const { return false; }
  // Front-ends whose host wakes them late now and then (a browser's timers): frames that fell
  // due while they slept still arrive one by one, so a late wake costs no retrace.
  virtual bool catchesUpLateFrames() const { return false; }

  // Shows `view` from the next frame on instead of the machine's screen; null: the machine's.
  void setSceneView(std::shared_ptr<const SceneView> view) { sceneView_ = std::move(view); }
  const SceneView* sceneView() const { return sceneView_.get(); }

 private:
  std::shared_ptr<const SceneView> sceneView_;
};

// Attaches a front-end to the machine (nullptr detaches).
void attachFrontEnd(FrontEnd* frontEnd);

// Thrown out of yieldToMachine() when the user closes the program's window or a script ends
// while the program still runs.
struct ProgramClosed {
  const char* reason;
};

}  // namespace lvn
