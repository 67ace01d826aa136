/*
 * Tests the terminal front end's input layer in three parts. InputDecoder is fed raw terminal
 * bytes with their arrival time and emits DecodedInputs: keys with a scan code, extended flag,
 * character and action, or signals such as interrupt, focus changes and replies to the front end's
 * queries. Its expire settles a lone ESC or drops an unfinished sequence once the deadline passes.
 * HeldKeyTracker turns typed keys, which carry no releases, into presses and releases by learning
 * the repeat spacing. KeyPacer holds queued key events back so each tap gets two frames after its
 * release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/terminal_frontend.h"
#include "pc/keys.h"

namespace lvn::terminal {
namespace {

using namespace std::chrono_literals;
using Kind = DecodedInput::Kind;

// The expected decoding of a pressed key; readerScan stays 0 except for the Alt chords below that
// report 120 to 131.
DecodedInput key(std::uint8_t scan, bool extended, std::uint8_t character,
                 KeyAction action = KeyAction::press, bool typedOnly = false,
                 std::uint8_t readerScan = 0) {
  DecodedInput input;
  input.key = KeyEvent{scan, extended, character, true, readerScan};
  input.action = action;
  input.typedOnly = typedOnly;
  return input;
}

// A key known only from a plain byte, marked typedOnly as the decoder does for plain bytes and a
// lone ESC.
DecodedInput typed(std::uint8_t scan, std::uint8_t character) {
  return key(scan, false, character, KeyAction::press, true);
}

DecodedInput signal(Kind kind, int value = 0) {
  DecodedInput input;
  input.kind = kind;
  input.value = value;
  return input;
}

// Spells out each input for failure messages.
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

const TimePoint kStart{};

// Expiring a second after the feed settles a trailing lone ESC or unfinished sequence, so every
// case is judged on its final output.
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
  // Cursor keys come in both CSI and SS3 forms; Home and End have three spellings each; plain
  // bytes map to the key that types them, so H and h share scan 0x23; Ctrl-C is an interrupt
  // signal, not a key. ESC with a letter or digit is an Alt chord with no character, either case
  // of a letter giving the same key. ESC with ], Enter, Tab, Backspace or Ctrl-A gives nothing,
  // but ESC Ctrl-C gives Escape then an interrupt. In the CSI u form modifier 3 is 1 plus the Alt
  // bit, so 61;3u is Alt with =.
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
      {"\x1b[24~", {key(kScanF12, false, 0)}},  // the front-end's own key
      {"\x1b[24;1:3~", {key(kScanF12, false, 0, KeyAction::release)}},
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
      // Alt chords as the BIOS reports them: no character, 120-131 for the top row.
      {"\x1bx", {key(45, false, 0, KeyAction::press, true)}},
      {"\x1bX", {key(45, false, 0, KeyAction::press, true)}},
      {"\x1b"
       "1",
       {key(2, false, 0, KeyAction::press, true, 120)}},
      {"\x1b"
       "0",
       {key(11, false, 0, KeyAction::press, true, 129)}},
      {"\x1b-", {key(12, false, 0, KeyAction::press, true, 130)}},
      {"\x1b=", {key(13, false, 0, KeyAction::press, true, 131)}},
      {"\x1b]", {}},
      {"\x1b\r", {}},
      {"\x1b\t", {}},
      {"\x1b\x7f", {}},
      {"\x1b\x01"
       "",
       {}},
      {"\x1b\x03"
       "",
       {typed(kScanEsc, 27), signal(Kind::interrupt)}},
      {"\x1b[61;3u", {key(13, false, 0, KeyAction::press, false, 131)}},
      {"\x1b[120;3:3u", {key(45, false, 0, KeyAction::release)}},
      {"\x1b[13;3u", {}},
      {"\x1b[93;3u", {}},
      {"\xc3\xa9q", {typed(16, 'q')}},            // é has no key: swallowed
      {"\x1b[99;5u", {signal(Kind::interrupt)}},  // kitty Ctrl-C
      // Unknown or foreign sequences are swallowed whole.
      {"\x1b[200~a", {typed(30, 'a')}},
      {"\x1b[?1;2c", {signal(Kind::deviceAttributes)}},
      {"\x1b[?11u", {signal(Kind::kittyFlagsReply, 11)}},
      {"\x1b[?2026;2$y", {signal(Kind::syncModeReply, 2)}},
      // Replies to the direct-colour questions, and Alt+Shift+P, which starts like them.
      {"\x1bP1$r0;48:2::1:2:3m\x1b\\", {signal(Kind::directColorReply, 1)}},
      {"\x1bP1$r0;48;5;16m\x1b\\", {signal(Kind::directColorReply, 0)}},
      {"\x1bP1+r524742=38\x1b\\", {signal(Kind::directColorReply, 1)}},
      {"\x1bP0+r524742\x1b\\", {signal(Kind::directColorReply, 0)}},
      {"\x1bPq", {key(25, false, 0, KeyAction::press, true), typed(16, 'q')}},
      {"\x1b[O\x1b[I", {signal(Kind::focusOut), signal(Kind::focusIn)}},
      {"\x1b[1;2;3;4;5;6;7;8;9;0;1;2;3;4;5;6;7;8;9;0;1;2;3;4;5;6;7;8;9;0;1;2;3;4;5;6;7;8z", {}},
      {"\x1b[12\x01", {typed(30, 1)}},  // a broken sequence leaves its stray byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeAll(c.bytes), c.expected)
        << "input " << testing::PrintToString(c.bytes) << " gave " << describe(decodeAll(c.bytes));
  }
}

// In the CSI u form the number after the colon is the event type, 2 a repeat and 3 a release; the
// modifier is 1 plus its bits, so 2 is Shift and 65 is 1 plus the Caps Lock bit, which is dropped.
// Keypad Enter, 57414, keeps the extended flag; left Shift, 57441, becomes scan 42.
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

TEST(TerminalInputTest, SequenceSplitAcrossReadsWaitsForTheRest) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  // ESC followed by [ is a sequence in progress, so nothing is emitted yet.
  decoder.feed("\x1b[", kStart, out);
  EXPECT_TRUE(out.empty());
  decoder.expire(kStart + 10ms, out);  // before the lone-ESC wait ends
  EXPECT_TRUE(out.empty());
  // The rest completes PageDown, and the trailing ESC O waits for its final byte.
  decoder.feed("6~\x1bO", kStart + 15ms, out);
  EXPECT_EQ(out, std::vector<DecodedInput>{key(kScanPageDown, true, 0)});
  out.clear();
  decoder.feed("B", kStart + 20ms, out);
  EXPECT_EQ(out, std::vector<DecodedInput>{key(kScanDown, true, 0)});
  // With nothing pending, there is no deadline for the front end to wait on.
  EXPECT_FALSE(decoder.pendingDeadline());
}

TEST(TerminalInputTest, LoneEscapeIsTheEscapeKeyAfterAShortWait) {
  InputDecoder decoder;
  std::vector<DecodedInput> out;
  decoder.feed("\x1b", kStart, out);
  ASSERT_TRUE(decoder.pendingDeadline());
  // The deadline runs from the arrival of the ESC.
  EXPECT_EQ(*decoder.pendingDeadline(), kStart + kLoneEscapeWait);
  decoder.expire(kStart + kLoneEscapeWait - 1ms, out);
  EXPECT_TRUE(out.empty());
  // The wait is inclusive: at exactly the deadline the ESC becomes the Escape key.
  decoder.expire(kStart + kLoneEscapeWait, out);
  EXPECT_EQ(out, std::vector<DecodedInput>{typed(kScanEsc, 27)});
  EXPECT_FALSE(decoder.pendingDeadline());

  // An unfinished sequence that never completes is dropped, not delivered as bytes.
  out.clear();
  decoder.feed("\x1b[1;", kStart, out);
  decoder.expire(kStart + 1s, out);
  EXPECT_TRUE(out.empty());
  decoder.feed("A", kStart + 1s, out);
  // After the drop the decoder is back to plain bytes, so A is just a typed capital letter on scan
  // 30.
  EXPECT_EQ(out, std::vector<DecodedInput>{typed(30, 'A')});
}

// What the tracker made of a schedule of arrivals: each event with the time it went out.
struct TrackedEvent {
  int ms;
  std::uint8_t scanCode;
  bool pressed;
  bool operator==(const TrackedEvent&) const = default;
};

std::string describe(const std::vector<TrackedEvent>& events) {
  std::string text;
  for (const TrackedEvent& e : events) {
    text += std::to_string(e.ms) + (e.pressed ? "ms +" : "ms -") + std::to_string(e.scanCode) + " ";
  }
  return text;
}

// Runs the tracker over arrivals of keys (at whole milliseconds), expiring it every
// millisecond as the front-end's wait would, up to `untilMs`.
std::vector<TrackedEvent> track(HeldKeyTracker& tracker,
                                const std::vector<std::pair<int, std::uint8_t>>& arrivals,
                                int untilMs) {
  std::vector<TrackedEvent> events;
  std::vector<KeyEvent> out;
  auto collect = [&](int ms) {
    for (const KeyEvent& k : out) events.push_back({ms, k.scanCode, k.pressed});
    out.clear();
  };
  std::size_t next = 0;
  for (int ms = 0; ms <= untilMs; ++ms) {
    TimePoint now = kStart + std::chrono::milliseconds(ms);
    // Expiry runs before the arrivals of the same millisecond, so a release due now goes out ahead
    // of a new press.
    tracker.expire(now, out);
    collect(ms);
    while (next < arrivals.size() && arrivals[next].first == ms) {
      // Every test key but F4 is sent as extended, matching the decoder, which marks arrows and
      // paging keys extended and F4 not.
      tracker.typed(KeyEvent{arrivals[next].second, arrivals[next].second != kScanF4, 0, true}, now,
                    out);
      collect(ms);
      ++next;
    }
  }
  return events;
}

// Arrivals of one key as a keyboard's auto-repeat sends them while it is held from `fromMs`
// to `toMs`.
std::vector<std::pair<int, std::uint8_t>> held(std::uint8_t scan, int fromMs, int toMs, int delayMs,
                                               int intervalMs) {
  // The first arrival is the press; repeats start after delayMs and come every intervalMs while t
  // stays within toMs.
  std::vector<std::pair<int, std::uint8_t>> arrivals = {{fromMs, scan}};
  for (int t = fromMs + delayMs; t <= toMs; t += intervalMs) arrivals.push_back({t, scan});
  return arrivals;
}

TEST(HeldKeyTrackerTest, TapIsPressAndReleaseAtOnce) {
  HeldKeyTracker tracker;
  // A single arrival is a press and release at once, leaving no release pending.
  EXPECT_EQ(track(tracker, {{0, kScanDown}}, 2000),
            (std::vector<TrackedEvent>{{0, kScanDown, true}, {0, kScanDown, false}}));
  EXPECT_FALSE(tracker.releaseDeadline());
}

TEST(HeldKeyTrackerTest, HoldingIsAStreamOfRepeatsLetGoSoonAfterTheLast) {
  // X's default auto-repeat: 660 ms delay, then every 40 ms; the key is let go at 1000 ms.
  HeldKeyTracker tracker;
  std::vector<TrackedEvent> events = track(tracker, held(kScanDown, 0, 1000, 660, 40), 2000);
  std::vector<TrackedEvent> expected = {{0, kScanDown, true},
                                        {0, kScanDown, false},
                                        {660, kScanDown, true},  // a tap, or the first repeat
                                        {660, kScanDown, false}};
  // At 700 the gap matches the one before, so from here each arrival is a press with no release;
  // the last comes at 980.
  for (int t = 700; t <= 980; t += 40) expected.push_back({t, kScanDown, true});
  expected.push_back({1025, kScanDown, false});  // an eighth of the interval after 1020 was due
  EXPECT_EQ(events, expected) << describe(events);
  // The tracker keeps the 40 ms spacing it learned.
  EXPECT_EQ(tracker.repeatInterval(), 40ms);
}

TEST(HeldKeyTrackerTest, SlowRepeatRateIsLearnedFromEvenSpacing) {
  // The Linux console's default: 250 ms delay, then every 92 ms.
  HeldKeyTracker tracker;
  std::vector<TrackedEvent> events = track(tracker, held(kScanUp, 0, 800, 250, 92), 1500);
  // 0, 250 and 342 are taps; at 434 two equal gaps show a stream; 710 is the last repeat.
  std::vector<TrackedEvent> expected = {
      {0, kScanUp, true},   {0, kScanUp, false},   {250, kScanUp, true}, {250, kScanUp, false},
      {342, kScanUp, true}, {342, kScanUp, false}, {434, kScanUp, true}, {526, kScanUp, true},
      {618, kScanUp, true}, {710, kScanUp, true},  {814, kScanUp, false}};
  // The release comes at 802, when the next repeat was due, plus an eighth of 92 ms, 11.5 rounded
  // to 12.
  EXPECT_EQ(events, expected) << describe(events);
  // Once learned, the second repeat of the next hold already counts as holding.
  std::vector<TrackedEvent> again = track(tracker, held(kScanUp, 2000, 2500, 250, 92), 2700);
  ASSERT_GE(again.size(), 6u) << describe(again);
  // The second hold arrives at 2000, 2250 and 2342; with 92 ms already known, 2342 is a held press
  // straight away, the fifth event.
  EXPECT_EQ(again[4], (TrackedEvent{2342, kScanUp, true})) << describe(again);
  // Its last arrival is 2434, since 2526 is past 2500, so the release falls 92 plus 12 ms later.
  EXPECT_EQ(again.back(), (TrackedEvent{2434 + 92 + 12, kScanUp, false})) << describe(again);
}

TEST(HeldKeyTrackerTest, SeparateTapsStayTapsAndAnotherKeyEndsAHold) {
  HeldKeyTracker tracker;
  // Gaps of 300 and 200 ms stay taps; after the held presses at 530 and 560, Up at 570 first
  // releases Down, then is tapped itself.
  std::vector<TrackedEvent> events = track(tracker,
                                           {{0, kScanDown},
                                            {300, kScanDown},
                                            {500, kScanDown},
                                            {530, kScanDown},
                                            {560, kScanDown},
                                            {570, kScanUp}},
                                           1000);
  std::vector<TrackedEvent> expected = {
      {0, kScanDown, true},    {0, kScanDown, false},   {300, kScanDown, true},
      {300, kScanDown, false}, {500, kScanDown, true},  {500, kScanDown, false},
      {530, kScanDown, true},  // 30 ms after the one before: a stream
      {560, kScanDown, true},  {570, kScanDown, false}, {570, kScanUp, true},
      {570, kScanUp, false}};
  EXPECT_EQ(events, expected) << describe(events);
}

TEST(HeldKeyTrackerTest, FunctionKeyActsOncePerPress) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::uint8_t>> arrivals;
    std::vector<TrackedEvent> expected;
  };
  // F4 never repeats: a held F4 is one tap; a second press 500 ms after the first is held back
  // until 650; another key at 450 sends the waiting F4 at once, ahead of itself.
  const Case cases[] = {
      {"held for a second",
       held(kScanF4, 0, 1000, 660, 40),
       {{0, kScanF4, true}, {0, kScanF4, false}}},
      {"held with a slow repeat",
       held(kScanF4, 0, 1000, 250, 92),
       {{0, kScanF4, true}, {0, kScanF4, false}}},
      {"pressed twice",
       {{0, kScanF4}, {500, kScanF4}},
       {{0, kScanF4, true}, {0, kScanF4, false}, {650, kScanF4, true}, {650, kScanF4, false}}},
      {"pressed, then another key",
       {{0, kScanF4}, {400, kScanF4}, {450, kScanDown}},
       {{0, kScanF4, true},
        {0, kScanF4, false},
        {450, kScanF4, true},
        {450, kScanF4, false},
        {450, kScanDown, true},
        {450, kScanDown, false}}},
  };
  for (const Case& c : cases) {
    HeldKeyTracker tracker;
    std::vector<TrackedEvent> events = track(tracker, c.arrivals, 2000);
    EXPECT_EQ(events, c.expected) << c.name << ": " << describe(events);
  }
}

TEST(HeldKeyTrackerTest, ReleaseAllLetsGoOfAHeldKey) {
  HeldKeyTracker tracker;
  // Three arrivals 30 ms apart leave Down held when track stops at 60.
  track(tracker, {{0, kScanDown}, {30, kScanDown}, {60, kScanDown}}, 60);
  std::vector<KeyEvent> out;
  // releaseAll emits the one pending release and clears the deadline, so a later expire has
  // nothing left.
  tracker.releaseAll(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FALSE(out[0].pressed);
  EXPECT_FALSE(tracker.releaseDeadline());
  out.clear();
  tracker.expire(kStart + 1s, out);
  EXPECT_TRUE(out.empty());
}

// Taps that arrive together (a wheel notch, or a terminal without release events sending press
// and release at once) are spaced out: after each release the next press waits for two frames.
TEST(KeyPacerTest, EveryTapGetsTwoFramesAfterTheRelease) {
  // All paced events are extended with no character; only the scan code and pressed flag matter
  // here.
  auto event = [](std::uint8_t scan, bool pressed) { return KeyEvent{scan, true, 0, pressed, 0}; };
  KeyPacer pacer;
  std::string delivered;
  // Each flush gets a fresh string, so the result is what that one frame delivered.
  auto flushAt = [&](std::uint64_t frame) {
    delivered.clear();
    pacer.flush(frame, [&](const KeyEvent& key) {
      // Appended piece by piece: GCC 12's -O3 -Wrestrict misfires on "+" + std::string.
      delivered += key.pressed ? '+' : '-';
      delivered += std::to_string(key.scanCode);
      delivered += ' ';
    });
    return delivered;
  };
  std::vector<KeyEvent> taps;
  for (int i = 0; i < 3; ++i) {
    taps.push_back(event(kScanDown, true));
    taps.push_back(event(kScanDown, false));
  }
  pacer.queue(taps);
  struct Step {
    std::uint64_t frame;
    const char* delivered;
  };
  // The first tap goes out at 10; frame 10 again and frame 11 are too soon after its release, and
  // 12 is the second frame since.
  const std::vector<Step> steps = {
      {10, "+80 -80 "},
      {10, ""},
      {11, ""},
      {12, "+80 -80 "},
      // A late machine that jumps many frames has still shown only one since the release.
      {40, ""},
      {41, "+80 -80 "},
  };
  for (const Step& step : steps) EXPECT_EQ(flushAt(step.frame), step.delivered) << step.frame;
  EXPECT_TRUE(pacer.empty());

  // A press after a press (two keys held together) and every release go together.
  pacer.queue({event(kScanUp, true), event(kScanLeft, true), event(kScanUp, false),
               event(kScanLeft, false)});
  // The last release went out at 41, so 50 is only the first frame since, and the whole batch goes
  // at 51.
  EXPECT_EQ(flushAt(50), "");
  EXPECT_EQ(flushAt(51), "+72 +75 -72 -75 ");
}

}  // namespace
}  // namespace lvn::terminal
