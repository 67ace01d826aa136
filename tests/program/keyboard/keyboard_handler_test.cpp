/*
 * Tests the keyboard interrupt handler, either by placing raw bytes in the machine's data register
 * and calling the handler directly, or by passing keys through the controller and letting the
 * machine deliver them through whatever vector is installed. The handler keeps a 128-entry
 * held-key table, a count of held keys and the last pressed code, and it acknowledges every byte
 * at the interrupt controller. Installing the handler clears the table and saves the system
 * vector, and restoring it puts the system vector back, which decides whether keys reach the key
 * buffer.
 */
#include "program/keyboard/keyboard_handler.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pc/machine.h"

namespace lvn {
namespace {

class KeyboardHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetMachine();
    resetKeyboardState();
  }
  void TearDown() override { machine().portTrace = nullptr; }

  // One keyboard interrupt for byte b, as the controller raises it.
  static void deliverByte(std::uint8_t b) {
    machine().keyboardData = b;
    keyboardInterruptHandler();
  }

  static std::set<int> heldKeys() {
    std::set<int> held;
    for (int code = 0; code < 128; ++code) {
      if (keyboardState().keyDown[static_cast<std::size_t>(code)] != 0) held.insert(code);
    }
    return held;
  }

  // Hands a key to the controller and lets the machine deliver all of its bytes.
  static void sendKey(std::uint8_t scanCode, bool pressed, std::uint8_t character = 0,
                      bool extended = false) {
    keyboardControllerInput({scanCode, extended, character, pressed});
    while (!machine().pendingKeyBytes.empty()) yieldToMachine(WakeOn::frame);
  }
};

struct ByteCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::vector<int> countAfterEach;
  int lastScanCode;
  std::set<int> held;
};

// A byte of 128 or more releases code byte - 128, and any lower byte presses it. A press of a held
// key (auto-repeat) keeps the count, and a release of a key not held leaves the count alone. Only
// presses set `lastScanCode`. The prefix bytes 0xE0 and 0xE1 are ≥ 128, so they release codes 96
// and 97, and after 0xE0 the next byte is handled as an ordinary code (gray Up is 72). Every byte
// gets one end-of-interrupt.
TEST_F(KeyboardHandlerTest, ByteSequences) {
  const std::vector<ByteCase> cases = {
      {"press A, press B, release B", {30, 48, 48 + 128}, {1, 2, 1}, 48, {30}},
      {"auto-repeat keeps the count and renews the code",
       {30, 48, 30, 30},
       {1, 2, 2, 2},
       30,
       {30, 48}},
      {"release of a key never pressed", {30 + 128, 48, 30 + 128}, {0, 1, 1}, 48, {48}},
      {"release of a key never pressed changes no code",
       {30, 30 + 128, 30 + 128},
       {1, 0, 0},
       30,
       {}},
      {"gray Up pressed and released", {0xE0, 0x48, 0xE0, 0xC8}, {0, 1, 1, 0}, 72, {}},
      {"gray End is the keypad's End", {0xE0, 0x4F}, {0, 1}, 79, {79}},
      {"prefix 0xE0 releases a held code 96", {96, 0xE0}, {1, 0}, 96, {}},
      {"prefix 0xE1 releases a held code 97", {97, 30, 0xE1}, {1, 2, 1}, 30, {30}},
      {"byte 0 is a press of code 0, 128 its release", {0, 128}, {1, 0}, 0, {}},
      {"byte 127 is a press of code 127", {127}, {1}, 127, {127}},
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetMachine();
    resetKeyboardState();
    keyboardState().lastScanCode = 99;  // a code no case presses, so an unchanged code shows
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      deliverByte(c.bytes[i]);
      EXPECT_EQ(keyboardState().keysDownCount, c.countAfterEach[i]) << "after byte " << i;
    }
    EXPECT_EQ(keyboardState().lastScanCode, c.lastScanCode);
    EXPECT_EQ(heldKeys(), c.held);
    EXPECT_EQ(machine().endOfInterruptCount, static_cast<int>(c.bytes.size()));
  }
}

TEST_F(KeyboardHandlerTest, ReleasesOnlyLeaveTheLastCodeAlone) {
  keyboardState().lastScanCode = 99;
  deliverByte(30 + 128);
  deliverByte(0xE0);
  EXPECT_EQ(keyboardState().lastScanCode, 99);
}

