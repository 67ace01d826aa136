// The window front-end under SDL's dummy video driver: real SDL events in, the picture out.
#include "frontends/window/window_frontend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/headless/headless_frontend.h"
#include "frontends/window/sdl_keys.h"
#include "pc/console.h"
#include "program/ansi/document.h"
#include "program/content/content_file.h"
#include "program/shell/shell.h"

namespace lvn {
namespace {

namespace fs = std::filesystem;

// Builds a key press or release the way SDL reports one. The event starts zeroed, so every field
// not set here is 0, and `repeat` marks the auto-repeat presses SDL sends while a key stays down.
SDL_Event keyEvent(bool down, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return event;
}

// Builds the text-input event SDL sends along with a key that types a character. Copying one byte
// less than the buffer leaves the zeroed last byte as the terminator, so longer text is cut short.
SDL_Event textEvent(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, text, sizeof event.text.text - 1);
  return event;
}

// What the screen held at one moment of a run.
struct Moment {
  // A byte-for-byte copy of the machine's video memory, compared later with the shot files the key
  // script writes.
  std::array<std::uint8_t, kVideoMemorySize> videoMemory{};
  // The frame the front-end last presented, kept beside `rasterized` so a test can check that the
  // shown frame matches the machine's memory at that moment.
  RgbImage presented;
  RgbImage rasterized;
  // Pixels read back from the window, where the picture is stretched to kWindowWidth x
  // kWindowHeight.
  RgbImage window;
  bool blinkEnabled = true;
  // The present count at the shot. The difference between two shots is the number of frames shown
  // between them.
  int presents = 0;
  std::uint64_t frame = 0;
};

// The window front-end on the virtual clock: SDL events are pushed into SDL's own queue at
// set frames and read back through the front-end's event handling.
class DrivenWindow : public WindowFrontEnd {
 public:
  // One scripted action, chosen by pump in this order: a shot if `shot` is set, otherwise the
  // events if there are any, otherwise a wait of `frames` frames.
  struct Step {
    int frames = 0;                 // a wait, when there are no events
    std::vector<SDL_Event> events;  // pushed at once
    bool shot = false;
  };
  explicit DrivenWindow(std::vector<Step> steps) : steps_(std::move(steps)) {}
  // Time moves only when pump calls frameTick, so each run of the same steps lands on the same
  // frames.
  bool usesVirtualClock() const override { return true; }
  // Walks the steps from `next_`, doing shots and event pushes within one call. It returns after a
  // single frame tick or when handlePendingEvents reports true. A wait(3), for example, ticks once
  // on each of three calls, and the fourth call moves past it.
  void pump(std::optional<TimePoint>) override {
    while (next_ < steps_.size()) {
      Step& step = steps_[next_];
      if (step.shot) {
        Moment moment;
        std::memcpy(moment.videoMemory.data(), machine().videoMemory.data(), kVideoMemorySize);
        moment.presented = presentedFrame();
        // Rasterizes the machine's video memory afresh, without using the frame the front-end
        // presented.
        moment.rasterized = rasterizeFrame(videoFrameFromMachine(machine()));
        moment.window = readWindow();
        moment.blinkEnabled = machine().blinkEnabled;
        moment.presents = presentCount();
        moment.frame = machine().frameCount;
        moments.push_back(std::move(moment));
        ++next_;
      } else if (!step.events.empty()) {
        // The events go into SDL's own queue and come back through the front-end's normal event
        // handling.
        for (SDL_Event& event : step.events) SDL_PushEvent(&event);
        ++next_;
        // When this returns false the loop goes on to the next step in the same call, so an event
        // step uses no frame.
        if (handlePendingEvents()) return;
      } else {
        // -1 means this wait has not begun. The count is loaded only once, so later calls keep
        // counting down instead of starting over.
        if (framesLeft_ < 0) framesLeft_ = step.frames;
        // A finished wait, or wait(0), resets the marker for the next wait and moves on without a
        // tick.
        if (framesLeft_ == 0) {
          framesLeft_ = -1;
          ++next_;
          continue;
        }
        --framesLeft_;
        frameTick();
        return;
      }
    }
    // Running out of steps ends the run with an exception. A test whose program should exit by
    // itself must quit before this, and one that leaves the program running catches ProgramClosed.
    throw ProgramClosed{"the steps ended while the program was still running"};
  }
  std::vector<Moment> moments;

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int framesLeft_ = -1;
};

using Step = DrivenWindow::Step;
Step wait(int frames) {
  return Step{frames, {}, false};
}
Step events(std::vector<SDL_Event> list) {
  return Step{0, std::move(list), false};
}
Step shot() {
  return Step{0, {}, true};
}
// One key stroke as three steps: the press (with its text event when a character is given), one
// frame held, then the release.
void tap(std::vector<Step>& steps, SDL_Scancode key, const char* text = nullptr) {
  std::vector<SDL_Event> down = {keyEvent(true, key)};
  if (text != nullptr) down.push_back(textEvent(text));
  steps.push_back(events(down));
  steps.push_back(wait(1));
  steps.push_back(events({keyEvent(false, key)}));
}

class WindowFrontEndTest : public ::testing::Test {
 protected:
  // Each test runs in its own temporary directory holding a copy of the demo pack. There the
  // program finds lvn.dat, and the key script's shot files are written and later removed.
  void SetUp() override {
    previous_ = fs::current_path();
    char pattern[] = "/tmp/lvn-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    fs::copy_file(fs::path(LVN_SOURCE_DIR) / "demo" / "lvn.dat", directory_ / "lvn.dat");
    fs::current_path(directory_);
    // Clears the machine, console, shell and content-file state that an earlier test in the same
    // process may have left.
    resetAll();
  }
  void TearDown() override {
    // The front-end is detached before the document is released and the directory is deleted.
    attachFrontEnd(nullptr);
    releaseDocument();
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }
  // Also called in the middle of a test, so the second run starts from the same state as the
  // first.
  static void resetAll() {
    resetMachine();
    resetConsole();
    resetShell();
    resetContentFileState();
  }
  static std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path previous_;
  fs::path directory_;
};

// Each picture pixel is the window pixel at the centre of the area it is stretched over.
void expectWindowShows(const RgbImage& window, const RgbImage& picture) {
  ASSERT_EQ(window.width, kWindowWidth);
  ASSERT_EQ(window.height, kWindowHeight);
  for (int y = 0; y < picture.height; ++y) {
    // Picture row y covers window rows y*H/h up to (y+1)*H/h, and (2y+1)*H/(2h) is the middle of
    // that band. With H = 540 and h = 270, row 0 samples window row 1.
    const int windowY = (2 * y + 1) * kWindowHeight / (2 * picture.height);
    for (int x = 0; x < picture.width; ++x) {
      if (window.at(x, windowY) != picture.at(x, y)) {
        // FAIL() returns from this function, so only the first differing pixel is reported.
        FAIL() << "picture pixel (" << x << ", " << y << ") is " << std::hex << picture.at(x, y)
               << " but the window shows " << window.at(x, windowY);
      }
    }
  }
}

TEST_F(WindowFrontEndTest, KeysThroughSdlDriveTheProgramAsTheKeyboardWould) {
  std::vector<Step> steps;
  tap(steps, SDL_SCANCODE_DOWN);
  tap(steps, SDL_SCANCODE_RETURN);  // Contributors
  steps.push_back(wait(5));
  steps.push_back(shot());
  tap(steps, SDL_SCANCODE_ESCAPE);
  steps.push_back(wait(3));
  // Nine capital M (Right) as a keyboard types them, with Shift: Zorvath's Picks.
  steps.push_back(events({keyEvent(true, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT)}));
  // Shift is held across all nine taps, and each tap carries the text "M".
  for (int i = 0; i < 9; ++i) tap(steps, SDL_SCANCODE_M, "M");
  steps.push_back(events({keyEvent(false, SDL_SCANCODE_LSHIFT)}));
  tap(steps, SDL_SCANCODE_RETURN);
  // Keypad Enter is an extended key but brings the same character 13 as Return.
  tap(steps, SDL_SCANCODE_KP_ENTER);  // the first pick, a tall one
  steps.push_back(wait(3));
  steps.push_back(shot());
  // Down held for 10 frames, with the auto-repeat presses a held key sends.
  steps.push_back(events({keyEvent(true, SDL_SCANCODE_DOWN)}));
  steps.push_back(wait(4));
  steps.push_back(events({keyEvent(true, SDL_SCANCODE_DOWN, KMOD_NONE, true)}));
  steps.push_back(wait(3));
  steps.push_back(events({keyEvent(true, SDL_SCANCODE_DOWN, KMOD_NONE, true)}));
  steps.push_back(wait(3));
  steps.push_back(events({keyEvent(false, SDL_SCANCODE_DOWN)}));
  steps.push_back(wait(3));
  steps.push_back(shot());
  tap(steps, SDL_SCANCODE_F3);
  steps.push_back(wait(3));
  steps.push_back(shot());
  tap(steps, SDL_SCANCODE_F4);
  steps.push_back(wait(3));
  steps.push_back(shot());
  // Three Escapes back out so that runProgram returns by itself with status 0.
  for (int i = 0; i < 3; ++i) {
    tap(steps, SDL_SCANCODE_ESCAPE);
    steps.push_back(wait(3));
  }

  DrivenWindow window(steps);
  attachFrontEnd(&window);
  const int status = runProgram();
  attachFrontEnd(nullptr);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(window.moments.size(), 5u);
  // Holding Down scrolls one row a frame, and every one of those frames is shown.
  const Moment before = window.moments[1];
  // The shot before the hold has no match in the key script. Removing it leaves four moments that
  // line up with the script's four shot files.
  window.moments.erase(window.moments.begin() + 1);
  // The waits of 4, 3 and 3 frames while the key is held, plus 3 after the release, make 13
  // frames. Event steps take no frames.
  EXPECT_EQ(window.moments[1].frame - before.frame, 13u);
  int rowsScrolled = -1;
  // Finds the smallest k for which the earlier screen from row k on equals the later screen from
  // row 0. A k of 0 means nothing moved.
  for (int k = 0; k < kScreenRows && rowsScrolled < 0; ++k) {
    if (std::memcmp(before.videoMemory.data() + k * kScreenRowBytes,
                    window.moments[1].videoMemory.data(),
                    static_cast<std::size_t>((kScreenRows - k) * kScreenRowBytes)) == 0) {
      rowsScrolled = k;
    }
  }
  EXPECT_EQ(rowsScrolled, 11);
  // One present per scrolled row means no scroll frame was skipped.
  EXPECT_EQ(window.moments[1].presents - before.presents, rowsScrolled);

  // The same keys from a key script give the same screens.
  resetAll();
  // The same keystrokes in the script language: `type` gives the nine shifted M taps and `hold
  // Down 10` gives the ten-frame hold. Each `shot` writes video memory to a file in the temporary
  // directory.
  ScriptedFrontEnd script(parseScript(
      "tap Down\ntap Enter\nwait 5\nshot contributors.bin\ntap Esc\nwait 3\n"
      "type MMMMMMMMM\ntap Enter\ntap KpEnter\nwait 3\nhold Down 10\nwait 3\nshot scroll.bin\n"
      "tap F3\nwait 3\nshot f3.bin\ntap F4\nwait 3\nshot f4.bin\n"
      "tap Esc\nwait 3\ntap Esc\nwait 3\ntap Esc\nwait 3\n"));
  attachFrontEnd(&script);
  EXPECT_EQ(runProgram(), 0);
  attachFrontEnd(nullptr);
  const char* names[] = {"contributors.bin", "scroll.bin", "f3.bin", "f4.bin"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    const Moment& moment = window.moments[i];
    // The window run's copy of video memory must equal the file the script run wrote at the same
    // point.
    EXPECT_EQ(std::string(moment.videoMemory.begin(), moment.videoMemory.end()),
              readBytes(names[i]));
    EXPECT_EQ(moment.presented, moment.rasterized) << "the presented frame is the machine's";
    expectWindowShows(moment.window, moment.presented);
  }
  // F3 toggles the machine's blink flag, which shows between the scroll shot and the F3 shot.
  EXPECT_NE(window.moments[1].blinkEnabled, window.moments[2].blinkEnabled) << "F3";
  // F4 changes the presented pixels between the F3 and F4 shots.
  EXPECT_NE(window.moments[2].presented, window.moments[3].presented) << "F4: the gray palette";
}

// Columns and rows are 1-based, and (2c - 1) / 2 cells is the centre of cell c. With 80 columns,
// column 60 gives 119 * 720 / 160 = 535.
SDL_Event clickEvent(int column, int row) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = SDL_PRESSED;
  event.button.clicks = 1;
  // The middle of the cell in the 720 x 540 window.
  event.button.x = (2 * column - 1) * kWindowWidth / (2 * kScreenColumns);
  event.button.y = (2 * row - 1) * kWindowHeight / (2 * kScreenRows);
  return event;
}

