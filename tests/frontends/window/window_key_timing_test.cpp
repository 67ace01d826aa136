// Taps and holds in the window on a host that is slow to show frames: the window front-end runs
// on the real-time path of the machine, with a clock of the test's own, SDL's dummy driver and a
// display that takes a set time for every frame. Each key must move the rows a PC shows while it
// is held (one a retrace, plus the one the press itself moves), however slow the display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/window/window_frontend.h"
#include "pc/console.h"
#include "program/ansi/document.h"
#include "program/content/content_file.h"
#include "program/shell/shell.h"

namespace lvn {
namespace {

namespace fs = std::filesystem;
using Milliseconds = std::chrono::duration<double, std::milli>;

HostTime gNow;
HostTime testClock() {
  return gNow;
}
HostTime at(double milliseconds) {
  return HostTime{} + std::chrono::duration_cast<HostTime::duration>(Milliseconds(milliseconds));
}

// The demo pack with a long piece of numbered rows ("row 001" ...) as the first of Zorvath's
// picks, the tenth section.
std::string longPack() {
  std::ifstream in(fs::path(LVN_SOURCE_DIR) / "demo" / "lvn.dat", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string demo = text.str();
  std::vector<std::vector<std::string>> sections(1);
  for (std::size_t start = 0;;) {
    const std::size_t end = demo.find("\r\n", start);
    const std::string line = demo.substr(start, end == std::string::npos ? end : end - start);
    sections.back().push_back(line);
    if (line == "\xF8") sections.emplace_back();
    if (end == std::string::npos) break;
    start = end + 2;
  }
  std::vector<std::string> piece;
  for (int n = 1; n <= 200; ++n) {
    char row[64];
    std::snprintf(row, sizeof row, "\x1b[0;%dmrow %03d \x1b[0;31m\xDB\xDB\xDB\xDB", 31 + n % 7, n);
    piece.push_back(row);
  }
  piece.push_back("\xF8");
  sections.at(9) = piece;
  std::string pack;
  for (const auto& section : sections) {
    for (const auto& line : section) pack += line + "\r\n";
  }
  return pack.substr(0, pack.size() - 2);
}

// The number of the document row on the screen's first row, or -1.
int topRow() {
  const std::uint8_t* video = machine().videoMemory.data();
  if (video[0] != 'r' || video[2] != 'o' || video[4] != 'w') return -1;
  return (video[8] - '0') * 100 + (video[10] - '0') * 10 + (video[12] - '0');
}

SDL_Event keyEvent(bool down, SDL_Scancode scancode, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  return event;
}

// The window with the host's side scripted: key events at set times, read only when the
// machine asks for input (late, when the display was busy), and a display that takes
// `drawMilliseconds` for each frame. Marks read the top row at set times while the program
// waits, caught up.
class SlowWindow : public WindowFrontEnd {
 public:
  struct Item {
    double time;
    bool mark;
    SDL_Event event;
  };
  SlowWindow(std::vector<Item> items, double drawMilliseconds)
      : items_(std::move(items)), draw_(drawMilliseconds) {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.time < b.time; });
  }
  void present(const Machine& m) override {
    WindowFrontEnd::present(m);
    gNow += std::chrono::duration_cast<HostTime::duration>(Milliseconds(draw_));
  }
  void pump(std::optional<TimePoint> deadline) override {
    const bool waits = !deadline || *deadline > gNow;
    takeDue(waits);
    if (handlePendingEvents() || !waits) return;
    if (next_ == items_.size()) throw ProgramClosed{"the script ended"};
    const HostTime next = at(items_[next_].time);
    gNow = deadline ? std::min(*deadline, next) : next;
    takeDue(true);
    handlePendingEvents();
  }
  std::vector<int> marks;

 protected:
  HostTime eventTime(const SDL_Event&) override {
    const HostTime time = stamps_.front();
    stamps_.pop_front();
    return time;
  }

 private:
  void takeDue(bool marksToo) {
    while (next_ < items_.size() && at(items_[next_].time) <= gNow) {
      Item& item = items_[next_];
      if (item.mark) {
        if (!marksToo) return;
        marks.push_back(topRow());
      } else {
        SDL_PushEvent(&item.event);
        stamps_.push_back(at(item.time));
      }
      ++next_;
    }
  }
  std::vector<Item> items_;
  std::size_t next_ = 0;
  double draw_;
  std::deque<HostTime> stamps_;
};

class WindowKeyTimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    char pattern[] = "/tmp/lvn-window-timing-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::ofstream(directory_ / "lvn.dat", std::ios::binary) << longPack();
    fs::current_path(directory_);
  }
  void TearDown() override {
    attachFrontEnd(nullptr);
    releaseDocument();
    machine().hostClock = &std::chrono::steady_clock::now;
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }
  fs::path previous_;
  fs::path directory_;
};

