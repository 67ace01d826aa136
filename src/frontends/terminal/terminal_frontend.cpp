#include "frontends/terminal/terminal_frontend.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <stdexcept>
#include <string>

#include "pc/keys.h"

namespace lvn {

namespace {

// What the signal handlers need to give the terminal back; written before they are installed.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  termios saved{};
  termios raw{};
  char leave[256] = {};
  std::size_t leaveLength = 0;
  char enter[256] = {};
  std::size_t enterLength = 0;
};
RestoreState gRestore;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gResumed = 0;
// Written to by the resize and continue handlers, watched beside the keyboard: a signal that
// comes between the loop's look at the flags and its wait still ends the wait.
int gWakePipe[2] = {-1, -1};

void wakeMainLoop() {
  if (gWakePipe[1] < 0) return;
  const int saved = errno;
  const char byte = 0;
  ssize_t ignored = ::write(gWakePipe[1], &byte, 1);  // a full pipe wakes the loop already
  (void)ignored;
  errno = saved;
}

constexpr std::array<int, 3> kFatalSignals = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gOldActions[3];
struct sigaction gOldWinch;
struct sigaction gOldTstp;
struct sigaction gOldCont;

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

void leaveTerminal() {
  writeAll(gRestore.leave, gRestore.leaveLength);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gRestore.saved);
}

void enterTerminal() {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &gRestore.raw);
  writeAll(gRestore.enter, gRestore.enterLength);
}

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
  wakeMainLoop();
}

// Any stop, ours (Ctrl-Z) or from outside, ends with this: releases happened meanwhile that
// will never arrive, and the screen may have been drawn over.
void onContinue(int) {
  gResumed = 1;
  wakeMainLoop();
}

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
  if (gRestore.active) enterTerminal();
  gResumed = 1;
  wakeMainLoop();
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

TerminalFrontEnd::~TerminalFrontEnd() {
  restore();
}

std::unique_ptr<FrontEnd> makeTerminalFrontEnd() {
  return std::make_unique<TerminalFrontEnd>();
}

namespace {

// The output of a tmux command run against the server lvn runs under; empty when it fails.
std::string tmuxOutput(const char* arguments) {
  const std::string command = std::string("tmux ") + arguments + " 2>/dev/null </dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string output;
  char buffer[512];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  ::pclose(pipe);
  return output;
}

// Under tmux the outer terminal's colours are tmux's to say: 24-bit when the client has the RGB
// feature, or when terminal-features or terminal-overrides give RGB or Tc to its terminal type.
// tmux answers neither the SGR read-back nor the capability query for itself.
bool tmuxHasTrueColor() {
  const std::string client =
      tmuxOutput("display-message -p '#{client_termfeatures}|#{client_termname}'");
  const std::size_t bar = client.find('|');
  if (bar == std::string::npos) return false;
  std::string termName = client.substr(bar + 1);
  while (!termName.empty() && (termName.back() == '\n' || termName.back() == '\r')) {
    termName.pop_back();
  }
  std::istringstream features(client.substr(0, bar));
  for (std::string feature; std::getline(features, feature, ',');) {
    if (feature == "RGB") return true;
  }
  for (const char* option : {"show -s terminal-features", "show -s terminal-overrides"}) {
    std::istringstream lines(tmuxOutput(option));
    for (std::string line; std::getline(lines, line);) {
      // "terminal-features[2] *:RGB" or "terminal-overrides[0] \"xterm*:Tc\"".
      const std::size_t space = line.find(' ');
      if (space == std::string::npos) continue;
      std::string value = line.substr(space + 1);
      std::erase(value, '"');
      std::istringstream fields(value);
      std::string pattern;
      if (!std::getline(fields, pattern, ':')) continue;
      if (::fnmatch(pattern.c_str(), termName.c_str(), 0) != 0) continue;
      for (std::string field; std::getline(fields, field, ':');) {
        if (field == "RGB" || field == "Tc" || field.starts_with("RGB=")) return true;
      }
    }
  }
  return false;
}

// Raw mode: every byte as it comes, nothing echoed, no signals from keys, no output processing.
termios rawModeOf(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void installSignalHandlers() {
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
  if (gWakePipe[0] < 0 && ::pipe2(gWakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    gWakePipe[0] = gWakePipe[1] = -1;  // the loop then looks at the flags each time it wakes
  }
  action.sa_handler = onResize;
  ::sigaction(SIGWINCH, &action, &gOldWinch);
  action.sa_handler = onSuspend;
  ::sigaction(SIGTSTP, &action, &gOldTstp);
  action.sa_handler = onContinue;
  ::sigaction(SIGCONT, &action, &gOldCont);
}

constexpr std::string_view kAlternateScreen = "\x1b[?1049h";

}  // namespace

void TerminalFrontEnd::start() {
  if (active_) return;
  const char* termName = std::getenv("TERM");
  const std::string_view term = termName == nullptr ? "" : termName;
  if (term.empty() || term == "dumb") {
    throw std::runtime_error(
        "this terminal (TERM=" + std::string(term) +
        ") cannot show the screen: run lvn in a terminal that understands escape sequences, or "
        "use --script");
  }
  textConsole_ = terminal::colorDepthFor("", term) == terminal::ColorDepth::ansi16;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw std::runtime_error(
        "standard input and output must be a terminal to show the screen there");
  }
  enterRawMode();
  installSignalHandlers();

  // Asked on the alternate screen, so that a terminal that prints a question it does not
  // understand leaves no trace on the user's screen.
  static constexpr std::string_view kHideCursor = "\x1b[?25l";
  writeAll(kAlternateScreen.data(), kAlternateScreen.size());
  writeAll(kHideCursor.data(), kHideCursor.size());
  if (!queryTerminal()) {
    throw std::runtime_error(
        "the terminal did not answer its device attributes question within a second: it "
        "cannot show the screen (TERM=" +
        std::string(term) + ")");
  }
  enterScreen(term);
  askForRoom(term);
  updateSize();
}

void TerminalFrontEnd::enterRawMode() {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal settings: ") +
                             std::strerror(errno));
  }
  const termios raw = rawModeOf(saved);
  gRestore.saved = saved;
  gRestore.raw = raw;
  // Until the terminal has been asked what it supports, this is all there is to undo.
  copySequence("\x1b[?25h\x1b[?1049l", gRestore.leave, gRestore.leaveLength);
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    throw std::runtime_error(std::string("cannot set up the terminal: ") + std::strerror(errno));
  }
  gRestore.active = 1;
  active_ = true;
}