// Negative notches scroll down and positive notches scroll up. Both the whole and the precise
// amount are set to the same value.
SDL_Event wheelEvent(int notches) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = notches;
  event.wheel.preciseY = static_cast<float>(notches);
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return event;
}

// How many rows `later` shows the picture of `earlier` scrolled up by; -1 for none.
int rowsScrolledBetween(const Moment& earlier, const Moment& later) {
  // Tries k from 0 upward and returns the first match, so identical screens give 0.
  for (int k = 0; k < kScreenRows; ++k) {
    if (std::memcmp(earlier.videoMemory.data() + k * kScreenRowBytes, later.videoMemory.data(),
                    static_cast<std::size_t>((kScreenRows - k) * kScreenRowBytes)) == 0) {
      return k;
    }
  }
  return -1;
}

TEST_F(WindowFrontEndTest, ThePointerClicksItemsScrollsWithTheWheelAndDropsFiles) {
  // An ANSI file with colour codes around plain text, written in the working directory.
  std::ofstream("dropped.ans", std::ios::binary) << "\x1b[1;33mdropped here\x1b[0m\r\n";
  std::vector<Step> steps = {wait(5),  events({clickEvent(60, 15)}),
                             wait(5),  events({clickEvent(56, 5)}),
                             wait(10), shot()};
  // The wheel: one notch down, two down, one up; then a click off any item does nothing.
  for (int notches : {-1, -2, 1}) {
    steps.push_back(events({wheelEvent(notches)}));
    // Thirty frames let each wheel scroll finish before the shot.
    steps.push_back(wait(30));
    steps.push_back(shot());
  }
  // ? shows the key help over the picture; Down hides it and scrolls nothing.
  steps.push_back(events({keyEvent(true, SDL_SCANCODE_SLASH, KMOD_LSHIFT), textEvent("?")}));
  steps.push_back(wait(2));
  steps.push_back(shot());
  steps.push_back(events({keyEvent(true, SDL_SCANCODE_DOWN)}));
  steps.push_back(wait(2));
  steps.push_back(
      events({keyEvent(false, SDL_SCANCODE_SLASH), keyEvent(false, SDL_SCANCODE_DOWN)}));
  steps.push_back(wait(5));
  steps.push_back(shot());
  tap(steps, SDL_SCANCODE_ESCAPE);
  steps.push_back(wait(5));
  // A file dropped onto the window while a menu waits.
  SDL_Event drop{};
  drop.type = SDL_DROPFILE;
  // The receiver of an SDL drop event frees its file string with SDL_free, so the path is copied
  // with SDL_strdup.
  drop.drop.file = SDL_strdup((directory_ / "dropped.ans").c_str());
  steps.push_back(events({drop}));
  steps.push_back(wait(10));
  steps.push_back(shot());

  DrivenWindow window(steps);
  attachFrontEnd(&window);
  // The program is still showing the dropped file when the steps run out, so ProgramClosed is the
  // normal end here.
  try {
    runProgram();
  } catch (const ProgramClosed&) {
  }
  attachFrontEnd(nullptr);
  ASSERT_EQ(window.moments.size(), 7u);
  const auto& m = window.moments;
  const std::string title(reinterpret_cast<const char*>(m[0].videoMemory.data()), 20);
  EXPECT_EQ(rowsScrolledBetween(m[0], m[1]), 3) << "one notch down";
  EXPECT_EQ(rowsScrolledBetween(m[1], m[2]), 6) << "two notches down";
  // The arguments are reversed: after one notch up, m[3] shifted up by 3 rows equals m[2].
  EXPECT_EQ(rowsScrolledBetween(m[3], m[2]), 3) << "one notch up";
  // The help shows only in the window's pixels, while video memory stays the same.
  EXPECT_NE(m[4].window, m[3].window) << "no key help over the picture";
  EXPECT_EQ(m[4].videoMemory, m[3].videoMemory) << "? reached the program";
  // The Down that hid the help scrolled nothing.
  EXPECT_EQ(m[5].videoMemory, m[3].videoMemory) << "the key that hid the help reached the program";
  expectWindowShows(m[5].window, m[5].presented);
  std::string shown;
  // Video memory alternates character and attribute bytes, so the even offsets hold the first 12
  // characters of the top row. The escape sequences must not appear among them.
  for (int i = 0; i < 12; ++i) shown += static_cast<char>(m[6].videoMemory[2 * i]);
  EXPECT_EQ(shown, "dropped here");
}

