// Terminal input turned into PC keys: escape sequences of the legacy and kitty keyboard forms,
// and, for terminals that report keys only as typed, a guess of when a key is let go.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace lvn::terminal {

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
    directColorReply,  // DCS reply to our direct-colour questions: value 1 when supported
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
           key.pressed == other.key.pressed && key.readerScanCode == other.key.readerScanCode &&
           action == other.action && typedOnly == other.typedOnly && value == other.value;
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
  std::size_t decodeDcs(std::string_view bytes, std::vector<DecodedInput>& out);

  std::string pending_;
  TimePoint pendingSince_{};
};

// Without the kitty protocol a terminal reports keys only as typed: the first arrival of a key,
// then, after the keyboard's repeat delay, auto-repeats at a steady interval, and nothing when
// it is let go. The tracker turns that into presses and releases:
// - an arrival that is not part of a stream of repeats is a tap: press and release at once,
//   so the program acts on it exactly once;
// - an arrival that follows the one before it within the repeat interval (or two in a row at
//   the same spacing) is part of a stream: the key is pressed and held, and let go when the
//   next repeat is overdue, a quarter interval (at least kReleaseMargin) after it was due;
// - the interval is learned from the streams seen;
// - function keys act once per physical press: their repeats are swallowed, and a second
//   arrival waits kFunctionRepeatCheck to show whether a stream follows it (a hold) or not
//   (a second press).
class HeldKeyTracker {
 public:
  using Duration = Clock::duration;
  static constexpr std::chrono::milliseconds kDefaultRepeatInterval{40};
  // Slower than this, arrivals are never taken for auto-repeats.
  static constexpr std::chrono::milliseconds kLongestRepeatInterval{200};
  static constexpr std::chrono::milliseconds kReleaseMargin{4};
  static constexpr std::chrono::milliseconds kFunctionRepeatCheck{150};

  void typed(const KeyEvent& key, TimePoint now, std::vector<KeyEvent>& out);
  void expire(TimePoint now, std::vector<KeyEvent>& out);
  // Lets go of a held key (and hands on a function key press still being checked).
  void releaseAll(std::vector<KeyEvent>& out);
  std::optional<TimePoint> releaseDeadline() const;
  Duration repeatInterval() const { return interval_; }
  // How long after a repeat a held key is let go when no further repeat comes.
  Duration releaseGap() const;

 private:
  void typedFunctionKey(const KeyEvent& press, bool same, Duration gap, TimePoint now,
                        std::vector<KeyEvent>& out);

  std::optional<KeyEvent> last_;  // the key that arrived last
  TimePoint lastAt_{};
  Duration lastGap_{};  // between the last two arrivals of that key; zero when unknown
  Duration interval_ = kDefaultRepeatInterval;
  bool held_ = false;       // its press went out, its release not yet
  bool deferred_ = false;   // a function key's press waits to show it is not a repeat
  bool repeating_ = false;  // a function key's repeats are arriving (and swallowed)
  TimePoint deadline_{};
};

// Keys on their way to the keyboard controller. After a release the next press waits for two
// new frames, so that every tap gets a pass of the program to itself: the step under way when
// the release arrived ends with the frame after it. Frames are counted as seen here, not by
// number: a late machine jumps several at once.
class KeyPacer {
 public:
  void queue(const std::vector<KeyEvent>& keys) {
    queue_.insert(queue_.end(), keys.begin(), keys.end());
  }
  // Hands on, in order, every key that may go once the machine has reached `frame`.
  void flush(std::uint64_t frame, const std::function<void(const KeyEvent&)>& deliver);
  bool empty() const { return queue_.empty(); }

 private:
  std::deque<KeyEvent> queue_;
  std::uint64_t lastFrameSeen_ = 0;
  int framesSeenSinceRelease_ = 2;
};

}  // namespace lvn::terminal
