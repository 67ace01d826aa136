// The window front-end: shows the emulated PC's screen in a window of its own, as a VGA
// monitor shows it (4:3, each frame at the emulated retrace), and turns SDL's key downs, key
// ups and text input into the keyboard's set-1 scan codes.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <vector>

#include "pc/frontend.h"
#include "picture/raster/text_raster.h"

namespace lvn {

// The reason ProgramClosed carries when the user closes the window: the program ends as it
// does when leaving the main menu, with status 0.
inline constexpr char kWindowClosedReason[] = "the window was closed";

inline constexpr int kWindowWidth = 720;  // the VGA's 720 x 400 shown at 4:3
inline constexpr int kWindowHeight = 540;

// The largest whole scale whose window fits a display's usable area with room for a title bar;
// at least 1.
inline constexpr int kMaxWindowScale = 8;
inline constexpr int kTitleBarAllowance = 48;
int defaultWindowScale(int usableWidth, int usableHeight);

// Where the picture goes in a drawable area of `width` x `height`: the largest whole multiple
// of 720 x 540 that fits, centred, black around it; scaled down to fit when even 1 does not.
SDL_Rect pictureRect(int width, int height);

class WindowFrontEnd : public FrontEnd {
 public:
  // Opens the window at `scale` times 720 x 540 (0: the largest that fits the display). Throws
  // std::runtime_error when no window can be opened.
  explicit WindowFrontEnd(int scale = 1);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  void present(const Machine& m) override;
  void pump(std::optional<TimePoint> deadline) override;
  void restore() override;
  // A late wake still hands each frame to the program, with the keys at their own frames; the
  // window shows the latest once caught up.
  bool catchesUpLateFrames() const override { return true; }

  // The picture last presented, 720 x 400, as the rasterizer made it.
  const RgbImage& presentedFrame() const { return frame_; }
  // What the window shows now, read back from the renderer (drawable size).
  RgbImage readWindow();
  int presentCount() const { return presentCount_; }
  bool fullScreen() const;
  bool helpShown() const { return helpShown_; }

 protected:
  // Handles every event waiting in SDL's queue; true when a key went to the keyboard
  // controller. Throws ProgramClosed when the window was closed.
  bool handlePendingEvents();
  // When the host saw an event (tests drive their own clock).
  virtual HostTime eventTime(const SDL_Event& event);

 private:
  bool handle(const SDL_Event& event);
  void handleWindowEvent(const SDL_WindowEvent& event);
  bool handleKey(const SDL_KeyboardEvent& event, HostTime time);
  bool handleWheel(const SDL_MouseWheelEvent& event);
  bool handleClick(const SDL_MouseButtonEvent& event);
  bool handleDrop(SDL_DropEvent& event);
  // Key help over the picture: ? or F1 shows it, any key hides it and goes no further.
  bool helpKey(const SDL_KeyboardEvent& event, bool down, std::uint8_t typed);
  void showFrame();
  std::pair<int, int> cellAt(int x, int y) const;
  std::uint8_t typedCharacter();
  void draw();
  void releaseHeldKeys();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  RgbImage frame_;
  std::vector<KeyEvent> held_;  // keys down, released when the window loses the keyboard
  bool swallowEnterUp_ = false;
  bool delivered_ = false;
  int presentCount_ = 0;
  int presentDelayMilliseconds_ = 0;
  bool helpShown_ = false;
  std::vector<SDL_Scancode> swallowed_;  // keys whose press the help took: their release too
  RgbImage withHelp_;
  float wheel_ = 0;  // wheel movement not yet a whole notch
};

std::unique_ptr<FrontEnd> makeWindowFrontEnd(int scale);

}  // namespace lvn