TEST_F(WindowFrontEndTest, ClosingTheWindowEndsTheProgram) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // The last wait must never be reached. If the steps ran out, the throw would carry a different
  // reason and fail the check below.
  DrivenWindow window({wait(5), events({quit}), wait(5)});
  attachFrontEnd(&window);
  try {
    runProgram();
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramClosed& closed) {
    EXPECT_STREQ(closed.reason, kWindowClosedReason);
  }
  attachFrontEnd(nullptr);
}

// Alt+Enter is the window's own: full screen on and off, nothing reaches the keyboard
// controller but Alt. Characters come from text input; control keys bring their own.
TEST_F(WindowFrontEndTest, AltEnterTogglesFullScreenAndCharactersComeFromTextInput) {
  // A front-end that is never attached. Only its event handling is exercised, through SDL's queue.
  WindowFrontEnd window;
  // handlePendingEvents is protected, so Probe re-exports it for the static_cast call below.
  struct Probe : WindowFrontEnd {
    using WindowFrontEnd::handlePendingEvents;
  };
  // Takes the key bytes the events produced as (byte, character) pairs and clears them, so each
  // check sees only its own events.
  auto pending = [] {
    std::vector<std::pair<int, int>> bytes;
    for (const auto& byte : machine().pendingKeyBytes)
      bytes.emplace_back(byte.value, byte.character);
    machine().pendingKeyBytes.clear();
    return bytes;
  };
  auto handleAll = [&] { return static_cast<Probe&>(window).handlePendingEvents(); };
  using Bytes = std::vector<std::pair<int, int>>;

  for (SDL_Event event :
       {keyEvent(true, SDL_SCANCODE_LALT, KMOD_LALT),
        keyEvent(true, SDL_SCANCODE_RETURN, KMOD_LALT),
        keyEvent(false, SDL_SCANCODE_RETURN, KMOD_LALT), keyEvent(false, SDL_SCANCODE_LALT)}) {
    SDL_PushEvent(&event);
  }
  handleAll();
  EXPECT_TRUE(window.fullScreen());
  // Only Alt's press 0x38 and its release 0xB8 (the press code plus 0x80) arrive. The Enter pair
  // is swallowed.
  EXPECT_EQ(pending(), (Bytes{{0x38, 0}, {0xB8, 0}}));
  // Right Alt with keypad Enter toggles back. No Alt key events are pushed here, so no bytes
  // arrive at all.
  SDL_Event again[] = {keyEvent(true, SDL_SCANCODE_KP_ENTER, KMOD_RALT),
                       keyEvent(false, SDL_SCANCODE_KP_ENTER)};
  for (SDL_Event& event : again) SDL_PushEvent(&event);
  handleAll();
  EXPECT_FALSE(window.fullScreen());
  EXPECT_TRUE(pending().empty());

  SDL_Event typed[] = {keyEvent(true, SDL_SCANCODE_M, KMOD_LSHIFT),
                       textEvent("M"),
                       keyEvent(false, SDL_SCANCODE_M),
                       keyEvent(true, SDL_SCANCODE_KP_ENTER),
                       keyEvent(true, SDL_SCANCODE_DOWN),
                       keyEvent(true, SDL_SCANCODE_KP_2),
                       textEvent("2")};
  for (SDL_Event& event : typed) SDL_PushEvent(&event);
  EXPECT_TRUE(handleAll());
  EXPECT_EQ(
      pending(),
      (Bytes{{0x32, 'M'}, {0xB2, 0}, {0xE0, 0}, {0x1C, 13}, {0xE0, 0}, {0x50, 0}, {0x50, '2'}}));
}

