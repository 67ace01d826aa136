/*
 * Decodes raw terminal input into PC key events and control signals, then shapes key timing for a
 * machine that expects presses and releases. InputDecoder buffers bytes in pending_ and calls
 * decodeOne repeatedly; decodeOne hands escape sequences to the CSI, SS3 and DCS decoders, and
 * each returns the bytes it used, or 0 to wait for more. Whatever is still buffered after
 * kLoneEscapeWait is settled by expire, which the caller must run by pendingDeadline.
 * HeldKeyTracker turns typed-only keys into press and release pairs by timing their repeats, again
 * with a deadline the caller services through expire. KeyPacer queues the resulting keys and hands
 * them on spaced by frames.
 */
#include "frontends/terminal/input_decoder.h"

#include <algorithm>

#include "pc/keys.h"

namespace lvn::terminal {
namespace {

constexpr char kEsc = '\x1b';

// Every key is built as a press; releases come only from released() or the tracker.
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

DecodedInput signalInput(DecodedInput::Kind kind, int value = 0) {
  DecodedInput input;
  input.kind = kind;
  input.value = value;
  return input;
}

// Parameters of a CSI sequence: fields split at ';', sub-fields at ':'. Missing numbers are 0.
struct CsiParameters {
  std::vector<std::vector<int>> fields;
  // Only an absent field or sub-field gives fallback; a present but empty one holds 0.
  int field(std::size_t i, std::size_t sub = 0, int fallback = 0) const {
    if (i >= fields.size() || sub >= fields[i].size()) return fallback;
    return fields[i][sub];
  }
};

// Starts with one field holding 0, so empty text gives {{0}}, "1;5" gives {{1},{5}} and "97:65;2"
// gives {{97,65},{2}}. A value stops growing once it reaches a million, so long digit runs cannot
// overflow int; other bytes, such as a leading '?', are skipped.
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
      if (v < 1000000) v = v * 10 + (c - '0');
    }
  }
  return result;
}

// Modifier bits as the kitty protocol and xterm send them (value - 1).
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;

// 1 or an absent sub-field is a press, 2 a repeat and 3 a release.
KeyAction actionFromEventType(int type) {
  if (type == 2) return KeyAction::repeat;
  if (type == 3) return KeyAction::release;
  return KeyAction::press;
}

// Works by position in two parallel strings of the US layout: '2' gives '@', 'a' gives 'A', and
// anything not listed comes back unchanged.
char shiftedCharacter(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  constexpr std::string_view kPlain = "`1234567890-=[]\\;',./";
  constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
  std::size_t at = kPlain.find(c);
  return at == std::string_view::npos ? c : kShifted[at];
}

// Keys named by the number of a CSI ... ~ sequence.
std::optional<KeyEvent> tildeKey(int number) {
  // Numbers not listed give nothing, so the sequence is consumed without a key.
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
      // 11 gives scan 59 and 14 gives 62; the F6-F10 case below skips 16, so 17 gives 64.
      return makeKey(static_cast<std::uint8_t>(59 + number - 11), false, 0);  // F1-F4
    case 15:
      return makeKey(63, false, 0);  // F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return makeKey(static_cast<std::uint8_t>(64 + number - 17), false, 0);  // F6-F10
    case 24:
      return makeKey(kScanF12, false, 0);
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
      return makeKey(static_cast<std::uint8_t>(59 + (final - 'P')), false, 0);  // F1-F4
    case 'M':
      return makeKey(kScanEnter, true, 13);  // keypad Enter (SS3 M)
    default:
      return std::nullopt;
  }
}

// Alt with a key as the BIOS key reader reports it: no character, and the letter's own scan code,
// or 120-131 for the digits, '-' and '='. The reader returns nothing for any other Alt chord.
std::optional<KeyEvent> altChord(char c) {
  // Uppercase is folded first, so Alt+Shift+letter gives the same chord as Alt+letter. For the top
  // row only readerScanCode changes: '1' gives 120 and '=' gives 131.
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  constexpr std::string_view kTopRow = "1234567890-=";
  std::size_t topRow = kTopRow.find(c);
  if (!(c >= 'a' && c <= 'z') && topRow == std::string_view::npos) return std::nullopt;
  std::optional<KeyEvent> key = keyForCharacter(c);
  if (!key) return std::nullopt;
  key->character = 0;
  if (topRow != std::string_view::npos)
    key->readerScanCode = static_cast<std::uint8_t>(120 + topRow);
  return key;
}