// Presses of Down between two marks, with the rows a PC moves for them: the press's own row
// and one a retrace while held.
struct Group {
  const char* name;
  int marks[2];
  double expectedRows = 0;
  int presses = 0;
};

double framesIn(double start, double length) {
  auto frame = [](double ms) { return std::floor(ms / 1000.0 * kFramesPerSecond); };
  return frame(start + length) - frame(start);
}

TEST_F(WindowKeyTimingTest, TapsAndHoldsMoveWhatTheyLastedHoweverSlowTheDisplay) {
  std::vector<SlowWindow::Item> items;
  int markCount = 0;
  auto key = [&](double time, SDL_Scancode code, bool down, bool repeat = false) {
    items.push_back({time, false, keyEvent(down, code, repeat)});
  };
  auto tap = [&](double time, SDL_Scancode code) {
    key(time, code, true);
    key(time + 30, code, false);
  };
  auto mark = [&](double time) {
    items.push_back({time, true, {}});
    return markCount++;
  };
  double t = 200;
  for (int i = 0; i < 9; ++i, t += 100) tap(t, SDL_SCANCODE_DOWN);
  tap(t, SDL_SCANCODE_RETURN);
  tap(t += 300, SDL_SCANCODE_RETURN);  // Zorvath's picks, then the long piece
  t += 1000;

  std::vector<Group> groups;
  // Each group from the top, with quiet before and after its marks. `starts` are the times
  // between one press's start and the next.
  auto group = [&](const char* name, double length, std::vector<double> starts) {
    tap(t, SDL_SCANCODE_HOME);
    Group g{name, {mark(t + 400), 0}};
    double start = t + 800;
    for (double spacing : starts) {
      start += spacing;
      key(start, SDL_SCANCODE_DOWN, true);
      // A held key repeats after half a second, 30 times a second.
      for (double repeat = start + 500; repeat < start + length; repeat += 1000.0 / 30) {
        key(repeat, SDL_SCANCODE_DOWN, true, true);
      }
      key(start + length, SDL_SCANCODE_DOWN, false);
      g.expectedRows += 1 + framesIn(start, length);
      ++g.presses;
    }
    g.marks[1] = mark(start + length + 500);
    t = start + length + 900;
    groups.push_back(g);
  };
  group("4 taps 200 ms apart", 40, {0, 200, 200, 200});
  group("taps 150, 300, 450, 600 ms apart", 40, {0, 150, 300, 450, 600});
  group("a tap of 120 ms, 350 ms after another", 120, {0, 350});
  group("a hold of 0.5 s", 500, {0});
  group("a hold of 1 s", 1000, {0});
  group("a hold of 2 s", 2000, {0});

  for (const double draw : {0.0, 10.0, 40.0, 120.0}) {
    SCOPED_TRACE(testing::Message() << "each frame takes " << draw << " ms to show");
    resetMachine();
    resetConsole();
    resetShell();
    resetContentFileState();
    gNow = at(0);
    machine().hostClock = testClock;
    SlowWindow window(items, draw);
    attachFrontEnd(&window);
    try {
      runProgram();
      ADD_FAILURE() << "the program ended";
    } catch (const ProgramClosed&) {
    }
    attachFrontEnd(nullptr);
    releaseDocument();
    ASSERT_EQ(window.marks.size(), static_cast<std::size_t>(markCount));
    for (const Group& g : groups) {
      const int before = window.marks[static_cast<std::size_t>(g.marks[0])];
      const int after = window.marks[static_cast<std::size_t>(g.marks[1])];
      EXPECT_EQ(before, 1) << g.name << ": not at the top of the long piece";
      EXPECT_NEAR(after - before, g.expectedRows, g.presses) << g.name;
      std::printf("draw %3.0f ms, %-38s %3d rows (a PC: %3.0f)\n", draw, g.name, after - before,
                  g.expectedRows);
    }
  }
}

}  // namespace
}  // namespace lvn
