#include "frontends/window/window_frontend.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "frontends/window/sdl_keys.h"
#include "pc/keys.h"
#include "program/shell/shell.h"

namespace lvn {

namespace {

constexpr int kMaxWaitMilliseconds = 60000;
// One notch of a wheel scrolls three rows, as terminals do: three taps, three frames apart so
// that each finds the program ready for the next.
constexpr int kRowsPerNotch = 3;
constexpr auto kTapSpacing = std::chrono::milliseconds(45);

constexpr const char* kHelpLines[] = {
    "",
    " Keys                                        any key closes this",
    "",
    " Menus     Up, Down, Left, Right  move      Enter  open",
    "           Esc  back (in the main menu: leave)",
    " Pictures  Up, Down  a row (held: 70 rows a second)",
    "           PgUp, PgDn  a screen      Home, End  top, bottom",
    "           F3  blinking or bright backgrounds",
    "           F4  the colours or grays      Esc, Enter  back",
    " Texts     Up, Down, PgUp, PgDn  scroll      Esc, Enter  back",
    " Pointer   click an item to open it; the wheel: 3 rows a notch;",
    "           drop an art file on the window to see it",
    " Window    Alt+Enter  full screen      ? or F1  this help",
    "",
};
constexpr int kHelpWidth = 66;

// The key help in a box over the middle of `frame`: white on blue, a gray frame.
void drawHelp(VideoFrame& frame) {
  constexpr int kRows = static_cast<int>(std::size(kHelpLines)) + 2;
  const int left = (kScreenColumns - kHelpWidth - 2) / 2;
  const int top = (kScreenRows - kRows) / 2;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kHelpWidth + 2; ++column) {
      const bool edge = row == 0 || row == kRows - 1 || column == 0 || column == kHelpWidth + 1;
      std::uint8_t glyph = ' ';
      if (edge) {
        glyph = (row == 0 || row == kRows - 1) ? 0xCD : 0xBA;
        if ((row == 0 || row == kRows - 1) && (column == 0 || column == kHelpWidth + 1)) {
          glyph = row == 0 ? (column == 0 ? 0xC9 : 0xBB) : (column == 0 ? 0xC8 : 0xBC);
        }
      } else {
        const std::string_view line = kHelpLines[row - 1];
        if (static_cast<std::size_t>(column - 1) < line.size()) {
          glyph = static_cast<std::uint8_t>(line[static_cast<std::size_t>(column - 1)]);
        }
      }
      FrameCell& cell =
          frame.cells[static_cast<std::size_t>((top + row) * kScreenColumns + left + column)];
      cell = FrameCell{glyph, 0x1F, edge ? 0xAAAAAAu : 0xFFFFFFu, 0x0000AAu};
    }
  }
  frame.cursorVisible = false;
}

// Presses and releases of `presses` from `time` on, `spacing` apart.
void typeKeys(const std::vector<KeyEvent>& presses, HostTime time,
              std::chrono::milliseconds spacing = std::chrono::milliseconds(0)) {
  for (KeyEvent key : presses) {
    keyboardControllerInputAt(key, time);
    key.pressed = false;
    key.character = 0;
    keyboardControllerInputAt(key, time);
    time += spacing;
  }
}

bool sameKey(const KeyEvent& a, const KeyEvent& b) {
  return a.scanCode == b.scanCode && a.extended == b.extended;
}

// The character of a text input event when it is one byte of plain ASCII.
std::uint8_t asciiOf(const SDL_TextInputEvent& text) {
  const auto first = static_cast<unsigned char>(text.text[0]);
  if (first >= 0x20 && first < 0x7F && text.text[1] == '\0') return first;
  return 0;
}

#ifdef SDL_VIDEO_DRIVER_X11
// A window manager's or a tool's close may destroy the window under SDL (xdotool windowclose
// does): the X errors that follow mean the window is gone, which ends the program as a close
// does, instead of Xlib's default of printing the error and exiting with status 1. SDL loads
// libX11 itself, so the handler is set through the library SDL already has open.
using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
struct XErrorState {
  void* library = nullptr;
  XID window = 0;
  XErrorHandlerFunction previous = nullptr;
  XErrorHandlerFunction (*setHandler)(XErrorHandlerFunction) = nullptr;
  bool windowGone = false;
};
XErrorState gXError;

