// The emulated PC that the program drives: text-mode video memory, the VGA's DAC and status
// port, the two video BIOS services, the keyboard controller with interrupt vector 9 and the
// system keyboard handler, and the frame clock. Everything above pc/ talks to the PC only
// through this header and console.h.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace lvn {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenRowBytes = kScreenColumns * 2;
inline constexpr int kVideoMemorySize = kScreenRows * kScreenRowBytes;  // 4000

// The VGA's 80x25 text mode refreshes at about 70.086 Hz.
inline constexpr double kFramesPerSecond = 70.086;
// A front-end that catches up late frames does so for a backlog up to half a second; a longer one
// (a hidden page, a stopped process) is skipped at once, as a real display would, up to the
// first key still waiting to be delivered.
inline constexpr std::uint64_t kMaxCatchUpFrames = 35;
// Blinking cells spend 16 frames hidden and 16 frames shown.
inline constexpr int kBlinkHalfPeriodFrames = 16;

inline constexpr std::uint16_t kKeyboardDataPort = 0x60;
inline constexpr std::uint16_t kInterruptControllerPort = 0x20;
inline constexpr std::uint16_t kDacReadIndexPort = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t kDacDataPort = 0x3C9;
inline constexpr std::uint16_t kInputStatusPort = 0x3DA;
inline constexpr std::uint8_t kRetraceBit = 0x08;
inline constexpr int kKeyboardVector = 9;

using InterruptHandler = void (*)();

// A key as the front-ends report it: set-1 scan code, whether it comes from the gray
// (extended) block, the character it types (0 for none), and the code the BIOS key reader
// gives in place of the scan code (Alt with a digit, '-' or '=': 120-131; 0 for the scan code).
struct KeyEvent {
  std::uint8_t scanCode = 0;
  bool extended = false;
  std::uint8_t character = 0;
  bool pressed = true;
  std::uint8_t readerScanCode = 0;
};

using HostTime = std::chrono::steady_clock::time_point;

// A key seen by the host at `time`, waiting for the emulated clock to reach that moment.
struct TimedKey {
  KeyEvent event;
  HostTime time;
};

struct KeyBufferEntry {
  std::uint8_t character = 0;
  std::uint8_t scanCode = 0;
};

struct PortAccess {
  bool isWrite = false;
  std::uint16_t port = 0;
  std::uint8_t value = 0;
  bool operator==(const PortAccess&) const = default;
};

class FrontEnd;

// What a spinning loop is waiting for. A loop that waits only for a key lets the process
// sleep until input arrives; a loop that waits for the display wakes at the next frame.
enum class WakeOn { frame, input };

struct Machine {
  std::array<std::uint8_t, kVideoMemorySize> videoMemory{};

  // VGA DAC: 256 entries of 6-bit red, green, blue, with the read and write index state
  // machines (three data-port accesses per entry, then the index moves on).
  std::array<std::array<std::uint8_t, 3>, 256> dac{};
  std::uint8_t dacReadIndex = 0;
  std::uint8_t dacReadComponent = 0;
  std::uint8_t dacWriteIndex = 0;
  std::uint8_t dacWriteComponent = 0;

  bool blinkEnabled = true;
  std::uint8_t cursorStartLine = 6;
  std::uint8_t cursorEndLine = 7;
  int cursorColumn = 1;  // hardware cursor, 1-based screen position
  int cursorRow = 1;

  // Frame clock. Bit 3 of 0x3DA reads set from a tick until the screen next changes.
  std::uint64_t frameCount = 0;
  bool screenChangedSinceTick = true;
  bool needsPresent = true;  // something visible changed since the last present
  bool virtualClock = false;
  bool catchUpLateFrames = false;  // see FrontEnd::catchesUpLateFrames()
  HostTime clockStart{};
  HostTime (*hostClock)() = &std::chrono::steady_clock::now;  // tests set a clock of their own
  // Keys from a catching-up front-end, in the order of their times, and how far the host's
  // input has been read: a late frame is handed out only once input up to its time is known.
  std::deque<TimedKey> timedKeys;
  HostTime inputReadUntil{};

  // Keyboard controller, interrupt vector 9 and the system handler's key buffer.
  struct PendingByte {
    std::uint8_t value;
    std::uint8_t character;
    std::uint8_t readerScanCode = 0;
  };
  std::deque<PendingByte> pendingKeyBytes;
  std::uint8_t keyboardData = 0;       // what port 0x60 reads
  std::uint8_t keyboardCharacter = 0;  // the character behind the current byte
  std::uint8_t keyboardReaderScanCode = 0;
  InterruptHandler keyboardVector = nullptr;
  std::deque<KeyBufferEntry> keyBuffer;
  int endOfInterruptCount = 0;

  FrontEnd* frontEnd = nullptr;
  std::vector<PortAccess>* portTrace = nullptr;  // set by tests to record port traffic
};

Machine& machine();
// Powers the PC on afresh: power-on palette, blinking on, the system keyboard handler on
// vector 9, empty key buffer, frame 0. Detaches any front-end.
void resetMachine();

// Video memory. Writes must go through videoMemoryForWriting(), which marks the screen as
// changed (this ends the current retrace for the program's purposes).
std::uint8_t* videoMemoryForWriting();
const std::uint8_t* videoMemoryView();
inline int videoOffset(int column, int row) {
  return (row - 1) * kScreenRowBytes + (column - 1) * 2;
}

std::uint8_t inPort(std::uint16_t port);
void outPort(std::uint16_t port, std::uint8_t value);

// Video BIOS (interrupt 0x10): AH=0x01 sets the cursor shape from CH and CL; AX=0x1003 sets
// bit 7 to blink (BL=1) or bright background (BL=0).
void videoService(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx);
inline void setCursorShape(std::uint8_t ch, std::uint8_t cl) {
  videoService(0x0100, 0, static_cast<std::uint16_t>(ch << 8 | cl));
}
bool cursorHidden();

InterruptHandler getInterruptVector(int vector);
void setInterruptVector(int vector, InterruptHandler handler);
// The handler the system puts on vector 9 at power-on.
void systemKeyboardHandler();

// Front-ends hand keys to the keyboard controller, which queues their bytes for vector 9.
void keyboardControllerInput(const KeyEvent& event);
// A key the host saw at `time` (or wants typed then, when it lies ahead). For a front-end that
// catches up late frames, or on the virtual clock, it reaches the keyboard controller at the
// frame that time belongs to, so a press held for d seconds spans the frames of d seconds
// however late the frames are handed out; for other front-ends at once.
void keyboardControllerInputAt(const KeyEvent& event, HostTime time);
// The host's time as the machine reads it; on the virtual clock, the current frame's time.
HostTime hostNow();

// The place where every spinning loop gives the machine a turn: pending keyboard bytes are
// delivered through vector 9, frames are shown, and the process sleeps when nothing can
// happen before the next frame or key.
void yieldToMachine(WakeOn wake = WakeOn::frame);

// Advances the frame clock by one tick (front-ends and the virtual clock use this).
void frameTick();
// Colour of a DAC entry as 8-bit RGB, the way a VGA shows 6-bit values.
std::array<std::uint8_t, 3> dacColor8(int entry);
// DAC entry that text colour 0..15 is drawn through (the attribute controller's mapping).
int dacEntryForColor(int color);
// Text colour 0..15 as 0xRRGGBB the way a VGA shows it after power-on, whatever the DAC holds now.
std::uint32_t powerOnColorRgb(int color);
// A 6-bit DAC value as the 8-bit level a VGA shows.
std::uint8_t dacValueTo8Bit(std::uint8_t value);

}  // namespace lvn