// Keys of the kitty protocol's CSI code u form.
std::optional<KeyEvent> kittyCodeKey(int code, int modifiers) {
  // With Alt, printable ASCII other than space goes through altChord, and space, control codes and
  // DEL give nothing; codes of 128 and above fall through to the keypad and modifier tables.
  if ((modifiers & kAltBit) && code >= 0 && code < 128) {
    return code > 32 && code < 127 ? altChord(static_cast<char>(code)) : std::nullopt;
  }
  switch (code) {
    case 27:
      return makeKey(kScanEsc, false, 27);
    case 13:
      return makeKey(kScanEnter, false, 13);
    case 9:
      // Shift-Tab keeps the Tab scan code but types no character.
      return makeKey(15, false, (modifiers & kShiftBit) ? 0 : 9);
    case 127:
    case 8:
      return makeKey(14, false, 8);
    default:
      break;
  }
  // Shift is applied here to the reported character; Ctrl with a letter keeps the letter's key but
  // types its control code, so Ctrl+a gives 1.
  if (code >= 32 && code < 127) {
    char c = static_cast<char>(code);
    if (modifiers & kShiftBit) c = shiftedCharacter(c);
    std::optional<KeyEvent> key = keyForCharacter(c);
    if (!key) return std::nullopt;
    if ((modifiers & kCtrlBit) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      key->character = static_cast<std::uint8_t>(c & 0x1F);
    }
    return key;
  }
  // Keypad keys (57399 keypad 0 ... 57427 keypad begin).
  static constexpr std::array<std::uint8_t, 10> kKeypadDigits = {82, 79, 80, 81, 75,
                                                                 76, 77, 71, 72, 73};
  // 57399 is keypad 0, so 57404 gives digit 5, scan 76 and character '5'.
  if (code >= 57399 && code <= 57408) {
    int digit = code - 57399;
    return makeKey(kKeypadDigits[static_cast<std::size_t>(digit)], false,
                   static_cast<std::uint8_t>('0' + digit));
  }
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
    // These keypad navigation keys are not extended, unlike the CSI letter and tilde forms.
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

// Only the physical key is compared, so arrivals typing different characters on the same key count
// as one key.
bool sameKey(const KeyEvent& a, const KeyEvent& b) {
  return a.scanCode == b.scanCode && a.extended == b.extended;
}

KeyEvent released(KeyEvent key) {
  key.pressed = false;
  return key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Input decoder

void InputDecoder::feed(std::string_view bytes, TimePoint now, std::vector<DecodedInput>& out) {
  if (bytes.empty()) return;
  // pendingSince_ marks the arrival of the oldest undecoded byte; it moves only when the buffer
  // starts empty or something was used, so a sequence trickling in byte by byte keeps its first
  // arrival time.
  if (pending_.empty()) pendingSince_ = now;
  pending_.append(bytes);
  std::size_t at = 0;
  while (at < pending_.size()) {
    std::size_t used = decodeOne(std::string_view(pending_).substr(at), out);
    // Stops at the first item that needs more bytes; everything decoded before it is erased from
    // the buffer.
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
  if (at > 0 && !pending_.empty()) pendingSince_ = now;
}

void InputDecoder::expire(TimePoint now, std::vector<DecodedInput>& out) {
  // Leftovers that do not start with ESC, such as a cut-off UTF-8 character, are discarded too.
  if (pending_.empty() || now < pendingSince_ + kLoneEscapeWait) return;
  if (pending_[0] == kEsc) {
    // An ESC with nothing after it was the Escape key; an unfinished sequence is dropped.
    if (pending_.size() == 1) {
      out.push_back(keyInput(makeKey(kScanEsc, false, 27), KeyAction::press, true));
    }
  }
  pending_.clear();
}

std::optional<TimePoint> InputDecoder::pendingDeadline() const {
  // Nothing buffered, so no timeout is due.
  if (pending_.empty()) return std::nullopt;
  return pendingSince_ + kLoneEscapeWait;
}

std::size_t InputDecoder::decodeOne(std::string_view bytes, std::vector<DecodedInput>& out) {
  auto c = static_cast<unsigned char>(bytes[0]);
  if (c == 0x1B) {
    // A lone ESC waits: more bytes or expire decide whether it was the Escape key.
    if (bytes.size() < 2) return 0;
    if (bytes[1] == '[') return decodeCsi(bytes, out);
    if (bytes[1] == 'O') return decodeSs3(bytes, out);
    if (bytes[1] == 'P') {
      // A reply (ESC P 0/1 $/+ r ...) or Alt+Shift+P.
      constexpr std::string_view kReplyForms[] = {"\x1bP1$r", "\x1bP0$r", "\x1bP1+r", "\x1bP0+r"};
      for (std::string_view form : kReplyForms) {
        // With only ESC P seen every form still matches, so the decoder waits; ESC P followed by
        // any other byte falls through to the Alt chord below.
        std::size_t have = std::min(bytes.size(), form.size());
        if (bytes.substr(0, have) != form.substr(0, have)) continue;
        return have < form.size() ? 0 : decodeDcs(bytes, out);
      }
    }
    if (bytes[1] == kEsc || bytes[1] == '\x03' || bytes[1] == '\x1a') {
      // The Escape key, then a key or signal of its own.
      out.push_back(keyInput(makeKey(kScanEsc, false, 27), KeyAction::press, true));
      return 1;
    }
    // ESC and a character: Alt with that key. Chords the PC's key reader does not return
    // (Alt with Enter, Tab, a control key or punctuation) are dropped. A multi-byte character
    // after ESC is swallowed by the next round as a character of its own.
    if (static_cast<unsigned char>(bytes[1]) < 0x80) {
      if (std::optional<KeyEvent> key = altChord(bytes[1])) {
        out.push_back(keyInput(*key, KeyAction::press, true));
      }
      // Both bytes are used even when the chord yields no key.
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
    // Waits only when the buffer ends in the middle of a character.
    if (have < length && have == bytes.size()) return 0;
    return have;
  }
  switch (c) {
    case 0x03:
      out.push_back(signalInput(DecodedInput::Kind::interrupt));
      return 1;
    case 0x1A:
      out.push_back(signalInput(DecodedInput::Kind::suspend));
      return 1;
    case 0x0D:
    case 0x0A:
      // CR and LF both mean Enter; typedOnly says no release will follow.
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
  // Printable ASCII; a byte keyForCharacter cannot place is consumed silently.
  if (c >= 0x20) {
    if (std::optional<KeyEvent> key = keyForCharacter(static_cast<char>(c))) {
      out.push_back(keyInput(*key, KeyAction::press, true));
    }
    return 1;
  }
  // Tab, LF, CR, backspace, Ctrl-C and Ctrl-Z were taken above, so this sees the other bytes 1-26:
  // byte 1 gives the 'a' key with character 1. Byte 0 and 28-31 are dropped.
  if (c >= 0x01 && c <= 0x1A) {
    // Ctrl and a letter: the letter's key with the control character, as on a PC.
    if (std::optional<KeyEvent> key = keyForCharacter(static_cast<char>('a' + c - 1))) {
      key->character = c;
      out.push_back(keyInput(*key, KeyAction::press, true));
    }
  }
  return 1;
}

std::size_t InputDecoder::decodeCsi(std::string_view bytes, std::vector<DecodedInput>& out) {
  // ESC [ parameters (0x30-0x3F) intermediates (0x20-0x2F) final (0x40-0x7E).
  constexpr std::size_t kLongestSequence = 64;
  std::size_t at = 2;
  while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3F) ++at;
  std::size_t parametersEnd = at;
  while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;
  // Running out of bytes before the final byte means the sequence is incomplete: wait, unless over
  // 64 bytes have already come.
  if (at >= bytes.size()) {
    if (at > kLongestSequence) return at;  // runaway sequence: drop what came so far
    return 0;
  }
  auto final = static_cast<unsigned char>(bytes[at]);
  if (final < 0x40 || final > 0x7E) {
    // Broken sequence: drop it up to the stray byte, which is decoded on its own.
    return at;
  }
  std::size_t length = at + 1;
  std::string_view parameterText = bytes.substr(2, parametersEnd - 2);
  std::string_view intermediates = bytes.substr(parametersEnd, at - parametersEnd);
  char prefix = parameterText.empty() ? '\0' : parameterText[0];
  // Of the private forms only the three start-up replies produce anything; every private form is
  // consumed whole.
  bool privateForm = prefix == '?' || prefix == '<' || prefix == '=' || prefix == '>';
  CsiParameters parameters = parseParameters(parameterText);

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
  // Non-private sequences with intermediates are consumed without a key.
  if (!intermediates.empty()) return length;

  // The modifier field carries 1 plus the bits, absent meaning 1: "CSI 1;5A" gives 4, Ctrl. Its
  // second sub-field is the event type, so "CSI 97;1:3u" is a release of 'a'.
  int modifiers = std::max(parameters.field(1, 0, 1), 1) - 1;
  KeyAction action = actionFromEventType(parameters.field(1, 1, 1));
  std::optional<KeyEvent> key;
  if (final == '~') {
    key = tildeKey(parameters.field(0));
  } else if (final == 'u') {
    int code = parameters.field(0);
    // Ctrl+C and Ctrl+Z become signals only on the press, so their repeat and release events yield
    // nothing.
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
    key = makeKey(15, false, 0);  // Shift-Tab
  } else if (final != 'M') {
    // Modifiers are ignored for these keys; only the event type is kept.
    key = letterKey(static_cast<char>(final));
  }
  // These forms arrive with timing from the terminal itself, so typedOnly is false.
  if (key) out.push_back(keyInput(*key, action, false));
  return length;
}

std::size_t InputDecoder::decodeDcs(std::string_view bytes, std::vector<DecodedInput>& out) {
  constexpr std::size_t kLongestReply = 256;
  std::size_t end = bytes.find("\x1b\\");
  // Waits for the terminator ESC \; past 256 bytes without it, everything buffered is dropped.
  if (end == std::string_view::npos) return bytes.size() > kLongestReply ? bytes.size() : 0;
  std::string_view body = bytes.substr(2, end - 2);
  bool direct = false;
  if (body.starts_with("1$r")) {
    // The SGR we set, read back: a direct colour survives only where it is supported.
    direct = body.find("2:1:2:3") != std::string_view::npos ||
             body.find("2;1;2;3") != std::string_view::npos ||
             body.find("2::1:2:3") != std::string_view::npos;
  } else if (body.starts_with("1+r")) {
    direct = true;  // the terminal has the capability we asked about (RGB or Tc)
  }
  // Every complete reply yields a directColorReply, valued 0 unless it matched one of the checks
  // above.
  out.push_back(signalInput(DecodedInput::Kind::directColorReply, direct ? 1 : 0));
  // Consumes through the two-byte terminator.
  return end + 2;
}

std::size_t InputDecoder::decodeSs3(std::string_view bytes, std::vector<DecodedInput>& out) {
  // ESC O alone waits for its final byte.
  if (bytes.size() < 3) return 0;
  // Some terminals put a modifier digit between SS3 and the letter.
  std::size_t at = 2;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at < 8) ++at;
  if (at >= bytes.size()) return 0;
  auto final = static_cast<unsigned char>(bytes[at]);
  // A byte outside the final range ends the sequence before it; that byte is decoded on its own.
  if (final < 0x40 || final > 0x7E) return at;
  if (std::optional<KeyEvent> key = letterKey(static_cast<char>(final))) {
    out.push_back(keyInput(*key, KeyAction::press, false));
  }
  return at + 1;
}

// ---------------------------------------------------------------------------------------------
// Held keys

namespace {

bool isFunctionKey(const KeyEvent& key) {
  // Non-extended scan codes 59-68, 87 and 88.
  return !key.extended &&
         ((key.scanCode >= 59 && key.scanCode <= 68) || key.scanCode == 87 || key.scanCode == 88);
}

// Two gaps between arrivals close enough to be one keyboard's repeat rate.
bool similarGaps(HeldKeyTracker::Duration a, HeldKeyTracker::Duration b) {
  // Gaps match within a quarter of the larger one, never less than kReleaseMargin: 40 ms and 48 ms
  // differ by 8 against a limit of 12 and match; 20 ms and 30 ms differ by 10 against 7.5 and do
  // not.
  auto difference = a > b ? a - b : b - a;
  return difference <=
         std::max<HeldKeyTracker::Duration>(std::max(a, b) / 4, HeldKeyTracker::kReleaseMargin);
}

void appendTap(const KeyEvent& press, std::vector<KeyEvent>& out) {
  out.push_back(press);
  out.push_back(released(press));
}

}  // namespace

HeldKeyTracker::Duration HeldKeyTracker::releaseGap() const {
  // At the default 40 ms the margin is max(5, 4) ms, giving 45 ms; at 24 ms it is max(3, 4),
  // giving 28 ms.
  return interval_ + std::max<Duration>(interval_ / 8, kReleaseMargin);
}

void HeldKeyTracker::typed(const KeyEvent& key, TimePoint now, std::vector<KeyEvent>& out) {
  // Expiring first releases a held key whose repeat is overdue before this arrival is judged, so
  // held_ is false then.
  expire(now, out);
  KeyEvent press = key;
  press.pressed = true;
  const bool same = last_ && sameKey(*last_, press);
  // A different key gets the largest gap, so it never looks like a repeat.
  const Duration gap = same ? now - lastAt_ : Duration::max();
  if (isFunctionKey(press)) {
    typedFunctionKey(press, same, gap, now, out);
    return;
  }
  const bool longest = gap <= kLongestRepeatInterval;
  if (same && held_) {
    // A further repeat (expire() above let go of the key if it came too late).
    if (longest) interval_ = gap;
  } else if (same && (gap <= releaseGap() ||
                      (longest && lastGap_ != Duration{} && similarGaps(gap, lastGap_)))) {
    // The second repeat in a row: the key is being held.
    if (longest) interval_ = gap;
    // The spacing test catches repeat rates slower than the learned interval: with 40 ms learned,
    // arrivals 100 ms apart fail the first test, so the second arrival is a tap, and the third,
    // matching the 100 ms before it, starts the hold with interval 100 ms.
    held_ = true;
  } else {
    // Anything else is a tap; lastGap_ keeps the gap only when the same key came again, so a
    // steady stream can be recognised on its next arrival.
    releaseAll(out);
    repeating_ = false;
    appendTap(press, out);
    last_ = press;
    lastAt_ = now;
    lastGap_ = same ? gap : Duration{};
    return;
  }
  // A press with no release: each further repeat pushes deadline_ on, and expire lets the key go
  // once one is overdue.
  out.push_back(press);
  lastGap_ = gap;
  lastAt_ = now;
  deadline_ = now + releaseGap();
}

void HeldKeyTracker::typedFunctionKey(const KeyEvent& press, bool same, Duration gap, TimePoint now,
                                      std::vector<KeyEvent>& out) {
  // A first arrival goes out as a tap at once; a second arrival of the same key is held back as
  // deferred_. If another follows within kFunctionRepeatCheck it was a stream and nothing more
  // goes out; if not, expire or releaseAll sends it as a second tap.
  if (same && (deferred_ || repeating_) && gap <= kFunctionRepeatCheck) {
    // Auto-repeats of a key that has already acted.
    deferred_ = false;
    repeating_ = true;
  } else {
    releaseAll(out);
    repeating_ = false;
    if (same) {
      deferred_ = true;
    } else {
      appendTap(press, out);
    }
    last_ = press;
  }
  lastAt_ = now;
  lastGap_ = Duration{};
  // Function keys use deadline_ for kFunctionRepeatCheck instead of a repeat interval.
  deadline_ = now + kFunctionRepeatCheck;
}

void HeldKeyTracker::expire(TimePoint now, std::vector<KeyEvent>& out) {
  if (now < deadline_) return;
  // After the deadline a held key gets its release and a deferred function key goes out as a tap;
  // repeating_ is cleared either way, so the next function key arrival starts over.
  if (held_ || deferred_) releaseAll(out);
  repeating_ = false;
}

void HeldKeyTracker::releaseAll(std::vector<KeyEvent>& out) {
  // last_ is kept, so a later arrival can still be compared with it.
  if (held_ && last_) out.push_back(released(*last_));
  if (deferred_ && last_) appendTap(*last_, out);
  held_ = false;
  deferred_ = false;
}

std::optional<TimePoint> HeldKeyTracker::releaseDeadline() const {
  // No deadline while nothing is held, deferred or repeating, so the caller need not wake.
  if (!held_ && !deferred_ && !repeating_) return std::nullopt;
  return deadline_;
}

void KeyPacer::flush(std::uint64_t frame, const std::function<void(const KeyEvent&)>& deliver) {
  // Frames are compared only for change, so a jump of several frames counts once; the counter
  // starts at 2, so the first press goes at once. After a release sent at frame 10, a press waits
  // through frame 11 and goes at frame 12.
  if (frame != lastFrameSeen_) {
    lastFrameSeen_ = frame;
    ++framesSeenSinceRelease_;
  }
  while (!queue_.empty()) {
    const KeyEvent key = queue_.front();
    // A blocked press holds back every key behind it, keeping their order; releases never wait.
    if (key.pressed && framesSeenSinceRelease_ < 2) return;
    queue_.pop_front();
    deliver(key);
    if (!key.pressed) framesSeenSinceRelease_ = 0;
  }
}

}  // namespace lvn::terminal