// Picks the colours from what the terminal answered and writes the sequences that enter the
// program's screen, keeping the ones that leave it for every way out.
void TerminalFrontEnd::enterScreen(std::string_view term) {
  const char* colorTerm = std::getenv("COLORTERM");
  terminal::ColorDepth depth = terminal::colorDepthFor(colorTerm == nullptr ? "" : colorTerm, term);
  if (depth == terminal::ColorDepth::indexed256 &&
      (directColor_ || (std::getenv("TMUX") != nullptr && tmuxHasTrueColor()))) {
    depth = terminal::ColorDepth::trueColor;
  }
  // A 16-colour terminal gets the DAC's colours as its own, and its own back at the end.
  terminal::PaletteControl paletteControl = terminal::PaletteControl::none;
  if (depth == terminal::ColorDepth::ansi16) {
    paletteControl =
        term == "linux" ? terminal::PaletteControl::linuxConsole : terminal::PaletteControl::osc4;
  }
  renderer_ = std::make_unique<terminal::ScreenRenderer>(depth, synchronized_, paletteControl);

  // The kitty flags belong to the alternate screen's own stack: pushed after entering it.
  std::string enter(kAlternateScreen);
  if (kitty_) enter += "\x1b[>11u";
  enter += "\x1b[?25l\x1b[?7l\x1b[?1004h\x1b[0m\x1b[2J";
  std::string leave;
  if (synchronized_) leave += "\x1b[?2026l";
  leave += terminal::paletteResetSequence(paletteControl);
  leave += "\x1b[?1004l";
  if (kitty_) leave += "\x1b[<u";
  leave += "\x1b[r\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
  enter_ = enter;
  leave_ = leave;
  copySequence(enter, gRestore.enter, gRestore.enterLength);
  copySequence(leave, gRestore.leave, gRestore.leaveLength);
  std::string_view rest = std::string_view(enter).substr(kAlternateScreen.size());
  writeAll(rest.data(), rest.size());
}