TEST(SdlKeysTest, ScanCodesWithTheGrayKeysExtended) {
  struct Case {
    SDL_Scancode scancode;
    int code;
    bool extended;
    int character;
  };
  // Gray keys are extended, while the keypad digits share their codes unextended. Only Escape,
  // Return and Backspace carry a character.
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01, false, 27},   {SDL_SCANCODE_RETURN, 0x1C, false, 13},
      {SDL_SCANCODE_KP_ENTER, 0x1C, true, 13},  {SDL_SCANCODE_UP, 0x48, true, 0},
      {SDL_SCANCODE_KP_8, 0x48, false, 0},      {SDL_SCANCODE_PAGEDOWN, 0x51, true, 0},
      {SDL_SCANCODE_KP_3, 0x51, false, 0},      {SDL_SCANCODE_HOME, 0x47, true, 0},
      {SDL_SCANCODE_F3, 0x3D, false, 0},        {SDL_SCANCODE_F4, 0x3E, false, 0},
      {SDL_SCANCODE_F12, 0x58, false, 0},       {SDL_SCANCODE_A, 0x1E, false, 0},
      {SDL_SCANCODE_Z, 0x2C, false, 0},         {SDL_SCANCODE_0, 0x0B, false, 0},
      {SDL_SCANCODE_BACKSPACE, 0x0E, false, 8}, {SDL_SCANCODE_RCTRL, 0x1D, true, 0},
      {SDL_SCANCODE_LCTRL, 0x1D, false, 0},     {SDL_SCANCODE_KP_DIVIDE, 0x35, true, 0},
  };
  for (const Case& c : cases) {
    auto key = window::pcKeyForScancode(c.scancode);
    ASSERT_TRUE(key) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(key->scanCode, c.code) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(key->extended, c.extended) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(key->character, c.character) << SDL_GetScancodeName(c.scancode);
  }
  // A scancode with no PC key gives an empty result.
  EXPECT_FALSE(window::pcKeyForScancode(SDL_SCANCODE_AUDIOPLAY));
}

