/*
 * Turns the terminal into a PC text screen and keyboard for the emulated machine. Input bytes go
 * through InputDecoder, which yields keys and replies. Keys then reach the keyboard controller
 * either as exact presses and releases (kitty protocol) or through HeldKeyTracker, which guesses
 * releases from typing timing. Output goes the other way: frameFromMachine builds cells from video
 * memory, and ScreenRenderer turns the difference from what the terminal already shows into escape
 * sequences, using scrolls where rows moved. TerminalFrontEnd owns raw mode and the signal
 * handlers that restore the terminal, asks the terminal what it supports in start(), and runs the
 * read loop in pump().
 */
#include "platform/terminal/terminal_frontend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace lvn {
namespace terminal {
namespace {

constexpr char kEsc = '\x1b';

// Every decoded key starts out as a press; the release direction is set later, by released() or by
// handle().
KeyEvent makeKey(std::uint8_t scanCode, bool extended, std::uint8_t character) {
  return KeyEvent{scanCode, extended, character, true};
}

DecodedInput keyInput(const KeyEvent& key, KeyAction action, bool typedOnly) {
  DecodedInput input;
  input.kind = DecodedInput::Kind::key;
  input.key = key;
  input.action = action;
  input.typedOnly = typedOnly;
  return input;
}

// Non-key items carry only their kind and the reply payload; the key field keeps its default.
DecodedInput signalInput(DecodedInput::Kind kind, int value = 0) {
  DecodedInput input;
  input.kind = kind;
  input.value = value;
  return input;
}

// Parameters of a CSI sequence: fields split at ';', sub-fields at ':'. Missing numbers are 0.
struct CsiParameters {
  // Never empty: parseParameters starts with one field holding one zero sub-field, so field(0)
  // always exists.
  std::vector<std::vector<int>> fields;
  // Out-of-range field or sub-field gives the fallback. For "1;5" the fields are {{1},{5}}, so
  // field(1,1,1) finds no sub-field and returns 1.
  int field(std::size_t i, std::size_t sub = 0, int fallback = 0) const {
    if (i >= fields.size() || sub >= fields[i].size()) return fallback;
    return fields[i][sub];
  }
};

// Bytes other than digits, ';' and ':' are skipped, so a private prefix such as '?' in "?1" still
// parses to {{1}}. "1;5:3" gives {{1},{5,3}}, and empty text gives {{0}}.
CsiParameters parseParameters(std::string_view text) {
  CsiParameters result;
  result.fields.emplace_back(1, 0);
  for (char c : text) {
    if (c == ';') {
      result.fields.emplace_back(1, 0);
    } else if (c == ':') {
      result.fields.back().push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& v = result.fields.back().back();
      // Once a number reaches one million its further digits are dropped, which keeps v*10 from
      // overflowing an int.
      if (v < 1000000) v = v * 10 + (c - '0');
    }
  }
  return result;
}

// Modifier bits as the kitty protocol and xterm send them (value - 1).
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;

// Reads the kitty event-type sub-field: 2 is a repeat and 3 a release. Anything else, including
// the fallback 1 when the sub-field is absent, is a press.
KeyAction actionFromEventType(int type) {
  if (type == 2) return KeyAction::repeat;
  if (type == 3) return KeyAction::release;
  return KeyAction::press;
}

// Maps an unshifted US-layout character to its shifted form by position in the two paired strings.
// For example '1' sits at index 1 of kPlain and becomes kShifted[1], '!'. Characters in neither
// string come back unchanged.
char shiftedCharacter(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  constexpr std::string_view kPlain = "`1234567890-=[]\\;',./";
  constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
  std::size_t at = kPlain.find(c);
  return at == std::string_view::npos ? c : kShifted[at];
}

// Keys named by the number of a CSI ... ~ sequence.
std::optional<KeyEvent> tildeKey(int number) {
  // Several numbers name the same key (1 and 7 are Home, 4 and 8 are End). Numbers not listed
  // yield no key, and the caller then swallows the sequence.
  switch (number) {
    case 1:
    case 7:
      return makeKey(kScanHome, true, 0);
    case 2:
      return makeKey(82, true, 0);  // Insert
    case 3:
      return makeKey(83, true, 0);  // Delete
    case 4:
    case 8:
      return makeKey(kScanEnd, true, 0);
    case 5:
      return makeKey(kScanPageUp, true, 0);
    case 6:
      return makeKey(kScanPageDown, true, 0);
    case 11:
    case 12:
    case 13:
    case 14:
      // Consecutive scan codes: 11 gives 59 and 13 gives 59 + 2 = 61.
      return makeKey(static_cast<std::uint8_t>(59 + number - 11), false, 0);  // F1-F4
    case 15:
      return makeKey(63, false, 0);  // F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      // 17 gives 64 and 19 gives 64 + 2 = 66.
      return makeKey(static_cast<std::uint8_t>(64 + number - 17), false, 0);  // F6-F10
    default:
      return std::nullopt;
  }
}

// Keys named by the final letter of CSI and SS3 sequences.
std::optional<KeyEvent> letterKey(char final) {
  switch (final) {
    case 'A':
      return makeKey(kScanUp, true, 0);
    case 'B':
      return makeKey(kScanDown, true, 0);
    case 'C':
      return makeKey(kScanRight, true, 0);
    case 'D':
      return makeKey(kScanLeft, true, 0);
    case 'H':
      return makeKey(kScanHome, true, 0);
    case 'F':
      return makeKey(kScanEnd, true, 0);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // 'P' gives 59 and 'R' gives 61, the same scan codes that tildeKey returns for 11 and 13.
      return makeKey(static_cast<std::uint8_t>(59 + (final - 'P')), false, 0);  // F1-F4
    case 'M':
      return makeKey(kScanEnter, true, 13);  // keypad Enter (SS3 M)
    default:
      return std::nullopt;
  }
}

// Keys of the kitty protocol's CSI code u form.
std::optional<KeyEvent> kittyCodeKey(int code, int modifiers) {
  // Fixed codes come first. Shift-Tab types no character, so it comes out as the Tab scan code
  // with character 0. Both 127 and 8 become the Backspace scan code with character 8.
  switch (code) {
    case 27:
      return makeKey(kScanEsc, false, 27);
    case 13:
      return makeKey(kScanEnter, false, 13);
    case 9:
      return makeKey(15, false, (modifiers & kShiftBit) ? 0 : 9);
    case 127:
    case 8:
      return makeKey(14, false, 8);
    default:
      break;
  }
  // Printable ASCII: Shift is applied to the character before keyForCharacter finds its key. Alt
  // then clears the typed character. Ctrl with a letter types the control code, so 'a' and 'A'
  // (0x41 & 0x1F) both give 1.
  if (code >= 32 && code < 127) {
    char c = static_cast<char>(code);
    if (modifiers & kShiftBit) c = shiftedCharacter(c);
    std::optional<KeyEvent> key = keyForCharacter(c);
    // A character keyForCharacter does not know produces no key, and the sequence is still
    // consumed.
    if (!key) return std::nullopt;
    if (modifiers & kAltBit) {
      key->character = 0;
    } else if ((modifiers & kCtrlBit) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      key->character = static_cast<std::uint8_t>(c & 0x1F);
    }
    return key;
  }
  // Keypad keys (57399 keypad 0 ... 57427 keypad begin).
  static constexpr std::array<std::uint8_t, 10> kKeypadDigits = {82, 79, 80, 81, 75,
                                                                 76, 77, 71, 72, 73};
  // The table is indexed by the keypad digit. Code 57401 is digit 2, so it gives scan code
  // kKeypadDigits[2] with character '2'.
  if (code >= 57399 && code <= 57408) {
    int digit = code - 57399;
    return makeKey(kKeypadDigits[static_cast<std::size_t>(digit)], false,
                   static_cast<std::uint8_t>('0' + digit));
  }
  // The keypad's navigation keys come out non-extended, unlike letterKey's arrows, Home and End,
  // which are extended. Right Control and right Alt differ from the left ones only by the extended
  // flag.
  switch (code) {
    case 57409:
      return makeKey(83, false, '.');
    case 57410:
      return makeKey(53, true, '/');
    case 57411:
      return makeKey(55, false, '*');
    case 57412:
      return makeKey(74, false, '-');
    case 57413:
      return makeKey(78, false, '+');
    case 57414:
      return makeKey(kScanEnter, true, 13);
    case 57417:
      return makeKey(kScanLeft, false, 0);
    case 57418:
      return makeKey(kScanRight, false, 0);
    case 57419:
      return makeKey(kScanUp, false, 0);
    case 57420:
      return makeKey(kScanDown, false, 0);
    case 57421:
      return makeKey(kScanPageUp, false, 0);
    case 57422:
      return makeKey(kScanPageDown, false, 0);
    case 57423:
      return makeKey(kScanHome, false, 0);
    case 57424:
      return makeKey(kScanEnd, false, 0);
    case 57425:
      return makeKey(82, false, 0);
    case 57426:
      return makeKey(83, false, 0);
    case 57441:
      return makeKey(42, false, 0);  // left shift
    case 57442:
      return makeKey(29, false, 0);  // left control
    case 57443:
      return makeKey(56, false, 0);  // left alt
    case 57447:
      return makeKey(54, false, 0);  // right shift
    case 57448:
      return makeKey(29, true, 0);  // right control
    case 57449:
      return makeKey(56, true, 0);  // right alt
    default:
      return std::nullopt;
  }
}

// Only scanCode and extended count, so Shift-a followed by a, which differ in character, count as
// the same held key.
bool sameKey(const KeyEvent& a, const KeyEvent& b) {
  return a.scanCode == b.scanCode && a.extended == b.extended;
}

// Takes a copy, so the caller's key stays pressed.
KeyEvent released(KeyEvent key) {
  key.pressed = false;
  return key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Input decoder

void InputDecoder::feed(std::string_view bytes, TimePoint now, std::vector<DecodedInput>& out) {
  // Returns before touching pendingSince_, so an empty read cannot restart the ESC wait.
  if (bytes.empty()) return;
  // The wait is timed from the arrival of the oldest undecoded byte. Bytes that trickle in without
  // completing anything leave the deadline alone, so a partial sequence cannot extend its own
  // wait.
  if (pending_.empty()) pendingSince_ = now;
  pending_.append(bytes);
  std::size_t at = 0;
  while (at < pending_.size()) {
    // decodeOne returns 0 only for an incomplete tail. The loop stops there and the tail stays in
    // pending_ for the next feed or for expire().
    std::size_t used = decodeOne(std::string_view(pending_).substr(at), out);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
  // Once something was decoded, the leftover tail is new, and its wait starts from this feed.
  if (at > 0 && !pending_.empty()) pendingSince_ = now;
}

// After the wait, a lone ESC becomes the Escape key, marked typed-only. Anything else still
// pending is discarded: an unfinished CSI, an ESC followed by part of a sequence, or the start of
// a UTF-8 character.
void InputDecoder::expire(TimePoint now, std::vector<DecodedInput>& out) {
  if (pending_.empty() || now < pendingSince_ + kLoneEscapeWait) return;
  if (pending_[0] == kEsc) {
    // An ESC with nothing after it was the Escape key; an unfinished sequence is dropped.
    if (pending_.size() == 1) {
      out.push_back(keyInput(makeKey(kScanEsc, false, 27), KeyAction::press, true));
    }
  }
  pending_.clear();
}

// No deadline while nothing waits; pump() uses this value as one of its poll wake-up times.
std::optional<TimePoint> InputDecoder::pendingDeadline() const {
  if (pending_.empty()) return std::nullopt;
  return pendingSince_ + kLoneEscapeWait;
}

// Expects at least one byte, which feed's loop condition guarantees. A lone ESC returns 0 so that
// the next read can turn it into a sequence.
std::size_t InputDecoder::decodeOne(std::string_view bytes, std::vector<DecodedInput>& out) {
  auto c = static_cast<unsigned char>(bytes[0]);
  if (c == 0x1B) {
    if (bytes.size() < 2) return 0;
    if (bytes[1] == '[') return decodeCsi(bytes, out);
    if (bytes[1] == 'O') return decodeSs3(bytes, out);
    // ESC ESC gives one Escape key and consumes one byte; the second ESC is decoded anew on the
    // next pass.
    if (bytes[1] == kEsc || static_cast<unsigned char>(bytes[1]) < 0x20) {
      // ESC and a control byte: the first was the Escape key; the next starts anew.
      out.push_back(keyInput(makeKey(kScanEsc, false, 27), KeyAction::press, true));
      return 1;
    }
    // ESC and a character: Alt with that key, which types nothing on a PC. A multi-byte
    // character after ESC is swallowed by the next round as a character of its own.
    if (static_cast<unsigned char>(bytes[1]) < 0x80) {
      std::optional<KeyEvent> key = keyForCharacter(bytes[1]);
      if (key) {
        key->character = 0;
        out.push_back(keyInput(*key, KeyAction::press, true));
      }
      return 2;
    }
    return 1;
  }
  if (c >= 0x80) {
    // A UTF-8 character: nothing on the PC keyboard types it; swallow all of its bytes.
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    std::size_t have = 1;
    while (have < length && have < bytes.size() &&
           (static_cast<unsigned char>(bytes[have]) & 0xC0) == 0x80) {
      ++have;
    }
    // If the character runs off the end of the buffer, decoding waits for more bytes. If it is cut
    // short by a byte that is not a continuation, only the bytes seen are dropped: C3 followed by
    // 'a' returns 1, and 'a' is then decoded normally.
    if (have < length && have == bytes.size()) return 0;
    return have;
  }
  // Ctrl-C and Ctrl-Z arrive as bytes because start() turns ISIG off. These cases come before the
  // Ctrl-letter range, so 0x08, 0x09, 0x0A and 0x0D become Backspace, Tab and Enter rather than
  // Ctrl-H, Ctrl-I, Ctrl-J and Ctrl-M.
  switch (c) {
    case 0x03:
      out.push_back(signalInput(DecodedInput::Kind::interrupt));
      return 1;
    case 0x1A:
      out.push_back(signalInput(DecodedInput::Kind::suspend));
      return 1;
    case 0x0D:
    case 0x0A:
      out.push_back(keyInput(makeKey(kScanEnter, false, 13), KeyAction::press, true));
      return 1;
    case 0x09:
      out.push_back(keyInput(makeKey(15, false, 9), KeyAction::press, true));
      return 1;
    case 0x08:
    case 0x7F:
      out.push_back(keyInput(makeKey(14, false, 8), KeyAction::press, true));
      return 1;
    default:
      break;
  }
  // Covers 0x20-0x7E, since 0x7F was taken above. A character with no PC key is consumed silently.
  if (c >= 0x20) {
    if (std::optional<KeyEvent> key = keyForCharacter(static_cast<char>(c))) {
      out.push_back(keyInput(*key, KeyAction::press, true));
    }
    return 1;
  }
  // 0x01 looks up 'a' and keeps character 1. 0x1B never reaches this point. Bytes 0x00 and
  // 0x1C-0x1F are consumed without output.
  if (c >= 0x01 && c <= 0x1A) {
    // Ctrl and a letter: the letter's key with the control character, as on a PC.
    if (std::optional<KeyEvent> key = keyForCharacter(static_cast<char>('a' + c - 1))) {
      key->character = c;
      out.push_back(keyInput(*key, KeyAction::press, true));
    }
  }
  return 1;
}

// Returns the number of bytes to consume, or 0 while the sequence is still incomplete. Private
// replies become signal inputs, key sequences become keys, and anything unknown is consumed whole.
std::size_t InputDecoder::decodeCsi(std::string_view bytes, std::vector<DecodedInput>& out) {
  // ESC [ parameters (0x30-0x3F) intermediates (0x20-0x2F) final (0x40-0x7E).
  constexpr std::size_t kLongestSequence = 64;
  std::size_t at = 2;
  while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3F) ++at;
  std::size_t parametersEnd = at;
  while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;
  // With no final byte yet, the bytes wait. Past 64 bytes everything so far is dropped, so junk
  // cannot grow pending_ without bound.
  if (at >= bytes.size()) {
    if (at > kLongestSequence) return at;  // runaway sequence: drop what came so far
    return 0;
  }
  auto final = static_cast<unsigned char>(bytes[at]);
  // Example: ESC [ 1 followed by a new ESC. ESC is below 0x20, so both loops stop at it and it
  // fails the final-byte test. "ESC [ 1" is dropped, and the new ESC starts the next sequence.
  if (final < 0x40 || final > 0x7E) {
    // Broken sequence: drop it up to the stray byte, which is decoded on its own.
    return at;
  }
  std::size_t length = at + 1;
  std::string_view parameterText = bytes.substr(2, parametersEnd - 2);
  std::string_view intermediates = bytes.substr(parametersEnd, at - parametersEnd);
  // The private prefix is the first parameter byte, so a '?' anywhere else does not count.
  char prefix = parameterText.empty() ? '\0' : parameterText[0];
  bool privateForm = prefix == '?' || prefix == '<' || prefix == '=' || prefix == '>';
  CsiParameters parameters = parseParameters(parameterText);

  // Only three private replies are recognised: CSI ? flags u, CSI ? ... c and CSI ? 2026 ; value $
  // y. Every other private sequence is consumed with no output.
  if (privateForm) {
    if (prefix == '?' && final == 'u' && intermediates.empty()) {
      out.push_back(signalInput(DecodedInput::Kind::kittyFlagsReply, parameters.field(0)));
    } else if (prefix == '?' && final == 'c') {
      out.push_back(signalInput(DecodedInput::Kind::deviceAttributes));
    } else if (prefix == '?' && final == 'y' && intermediates == "$" &&
               parameters.field(0) == 2026) {
      out.push_back(signalInput(DecodedInput::Kind::syncModeReply, parameters.field(1)));
    }
    return length;
  }
  // A non-private sequence with intermediate bytes is consumed without producing a key.
  if (!intermediates.empty()) return length;

  // Modifiers are sent as bits + 1. "1;5A" gives 5 - 1 = 4, which is Ctrl. A missing field falls
  // back to 1, which is no modifiers, and max() keeps an explicit 0 from going negative.
  int modifiers = std::max(parameters.field(1, 0, 1), 1) - 1;
  // "97;1:3u" is field 0 = 97 ('a') with event type 3, a release of the a key.
  KeyAction action = actionFromEventType(parameters.field(1, 1, 1));
  std::optional<KeyEvent> key;
  if (final == '~') {
    key = tildeKey(parameters.field(0));
  } else if (final == 'u') {
    int code = parameters.field(0);
    // Under the kitty protocol Ctrl-C and Ctrl-Z come as CSI u, not as bytes. Only the press
    // becomes a signal, so its repeats and release do nothing. With Alt added they stay ordinary
    // keys.
    if ((modifiers & kCtrlBit) && !(modifiers & kAltBit) && (code == 'c' || code == 'z')) {
      if (action == KeyAction::press) {
        out.push_back(
            signalInput(code == 'c' ? DecodedInput::Kind::interrupt : DecodedInput::Kind::suspend));
      }
      return length;
    }
    key = kittyCodeKey(code, modifiers);
  } else if (final == 'I' && parameterText.empty()) {
    out.push_back(signalInput(DecodedInput::Kind::focusIn));
    return length;
  } else if (final == 'O' && parameterText.empty()) {
    out.push_back(signalInput(DecodedInput::Kind::focusOut));
    return length;
  } else if (final == 'Z') {
    // Back-tab types nothing. Its action still comes from the parameters like any other key.
    key = makeKey(15, false, 0);  // Shift-Tab
  } else if (final != 'M') {
    key = letterKey(static_cast<char>(final));
  }
  // CSI keys are not marked typed-only. Even so, handle() routes them through HeldKeyTracker when
  // the kitty protocol is off.
  if (key) out.push_back(keyInput(*key, action, false));
  return length;
}

// ESC O needs one more byte before anything can be decided.
std::size_t InputDecoder::decodeSs3(std::string_view bytes, std::vector<DecodedInput>& out) {
  if (bytes.size() < 3) return 0;
  // Some terminals put a modifier digit between SS3 and the letter.
  std::size_t at = 2;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at < 8) ++at;
  if (at >= bytes.size()) return 0;
  auto final = static_cast<unsigned char>(bytes[at]);
  if (final < 0x40 || final > 0x7E) return at;
  if (std::optional<KeyEvent> key = letterKey(static_cast<char>(final))) {
    // Any modifier digits are ignored, and the key is always a press.
    out.push_back(keyInput(*key, KeyAction::press, false));
  }
  return at + 1;
}

// ---------------------------------------------------------------------------------------------
// Held keys

void HeldKeyTracker::typed(const KeyEvent& key, TimePoint now, std::vector<KeyEvent>& out) {
  KeyEvent press = key;
  press.pressed = true;
  if (held_ && sameKey(*held_, press)) {
    out.push_back(press);  // an auto-repeat
    releaseAt_ = now + kRepeatGap;
    return;
  }
  // A different key releases the held one before its own press, so at most one key is ever held.
  if (held_) out.push_back(released(*held_));
  out.push_back(press);
  held_ = press;
  releaseAt_ = now + kTapHold;
}

// Does nothing before releaseAt_, so pump() can call it on every pass.
void HeldKeyTracker::expire(TimePoint now, std::vector<KeyEvent>& out) {
  if (held_ && now >= releaseAt_) releaseAll(out);
}

// Forgets the held key, so a later arrival of it counts as a new press with kTapHold.
void HeldKeyTracker::releaseAll(std::vector<KeyEvent>& out) {
  if (!held_) return;
  out.push_back(released(*held_));
  held_.reset();
}

// Gives pump() the time to wake for the guessed release, and nothing while no key is held.
std::optional<TimePoint> HeldKeyTracker::releaseDeadline() const {
  if (!held_) return std::nullopt;
  return releaseAt_;
}

// ---------------------------------------------------------------------------------------------
// Screen

ScreenCell visibleCell(std::uint8_t glyph, std::uint32_t foreground, std::uint32_t background) {
  // Byte 0 and the no-break space look like a space; a glyph in its own background colour
  // looks like a space too.
  if (glyph == 0x00 || glyph == 0xFF || foreground == background) glyph = ' ';
  // Any foreground looks the same on a space, so it becomes kAnyColor. Spaces then differ only by
  // background, and setColors keeps whatever foreground is current.
  if (glyph == ' ') return ScreenCell{' ', kAnyColor, background};
  // A full block hides its background, so that colour is left free in the same way.
  if (glyph == 0xDB) return ScreenCell{glyph, foreground, kAnyColor};  // full block
  return ScreenCell{glyph, foreground, background};
}

// Bits 0-3 of the attribute pick the foreground and bits 4-6 the background. Bit 7 is either blink
// or a bright background, depending on blinkEnabled. Example: attribute 0x9E has foreground 14 and
// background 1. With blinking off the background becomes 9; in the hidden blink phase the
// foreground takes the background colour, and visibleCell turns the cell into a space.
ScreenFrame frameFromMachine(const Machine& m) {
  // The current palette as 0xRRGGBB values, taken through the DAC entries so palette changes show.
  std::array<std::uint32_t, 16> colors{};
  for (int c = 0; c < 16; ++c) {
    std::array<std::uint8_t, 3> rgb = dacColor8(dacEntryForColor(c));
    colors[static_cast<std::size_t>(c)] =
        static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
  }
  bool blinkHidden = m.blinkEnabled && !blinkPhaseVisible();
  ScreenFrame frame;
  for (std::size_t i = 0; i < frame.cells.size(); ++i) {
    // Video memory interleaves bytes: cell i has its glyph at 2i and its attribute at 2i+1.
    std::uint8_t glyph = m.videoMemory[2 * i];
    std::uint8_t attribute = m.videoMemory[2 * i + 1];
    int backgroundIndex = (attribute >> 4) & 7;
    std::uint32_t foreground = colors[attribute & 0x0F];
    if (attribute & 0x80) {
      if (!m.blinkEnabled) backgroundIndex += 8;
    }
    std::uint32_t background = colors[static_cast<std::size_t>(backgroundIndex)];
    if ((attribute & 0x80) && blinkHidden) foreground = background;
    frame.cells[i] = visibleCell(glyph, foreground, background);
  }
  frame.cursorVisible = !cursorHidden();
  frame.cursorColumn = m.cursorColumn;
  frame.cursorRow = m.cursorRow;
  return frame;
}

// Empty strings stand in for unset variables and give 256 colours, unless TERM names a
// console-like terminal.
ColorDepth colorDepthFor(std::string_view colorTerm, std::string_view term) {
  if (colorTerm == "truecolor" || colorTerm == "24bit" || term.ends_with("-direct")) {
    return ColorDepth::trueColor;
  }
  if (term == "linux" || term == "ansi" || term == "cons25" || term.starts_with("vt")) {
    return ColorDepth::ansi16;
  }
  return ColorDepth::indexed256;
}

// Picks the nearest of the 16 shades by squared distance, weighting red 2, green 4 and blue 3. On
// a tie the strict < keeps the lower index.
int nearestPcColor(std::uint32_t rgb) {
  static constexpr std::array<std::uint32_t, 16> kVgaShades = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    std::uint32_t shade = kVgaShades[static_cast<std::size_t>(i)];
    long dr = static_cast<long>(rgb >> 16 & 0xFF) - static_cast<long>(shade >> 16 & 0xFF);
    long dg = static_cast<long>(rgb >> 8 & 0xFF) - static_cast<long>(shade >> 8 & 0xFF);
    long db = static_cast<long>(rgb & 0xFF) - static_cast<long>(shade & 0xFF);
    long distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

// Searches the 6x6x6 colour cube (indices 16-231) and the grey ramp (232-255) with the same
// weighted distance. Example: 0x808080 is 128 per channel. That exactly matches ramp step 12 (8 +
// 120), so the result is 232 + 12 = 244 with distance 0.
int nearestIndexedColor(std::uint32_t rgb) {
  static constexpr std::array<int, 6> kLevels = {0, 95, 135, 175, 215, 255};
  int r = static_cast<int>(rgb >> 16 & 0xFF);
  int g = static_cast<int>(rgb >> 8 & 0xFF);
  int b = static_cast<int>(rgb & 0xFF);
  int best = 16;
  long bestDistance = -1;
  auto consider = [&](int index, int cr, int cg, int cb) {
    // Weighted towards green, as the eye is.
    long distance = 2L * (r - cr) * (r - cr) + 4L * (g - cg) * (g - cg) + 3L * (b - cb) * (b - cb);
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = index;
    }
  };
  // i is split into base-6 digits for red, green and blue. i = 215 gives levels 5,5,5, which is
  // 255 in each channel, at index 231.
  for (int i = 0; i < 216; ++i) {
    consider(16 + i, kLevels[static_cast<std::size_t>(i / 36)],
             kLevels[static_cast<std::size_t>(i / 6 % 6)],
             kLevels[static_cast<std::size_t>(i % 6)]);
  }
  for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
  return best;
}

namespace {

// Writes decimal digits without allocating a temporary string. Digits are collected backwards and
// then pushed in reverse, and 0 still writes "0". Twelve bytes hold every 32-bit unsigned value.
void appendNumber(std::string& out, unsigned value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) out.push_back(digits[--count]);
}

// Marks a terminal cell whose content is not known. visibleCell never produces glyph 0.
ScreenCell unknownCell() {
  return ScreenCell{0, kUnknownColor, kUnknownColor};
}

// FNV-1a over each cell's glyph and colours, covering only the first columns cells of the row.
// Cells are addressed with a stride of kScreenColumns, the same layout used by frame.cells and
// shown_.
std::uint64_t rowHash(const ScreenCell* cells, int row, int columns) {
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
  for (int c = 0; c < columns; ++c) {
    const ScreenCell& cell = cells[row * kScreenColumns + c];
    mix(cell.glyph);
    mix(cell.foreground);
    mix(cell.background);
  }
  return hash;
}

}  // namespace

ScreenRenderer::ScreenRenderer(ColorDepth depth, bool synchronized)
    : depth_(depth), synchronized_(synchronized) {
  // Every shown cell starts unknown, so the first render draws the whole screen.
  shown_.fill(unknownCell());
}

// Sizes below 1 are clamped to 1. Any size change forces a full repaint, because the terminal may
// have rearranged its contents.
void ScreenRenderer::setTerminalSize(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  invalidate();
}

void ScreenRenderer::invalidate() {
  fullRepaint_ = true;
}

// Example: an 80x24 terminal is too small and has at most 25 rows, so 23 rows are drawn and row 23
// (0-based) holds the notice. A 70x40 terminal is too narrow but tall, so all 25 rows are drawn
// and the notice goes below them.
int ScreenRenderer::visibleRows() const {
  // A terminal too small for the screen keeps its last row for a notice.
  bool tooSmall = columns_ < kScreenColumns || rows_ < kScreenRows;
  int available = tooSmall && rows_ <= kScreenRows ? rows_ - 1 : rows_;
  return std::clamp(available, 0, kScreenRows);
}

int ScreenRenderer::visibleColumns() const {
  return std::min(columns_, kScreenColumns);
}

// Compares only the drawn columns of frame row row against shown row shownRow.
bool ScreenRenderer::rowMatches(const ScreenFrame& frame, int row, int shownRow) const {
  int columns = visibleColumns();
  for (int c = 0; c < columns; ++c) {
    if (!(frame.at(row, c) == shown_[static_cast<std::size_t>(shownRow * kScreenColumns + c)])) {
      return false;
    }
  }
  return true;
}

// cursor_ holds 0-based positions and the sequence is 1-based, with defaults left out. (0,0) gives
// ESC [ H, (4,0) gives ESC [ 5 H, and (0,9) gives ESC [ 1 ; 10 H. A cursor column of -1 never
// matches, so a position that is not known always produces a move.
void ScreenRenderer::moveTo(int row, int column) {
  if (cursor_.row == row && cursor_.column == column) return;
  out_ += "\x1b[";
  if (row != 0 || column != 0) {
    appendNumber(out_, static_cast<unsigned>(row + 1));
    if (column != 0) {
      out_ += ';';
      appendNumber(out_, static_cast<unsigned>(column + 1));
    }
  }
  out_ += 'H';
  cursor_ = {row, column};
}

// In true colour the RGB value passes through. Otherwise it becomes a palette index, cached per
// RGB value because the nearest-colour search scans every candidate.
std::uint32_t ScreenRenderer::terminalColor(std::uint32_t rgb) {
  if (depth_ == ColorDepth::trueColor) return rgb;
  auto found = indexedCache_.find(rgb);
  if (found != indexedCache_.end()) return found->second;
  auto index = static_cast<std::uint8_t>(depth_ == ColorDepth::ansi16 ? nearestPcColor(rgb)
                                                                      : nearestIndexedColor(rgb));
  indexedCache_.emplace(rgb, index);
  return index;
}

void ScreenRenderer::appendColor(std::uint32_t color, bool foreground) {
  if (depth_ == ColorDepth::ansi16) {
    // SGR numbers colours red first, the PC blue first: swap bits 0 and 2.
    unsigned ansi = (color & 0x2) | (color >> 2 & 0x1) | (color << 2 & 0x4);
    unsigned base = foreground ? (color & 0x8 ? 90 : 30) : (color & 0x8 ? 100 : 40);
    appendNumber(out_, base + ansi);
    return;
  }
  // A 256-colour index is sent as 38;5;n or 48;5;n. True colour is sent as 38;2;r;g;b or
  // 48;2;r;g;b.
  out_ += foreground ? "38;" : "48;";
  if (depth_ == ColorDepth::trueColor) {
    out_ += "2;";
    appendNumber(out_, color >> 16 & 0xFF);
    out_ += ';';
    appendNumber(out_, color >> 8 & 0xFF);
    out_ += ';';
    appendNumber(out_, color & 0xFF);
  } else {
    out_ += "5;";
    appendNumber(out_, color);
  }
}

// Compares terminal colour values, meaning indices or RGB after terminalColor. A kAnyColor side
// keeps the current value, and only the sides that changed go into a single SGR sequence.
void ScreenRenderer::setColors(const ScreenCell& cell) {
  std::uint32_t foreground =
      cell.foreground == kAnyColor ? currentForeground_ : terminalColor(cell.foreground);
  std::uint32_t background =
      cell.background == kAnyColor ? currentBackground_ : terminalColor(cell.background);
  bool setForeground = foreground != currentForeground_;
  bool setBackground = background != currentBackground_;
  if (!setForeground && !setBackground) return;
  out_ += "\x1b[";
  if (setForeground) appendColor(foreground, true);
  if (setForeground && setBackground) out_ += ';';
  if (setBackground) appendColor(background, false);
  out_ += 'm';
  currentForeground_ = foreground;
  currentBackground_ = background;
}

// Positive shift moves the content up. The scroll region covers only the drawn rows, so a notice
// row below them stays in place. shown_ is then shifted the same way: row r takes old row r +
// shift, and rows that came into view become unknown. With 25 rows and shift 2, row 0 takes old
// row 2, and rows 23 and 24 are redrawn.
void ScreenRenderer::scroll(int shift) {
  int rows = visibleRows();
  if (!regionSet_) {
    out_ += "\x1b[1;";
    appendNumber(out_, static_cast<unsigned>(rows));
    out_ += 'r';
    regionSet_ = true;
    // The region is set once per full repaint; render() clears regionSet_ after clearing the
    // screen.
    cursor_ = {};  // setting the region homes the cursor
  }
  int count = std::abs(shift);
  if (shift > 0) {
    // Content moves up: line feeds at the region's bottom row.
    moveTo(rows - 1, 0);
    if (count == 1) {
      // With OPOST off, a line feed at the region's bottom row scrolls the region and does not
      // return the carriage.
      out_ += '\n';
    } else {
      out_ += "\x1b[";
      appendNumber(out_, static_cast<unsigned>(count));
      out_ += 'S';
    }
  } else {
    moveTo(0, 0);
    if (count == 1) {
      out_ += "\x1bM";
    } else {
      out_ += "\x1b[";
      appendNumber(out_, static_cast<unsigned>(count));
      out_ += 'T';
    }
  }
  // Rows that came into view are drawn whole: not every terminal fills them in the current
  // background colour.
  std::array<ScreenCell, kScreenColumns* kScreenRows> before = shown_;
  for (int r = 0; r < rows; ++r) {
    int from = r + shift;
    for (int c = 0; c < kScreenColumns; ++c) {
      shown_[static_cast<std::size_t>(r * kScreenColumns + c)] =
          from >= 0 && from < rows ? before[static_cast<std::size_t>(from * kScreenColumns + c)]
                                   : unknownCell();
    }
  }
}

// Does nothing when the terminal is big enough. The text is cut to the terminal width and shown in
// reverse video. Afterwards both colours are marked unknown, so the next setColors sends them
// again.
void ScreenRenderer::drawNotice() {
  if (columns_ >= kScreenColumns && rows_ >= kScreenRows) return;
  std::string text = "lvn needs an 80x25 terminal; this one is " + std::to_string(columns_) + "x" +
                     std::to_string(rows_);
  if (text.size() > static_cast<std::size_t>(columns_)) {
    text.resize(static_cast<std::size_t>(columns_));
  }
  // In a short terminal the notice takes its last row. In a tall but narrow one it goes on the row
  // just below the screen.
  int row = rows_ <= kScreenRows ? rows_ - 1 : kScreenRows;
  if (row < 0) return;
  moveTo(row, 0);
  out_ += "\x1b[0;7m";
  out_ += text;
  out_ += "\x1b[0m";
  currentForeground_ = kUnknownColor;
  currentBackground_ = kUnknownColor;
  cursor_ = {};
}

// First either a full clear or a scroll that reuses moved rows. Then a cell-by-cell diff against
// shown_, then the cursor. The result is wrapped in synchronized-update markers when the terminal
// supports them, and is empty when nothing changed.
std::string ScreenRenderer::render(const ScreenFrame& frame) {
  out_.clear();
  int rows = visibleRows();
  int columns = visibleColumns();
  if (fullRepaint_) {
    out_ += "\x1b[0m\x1b[2J";
    shown_.fill(unknownCell());
    currentForeground_ = kUnknownColor;
    currentBackground_ = kUnknownColor;
    cursor_ = {};
    regionSet_ = false;
    // Marking the cursor as shown forces the code below to send an explicit hide or show after the
    // clear.
    cursorShown_ = true;  // make sure the cursor's state is sent again
    drawNotice();
    fullRepaint_ = false;
  } else if (rows > 1) {
    // A whole-row shift of the last frame goes out as a scroll. Rows are compared by hash; a
    // collision costs only bytes, since the cell diff below still compares every cell.
    std::array<std::uint64_t, kScreenRows> newHashes{};
    std::array<std::uint64_t, kScreenRows> shownHashes{};
    for (int r = 0; r < rows; ++r) {
      newHashes[static_cast<std::size_t>(r)] = rowHash(frame.cells.data(), r, columns);
      shownHashes[static_cast<std::size_t>(r)] = rowHash(shown_.data(), r, columns);
    }
    // Counts rows r whose new hash equals the shown hash of row r + shift.
    auto matches = [&](int shift) {
      int count = 0;
      for (int r = 0; r < rows; ++r) {
        int from = r + shift;
        if (from >= 0 && from < rows &&
            newHashes[static_cast<std::size_t>(r)] == shownHashes[static_cast<std::size_t>(from)]) {
          ++count;
        }
      }
      return count;
    };
    int best = matches(0);
    int bestShift = 0;
    // Tries small shifts before large ones, in both directions, and stops once every row matches.
    // Example: after the content moves up one line, shift 1 matches 24 of 25 rows. That beats
    // shift 0 and exceeds 1, so it becomes scroll(1), and only the bottom row is drawn afresh. A
    // shift of 10 needs at least 11 matching rows.
    for (int shift = 1; shift < rows && best < rows; ++shift) {
      for (int sign : {1, -1}) {
        int count = matches(sign * shift);
        // Worth it only when it keeps more rows than it exposes.
        if (count > best && count > shift) {
          best = count;
          bestShift = sign * shift;
        }
      }
    }
    if (bestShift != 0) scroll(bestShift);
  }

  // shown_ is updated cell by cell as cells are written, so the next frame diffs against what the
  // terminal actually holds.
  for (int r = 0; r < rows; ++r) {
    int c = 0;
    while (c < columns) {
      std::size_t index = static_cast<std::size_t>(r * kScreenColumns + c);
      if (frame.cells[index] == shown_[index]) {
        ++c;
        continue;
      }
      // Short runs of unchanged cells are cheaper to rewrite than to jump over.
      if (cursor_.row == r && cursor_.column >= 0 && cursor_.column < c &&
          c - cursor_.column <= 3) {
        for (int k = cursor_.column; k < c; ++k) {
          std::size_t skipped = static_cast<std::size_t>(r * kScreenColumns + k);
          setColors(frame.cells[skipped]);
          out_ += cp437ToUtf8(frame.cells[skipped].glyph);
        }
        cursor_.column = c;
      }
      moveTo(r, c);
      setColors(frame.cells[index]);
      out_ += cp437ToUtf8(frame.cells[index].glyph);
      shown_[index] = frame.cells[index];
      // Without autowrap the cursor stays on the last column.
      cursor_.column = c + 1 < columns_ ? c + 1 : -1;
      ++c;
    }
  }

  // Frame cursor positions are 1-based. A cursor outside the drawn area is hidden.
  bool cursorVisible = frame.cursorVisible && frame.cursorRow >= 1 && frame.cursorRow <= rows &&
                       frame.cursorColumn >= 1 && frame.cursorColumn <= columns;
  // A visible cursor would wander over the screen while it is drawn.
  bool hideWhileDrawing = !out_.empty() && cursorShown_ && !synchronized_;
  if (hideWhileDrawing) cursorShown_ = false;
  if (cursorVisible) {
    moveTo(frame.cursorRow - 1, frame.cursorColumn - 1);
    if (!cursorShown_) out_ += "\x1b[?25h";
  } else if (cursorShown_) {
    out_ += "\x1b[?25l";
  }
  cursorShown_ = cursorVisible;
  // Nothing changed, so present() writes zero bytes.
  if (out_.empty()) return {};
  std::string result;
  if (synchronized_) result += "\x1b[?2026h";
  if (hideWhileDrawing) result += "\x1b[?25l";
  result += out_;
  if (synchronized_) result += "\x1b[?2026l";
  return result;
}

}  // namespace terminal