namespace {

std::string sizeRequest(int columns, int rows) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

constexpr std::chrono::seconds kNoticeTime{2};
// The notice's time starts when it is first drawn, however slowly the program starts.
constexpr terminal::TimePoint kUntilDrawn = terminal::TimePoint::max();

std::string rowSpan(int first, int last) {
  if (first == last) return "row " + std::to_string(first);
  return "rows " + std::to_string(first) + "-" + std::to_string(last);
}

// Plain ASCII, within 80 columns: "24-row terminal: rows 1-24 shown; F12 switches to rows 2-25
// and back".
std::string shortTerminalNotice(int rows) {
  return std::to_string(rows) + "-row terminal: " + rowSpan(1, rows) + " shown; F12 switches to " +
         rowSpan(kScreenRows - rows + 1, kScreenRows) + " and back";
}

bool readSize(int& columns, int& rows) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return false;
  }
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

}  // namespace

void TerminalFrontEnd::askForRoom(std::string_view term) {
  int columns = 0;
  int rows = 0;
  if (!readSize(columns, rows)) return;
  startColumns_ = columns;
  startRows_ = rows;
  if (columns >= kScreenColumns && rows >= kScreenRows) return;
  // xterm and the terminals that take its name honour the window size request, unless their
  // user forbids it; the others (tmux, screen, the consoles) have no window to grow.
  if (!term.starts_with("xterm") || std::getenv("TMUX") != nullptr) return;
  askedColumns_ = std::max(columns, kScreenColumns);
  askedRows_ = std::max(rows, kScreenRows);
  std::string request = sizeRequest(askedColumns_, askedRows_);
  writeAll(request.data(), request.size());
  // A terminal may refuse silently: whatever size it has after a short wait is the one used,
  // and a later answer arrives as any resize does.
  auto giveUp = terminal::Clock::now() + std::chrono::milliseconds(150);
  while (!gResized && terminal::Clock::now() < giveUp) {
    timespec step{0, 5'000'000};
    ::nanosleep(&step, nullptr);
  }
}

void TerminalFrontEnd::updateSize() {
  int columns = kScreenColumns;
  int rows = kScreenRows;
  if (!readSize(columns, rows)) {
    columns = kScreenColumns;
    rows = kScreenRows;
  }
  const bool rowsChanged = rows != rows_;
  columns_ = columns;
  rows_ = rows;
  renderer_->setTerminalSize(columns, rows);
  if (rowsChanged) {
    // A new row count starts from the top rows, as the notice says.
    showBottom_ = false;
    renderer_->setTopRow(0);
    if (rows < kScreenRows) {
      noticeUntil_ = kUntilDrawn;
      renderer_->setNotice(shortTerminalNotice(rows));
    } else {
      noticeUntil_.reset();
      renderer_->setNotice("");
    }
  }
  if (askedRows_ == 0) return;
  // The size is given back only while it is the one we asked for (or the old one, on the way
  // back from a stop): a size the user chose is theirs to keep.
  bool ours = columns == askedColumns_ && rows == askedRows_;
  bool old = columns == startColumns_ && rows == startRows_;
  if (ours == givingBack_ || (old && givingBack_)) return;
  givingBack_ = ours;
  std::string enter = enter_;
  std::string leave = leave_;
  if (givingBack_) {
    enter += sizeRequest(askedColumns_, askedRows_);
    // Back to the old size while still on the alternate screen: the user's own screen is
    // resized unseen, and its scrollback stays as it was.
    leave.insert(leave.rfind("\x1b[?1049l"), sizeRequest(startColumns_, startRows_));
  }
  copySequence(enter, gRestore.enter, gRestore.enterLength);
  copySequence(leave, gRestore.leave, gRestore.leaveLength);
}

bool TerminalFrontEnd::queryTerminal() {
  // The kitty keyboard protocol and synchronized output, then the primary device attributes,
  // which every terminal answers: a reply to the first before that one means support.
  std::string query = "\x1b[?u\x1b[?2026$p";
  if (!textConsole_) {
    // Direct colour: an SGR set and read back (DECRQSS), and the RGB and Tc capabilities
    // (XTGETTCAP). Terminals that know neither ignore them.
    query += "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m\x1bP+q524742\x1b\\\x1bP+q5463\x1b\\";
  }
  query += "\x1b[c";
  writeAll(query.data(), query.size());
  auto giveUp = terminal::Clock::now() + std::chrono::milliseconds(1000);
  std::vector<terminal::DecodedInput> inputs;
  for (;;) {
    auto now = terminal::Clock::now();
    if (now >= giveUp) break;
    pollfd descriptor{STDIN_FILENO, POLLIN, 0};
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - now).count();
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
      } else if (input.kind == Kind::directColorReply) {
        directColor_ = directColor_ || input.value == 1;
      } else if (input.kind == Kind::syncModeReply) {
        synchronized_ = input.value == 1 || input.value == 2;
      } else if (input.kind == Kind::deviceAttributes) {
        done = true;
      } else {
        early_.push_back(input);
      }
    }
    if (done) return true;
  }
  return false;
}