int onXError(Display* display, XErrorEvent* error) {
  // Requests on the destroyed window fail with core errors, and its OpenGL drawable's with
  // the GLX extension's own codes, all naming the window.
  if (error->error_code == BadWindow || error->error_code == BadDrawable ||
      (gXError.window != 0 && error->resourceid == gXError.window)) {
    gXError.windowGone = true;
    return 0;
  }
  return gXError.previous != nullptr ? gXError.previous(display, error) : 0;
}

// Set before the window is made: SDL may replace its first window by another one for the
// renderer, and a close of either must end the program, not Xlib's default handler.
void catchXErrors() {
  gXError = XErrorState{};
  gXError.library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (gXError.library == nullptr) return;
  gXError.setHandler =
      reinterpret_cast<decltype(gXError.setHandler)>(dlsym(gXError.library, "XSetErrorHandler"));
  if (gXError.setHandler != nullptr) gXError.previous = gXError.setHandler(onXError);
}

// The window that errors naming it mean gone, once it is the one that stays.
void watchWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    gXError.window = info.info.x11.window;
  }
}

// SDL sets handlers of its own around some requests: ours goes back before each event read.
void keepCatchingXErrors() {
  if (gXError.setHandler == nullptr) return;
  const XErrorHandlerFunction current = gXError.setHandler(onXError);
  if (current != onXError) gXError.previous = current;
}

// After SDL has closed its displays: their last errors arrive as they close.
void releaseXErrors() {
  if (gXError.setHandler != nullptr) gXError.setHandler(gXError.previous);
  if (gXError.library != nullptr) dlclose(gXError.library);
  gXError = XErrorState{};
}

bool windowDestroyed(const SDL_SysWMmsg& message, SDL_Window* window) {
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify) {
    return false;
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
         message.msg.x11.event.xdestroywindow.window == info.info.x11.window;
}
bool windowGone() {
  return gXError.windowGone;
}
void markWindowGone() {
  gXError.windowGone = true;
}
#else
void catchXErrors() {}
void watchWindow(SDL_Window*) {}
void keepCatchingXErrors() {}
void releaseXErrors() {}
bool windowDestroyed(const SDL_SysWMmsg&, SDL_Window*) {
  return false;
}
bool windowGone() {
  return false;
}
void markWindowGone() {}
#endif

// Starts SDL's video on the user's display. With no display SDL falls back to drivers that show
// nothing; those are used only when asked for (the tests do, through SDL_VIDEODRIVER). A display
// SDL passed over is tried again with its own driver a few times (a busy display server can
// turn a first connection away), and what SDL reports is the message when it still fails.
void startVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver != "offscreen" && driver != "dummy") || (asked != nullptr && driver == asked)) {
    return;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool hasX11 = x11 != nullptr && *x11 != '\0';
  const bool hasWayland = wayland != nullptr && *wayland != '\0';
  if (!hasX11 && !hasWayland) {
    throw std::runtime_error("cannot open a window: there is no display (DISPLAY is not set)");
  }
  std::string reason;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) SDL_Delay(200);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, hasX11 ? "x11" : "wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
    reason = SDL_GetError();
  }
  throw std::runtime_error(std::string("cannot open a window: the display ") +
                           (hasX11 ? x11 : wayland) + " cannot be used: " + reason);
}

}  // namespace

int defaultWindowScale(int usableWidth, int usableHeight) {
  const int scale =
      std::min(usableWidth / kWindowWidth, (usableHeight - kTitleBarAllowance) / kWindowHeight);
  return std::clamp(scale, 1, kMaxWindowScale);
}