// -------------------------------------------------------------------------------------------------
// The front-end

namespace {

// What the signal handlers need to give the terminal back; written before they are installed.
struct RestoreState {
  // The handlers test active before touching the terminal. They and the normal exit paths clear it
  // first, so the terminal is restored at most once.
  volatile sig_atomic_t active = 0;
  termios saved{};
  termios raw{};
  // Fixed buffers because the handlers only write them out and must not allocate.
  char leave[256] = {};
  std::size_t leaveLength = 0;
  char enter[256] = {};
  std::size_t enterLength = 0;
};
RestoreState gRestore;
// Set by the signal handlers and consumed by present() and pump().
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gResumed = 0;

constexpr std::array<int, 3> kFatalSignals = {SIGINT, SIGTERM, SIGHUP};
// Parallel to kFatalSignals; restore() puts these actions back.
struct sigaction gOldActions[3];
struct sigaction gOldWinch;
struct sigaction gOldTstp;

// Retries after EINTR and EAGAIN and gives up quietly on any other error. It uses only write(), so
// the signal handlers call it too.
void writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(STDOUT_FILENO, data, size);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Sequences go out first, and TCSADRAIN lets them drain before the saved settings return.
void leaveTerminal() {
  writeAll(gRestore.leave, gRestore.leaveLength);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gRestore.saved);
}