void TerminalFrontEnd::present(const Machine& m) {
  if (!active_ || !renderer_) return;
  if (gResized) {
    gResized = 0;
    updateSize();
  }
  if (repaintPending_) {
    repaintPending_ = false;
    renderer_->invalidate();
  }
  repaintRequested_ = false;
  presentPending_ = false;
  std::string bytes = renderer_->render(
      sceneView() != nullptr ? terminal::frameFromVideo(sceneView()->cellsAt(blinkPhaseVisible(m)),
                                                        textPaletteFromMachine(m))
                             : terminal::frameFromMachine(m));
  writeAll(bytes.data(), bytes.size());
  if (noticeUntil_ == kUntilDrawn) noticeUntil_ = terminal::Clock::now() + kNoticeTime;
}

void TerminalFrontEnd::deliver(const std::vector<KeyEvent>& keys) {
  keyPacer_.queue(keys);
  flushKeys();
}

void TerminalFrontEnd::flushKeys() {
  keyPacer_.flush(machine().frameCount, [this](const KeyEvent& key) {
    keyboardControllerInput(key);
    delivered_ = true;
  });
}

std::optional<terminal::TimePoint> TerminalFrontEnd::nextKeyTime() const {
  if (keyPacer_.empty()) return std::nullopt;
  const Machine& m = machine();
  const std::uint64_t frame = m.frameCount + 1;
  return m.clockStart +
         std::chrono::duration_cast<terminal::Clock::duration>(
             std::chrono::duration<double>(static_cast<double>(frame) / kFramesPerSecond));
}

void TerminalFrontEnd::releaseHeldKeys(terminal::TimePoint now) {
  std::vector<KeyEvent> keys;
  tracker_.expire(now, keys);
  tracker_.releaseAll(keys);
  for (const KeyEvent& key : exactHeld_) {
    KeyEvent release = key;
    release.pressed = false;
    keys.push_back(release);
  }
  exactHeld_.clear();
  deliver(keys);
}

void TerminalFrontEnd::switchRows(terminal::TimePoint now) {
  // A held F12 would flicker between the two: its auto-repeats (arrivals closer together than
  // any repeat rate's) are ignored.
  const bool repeat =
      lastF12_ && now - *lastF12_ <= terminal::HeldKeyTracker::kLongestRepeatInterval;
  lastF12_ = now;
  if (repeat || rows_ >= kScreenRows) return;
  showBottom_ = !showBottom_;
  renderer_->setTopRow(showBottom_ ? kScreenRows - rows_ : 0);
  if (noticeUntil_) endNotice();
  presentPending_ = true;
}

void TerminalFrontEnd::endNotice() {
  noticeUntil_.reset();
  renderer_->setNotice("");
  presentPending_ = true;
}