TEST(PictureRectTest, WholeMultiplesCentredOrFittedWhenSmaller) {
  struct Case {
    int width, height;
    SDL_Rect rect;
  };
  // At whole multiples the picture is centred: 1000 x 700 takes scale 1 at x = (1000 - 720) / 2 =
  // 140, and 1439 x 1079 rounds down to 359 and 269. A smaller window gets a 4:3 fit, so 360 x 400
  // gives 360 x 270 at y = 65.
  const Case cases[] = {
      {720, 540, {0, 0, 720, 540}},       {1440, 1080, {0, 0, 1440, 1080}},
      {1000, 700, {140, 80, 720, 540}},   {2200, 1100, {380, 10, 1440, 1080}},
      {1439, 1079, {359, 269, 720, 540}}, {360, 400, {0, 65, 360, 270}},
      {800, 300, {200, 0, 400, 300}},
  };
  for (const Case& c : cases) {
    const SDL_Rect got = pictureRect(c.width, c.height);
    EXPECT_TRUE(got.x == c.rect.x && got.y == c.rect.y && got.w == c.rect.w && got.h == c.rect.h)
        << c.width << " x " << c.height << ": " << got.x << ", " << got.y << ", " << got.w << " x "
        << got.h;
  }
}

TEST(DefaultWindowScaleTest, TheLargestWholeScaleThatFitsWithATitleBar) {
  struct Case {
    int width, height, scale;
  };
  // Scale 2 fits at a height of 1128 but not at 1127, so 48 rows must be left over. Width needs no
  // margin, as 1440 gives 2. The result is at least 1, and 15360 x 8640 gets 8 although its height
  // alone would allow more.
  const Case cases[] = {
      {1920, 1080, 1},  // 1440 x 1080 would leave no room for the title bar
      {1920, 1053, 1}, {2560, 1440, 2}, {2560, 1128, 2}, {2560, 1127, 1}, {3840, 2160, 3},
      {1440, 2160, 2}, {800, 600, 1},   {640, 480, 1},   {7680, 4320, 7}, {15360, 8640, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(defaultWindowScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace lvn
