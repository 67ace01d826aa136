/*
 * Tests the terminal front end's byte decoding and held-key tracking. InputDecoder takes raw bytes
 * with a time through feed, appends DecodedInput records (keys, or signals such as interrupt and
 * terminal replies) to the caller's vector, and keeps an unfinished escape sequence until more
 * bytes arrive or expire reaches the deadline pendingDeadline reports. HeldKeyTracker turns typed
 * key events into press and release events, timing releases with kTapHold and kRepeatGap. The
 * helpers build expected records and print actual ones when a comparison fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal/terminal_frontend.h"

namespace lvn::terminal {
namespace {

using namespace std::chrono_literals;
using Kind = DecodedInput::Kind;

// Always marks the key pressed; a release or repeat is told only by action.
DecodedInput key(std::uint8_t scan, bool extended, std::uint8_t character,
                 KeyAction action = KeyAction::press, bool typedOnly = false) {
  DecodedInput input;
  input.key = KeyEvent{scan, extended, character, true};
  input.action = action;
  input.typedOnly = typedOnly;
  return input;
}

// In the cases, plain bytes, a lone ESC and ESC plus a letter carry typedOnly, while keys from
// escape sequences and kitty events do not.
DecodedInput typed(std::uint8_t scan, std::uint8_t character) {
  return key(scan, false, character, KeyAction::press, true);
}

// Key fields stay at their defaults, so a signal compares equal only when the decoder leaves them
// unset.
DecodedInput signal(Kind kind, int value = 0) {
  DecodedInput input;
  input.kind = kind;
  input.value = value;
  return input;
}

// Kind and action print as integers and "e" marks an extended key, so a failure shows every field
// the comparison looks at.
std::string describe(const std::vector<DecodedInput>& inputs) {
  std::string text;
  for (const DecodedInput& i : inputs) {
    text += "{kind " + std::to_string(static_cast<int>(i.kind)) + " scan " +
            std::to_string(i.key.scanCode) + (i.key.extended ? "e" : "") + " char " +
            std::to_string(i.key.character) + " action " +
            std::to_string(static_cast<int>(i.action)) + (i.typedOnly ? " typed" : "") + " value " +
            std::to_string(i.value) + "} ";
  }
  return text;
}

// A default time point serves as the origin that every feed and expire time is offset from.
const TimePoint kStart{};

// A fresh decoder per call keeps cases apart, and expiring one second after the feed resolves a
// trailing lone ESC or drops an unfinished sequence.
std::vector<DecodedInput> decodeAll(std::string_view bytes) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.feed(bytes, kStart, out);
  decoder.expire(kStart + 1s, out);
  return out;
}

TEST(TerminalInputTest, SequencesBecomeKeys) {
  struct Case {
    std::string bytes;
    std::vector<DecodedInput> expected;
  };
  // Cursor keys accept both the "[" and "O" forms, Home and End have several encodings, 0x7F
  // becomes Backspace with character 8, and 0x03 is an interrupt signal rather than a key; upper
  // and lower case letters share one scan code.
  const Case cases[] = {
      {"\x1b[A", {key(kScanUp, true, 0)}},
      {"\x1b[B", {key(kScanDown, true, 0)}},
      {"\x1bOC", {key(kScanRight, true, 0)}},
      {"\x1bOD", {key(kScanLeft, true, 0)}},
      {"\x1b[1;5A", {key(kScanUp, true, 0)}},  // Ctrl-Up is still Up
      {"\x1b[H", {key(kScanHome, true, 0)}},
      {"\x1bOF", {key(kScanEnd, true, 0)}},
      {"\x1b[1~", {key(kScanHome, true, 0)}},
      {"\x1b[4~", {key(kScanEnd, true, 0)}},
      {"\x1b[7~", {key(kScanHome, true, 0)}},
      {"\x1b[8~", {key(kScanEnd, true, 0)}},
      {"\x1b[5~", {key(kScanPageUp, true, 0)}},
      {"\x1b[6~", {key(kScanPageDown, true, 0)}},
      {"\x1bOP", {key(59, false, 0)}},
      {"\x1bOR", {key(kScanF3, false, 0)}},
      {"\x1bOS", {key(kScanF4, false, 0)}},
      {"\x1b[13~", {key(kScanF3, false, 0)}},
      {"\x1b[14~", {key(kScanF4, false, 0)}},
      {"\x1b[S", {key(kScanF4, false, 0)}},
      {"\x1bOM", {key(kScanEnter, true, 13)}},
      {"\r", {typed(kScanEnter, 13)}},
      {"\t", {typed(15, 9)}},
      {"\x7f", {typed(14, 8)}},
      {"H", {typed(0x23, 'H')}},
      {"h", {typed(0x23, 'h')}},
      {" ", {typed(57, ' ')}},
      {"\x01", {typed(30, 1)}},  // Ctrl-A
      {"\x03", {signal(Kind::interrupt)}},
      {"\x1b", {typed(kScanEsc, 27)}},
      {"\x1b\x1b[A", {typed(kScanEsc, 27), key(kScanUp, true, 0)}},
      {"\x1bx", {key(45, false, 0, KeyAction::press, true)}},  // Alt-x types nothing
      {"\xc3\xa9q", {typed(16, 'q')}},                         // é has no key: swallowed
      {"\x1b[99;5u", {signal(Kind::interrupt)}},               // kitty Ctrl-C
      // Unknown or foreign sequences are swallowed whole.
      {"\x1b[200~a", {typed(30, 'a')}},
      {"\x1b[?1;2c", {signal(Kind::deviceAttributes)}},
      {"\x1b[?11u", {signal(Kind::kittyFlagsReply, 11)}},
      {"\x1b[?2026;2$y", {signal(Kind::syncModeReply, 2)}},
      {"\x1b[O\x1b[I", {signal(Kind::focusOut), signal(Kind::focusIn)}},
      {"\x1b[1;2;3;4;5;6;7;8;9;0;1;2;3;4;5;6;7;8;9;0;1;2;3;4;5;6;7;8;9;0;1;2;3;4;5;6;7;8z", {}},
      {"\x1b[12\x01", {typed(30, 1)}},  // a broken sequence leaves its stray byte
  };
  // decodeAll runs a second time only to build the failure message; each run uses a fresh decoder,
  // so both give the same result.
  for (const Case& c : cases) {
    EXPECT_EQ(decodeAll(c.bytes), c.expected)
        << "input " << testing::PrintToString(c.bytes) << " gave " << describe(decodeAll(c.bytes));
  }
}

// In the kitty form the number after the colon sets the action, 2 repeat and 3 release, and a
// missing one means press; modifier 2 yields the shifted character, while 65 still yields 'a'.
TEST(TerminalInputTest, KittyEventsKeepTheirType) {
  struct Case {
    std::string bytes;
    DecodedInput expected;
  };
  const Case cases[] = {
      {"\x1b[B", key(kScanDown, true, 0)},
      {"\x1b[1;1:2B", key(kScanDown, true, 0, KeyAction::repeat)},
      {"\x1b[1;1:3B", key(kScanDown, true, 0, KeyAction::release)},
      {"\x1b[6;1:3~", key(kScanPageDown, true, 0, KeyAction::release)},
      {"\x1b[13;1:3~", key(kScanF3, false, 0, KeyAction::release)},
      {"\x1b[1;1:3S", key(kScanF4, false, 0, KeyAction::release)},
      {"\x1b[27u", key(kScanEsc, false, 27)},
      {"\x1b[27;1:3u", key(kScanEsc, false, 27, KeyAction::release)},
      {"\x1b[13u", key(kScanEnter, false, 13)},
      {"\x1b[57414;1:3u", key(kScanEnter, true, 13, KeyAction::release)},  // keypad Enter
      {"\x1b[97u", key(30, false, 'a')},
      {"\x1b[97;2u", key(30, false, 'A')},  // shift
      {"\x1b[49;2u", key(2, false, '!')},
      {"\x1b[97;65u", key(30, false, 'a')},  // caps lock bit is ignored
      {"\x1b[57441u", key(42, false, 0)},    // left shift
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeAll(c.bytes), std::vector<DecodedInput>{c.expected})
        << "input " << testing::PrintToString(c.bytes) << " gave " << describe(decodeAll(c.bytes));
  }
}

// "\x1b[" gives nothing, and expiring at 10 ms leaves it pending; the next read completes PageDown
// and starts "\x1bO", which waits for "B" to give Down, after which no deadline remains.
TEST(TerminalInputTest, SequenceSplitAcrossReadsWaitsForTheRest) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.feed("\x1b[", kStart, out);
  EXPECT_TRUE(out.empty());
  decoder.expire(kStart + 10ms, out);  // before the lone-ESC wait ends
  EXPECT_TRUE(out.empty());
  decoder.feed("6~\x1bO", kStart + 15ms, out);
  EXPECT_EQ(out, std::vector<DecodedInput>{key(kScanPageDown, true, 0)});
  out.clear();
  decoder.feed("B", kStart + 20ms, out);
  EXPECT_EQ(out, std::vector<DecodedInput>{key(kScanDown, true, 0)});
  EXPECT_FALSE(decoder.pendingDeadline());
}

// The deadline is exactly kStart plus kLoneEscapeWait, and 1 ms earlier nothing is delivered.
TEST(TerminalInputTest, LoneEscapeIsTheEscapeKeyAfterAShortWait) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.feed("\x1b", kStart, out);
  ASSERT_TRUE(decoder.pendingDeadline());
  EXPECT_EQ(*decoder.pendingDeadline(), kStart + kLoneEscapeWait);
  decoder.expire(kStart + kLoneEscapeWait - 1ms, out);
  EXPECT_TRUE(out.empty());
  decoder.expire(kStart + kLoneEscapeWait, out);
  EXPECT_EQ(out, std::vector<DecodedInput>{typed(kScanEsc, 27)});
  EXPECT_FALSE(decoder.pendingDeadline());

  // An unfinished sequence that never completes is dropped, not delivered as bytes.
  out.clear();
  decoder.feed("\x1b[1;", kStart, out);
  decoder.expire(kStart + 1s, out);
  EXPECT_TRUE(out.empty());
  // The dropped "\x1b[1;" leaves no state behind, so 'A' is a plain typed letter and not the end
  // of an Up sequence.
  decoder.feed("A", kStart + 1s, out);
  EXPECT_EQ(out, std::vector<DecodedInput>{typed(30, 'A')});
}

// Builds extended key events without a character; the tests compare only scanCode and pressed.
std::vector<KeyEvent> keys(std::initializer_list<std::pair<std::uint8_t, bool>> list) {
  std::vector<KeyEvent> result;
  for (auto [scan, pressed] : list) result.push_back(KeyEvent{scan, true, 0, pressed});
  return result;
}

// The press comes first; the release appears only when expire reaches kStart plus kTapHold, and
// the deadline is then cleared.
TEST(HeldKeyTrackerTest, TapIsReleasedAfterTheTapHold) {
  HeldKeyTracker tracker;
  std::vector<KeyEvent> out;
  KeyEvent down{kScanDown, true, 0, true};
  tracker.typed(down, kStart, out);
  EXPECT_EQ(tracker.releaseDeadline(), kStart + HeldKeyTracker::kTapHold);
  tracker.expire(kStart + HeldKeyTracker::kTapHold - 1ms, out);
  tracker.expire(kStart + HeldKeyTracker::kTapHold, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0].pressed);
  EXPECT_FALSE(out[1].pressed);
  EXPECT_EQ(out[1].scanCode, kScanDown);
  EXPECT_FALSE(tracker.releaseDeadline());
}

// The first expire at 500 ms releases the tapped key, so the next typed Down is a fresh press;
// later repeats 30 ms apart each give another press and no release, even 1 ms short of kRepeatGap
// after the last one, and typing Up releases Down before pressing Up.
TEST(HeldKeyTrackerTest, RepeatsKeepTheKeyHeldAndAnotherKeyReleasesIt) {
  HeldKeyTracker tracker;
  std::vector<KeyEvent> out;
  KeyEvent down{kScanDown, true, 0, true};
  KeyEvent up{kScanUp, true, 0, true};
  tracker.typed(down, kStart, out);
  // The keyboard's repeat delay is longer than the tap hold: a release, then a fresh press.
  tracker.expire(kStart + 500ms, out);
  tracker.typed(down, kStart + 500ms, out);
  // Runs at 530, 560 and so on up to 800 ms, ten repeats, matching the ten presses added to
  // expected below.
  for (auto t = 530ms; t <= 800ms; t += 30ms) {
    tracker.expire(kStart + t, out);
    tracker.typed(down, kStart + t, out);
  }
  tracker.expire(kStart + 800ms + HeldKeyTracker::kRepeatGap - 1ms, out);
  tracker.typed(up, kStart + 900ms, out);
  tracker.expire(kStart + 900ms + HeldKeyTracker::kTapHold, out);
  std::vector<KeyEvent> expected = keys({{kScanDown, true}, {kScanDown, false}, {kScanDown, true}});
  for (auto t = 530ms; t <= 800ms; t += 30ms)
    expected.push_back(KeyEvent{kScanDown, true, 0, true});
  auto tail = keys({{kScanDown, false}, {kScanUp, true}, {kScanUp, false}});
  expected.insert(expected.end(), tail.begin(), tail.end());
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].scanCode, expected[i].scanCode) << i;
    EXPECT_EQ(out[i].pressed, expected[i].pressed) << i;
  }
}

}  // namespace
}  // namespace lvn::terminal