void TerminalFrontEnd::handle(const terminal::DecodedInput& input, terminal::TimePoint now) {
  using Kind = terminal::DecodedInput::Kind;
  std::vector<KeyEvent> keys;
  if (input.kind == Kind::key && input.key.scanCode == kScanF12 && !input.key.extended) {
    // The front-end's own key: the program never sees it.
    if (input.action == terminal::KeyAction::press) switchRows(now);
    return;
  }
  switch (input.kind) {
    case Kind::interrupt:
      throw ProgramClosed{"interrupted"};
    case Kind::suspend:
      // Held keys are let go before the stop: their releases go elsewhere meanwhile.
      releaseHeldKeys(now);
      ::raise(SIGTSTP);
      return;
    case Kind::focusOut:
    case Kind::focusIn:
      // Releases that happen in another window never arrive.
      releaseHeldKeys(now);
      return;
    case Kind::key:
      break;
    default:
      return;
  }
  if (!kitty_ || input.typedOnly) {
    if (input.action == terminal::KeyAction::release) return;
    tracker_.typed(input.key, now, keys);
    deliver(keys);
    return;
  }
  KeyEvent key = input.key;
  key.pressed = input.action != terminal::KeyAction::release;
  auto held = std::find_if(exactHeld_.begin(), exactHeld_.end(), [&](const KeyEvent& k) {
    return k.scanCode == key.scanCode && k.extended == key.extended;
  });
  if (key.pressed && held == exactHeld_.end()) exactHeld_.push_back(key);
  if (!key.pressed) {
    // A release of a key not counted as held (let go already, or pressed elsewhere).
    if (held == exactHeld_.end()) return;
    exactHeld_.erase(held);
  }
  keys.push_back(key);
  deliver(keys);
}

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
    if (gResumed) {
      gResumed = 0;
      repaintPending_ = true;
      releaseHeldKeys(terminal::Clock::now());
    }
    flushKeys();
    if (noticeUntil_ && terminal::Clock::now() >= *noticeUntil_) endNotice();
    if ((gResized || repaintPending_ || presentPending_) && !repaintRequested_) {
      // The machine shows the next frame even when nothing in it changed.
      repaintRequested_ = true;
      machine().needsPresent = true;
      return;
    }
    const auto now = terminal::Clock::now();
    decoder_.expire(now, inputs);
    for (const terminal::DecodedInput& input : inputs) handle(input, now);
    inputs.clear();
    std::vector<KeyEvent> releases;
    tracker_.expire(now, releases);
    deliver(releases);
    if (delivered_ || (deadline && now >= *deadline)) return;

    std::optional<TimePoint> nextKey = nextKeyTime();
    // A queued key waits for the next frame, which only the machine can start.
    if (nextKey && now >= *nextKey) return;
    std::optional<TimePoint> wake = deadline;
    for (std::optional<TimePoint> other :
         {decoder_.pendingDeadline(), tracker_.releaseDeadline(), nextKey, noticeUntil_}) {
      if (other && (!wake || *other < *wake)) wake = other;
    }
    const terminal::TimePoint readAt = waitAndRead(wake, now, inputs);
    for (const terminal::DecodedInput& input : inputs) handle(input, readAt);
    inputs.clear();
  }
}

// Waits for input until `wake` (for ever without one) and decodes what arrived into `inputs`;
// gives the time it arrived.
terminal::TimePoint TerminalFrontEnd::waitAndRead(std::optional<TimePoint> wake, TimePoint now,
                                                  std::vector<terminal::DecodedInput>& inputs) {
  int timeout = -1;
  if (wake) {
    auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
    timeout = static_cast<int>(std::clamp<long long>(remaining, 0, 60000));
  }
  pollfd descriptors[2] = {{STDIN_FILENO, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
  const int ready = ::poll(descriptors, gWakePipe[0] >= 0 ? 2 : 1, timeout);
  if (ready < 0) {
    if (errno == EINTR) return now;
    throw ProgramClosed{"the terminal cannot be read"};
  }
  if (ready == 0) return now;
  if (gWakePipe[0] >= 0 && descriptors[1].revents != 0) {
    char drained[64];
    while (::read(gWakePipe[0], drained, sizeof drained) > 0) {
    }
    if (descriptors[0].revents == 0) return now;  // the caller looks at the flags
  }
  char buffer[4096];
  const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (count < 0) {
    if (errno == EINTR || errno == EAGAIN) return now;
    throw ProgramClosed{"the terminal cannot be read"};
  }
  if (count == 0) throw ProgramClosed{"the terminal was closed"};
  const terminal::TimePoint readAt = terminal::Clock::now();
  decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(count)), readAt, inputs);
  return readAt;
}

void TerminalFrontEnd::restore() {
  if (!active_) return;
  active_ = false;
  if (gRestore.active) {
    gRestore.active = 0;
    leaveTerminal();
  }
  if (columns_ < kScreenColumns) {
    // Said once, where it stays readable: over the screen it would hide the art. Missing rows
    // are told at the start and reached with F12; missing columns only here.
    std::string note = "lvn: this terminal is " + std::to_string(columns_) + "x" +
                       std::to_string(rows_) + "; " + std::to_string(kScreenColumns) + "x" +
                       std::to_string(kScreenRows) + " or more shows the whole screen\n";
    ssize_t ignored = ::write(STDERR_FILENO, note.data(), note.size());
    (void)ignored;
  }
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    ::sigaction(kFatalSignals[i], &gOldActions[i], nullptr);
  }
  ::sigaction(SIGWINCH, &gOldWinch, nullptr);
  ::sigaction(SIGTSTP, &gOldTstp, nullptr);
  ::sigaction(SIGCONT, &gOldCont, nullptr);
}

}  // namespace lvn
