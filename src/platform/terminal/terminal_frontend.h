// The terminal front-end: shows the emulated PC's text screen in any terminal (also over SSH)
// and turns the terminal's input into PC key presses and releases. The input decoder, the
// held-key tracker and the screen renderer are plain classes that work on bytes and strings,
// so they can be tested without a terminal.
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

#include "platform/frontend.h"
#include "platform/machine.h"

namespace lvn {

namespace terminal {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// How long a lone ESC byte waits for the rest of an escape sequence before it counts as the
// Escape key.
inline constexpr std::chrono::milliseconds kLoneEscapeWait{25};

enum class KeyAction { press, repeat, release };

struct DecodedInput {
  enum class Kind {
    key,
    interrupt,  // Ctrl-C
    suspend,    // Ctrl-Z
    focusIn,
    focusOut,
    kittyFlagsReply,   // CSI ? flags u: the kitty keyboard protocol is there
    deviceAttributes,  // CSI ? ... c: the end of our start-up questions
    syncModeReply,     // CSI ? 2026 ; value $ y
  };
  Kind kind = Kind::key;
  KeyEvent key{};
  KeyAction action = KeyAction::press;
  // The terminal said only that the key was typed (a plain byte, a lone ESC): no release
  // will follow, so releases must be guessed from the timing of repeats.
  bool typedOnly = false;
  int value = 0;  // reply payload

  bool operator==(const DecodedInput& other) const {
    return kind == other.kind && key.scanCode == other.key.scanCode &&
           key.extended == other.key.extended && key.character == other.key.character &&
           key.pressed == other.key.pressed && action == other.action &&
           typedOnly == other.typedOnly && value == other.value;
  }
};

// Turns terminal input bytes into keys. Incomplete sequences wait for their next bytes; a lone
// ESC becomes the Escape key once kLoneEscapeWait passes without more input; sequences it does
// not know are swallowed whole.
class InputDecoder {
 public:
  void feed(std::string_view bytes, TimePoint now, std::vector<DecodedInput>& out);
  // Settles whatever has waited too long for its next byte.
  void expire(TimePoint now, std::vector<DecodedInput>& out);
  // When expire() will next have something to do.
  std::optional<TimePoint> pendingDeadline() const;

 private:
  // Decodes one item from the front of pending_: bytes used, or 0 when more bytes are needed.
  std::size_t decodeOne(std::string_view bytes, std::vector<DecodedInput>& out);
  std::size_t decodeCsi(std::string_view bytes, std::vector<DecodedInput>& out);
  std::size_t decodeSs3(std::string_view bytes, std::vector<DecodedInput>& out);

  std::string pending_;
  TimePoint pendingSince_{};
};

// Without the kitty protocol a terminal reports keys only as typed. A typed key counts as held
// from its first arrival until no further arrival of it (an auto-repeat) has come for a short
// gap; typing a different key lets go of the held one first.
class HeldKeyTracker {
 public:
  // A single tap holds the key this long: a few scroll rows, and no wait for the keyboard's
  // repeat delay (250-1000 ms), which a tap never reaches.
  static constexpr std::chrono::milliseconds kTapHold{120};
  // Once it repeats, the key stays held while repeats come within this gap of each other
  // (keyboards repeat every 30-50 ms; the rest allows for jitter over SSH).
  static constexpr std::chrono::milliseconds kRepeatGap{150};

  void typed(const KeyEvent& key, TimePoint now, std::vector<KeyEvent>& out);
  void expire(TimePoint now, std::vector<KeyEvent>& out);
  void releaseAll(std::vector<KeyEvent>& out);
  std::optional<TimePoint> releaseDeadline() const;

