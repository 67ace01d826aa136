// The terminal front-end: shows the emulated PC's text screen in any terminal (also over SSH)
// and turns the terminal's input into PC key presses and releases. The decoding and the drawing
// are plain classes on bytes and strings (input_decoder.h, screen_renderer.h); this class owns
// the terminal itself: its settings, the signals, and the waiting for input.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontends/terminal/input_decoder.h"
#include "frontends/terminal/screen_renderer.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace lvn {

class TerminalFrontEnd : public FrontEnd {
 public:
  TerminalFrontEnd();
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  void start() override;
  void present(const Machine& m) override;
  void pump(std::optional<TimePoint> deadline) override;
  void restore() override;

 private:
  // Asks what the terminal supports; false when it never answers.
  void enterRawMode();
  void enterScreen(std::string_view term);
  bool queryTerminal();
  terminal::TimePoint waitAndRead(std::optional<TimePoint> wake, TimePoint now,
                                  std::vector<terminal::DecodedInput>& inputs);
  void handle(const terminal::DecodedInput& input, terminal::TimePoint now);
  void deliver(const std::vector<KeyEvent>& keys);
  // Hands the keys the pacer lets go to the keyboard controller.
  void flushKeys();
  std::optional<terminal::TimePoint> nextKeyTime() const;
  // Lets go of every key counted as held, as a keyboard does from a clean state.
  void releaseHeldKeys(terminal::TimePoint now);
  // Asks a terminal too small for the screen to grow, where it can.
  void askForRoom(std::string_view term);
  void updateSize();
  // A terminal with fewer rows than the screen shows its top rows or, after F12, its bottom
  // ones; a notice on its last row says so for a while after the row count changes.
  void switchRows(terminal::TimePoint now);
  void endNotice();

  terminal::InputDecoder decoder_;
  terminal::HeldKeyTracker tracker_;
  std::unique_ptr<terminal::ScreenRenderer> renderer_;
  std::vector<terminal::DecodedInput> early_;  // keys typed while the terminal was queried
  std::vector<KeyEvent> exactHeld_;            // keys the kitty protocol reported as down
  terminal::KeyPacer keyPacer_;
  bool kitty_ = false;
  bool directColor_ = false;
  bool textConsole_ = false;  // the Linux console and the like: 16 colours, few questions
  bool synchronized_ = false;
  bool active_ = false;
  bool delivered_ = false;
  bool repaintRequested_ = false;
  bool repaintPending_ = false;
  bool presentPending_ = false;  // the next frame must be shown even if the machine's is not new
  bool showBottom_ = false;
  std::optional<terminal::TimePoint> noticeUntil_;
  std::optional<terminal::TimePoint> lastF12_;
  std::string enter_;  // what (re)enters the screen and what leaves it, before any resize
  std::string leave_;
  int columns_ = kScreenColumns;  // the terminal's size now
  int rows_ = kScreenRows;
  int startColumns_ = 0;  // and when it was found
  int startRows_ = 0;
  int askedColumns_ = 0;  // the size asked for; 0 when not asked
  int askedRows_ = 0;
  bool givingBack_ = false;  // the leaving sequence gives the old size back
};

// The front-end for the terminal on standard input and output.
std::unique_ptr<FrontEnd> makeTerminalFrontEnd();

}  // namespace lvn