// Raw mode first, then the full enter sequence, which enters the alternate screen again and
// re-applies the screen modes.
void enterTerminal() {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gRestore.raw);
  writeAll(gRestore.enter, gRestore.enterLength);
}

// Restores the terminal once, then re-raises the signal with its default action, so the process
// ends the way that signal would end it.
void onFatalSignal(int signalNumber) {
  if (gRestore.active) {
    gRestore.active = 0;
    leaveTerminal();
  }
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void onResize(int) {
  gResized = 1;
}

// Leaves the terminal and stops with the default SIGTSTP, which is unblocked because it is blocked
// while its own handler runs. Execution continues after raise() once the process is continued. The
// handler is reinstalled, the terminal entered again, and gResumed makes the next frame a full
// repaint.
void onSuspend(int) {
  if (gRestore.active) leaveTerminal();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(SIGTSTP);
  // Continued.
  struct sigaction action {};
  action.sa_handler = onSuspend;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTSTP, &action, nullptr);
  if (gRestore.active) {
    enterTerminal();
    gResumed = 1;
  }
}

void restoreAtExit() {
  if (gRestore.active) {
    gRestore.active = 0;
    leaveTerminal();
  }
}

// The handlers may run at any moment: the length is zero while the bytes change.
void copySequence(std::string_view text, char* buffer, std::size_t& length) {
  length = 0;
  std::size_t size = std::min(text.size(), sizeof(gRestore.leave));
  std::memcpy(buffer, text.data(), size);
  length = size;
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd() = default;

// restore() returns at once when start() never ran or restore() already ran.
TerminalFrontEnd::~TerminalFrontEnd() {
  restore();
}

std::unique_ptr<FrontEnd> makeTerminalFrontEnd() {
  return std::make_unique<TerminalFrontEnd>();
}

// The order matters. Both termios copies and a minimal leave sequence are stored before raw mode
// and the handlers exist, so any signal can undo what has been done. The query runs on the
// alternate screen. Only after its answers are the full enter and leave sequences built.
void TerminalFrontEnd::start() {
  if (active_) return;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw std::runtime_error(
        "lvn: standard input and output must be a terminal to show the screen there");
  }
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) {
    throw std::runtime_error(std::string("lvn: cannot read the terminal settings: ") +
                             std::strerror(errno));
  }
  termios raw = saved;
  // ISIG off lets Ctrl-C and Ctrl-Z reach the decoder as bytes, IXON off lets Ctrl-S and Ctrl-Q
  // through, and ICRNL off keeps Enter as CR. OPOST off sends output bytes as they are.
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // read() returns once at least one byte is there; pump() polls before reading, so it never
  // blocks there.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  gRestore.saved = saved;
  gRestore.raw = raw;
  // Until the terminal has been asked what it supports, this is all there is to undo.
  copySequence("\x1b[?25h\x1b[?1049l", gRestore.leave, gRestore.leaveLength);
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    throw std::runtime_error(std::string("lvn: cannot set up the terminal: ") +
                             std::strerror(errno));
  }
  gRestore.active = 1;
  active_ = true;

  // Static, so a second start() after restore() does not register the exit handler again.
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(restoreAtExit);
    atExitRegistered = true;
  }
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    ::sigaction(kFatalSignals[i], &action, &gOldActions[i]);
  }
  action.sa_handler = onResize;
  ::sigaction(SIGWINCH, &action, &gOldWinch);
  action.sa_handler = onSuspend;
  ::sigaction(SIGTSTP, &action, &gOldTstp);

  // Asked on the alternate screen, so that a terminal that prints a question it does not
  // understand leaves no trace on the user's screen.
  static constexpr std::string_view kAlternateScreen = "\x1b[?1049h";
  static constexpr std::string_view kHideCursor = "\x1b[?25l";
  writeAll(kAlternateScreen.data(), kAlternateScreen.size());
  writeAll(kHideCursor.data(), kHideCursor.size());
  queryTerminal();

  // The kitty flags belong to the alternate screen's own stack: pushed after entering it.
  std::string enter(kAlternateScreen);
  if (kitty_) enter += "\x1b[>11u";
  enter += "\x1b[?25l\x1b[?7l\x1b[?1004h\x1b[0m\x1b[2J";
  std::string leave;
  // Undoes each mode enter turned on, resets the scroll region that scroll() may have set, and
  // leaves the alternate screen last.
  if (synchronized_) leave += "\x1b[?2026l";
  leave += "\x1b[?1004l";
  if (kitty_) leave += "\x1b[<u";
  leave += "\x1b[r\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
  copySequence(enter, gRestore.enter, gRestore.enterLength);
  copySequence(leave, gRestore.leave, gRestore.leaveLength);
  // The alternate screen was already entered before the query, so only the rest is written now.
  // The full enter sequence is kept for resuming after a suspend.
  std::string_view rest = std::string_view(enter).substr(kAlternateScreen.size());
  writeAll(rest.data(), rest.size());

  const char* colorTerm = std::getenv("COLORTERM");
  const char* term = std::getenv("TERM");
  terminal::ColorDepth depth =
      terminal::colorDepthFor(colorTerm == nullptr ? "" : colorTerm, term == nullptr ? "" : term);
  renderer_ = std::make_unique<terminal::ScreenRenderer>(depth, synchronized_);
  // Called after the renderer exists, since updateSize() sizes it.
  updateSize();
}

