#include "frontends/window/window_frontend.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "frontends/window/sdl_keys.h"

namespace lvn {

namespace {

constexpr int kMaxWaitMilliseconds = 60000;

bool sameKey(const KeyEvent& a, const KeyEvent& b) {
  return a.scanCode == b.scanCode && a.extended == b.extended;
}

// The character of a text input event when it is one byte of plain ASCII.
std::uint8_t asciiOf(const SDL_TextInputEvent& text) {
  const auto first = static_cast<unsigned char>(text.text[0]);
  if (first >= 0x20 && first < 0x7F && text.text[1] == '\0') return first;
  return 0;
}

}  // namespace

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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  }
  // With no display SDL falls back to drivers that show nothing; only use them when asked to
  // (the tests do, through SDL_VIDEODRIVER).
  const std::string driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("cannot open a window: there is no display (DISPLAY is not set)");
  }
  window_ = SDL_CreateWindow("Lumivane #4", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                             kWindowWidth * scale, kWindowHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 kFrameWidth, kFrameHeight);
  }
  if (texture_ == nullptr) {
    const std::string error = SDL_GetError();
    restore();
    throw std::runtime_error("cannot open a window: " + error);
  }
  SDL_SetWindowMinimumSize(window_, kWindowWidth / 4, kWindowHeight / 4);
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
  SDL_StopTextInput();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  // The program uses SDL for this window alone: shut all of it down (its D-Bus link too).
  SDL_Quit();
}

bool WindowFrontEnd::fullScreen() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void WindowFrontEnd::present(const Machine& m) {
  if (window_ == nullptr) return;
  if (const SceneView* view = sceneView(); view != nullptr && view->width > 0) {
    frame_.width = view->width;
    frame_.height = view->height;
    frame_.pixels = view->pixels;
  } else {
    rasterizeFrame(videoFrameFromMachine(m), frame_);
  }
  // A scene piece's window may be 640 or 720 pixels wide and is 400 high or less.
  int textureWidth = 0;
  int textureHeight = 0;
  SDL_QueryTexture(texture_, nullptr, nullptr, &textureWidth, &textureHeight);
  if (textureWidth != frame_.width || textureHeight != frame_.height) {
    SDL_Texture* resized =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          frame_.width, frame_.height);
    if (resized == nullptr) return;
    SDL_DestroyTexture(texture_);
    texture_ = resized;
  }
  SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(),
                    frame_.width * static_cast<int>(sizeof(std::uint32_t)));
  ++presentCount_;
  draw();
  if (presentDelayMilliseconds_ > 0) SDL_Delay(static_cast<Uint32>(presentDelayMilliseconds_));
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
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window);
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return handleKey(event.key, eventTime(event));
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
  auto key = window::pcKeyForScancode(scancode);
  if (!key) return false;
  key->pressed = down;
  if (down) {
    if (const std::uint8_t typed = typedCharacter()) key->character = typed;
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
  while (SDL_PollEvent(&event) == 1) delivered |= handle(event);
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