 private:
  std::optional<KeyEvent> held_;
  TimePoint releaseAt_{};
};

// One resolved screen cell: glyph and colours as 0xRRGGBB. kAnyColor marks a colour that
// cannot be seen (the foreground of a blank, the background of a full block).
inline constexpr std::uint32_t kAnyColor = 0x01000000;
inline constexpr std::uint32_t kUnknownColor = 0x02000000;

struct ScreenCell {
  std::uint8_t glyph = ' ';
  std::uint32_t foreground = kAnyColor;
  std::uint32_t background = 0;
  bool operator==(const ScreenCell&) const = default;
};

// A cell in the given colours, reduced to what can be seen.
ScreenCell visibleCell(std::uint8_t glyph, std::uint32_t foreground, std::uint32_t background);

struct ScreenFrame {
  std::array<ScreenCell, kScreenColumns * kScreenRows> cells{};
  bool cursorVisible = false;
  int cursorColumn = 1;  // 1-based
  int cursorRow = 1;
  ScreenCell& at(int row, int column) {
    return cells[static_cast<std::size_t>(row * kScreenColumns + column)];
  }
  const ScreenCell& at(int row, int column) const {
    return cells[static_cast<std::size_t>(row * kScreenColumns + column)];
  }
};

// The screen as the machine shows it now: palette through the DAC, blink phase, cursor.
ScreenFrame frameFromMachine(const Machine& m);

enum class ColorDepth { trueColor, indexed256, ansi16 };

// What the terminal can show, from COLORTERM and TERM: 24-bit where either says so, the 16
// standard colours on the text consoles that know no more, 256 colours elsewhere.
ColorDepth colorDepthFor(std::string_view colorTerm, std::string_view term);

// The xterm 256-colour index (16-255) nearest to a colour.
int nearestIndexedColor(std::uint32_t rgb);
// The PC colour number (0-15) whose default VGA shade is nearest to a colour.
int nearestPcColor(std::uint32_t rgb);

// Turns frames into terminal output, sending only what differs from the frame shown before.
// A frame that is the previous one shifted by whole rows goes out as a scroll of the screen's
// rows plus the rows that came into view.
class ScreenRenderer {
 public:
  explicit ScreenRenderer(ColorDepth depth = ColorDepth::trueColor, bool synchronized = false);
  // Also forces a full repaint.
  void setTerminalSize(int columns, int rows);
  void invalidate();
  std::string render(const ScreenFrame& frame);

 private:
  struct Position {
    int row = -1;  // 0-based; -1 unknown
    int column = -1;
  };
  int visibleRows() const;
  int visibleColumns() const;
  bool rowMatches(const ScreenFrame& frame, int row, int shownRow) const;
  void scroll(int shift);
  void moveTo(int row, int column);
  void setColors(const ScreenCell& cell);
  std::uint32_t terminalColor(std::uint32_t rgb);
  void appendColor(std::uint32_t color, bool foreground);
  void drawNotice();

  ColorDepth depth_;
  bool synchronized_;
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  bool fullRepaint_ = true;
  bool regionSet_ = false;
  std::array<ScreenCell, kScreenColumns * kScreenRows> shown_{};
  Position cursor_;
  bool cursorShown_ = false;
  std::uint32_t currentForeground_ = kUnknownColor;
  std::uint32_t currentBackground_ = kUnknownColor;
  std::unordered_map<std::uint32_t, std::uint8_t> indexedCache_;
  std::string out_;
};

}  // namespace terminal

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
  void queryTerminal();
  void handle(const terminal::DecodedInput& input, terminal::TimePoint now);
  void deliver(const std::vector<KeyEvent>& keys);
  void updateSize();

  terminal::InputDecoder decoder_;
  terminal::HeldKeyTracker tracker_;
  std::unique_ptr<terminal::ScreenRenderer> renderer_;
  std::vector<terminal::DecodedInput> early_;  // keys typed while the terminal was queried
  std::vector<KeyEvent> exactHeld_;            // keys the kitty protocol reported as down
  bool kitty_ = false;
  bool synchronized_ = false;
  bool active_ = false;
  bool delivered_ = false;
  bool repaintRequested_ = false;
};

// The front-end for the terminal on standard input and output.
std::unique_ptr<FrontEnd> makeTerminalFrontEnd();

}  // namespace lvn
