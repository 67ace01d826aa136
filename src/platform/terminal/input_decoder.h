// Terminal input turned into PC keys: escape sequences of the legacy and kitty keyboard forms,
// and, for terminals that report keys only as typed, a guess of when a key is let go.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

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

}  // namespace lvn::terminal
