/*
 * Tests the headless front end: parseScript expands script lines into press, wait, release and
 * shot steps, ScriptedFrontEnd plays them on the machine's frame clock, and screenAsText renders
 * video memory as text.
 */
#include "frontends/headless/headless_frontend.h"

#include <gtest/gtest.h>

#include "pc/console.h"
#include "pc/keys.h"

namespace lvn {
namespace {

TEST(ScriptParserTest, ExpandsTapsHoldsAndTyping) {
  auto steps = parseScript(
      "# a comment\n"
      "wait 3\n"
      "tap Down   # trailing comment\n"
      "hold PgDn 10\n"
      "type Hi\n"
      "press scan:61\n"
      "release KpEnter\n"
      "shot out.txt\n");
  using K = ScriptStep::Kind;
  std::vector<K> kinds;
  for (const auto& s : steps) kinds.push_back(s.kind);
  // tap and each typed letter become press, wait, release; hold keeps the wait's frame count;
  // press and release stay single steps.
  EXPECT_EQ(kinds, (std::vector<K>{K::wait, K::press, K::wait, K::release, K::press, K::wait,
                                   K::release, K::press, K::wait, K::release, K::press, K::wait,
                                   K::release, K::press, K::release, K::shot}));
  EXPECT_EQ(steps[0].frames, 3);
  EXPECT_EQ(steps[1].key.scanCode, kScanDown);
  EXPECT_TRUE(steps[1].key.extended);
  EXPECT_EQ(steps[5].frames, 10);
  EXPECT_EQ(steps[7].key.character, 'H');
  // Step 13 is press scan:61, which the test expects to be F3.
  EXPECT_EQ(steps[13].key.scanCode, kScanF3);
  EXPECT_TRUE(steps[14].key.extended);
  EXPECT_FALSE(steps[14].key.pressed);
  EXPECT_EQ(steps[15].path, "out.txt");
}

TEST(ScriptParserTest, RejectsBadStepsNamingTheLine) {
  const char* bad[] = {"jump 3",       "wait x", "wait -1",        "tap Nothing", "hold Down",
                       "shot out.gif", "shot",   "press scan:200", "type \x01"};
  for (const char* text : bad) {
    try {
      parseScript(std::string("wait 1\n") + text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
  }
}

TEST(ScriptedFrontEndTest, RunsOnTheVirtualClockAndEndsTheProgramWhenUsedUp) {
  resetMachine();
  resetConsole();
  ScriptedFrontEnd frontEnd(parseScript("wait 100\ntap Esc\n"));
  attachFrontEnd(&frontEnd);
  EXPECT_EQ(consoleReadKey(), 27);
  // The wait of 100 frames passes on the virtual clock before Esc arrives; with the script used
  // up, the next read throws ProgramClosed.
  EXPECT_EQ(machine().frameCount, 100u);
  EXPECT_THROW(consoleReadKey(), ProgramClosed);
  attachFrontEnd(nullptr);
}

TEST(ScreenTextTest, ShowsEveryByteAsItsGlyph) {
  resetMachine();
  std::uint8_t* video = videoMemoryForWriting();
  video[0] = 0xDB;
  video[2] = 'A';
  video[4] = 0x01;
  std::string text = screenAsText(machine());
  // The block and smiley glyphs are three UTF-8 bytes each, so the first three cells take seven
  // bytes.
  EXPECT_EQ(text.substr(0, 3 + 1 + 3), "\u2588A\u263a");
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 25u);
}

}  // namespace
}  // namespace lvn