SDL_Rect pictureRect(int width, int height) {
  const int scale = std::min(width / kWindowWidth, height / kWindowHeight);
  if (scale >= 1) {
    const int w = kWindowWidth * scale;
    const int h = kWindowHeight * scale;
    return {(width - w) / 2, (height - h) / 2, w, h};
  }
  // Smaller than the picture: keep 4:3 and fit.
  int w = width;
  int h = width * kWindowHeight / kWindowWidth;
  if (h > height) {
    h = height;
    w = height * kWindowWidth / kWindowHeight;
  }
  return {(width - w) / 2, (height - h) / 2, std::max(w, 1), std::max(h, 1)};
}

WindowFrontEnd::WindowFrontEnd(int scale) {
  // Sharp pixels; frames are shown at the emulated retrace, never held back for the host's.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  startVideo();
  if (scale <= 0) {
    SDL_Rect usable{};
    scale =
        SDL_GetDisplayUsableBounds(0, &usable) == 0 ? defaultWindowScale(usable.w, usable.h) : 1;
  }
  const bool x11 = std::string(SDL_GetCurrentVideoDriver()) == "x11";
  if (x11) catchXErrors();
  // Hidden until its renderer is made (which may replace the window by another): the first
  // window anyone can see, and close, is the one that stays.
  window_ = SDL_CreateWindow("Lumivane #4", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kWindowWidth * scale, kWindowHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 kFrameWidth, kFrameHeight);
  }
  if (texture_ == nullptr) {
    const std::string error = SDL_GetError();
    restore();
    releaseXErrors();
    throw std::runtime_error("cannot open a window: " + error);
  }
  SDL_SetWindowMinimumSize(window_, kWindowWidth / 4, kWindowHeight / 4);
  if (x11) {
    watchWindow(window_);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  // Shown once it is sure to stay; one already destroyed (by its id) ends the program at once.
  if (!windowGone()) SDL_ShowWindow(window_);
  SDL_StartTextInput();
  // A test hook: a slow display, each frame taking this long to show.
  if (const char* delay = std::getenv("LVN_TEST_PRESENT_DELAY_MS")) {
    presentDelayMilliseconds_ = std::clamp(std::atoi(delay), 0, 1000);
  }
  frame_ = rasterizeFrame(VideoFrame{});
}

WindowFrontEnd::~WindowFrontEnd() {
  restore();
}

void WindowFrontEnd::restore() {
  if (window_ == nullptr) return;
  if (windowGone()) {
    // Destroyed under SDL: closing SDL's X connections would report the dead window through
    // Xlib's default handler, which exits with status 1. The process is ending; its
    // connections close with it, and the handler that ignores those errors stays.
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    return;
  }
  SDL_StopTextInput();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  // The program uses SDL for this window alone: shut all of it down (its D-Bus link too).
  SDL_Quit();
  releaseXErrors();
}

bool WindowFrontEnd::fullScreen() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void WindowFrontEnd::present(const Machine& m) {
  if (window_ == nullptr) return;
  if (const SceneView* view = sceneView(); view != nullptr && view->width > 0) {
    frame_.width = view->width;
    frame_.height = view->height;
    frame_.pixels = view->pixelsAt(blinkPhaseVisible(m));
  } else {
    rasterizeFrame(videoFrameFromMachine(m), frame_);
  }
  ++presentCount_;
  showFrame();
  if (presentDelayMilliseconds_ > 0) SDL_Delay(static_cast<Uint32>(presentDelayMilliseconds_));
}

// The frame last presented into the texture, with the key help over it when shown, and drawn.
void WindowFrontEnd::showFrame() {
  const RgbImage* image = &frame_;
  if (helpShown_) {
    VideoFrame frame = videoFrameFromMachine(machine());
    drawHelp(frame);
    rasterizeFrame(frame, withHelp_);
    image = &withHelp_;
  }
  // A scene piece's window may be 640 or 720 pixels wide and is 400 high or less.
  int textureWidth = 0;
  int textureHeight = 0;
  SDL_QueryTexture(texture_, nullptr, nullptr, &textureWidth, &textureHeight);
  if (textureWidth != image->width || textureHeight != image->height) {
    SDL_Texture* resized =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          image->width, image->height);
    if (resized == nullptr) return;
    SDL_DestroyTexture(texture_);
    texture_ = resized;
  }
  SDL_UpdateTexture(texture_, nullptr, image->pixels.data(),
                    image->width * static_cast<int>(sizeof(std::uint32_t)));
  draw();
}