// The count stays within 0 to 128: a repeat with all 128 keys held adds nothing, and a release of
// a key no longer held takes nothing away.
TEST_F(KeyboardHandlerTest, CountNeverWrapsWithEveryKeyHeld) {
  for (int code = 0; code < 128; ++code) deliverByte(static_cast<std::uint8_t>(code));
  EXPECT_EQ(keyboardState().keysDownCount, 128);
  deliverByte(5);  // auto-repeat with every key held
  EXPECT_EQ(keyboardState().keysDownCount, 128);
  for (int code = 0; code < 128; ++code) deliverByte(static_cast<std::uint8_t>(code + 128));
  deliverByte(5 + 128);
  EXPECT_EQ(keyboardState().keysDownCount, 0);
}

TEST_F(KeyboardHandlerTest, TouchesOnlyTheDataAndInterruptControllerPorts) {
  std::vector<PortAccess> trace;
  machine().portTrace = &trace;
  deliverByte(0xE0);
  deliverByte(0x48);
  // Each byte is one read of the data port followed by one write of 0x20 to the interrupt
  // controller port, in that order.
  const std::vector<PortAccess> expected = {{false, kKeyboardDataPort, 0xE0},
                                            {true, kInterruptControllerPort, 0x20},
                                            {false, kKeyboardDataPort, 0x48},
                                            {true, kInterruptControllerPort, 0x20}};
  EXPECT_EQ(trace, expected);
}

TEST_F(KeyboardHandlerTest, InstallClearsTheKeysButKeepsTheLastCode) {
  deliverByte(30);
  deliverByte(48);
  keyboardState().lastScanCode = 42;
  // Installing clears the table and the count but leaves `lastScanCode` alone, and it saves the
  // system handler so it can be put back later.
  installKeyboardHandler();
  EXPECT_EQ(keyboardState().keysDownCount, 0);
  EXPECT_TRUE(heldKeys().empty());
  EXPECT_EQ(keyboardState().lastScanCode, 42);
  EXPECT_EQ(getInterruptVector(kKeyboardVector), &keyboardInterruptHandler);
  EXPECT_EQ(keyboardState().savedKeyboardVector, &systemKeyboardHandler);
}

TEST_F(KeyboardHandlerTest, KeyHeldBeforeInstallationIsNotCounted) {
  sendKey(28, true, '\r');  // the Enter that chose a menu item, still held
  installKeyboardHandler();
  // Enter was pressed before installation, so the new table never saw it held and its release does
  // not lower the count below 0.
  sendKey(28, false);
  EXPECT_EQ(keyboardState().keysDownCount, 0);
  sendKey(80, true, 0, true);
  // A second release of Enter is still ignored, which leaves only Down (80) counted.
  sendKey(28, false);
  EXPECT_EQ(keyboardState().keysDownCount, 1);
  EXPECT_EQ(keyboardState().lastScanCode, 80);
}

TEST_F(KeyboardHandlerTest, KeysTypedWhileInstalledNeverReachTheKeyBuffer) {
  sendKey(30, true, 'a');
  sendKey(30, false);
  ASSERT_EQ(machine().keyBuffer.size(), 1u);

  installKeyboardHandler();
  sendKey(48, true, 'b');
  // While the handler is installed, the handler takes the bytes and nothing reaches the key
  // buffer.
  sendKey(1, true, 27);
  sendKey(72, true, 0, true);
  EXPECT_EQ(keyboardState().keysDownCount, 3);
  ASSERT_EQ(machine().keyBuffer.size(), 1u);  // what was typed before stays
  EXPECT_EQ(machine().keyBuffer.front().character, 'a');

  restoreKeyboardHandler();
  EXPECT_EQ(getInterruptVector(kKeyboardVector), &systemKeyboardHandler);
  EXPECT_EQ(keyboardState().keysDownCount, 3);  // removal does not clear the table
  sendKey(46, true, 'c');
  ASSERT_EQ(machine().keyBuffer.size(), 2u);
  EXPECT_EQ(machine().keyBuffer.back().character, 'c');
  // Keys now go to the system handler, so the table keeps the three keys held before removal.
  EXPECT_EQ(keyboardState().keysDownCount, 3);
}

}  // namespace
}  // namespace lvn
