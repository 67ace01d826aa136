#include "pc/machine.h"

#include <algorithm>
#include <cmath>

#include "pc/frontend.h"

namespace lvn {
namespace {

// The standard PC keyboard buffer holds 15 keys; further keys are dropped.
constexpr std::size_t kKeyBufferCapacity = 15;

// DAC entries 0 to 63 at power-on hold the 64-colour EGA layout.
std::array<std::uint8_t, 3> powerOnDacEntry(int i) {
  auto bit = [i](int n) { return (i >> n) & 1; };
  return {static_cast<std::uint8_t>(42 * bit(2) + 21 * bit(5)),
          static_cast<std::uint8_t>(42 * bit(1) + 21 * bit(4)),
          static_cast<std::uint8_t>(42 * bit(0) + 21 * bit(3))};
}

void loadPowerOnPalette(Machine& m) {
  for (int i = 0; i < 64; ++i) m.dac[static_cast<std::size_t>(i)] = powerOnDacEntry(i);
}

Machine makePoweredOn() {
  Machine m;
  loadPowerOnPalette(m);
  m.keyboardVector = systemKeyboardHandler;
  m.clockStart = m.hostClock();
  return m;
}

Machine& theMachine() {
  static Machine instance = makePoweredOn();
  return instance;
}

void trace(bool isWrite, std::uint16_t port, std::uint8_t value) {
  Machine& m = theMachine();
  if (m.portTrace != nullptr) m.portTrace->push_back({isWrite, port, value});
}

bool isModifierScanCode(std::uint8_t code) {
  // Ctrl, left Shift, right Shift, Alt, Caps Lock, Num Lock, Scroll Lock.
  return code == 29 || code == 42 || code == 54 || code == 56 || code == 58 || code == 69 ||
         code == 70;
}

// Hands the bytes of one key event to vector 9, one interrupt per byte. One event per yield
// gives the program a pass between a press and its release even when both arrived together.
bool deliverOneKeyEvent() {
  Machine& m = theMachine();
  bool delivered = false;
  while (!m.pendingKeyBytes.empty()) {
    Machine::PendingByte byte = m.pendingKeyBytes.front();
    m.pendingKeyBytes.pop_front();
    m.keyboardData = byte.value;
    m.keyboardCharacter = byte.character;
    m.keyboardReaderScanCode = byte.readerScanCode;
    delivered = true;
    if (m.keyboardVector != nullptr) m.keyboardVector();
    if (byte.value != 0xE0 && byte.value != 0xE1) break;
  }
  return delivered;
}

using Seconds = std::chrono::duration<double>;

// The first moment of a frame: framesElapsed() at that moment gives the frame itself.
std::chrono::steady_clock::time_point timeOfFrame(const Machine& m, std::uint64_t frame) {
  auto offset = std::chrono::ceil<std::chrono::steady_clock::duration>(
      Seconds(static_cast<double>(frame) / kFramesPerSecond));
  return m.clockStart + offset + std::chrono::steady_clock::duration(1);
}

std::uint64_t framesElapsed(const Machine& m, std::chrono::steady_clock::time_point now) {
  double seconds = Seconds(now - m.clockStart).count();
  return static_cast<std::uint64_t>(std::max(0.0, std::floor(seconds * kFramesPerSecond)));
}

bool anyBlinkingCellShown(const Machine& m) {
  // A scene piece blinks as its own file asks, whatever the text mode's setting.
  if (m.frontEnd != nullptr && m.frontEnd->sceneView() != nullptr)
    return m.frontEnd->sceneView()->blinks;
  if (!m.blinkEnabled) return false;
  for (int i = 1; i < kVideoMemorySize; i += 2) {
    if (m.videoMemory[i] & 0x80) return true;
  }
  return false;
}

void presentIfNeeded(Machine& m) {
  if (m.needsPresent && m.frontEnd != nullptr) {
    m.needsPresent = false;
    m.frontEnd->present(m);
  }
}

// Moves the clock to `frame`. A frame that is not the latest one due is not shown: the program
// still sees its retrace, and the screen is shown once the clock has caught up.
void advanceClockTo(Machine& m, std::uint64_t frame, bool show = true) {
  if (frame <= m.frameCount) return;
  std::uint64_t oldPhase = m.frameCount / kBlinkHalfPeriodFrames;
  m.frameCount = frame;
  m.screenChangedSinceTick = false;
  if (m.frameCount / kBlinkHalfPeriodFrames != oldPhase && anyBlinkingCellShown(m)) {
    m.needsPresent = true;
  }
  if (show) presentIfNeeded(m);
}

// Hands the timed keys whose frame has come to the keyboard controller; true when any was.
bool takeDueTimedKeys(Machine& m) {
  bool any = false;
  while (!m.timedKeys.empty() && framesElapsed(m, m.timedKeys.front().time) <= m.frameCount) {
    keyboardControllerInput(m.timedKeys.front().event);
    m.timedKeys.pop_front();
    any = true;
  }
  return any;
}

// One step towards the frame that is due for a front-end that hands out late frames one by one.
// Input comes first: a key pressed and released while the clock was behind reaches the program
// at its own frames, and a release never waits unread behind a backlog.
void catchUpStep(Machine& m, std::uint64_t due) {
  if (takeDueTimedKeys(m)) return;
  if (due - m.frameCount > kMaxCatchUpFrames) {
    std::uint64_t to = due;
    if (!m.timedKeys.empty()) {
      to = std::clamp(framesElapsed(m, m.timedKeys.front().time), m.frameCount + 1, due);
    }
    advanceClockTo(m, to, to == due);
    return;
  }
  if (timeOfFrame(m, m.frameCount + 1) > m.inputReadUntil) {
    // A deadline already past: the front-end reads what input is queued and does not wait.
    const HostTime start = m.hostClock();
    m.frontEnd->pump(start);
    m.inputReadUntil = start;
    if (takeDueTimedKeys(m)) return;
  }
  advanceClockTo(m, m.frameCount + 1, m.frameCount + 1 >= due);
}

void advanceClockToDue(Machine& m, std::uint64_t due) {
  if (m.catchUpLateFrames) {
    catchUpStep(m, due);
  } else {
    advanceClockTo(m, due);
  }
}

}  // namespace

Machine& machine() {
  return theMachine();
}

void resetMachine() {
  theMachine() = makePoweredOn();
}

void attachFrontEnd(FrontEnd* frontEnd) {
  Machine& m = theMachine();
  m.frontEnd = frontEnd;
  m.virtualClock = frontEnd != nullptr && frontEnd->usesVirtualClock();
  m.catchUpLateFrames = frontEnd != nullptr && frontEnd->catchesUpLateFrames();
  m.clockStart = m.hostClock();
  m.inputReadUntil = m.clockStart;
  m.timedKeys.clear();
  m.frameCount = 0;
  m.needsPresent = true;
}

std::uint8_t* videoMemoryForWriting() {
  Machine& m = theMachine();
  m.screenChangedSinceTick = true;
  m.needsPresent = true;
  return m.videoMemory.data();
}

const std::uint8_t* videoMemoryView() {
  return theMachine().videoMemory.data();
}

std::uint8_t inPort(std::uint16_t port) {
  Machine& m = theMachine();
  std::uint8_t value = 0xFF;
  switch (port) {
    case kKeyboardDataPort:
      value = m.keyboardData;
      break;
    case kDacDataPort:
      value = m.dac[m.dacReadIndex][m.dacReadComponent];
      if (++m.dacReadComponent == 3) {
        m.dacReadComponent = 0;
        ++m.dacReadIndex;
      }
      break;
    case kInputStatusPort:
      value = m.screenChangedSinceTick ? 0x00 : kRetraceBit;
      break;
    default:
      break;
  }
  trace(false, port, value);
  return value;
}

void outPort(std::uint16_t port, std::uint8_t value) {
  Machine& m = theMachine();
  trace(true, port, value);
  switch (port) {
    case kInterruptControllerPort:
      if (value == 0x20) ++m.endOfInterruptCount;
      break;
    case kDacReadIndexPort:
      m.dacReadIndex = value;
      m.dacReadComponent = 0;
      break;
    case kDacWriteIndexPort:
      m.dacWriteIndex = value;
      m.dacWriteComponent = 0;
      break;
    case kDacDataPort:
      m.dac[m.dacWriteIndex][m.dacWriteComponent] = value & 0x3F;
      if (++m.dacWriteComponent == 3) {
        m.dacWriteComponent = 0;
        ++m.dacWriteIndex;
      }
      m.needsPresent = true;
      break;
    default:
      break;
  }
}

void videoService(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx) {
  Machine& m = theMachine();
  if ((ax >> 8) == 0x01) {
    m.cursorStartLine = static_cast<std::uint8_t>(cx >> 8);
    m.cursorEndLine = static_cast<std::uint8_t>(cx & 0xFF);
    m.needsPresent = true;
  } else if (ax == 0x1003) {
    m.blinkEnabled = (bx & 0x01) != 0;
    m.needsPresent = true;
  }
}

bool cursorHidden() {
  return (theMachine().cursorStartLine & 0x20) != 0;
}

InterruptHandler getInterruptVector(int vector) {
  return vector == kKeyboardVector ? theMachine().keyboardVector : nullptr;
}

void setInterruptVector(int vector, InterruptHandler handler) {
  if (vector == kKeyboardVector) theMachine().keyboardVector = handler;
}

void systemKeyboardHandler() {
  Machine& m = theMachine();
  std::uint8_t byte = inPort(kKeyboardDataPort);
  // Prefix bytes (0xE0, 0xE1) and releases put nothing in the buffer; a gray key's press then
  // arrives as its keypad twin's code with the character the front-end gave it.
  bool isPress = byte < 0x80;
  if (isPress && !isModifierScanCode(byte) && m.keyBuffer.size() < kKeyBufferCapacity) {
    std::uint8_t reported = m.keyboardReaderScanCode != 0 ? m.keyboardReaderScanCode : byte;
    m.keyBuffer.push_back({m.keyboardCharacter, reported});
  }
  outPort(kInterruptControllerPort, 0x20);
}

void keyboardControllerInput(const KeyEvent& event) {
  Machine& m = theMachine();
  if (event.extended) m.pendingKeyBytes.push_back({0xE0, 0});
  std::uint8_t code = event.scanCode & 0x7F;
  if (event.pressed) {
    m.pendingKeyBytes.push_back({code, event.character, event.readerScanCode});
  } else {
    m.pendingKeyBytes.push_back({static_cast<std::uint8_t>(code | 0x80), 0});
  }
}

void keyboardControllerInputAt(const KeyEvent& event, HostTime time) {
  Machine& m = theMachine();
  const bool timed = m.catchUpLateFrames || m.virtualClock;
  if (!timed || (m.timedKeys.empty() && framesElapsed(m, time) <= m.frameCount)) {
    keyboardControllerInput(event);
    return;
  }
  // Keys keep the order they came in, whatever their times say.
  if (!m.timedKeys.empty()) time = std::max(time, m.timedKeys.back().time);
  m.timedKeys.push_back({event, time});
}

HostTime hostNow() {
  const Machine& m = theMachine();
  // On the virtual clock time is the frame count.
  return m.virtualClock ? timeOfFrame(m, m.frameCount) : m.hostClock();
}

void frameTick() {
  Machine& m = theMachine();
  advanceClockTo(m, m.frameCount + 1);
}

void yieldToMachine(WakeOn wake) {
  Machine& m = theMachine();
  if (deliverOneKeyEvent()) return;
  if (m.frontEnd == nullptr) {
    // Nothing can ever type a key; only time can pass.
    if (wake == WakeOn::input) throw ProgramClosed{"no keyboard is attached"};
    frameTick();
    return;
  }
  if (m.virtualClock) {
    if (takeDueTimedKeys(m)) return;
    m.frontEnd->pump(std::nullopt);
    return;
  }
  if (takeDueTimedKeys(m)) return;
  std::uint64_t due = framesElapsed(m, m.hostClock());
  if (due > m.frameCount) {
    advanceClockToDue(m, due);
    return;
  }
  std::optional<FrontEnd::TimePoint> deadline;
  if (wake == WakeOn::frame || m.needsPresent) {
    deadline = timeOfFrame(m, m.frameCount + 1);
  } else if (anyBlinkingCellShown(m)) {
    std::uint64_t nextPhase = (m.frameCount / kBlinkHalfPeriodFrames + 1) * kBlinkHalfPeriodFrames;
    deadline = timeOfFrame(m, nextPhase);
  }
  if (!m.timedKeys.empty()) {
    const auto keyDue = timeOfFrame(m, framesElapsed(m, m.timedKeys.front().time));
    deadline = deadline ? std::min(*deadline, keyDue) : keyDue;
  }
  m.frontEnd->pump(deadline);
  const HostTime now = m.hostClock();
  m.inputReadUntil = now;
  due = framesElapsed(m, now);
  if (due > m.frameCount) advanceClockToDue(m, due);
}

std::array<std::uint8_t, 3> dacColor8(int entry) {
  const auto& rgb = theMachine().dac[static_cast<std::size_t>(entry & 0xFF)];
  std::array<std::uint8_t, 3> result{};
  for (int i = 0; i < 3; ++i) result[i] = dacValueTo8Bit(rgb[i]);
  return result;
}

std::uint32_t powerOnColorRgb(int color) {
  const auto rgb = powerOnDacEntry(dacEntryForColor(color));
  return static_cast<std::uint32_t>(dacValueTo8Bit(rgb[0])) << 16 |
         static_cast<std::uint32_t>(dacValueTo8Bit(rgb[1])) << 8 | dacValueTo8Bit(rgb[2]);
}

int dacEntryForColor(int color) {
  static constexpr std::array<int, 16> kEntries = {0,  1,  2,  3,  4,  5,  20, 7,
                                                   56, 57, 58, 59, 60, 61, 62, 63};
  return kEntries[static_cast<std::size_t>(color & 0x0F)];
}

std::uint8_t dacValueTo8Bit(std::uint8_t value) {
  return static_cast<std::uint8_t>((value * 255 + 31) / 63);
}

}  // namespace lvn