void WindowFrontEnd::draw() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect target = pictureRect(width, height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

RgbImage WindowFrontEnd::readWindow() {
  RgbImage image;
  if (renderer_ == nullptr) return image;
  draw();  // the back buffer holds the picture again (presenting may have swapped it away)
  SDL_GetRendererOutputSize(renderer_, &image.width, &image.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect target = pictureRect(image.width, image.height);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, image.pixels.data(),
                       image.width * static_cast<int>(sizeof(std::uint32_t)));
  for (std::uint32_t& pixel : image.pixels) pixel &= 0xFFFFFF;
  SDL_RenderPresent(renderer_);
  return image;
}

HostTime WindowFrontEnd::eventTime(const SDL_Event& event) {
  // SDL stamps an event in milliseconds when it takes it from the display server.
  const Uint32 age = std::min<Uint32>(SDL_GetTicks() - event.common.timestamp, 1000);
  return hostNow() - std::chrono::milliseconds(age);
}

void WindowFrontEnd::releaseHeldKeys() {
  for (KeyEvent key : held_) {
    key.pressed = false;
    key.character = 0;
    keyboardControllerInputAt(key, hostNow());
    delivered_ = true;
  }
  held_.clear();
}

bool WindowFrontEnd::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramClosed{kWindowClosedReason};
    case SDL_SYSWMEVENT:
      if (event.syswm.msg != nullptr && windowDestroyed(*event.syswm.msg, window_)) {
        markWindowGone();
        throw ProgramClosed{kWindowClosedReason};
      }
      return false;
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window);
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return handleKey(event.key, eventTime(event));
    case SDL_MOUSEWHEEL:
      return handleWheel(event.wheel);
    case SDL_MOUSEBUTTONDOWN:
      return handleClick(event.button);
    case SDL_DROPFILE: {
      SDL_Event copy = event;
      return handleDrop(copy.drop);
    }
    default:
      return false;
  }
}

void WindowFrontEnd::handleWindowEvent(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    // Releases that happen in another window never arrive.
    releaseHeldKeys();
  } else if (event.event == SDL_WINDOWEVENT_EXPOSED ||
             event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    draw();
  }
}