// Waits up to one second, and stops early at the device-attributes reply, on a read error or at
// end of input. Keys typed meanwhile are kept in early_, and pump() handles them first.
void TerminalFrontEnd::queryTerminal() {
  // The kitty keyboard protocol and synchronized output, then the primary device attributes,
  // which every terminal answers: a reply to the first before that one means support.
  static constexpr std::string_view kQuery = "\x1b[?u\x1b[?2026$p\x1b[c";
  writeAll(kQuery.data(), kQuery.size());
  auto giveUp = terminal::Clock::now() + std::chrono::milliseconds(1000);
  std::vector<terminal::DecodedInput> inputs;
  for (;;) {
    auto now = terminal::Clock::now();
    if (now >= giveUp) break;
    pollfd descriptor{STDIN_FILENO, POLLIN, 0};
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - now).count();
    // One millisecond is added because the remaining time is rounded down; without it, less than 1
    // ms left would give a zero timeout and repeated empty polls.
    int ready = ::poll(&descriptor, 1, static_cast<int>(wait) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[512];
    ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) break;
    inputs.clear();
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(count)), now, inputs);
    bool done = false;
    for (const terminal::DecodedInput& input : inputs) {
      using Kind = terminal::DecodedInput::Kind;
      if (input.kind == Kind::kittyFlagsReply) {
        kitty_ = true;
      } else if (input.kind == Kind::syncModeReply) {
        // Mode values 1 and 2 count as support; any other value turns synchronized output off.
        synchronized_ = input.value == 1 || input.value == 2;
      } else if (input.kind == Kind::deviceAttributes) {
        done = true;
      } else {
        early_.push_back(input);
      }
    }
    if (done) break;
  }
}

void TerminalFrontEnd::updateSize() {
  winsize size{};
  // Falls back to the full screen size when the size cannot be read or is reported as zero.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    renderer_->setTerminalSize(size.ws_col, size.ws_row);
  } else {
    renderer_->setTerminalSize(kScreenColumns, kScreenRows);
  }
}

void TerminalFrontEnd::present(const Machine& m) {
  if (!active_ || !renderer_) return;
  if (gResized) {
    gResized = 0;
    updateSize();
  }
  // After a suspend the terminal showed other content, so nothing in shown_ can be trusted and the
  // whole screen is drawn.
  if (gResumed) {
    gResumed = 0;
    renderer_->invalidate();
  }
  // Lets pump() ask for another repaint at the next resize or resume.
  repaintRequested_ = false;
  std::string bytes = renderer_->render(terminal::frameFromMachine(m));
  writeAll(bytes.data(), bytes.size());
}

void TerminalFrontEnd::deliver(const std::vector<KeyEvent>& keys) {
  for (const KeyEvent& key : keys) {
    keyboardControllerInput(key);
    // Tells pump() to return, so the machine runs as soon as any key is delivered.
    delivered_ = true;
  }
}

void TerminalFrontEnd::handle(const terminal::DecodedInput& input, terminal::TimePoint now) {
  using Kind = terminal::DecodedInput::Kind;
  std::vector<KeyEvent> keys;
  switch (input.kind) {
    case Kind::interrupt:
      // Ctrl-C ends the program through an exception, because ISIG is off and the terminal sends
      // no SIGINT.
      throw ProgramClosed{"interrupted"};
    case Kind::suspend:
      ::raise(SIGTSTP);
      return;
    case Kind::focusOut:
      // Releases that happen in another window never arrive.
      tracker_.releaseAll(keys);
      for (const KeyEvent& key : exactHeld_)
        keys.push_back(KeyEvent{key.scanCode, key.extended, key.character, false});
      exactHeld_.clear();
      deliver(keys);
      return;
    case Kind::key:
      break;
    default:
      return;
  }
  // Without exact releases, releases are ignored and every arrival goes through the tracker. That
  // includes escape-sequence keys when the kitty protocol is off.
  if (!kitty_ || input.typedOnly) {
    if (input.action == terminal::KeyAction::release) return;
    tracker_.typed(input.key, now, keys);
    deliver(keys);
    return;
  }
  // A kitty repeat is delivered as another press. exactHeld_ holds each held key once, so
  // focus-out can release them. A release of a key that is not recorded is still delivered.
  KeyEvent key = input.key;
  key.pressed = input.action != terminal::KeyAction::release;
  auto held = std::find_if(exactHeld_.begin(), exactHeld_.end(), [&](const KeyEvent& k) {
    return k.scanCode == key.scanCode && k.extended == key.extended;
  });
  if (key.pressed && held == exactHeld_.end()) exactHeld_.push_back(key);
  if (!key.pressed && held != exactHeld_.end()) exactHeld_.erase(held);
  keys.push_back(key);
  deliver(keys);
}