bool WindowFrontEnd::handleKey(const SDL_KeyboardEvent& event, HostTime time) {
  const bool down = event.type == SDL_KEYDOWN;
  const SDL_Scancode scancode = event.keysym.scancode;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  // Alt+Enter belongs to the window: full screen on and off, never seen by the program.
  if (down && enter && (event.keysym.mod & KMOD_ALT) != 0) {
    if (event.repeat == 0) {
      SDL_SetWindowFullscreen(window_, fullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    swallowEnterUp_ = true;
    return false;
  }
  if (!down && enter && swallowEnterUp_) {
    swallowEnterUp_ = false;
    return false;
  }
  const std::uint8_t typed = down ? typedCharacter() : 0;
  if (helpKey(event, down, typed)) return false;
  auto key = window::pcKeyForScancode(scancode);
  if (!key) return false;
  key->pressed = down;
  if (down) {
    if (typed != 0) key->character = typed;
    // Auto-repeat arrives as further presses, as the PC's typematic sends them.
    if (std::none_of(held_.begin(), held_.end(),
                     [&](const KeyEvent& k) { return sameKey(k, *key); })) {
      held_.push_back(*key);
    }
  } else {
    key->character = 0;
    std::erase_if(held_, [&](const KeyEvent& k) { return sameKey(k, *key); });
  }
  keyboardControllerInputAt(*key, time);
  return true;
}

bool WindowFrontEnd::helpKey(const SDL_KeyboardEvent& event, bool down, std::uint8_t typed) {
  const SDL_Scancode scancode = event.keysym.scancode;
  if (!down) return std::erase(swallowed_, scancode) > 0;
  if (std::find(swallowed_.begin(), swallowed_.end(), scancode) != swallowed_.end()) return true;
  const bool asksForHelp = scancode == SDL_SCANCODE_F1 || typed == '?';
  if (!helpShown_ && !asksForHelp) return false;
  helpShown_ = !helpShown_;
  swallowed_.push_back(scancode);
  showFrame();
  return true;
}

bool WindowFrontEnd::handleWheel(const SDL_MouseWheelEvent& event) {
  float notches = event.preciseY;
  if (event.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  wheel_ += notches;
  const int whole = static_cast<int>(wheel_);
  if (whole == 0) return false;
  wheel_ -= static_cast<float>(whole);
  // Turned away from the user the wheel goes up the picture, as in every viewer.
  const KeyEvent arrow{whole > 0 ? kScanUp : kScanDown, true, 0, true};
  typeKeys(std::vector<KeyEvent>(static_cast<std::size_t>(std::abs(whole) * kRowsPerNotch), arrow),
           hostNow(), kTapSpacing);
  return true;
}

// The screen cell under a point of the window, 1-based; {0, 0} off the picture.
std::pair<int, int> WindowFrontEnd::cellAt(int x, int y) const {
  int width = 0;
  int height = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
  SDL_GetWindowSize(window_, &width, &height);
  SDL_GetRendererOutputSize(renderer_, &pixelWidth, &pixelHeight);
  if (width <= 0 || height <= 0) return {0, 0};
  const int px = x * pixelWidth / width;
  const int py = y * pixelHeight / height;
  const SDL_Rect rect = pictureRect(pixelWidth, pixelHeight);
  if (px < rect.x || py < rect.y || px >= rect.x + rect.w || py >= rect.y + rect.h) return {0, 0};
  return {(px - rect.x) * kScreenColumns / rect.w + 1, (py - rect.y) * kScreenRows / rect.h + 1};
}

bool WindowFrontEnd::handleClick(const SDL_MouseButtonEvent& event) {
  if (event.button != SDL_BUTTON_LEFT) return false;
  if (helpShown_) {
    helpShown_ = false;
    showFrame();
    return false;
  }
  const auto [column, row] = cellAt(event.x, event.y);
  const std::vector<KeyEvent> keys = keysForClick(column, row);
  typeKeys(keys, hostNow());
  return !keys.empty();
}

bool WindowFrontEnd::handleDrop(SDL_DropEvent& event) {
  if (event.file == nullptr) return false;
  dropFile(event.file);
  SDL_free(event.file);
  typeKeys({KeyEvent{kWakeScanCode, false, 0, true}}, hostNow());
  return true;
}

// The character a key down typed comes with the text input event right after it; 0 if none.
std::uint8_t WindowFrontEnd::typedCharacter() {
  SDL_Event text;
  SDL_PumpEvents();
  if (SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) != 1) return 0;
  SDL_Event first;
  if (SDL_PeepEvents(&first, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
      first.type != SDL_TEXTINPUT) {
    return 0;
  }
  SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
  return asciiOf(text.text);
}

bool WindowFrontEnd::handlePendingEvents() {
  bool delivered = false;
  SDL_Event event;
  delivered_ = false;
  keepCatchingXErrors();
  while (SDL_PollEvent(&event) == 1) delivered |= handle(event);
  if (windowGone()) throw ProgramClosed{kWindowClosedReason};
  return delivered || delivered_;
}

void WindowFrontEnd::pump(std::optional<TimePoint> deadline) {
  if (window_ == nullptr) return;
  for (;;) {
    if (handlePendingEvents()) return;
    int timeout = -1;
    if (deadline) {
      const auto now = hostNow();
      if (now >= *deadline) return;
      const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      timeout = static_cast<int>(std::clamp<long long>(remaining, 0, kMaxWaitMilliseconds));
    }
    SDL_Event event;
    const int got = timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout);
    if (got == 0 && timeout < 0) SDL_Delay(10);  // SDL failed to wait: never spin
    if (got == 1) {
      delivered_ = false;
      const bool delivered = handle(event) || delivered_;
      if (delivered) {
        handlePendingEvents();
        return;
      }
    }
  }
}

std::unique_ptr<FrontEnd> makeWindowFrontEnd(int scale) {
  return std::make_unique<WindowFrontEnd>(scale);
}

}  // namespace lvn