// Returns after any key is delivered, at the deadline, or when a resize or resume needs a frame.
// Each pass expires the decoder and the tracker, then polls until the earliest of the caller's
// deadline, the lone-ESC deadline and the tracker's release time.
void TerminalFrontEnd::pump(std::optional<TimePoint> deadline) {
  if (!active_) return;
  delivered_ = false;
  std::vector<terminal::DecodedInput> inputs;
  if (!early_.empty()) {
    inputs.swap(early_);
    for (const terminal::DecodedInput& input : inputs) handle(input, terminal::Clock::now());
    inputs.clear();
  }
  for (;;) {
    // repaintRequested_ stays set until present() runs, so a pump() call between the request and
    // that present() does not return early for the same event.
    if ((gResized || gResumed) && !repaintRequested_) {
      // The machine shows the next frame even when nothing in it changed.
      repaintRequested_ = true;
      machine().needsPresent = true;
      return;
    }
    auto now = terminal::Clock::now();
    decoder_.expire(now, inputs);
    for (const terminal::DecodedInput& input : inputs) handle(input, now);
    inputs.clear();
    std::vector<KeyEvent> releases;
    tracker_.expire(now, releases);
    deliver(releases);
    if (delivered_ || (deadline && now >= *deadline)) return;

    std::optional<TimePoint> wake = deadline;
    for (std::optional<TimePoint> other :
         {decoder_.pendingDeadline(), tracker_.releaseDeadline()}) {
      if (other && (!wake || *other < *wake)) wake = other;
    }
    // With no deadline at all, poll waits for input or a signal. A long wait is capped at 60 s,
    // after which the loop simply checks again.
    int timeout = -1;
    if (wake) {
      // Rounding up keeps poll from waking just before the deadline and looping on zero-length
      // waits.
      auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
      timeout = static_cast<int>(std::clamp<long long>(remaining, 0, 60000));
    }
    pollfd descriptor{STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&descriptor, 1, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw ProgramClosed{"the terminal cannot be read"};
    }
    // A timeout only means a deadline came; the next pass runs the expiries.
    if (ready == 0) continue;
    char buffer[4096];
    ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw ProgramClosed{"the terminal cannot be read"};
    }
    // End of input means the terminal went away, and the program ends.
    if (count == 0) throw ProgramClosed{"the terminal was closed"};
    now = terminal::Clock::now();
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(count)), now, inputs);
    for (const terminal::DecodedInput& input : inputs) handle(input, now);
    inputs.clear();
  }
}

// Can be called more than once; active_ stops the second call. A fatal signal may already have
// restored the terminal, which is why gRestore.active is checked separately. The exit handler
// stays registered but finds nothing to do.
void TerminalFrontEnd::restore() {
  if (!active_) return;
  active_ = false;
  if (gRestore.active) {
    gRestore.active = 0;
    leaveTerminal();
  }
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    ::sigaction(kFatalSignals[i], &gOldActions[i], nullptr);
  }
  ::sigaction(SIGWINCH, &gOldWinch, nullptr);
  ::sigaction(SIGTSTP, &gOldTstp, nullptr);
}

}  // namespace lvn
