// The menu shell driven through the emulated keyboard on the virtual clock, in a scratch
// directory with its own small lvn.dat.
#include "program/shell/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/frontend.h"
#include "pc/keys.h"
#include "pc/runtime_error.h"
#include "program/ansi/display_adapter.h"
#include "program/ansi/document.h"
#include "program/ansi/viewer.h"
#include "program/content/content_file.h"
#include "program/keyboard/keyboard_handler.h"
#include "program/shell/program_state.h"
#include "step_frontend.h"

namespace lvn {
namespace {

namespace fs = std::filesystem;

// One scripted step per wait of the program: a key press, a key release, or a check of the
// machine while the program waits.
class StepFrontEnd : public testing::StepFrontEnd {
 public:
  // Each press becomes two scripted steps, the press and then its release, so one tap uses two of
  // the program's waits. An unknown key name fails the test and returns before anything is queued.
  void tap(const std::string& name, int times = 1) {
    const std::optional<KeyEvent> key = keyForName(name);
    ASSERT_TRUE(key.has_value()) << name;
    for (int i = 0; i < times; ++i) {
      steps.push_back([k = *key] { keyboardControllerInput(k); });
      steps.push_back([k = *key] {
        KeyEvent up = k;
        // The release is the same event with only pressed cleared, so it keeps the press's scan
        // code and character.
        up.pressed = false;
        keyboardControllerInput(up);
      });
    }
  }
  // A check runs in place of a key at its turn in the queue, so it sees the screen and state as
  // the program left them at that wait.
  void check(std::function<void()> step) { steps.push_back(std::move(step)); }
};

// Video memory holds two bytes per cell: the character at videoOffset and the attribute right
// after it. These tests read attribute 15 as a highlighted item and 7 as a plain one.
std::uint8_t attributeAt(int column, int row) {
  return videoMemoryView()[videoOffset(column, row) + 1];
}

// Reads only the character bytes of length cells going right from column, row, so
// screenText(kMenuColumn, 16, 4) gives "Exit" on the main menu.
std::string screenText(int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>(videoMemoryView()[videoOffset(column + i, row)]);
  }
  return text;
}

// Counts from 1, so entry N of a reader's table holds "line N" and a row's text tells which entry
// it shows.
std::vector<std::string> numberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

class ShellTest : public ::testing::Test {
 protected:
  // Each test gets its own directory, named from the process id and the test name so concurrent
  // runs do not share one. It works inside that directory because the content file is opened by
  // kContentFileName alone.
  void SetUp() override {
    previousDirectory_ = fs::current_path();
    directory_ = fs::temp_directory_path() /
                 ("lvn_shell_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(directory_);
    fs::current_path(directory_);
    startAfresh();
  }

  // The program as it starts, driven by this test's script.
  void startAfresh() {
    // Resets the shell's state before attaching the script, so a case run after another in the
    // same test starts on the first item with nothing left behind.
    resetProgramState();
    attachFrontEnd(&script_);
  }

  void TearDown() override {
    // Undoes SetUp in reverse: the front end is detached before the state is reset, and the old
    // working directory is restored before the scratch directory is removed.
    attachFrontEnd(nullptr);
    resetProgramState();
    fs::current_path(previousDirectory_);
    fs::remove_all(directory_);
  }

  // Writes lvn.dat from the given sections; missing sections up to 14 get one plain line.
  void writeContentFile(std::vector<std::vector<std::string>> sections) {
    // Padding names each section by its 1-based position, so with no sections given, section 11
    // reads "section 11", which later tests look for.
    while (sections.size() < 14)
      sections.push_back({"section " + std::to_string(sections.size() + 1)});
    // Binary mode keeps the "\r\n" line ends exactly as written on every platform.
    std::ofstream out(kContentFileName, std::ios::binary);
    for (const auto& section : sections) {
      for (const std::string& line : section) out << line << "\r\n";
      out << kSectionSeparator << "\r\n";
    }
  }

  // Runs the program until it ends (its exit code) or the script runs out (-1).
  int run() {
    try {
      // Only ProgramClosed is caught here. Any other exception, such as RuntimeErrorReport, passes
      // through to the test.
      return runProgram();
    } catch (const ProgramClosed&) {
      return -1;
    }
  }

  StepFrontEnd script_;

 private:
  fs::path previousDirectory_;
  fs::path directory_;
};

// Screen rows of the eleven main-menu items in order, so item i sits on kMainMenuRows[i - 1].
// Exit, item 11, is on row 16.
constexpr int kMainMenuRows[] = {2, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16};

// Checks both the shell's selection and the screen, where only the chosen item's cell in
// kMenuColumn carries attribute 15.
void expectMainMenuHighlight(int item) {
  EXPECT_EQ(shell().menuSelection, item);
  for (int i = 1; i <= 11; ++i) {
    EXPECT_EQ(attributeAt(kMenuColumn, kMainMenuRows[i - 1]), i == item ? 15 : 7) << "item " << i;
  }
}

struct KeyCase {
  const char* name;
  std::vector<std::pair<const char*, int>> keys;  // key name and how often it is tapped
  int expectedItem;
};

TEST_F(ShellTest, MainMenuKeysMoveTheHighlight) {
  // Down, Right, P and M move one item on, and Up, Left, H and K move one back; none passes the
  // first item. Right stops at item 10 while Down goes on to Exit. Lowercase letters, Home, End
  // and Space do nothing.
  const KeyCase cases[] = {
      {"start", {}, 1},
      {"up at the top", {{"Up", 1}}, 1},
      {"left at the top", {{"Left", 1}}, 1},
      {"down", {{"Down", 1}}, 2},
      {"capital P", {{"P", 1}}, 2},
      {"right", {{"Right", 1}}, 2},
      {"capital M", {{"M", 1}}, 2},
      {"down then up", {{"Down", 3}, {"Up", 1}}, 3},
      {"down then capital H", {{"Down", 3}, {"H", 1}}, 3},
      {"down then left", {{"Down", 3}, {"Left", 1}}, 3},
      {"down then capital K", {{"Down", 3}, {"K", 1}}, 3},
      {"right stops at item 10", {{"Right", 14}}, 10},
      {"down reaches exit", {{"Right", 9}, {"Down", 1}}, 11},
      {"down stops at exit", {{"Down", 14}}, 11},
      {"right on exit", {{"Down", 10}, {"Right", 1}}, 11},
      {"other keys", {{"x", 1}, {"Home", 1}, {"End", 1}, {"h", 1}, {"p", 1}, {"Space", 1}}, 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case restarts the shell and empties the queue, so the keys of one case never reach the
    // next.
    startAfresh();
    script_.steps.clear();
    for (const auto& [key, times] : c.keys) script_.tap(key, times);
    script_.check([&] { expectMainMenuHighlight(c.expectedItem); });
    // -1 means the program was still waiting when the script ran out. The cursor check shows the
    // menu keeps the cursor hidden while it waits.
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(cursorHidden());
  }
}

// A pointer's click at a cell: the keys keysForClick gives at that moment, each tapped.
void click(StepFrontEnd& script, int column, int row, std::vector<KeyEvent>* typed = nullptr) {
  // The keys are asked for only when this step runs, so they match the screen at that moment
  // rather than when the script was built.
  script.check([&script, column, row, typed] {
    const std::vector<KeyEvent> keys = keysForClick(column, row);
    if (typed != nullptr) *typed = keys;
    // Walking backwards and pushing each release and then each press to the front queues the keys
    // in order, ahead of every later step. Two keys k1, k2 end up as k1 down, k1 up, k2 down, k2
    // up.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
      KeyEvent up = *key;
      up.pressed = false;
      up.character = 0;
      script.steps.push_front([up] { keyboardControllerInput(up); });
      script.steps.push_front([down = *key] { keyboardControllerInput(down); });
    }
  });
}

TEST_F(ShellTest, AClickOnAMenuItemMovesTheHighlightThereAndOpensIt) {
  writeContentFile({});
  // Off the items: the rule, a blank row, left of the labels, the bottom row.
  for (const auto& [column, row] : {std::pair{60, 3}, {60, 4}, {53, 5}, {60, 25}}) {
    // typed starts with one element, so an empty result proves keysForClick ran and gave no keys
    // for that cell.
    std::vector<KeyEvent> typed = {KeyEvent{}};
    startAfresh();
    script_.steps.clear();
    // Moving to item 3 first shows that a click off the items leaves the highlight where it was.
    script_.tap("Down", 2);
    click(script_, column, row, &typed);
    script_.check([] { expectMainMenuHighlight(3); });
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(typed.empty()) << column << ", " << row;
  }
  // Zorvath's Picks from item 3, its "Main Menu" entry back, then Exit, upwards and down.
  startAfresh();
  script_.steps.clear();
  script_.tap("Down", 2);
  // Row 15 is item 10, so this click opens the selections menu while item 3 is highlighted.
  click(script_, 60, 15);
  script_.check([] { EXPECT_EQ(screenText(kMenuColumn, 2, 20), "Zorvath's Selections"); });
  // Row 11 of the selections menu is its sixth entry, the way back to the main menu. Column 80
  // shows that a click far to the right of the label still counts.
  click(script_, 80, 11);
  script_.check([] { expectMainMenuHighlight(10); });
  // Row 2 is item 1, above the highlighted item 10.
  click(script_, kMenuColumn, 2);
  script_.check([] { EXPECT_EQ(shell().menuSelection, 1); });
  // Esc leaves what item 1 opened, and the click on row 16 then chooses Exit.
  script_.tap("Esc");
  click(script_, kMenuColumn + 2, 16);
  EXPECT_EQ(run(), 0) << "Exit, clicked, ends the program";
}

TEST_F(ShellTest, ADroppedFileIsShownWhenAMenuWaitsAndTheMenuComesBack) {
  writeContentFile({});
  // The file wraps its text in colour sequences, so only the plain text is expected on the screen.
  std::ofstream("dropped.ans", std::ios::binary) << "\x1b[1;33mdropped here\x1b[0m\r\n";
  script_.tap("Down");
  script_.check([] {
    // The event on kWakeScanCode ends the menu's wait so the dropped file is noticed.
    dropFile("dropped.ans");
    keyboardControllerInput(KeyEvent{kWakeScanCode, false, 0, true});
  });
  // The empty step lets the program reach its next wait, where the dropped file is on the screen.
  script_.check([] {});
  script_.check([] { EXPECT_EQ(screenText(1, 1, 12), "dropped here"); });
  // Esc closes the shown file, and the menu returns with item 2 still highlighted.
  script_.tap("Esc");
  script_.check([] { expectMainMenuHighlight(2); });
  // A file that cannot be read is not shown, and the menu stays.
  script_.check([] {
    dropFile("missing.ans");
    keyboardControllerInput(KeyEvent{kWakeScanCode, false, 0, true});
  });
  script_.check([] {});
  // The highlight and its attributes are unchanged, so the unreadable file neither left the menu
  // nor moved the selection.
  script_.check([] { expectMainMenuHighlight(2); });
  EXPECT_EQ(run(), -1);
}

TEST_F(ShellTest, ADroppedFileGoesToTheProgramsOwnViewerWhenOneIsSet) {
  writeContentFile({});
  std::vector<std::string> shown;
  // With droppedFileViewer set, the path goes to this hook in place of the shell's own display.
  shell().droppedFileViewer = [&shown](const std::string& path) {
    shown.push_back(path);
    drawScreenImage(ScreenImage{});  // what a viewer leaves behind
  };
  script_.check([] {
    dropFile("scene.xb");
    keyboardControllerInput(KeyEvent{kWakeScanCode, false, 0, true});
  });
  script_.check([] {});
  script_.check([&shown] {
    EXPECT_EQ(shown, std::vector<std::string>{"scene.xb"});
    // The highlight is checked after the blank image the hook drew, so this shows the menu was
    // drawn again on return.
    expectMainMenuHighlight(1);
  });
  EXPECT_EQ(run(), -1);
}

TEST_F(ShellTest, MainMenuShowsItsLabelsOnTheBackground) {
  // No content file is written, because drawing the main menu does not need it.
  script_.check([] {
    EXPECT_EQ(screenText(kMenuColumn, 2, 11), "Lumivane #4");
    EXPECT_EQ(screenText(kMenuColumn, 3, 3), "---");
    EXPECT_EQ(screenText(kMenuColumn, 5, 12), "Contributors");
    EXPECT_EQ(screenText(kMenuColumn, 15, 15), "Zorvath's Picks");
    EXPECT_EQ(screenText(kMenuColumn, 16, 4), "Exit");
    // Art to the left of the menu column is the background's own.
    EXPECT_EQ(videoMemoryView()[videoOffset(1, 10)],
              menuBackgroundScreen()[static_cast<std::size_t>(videoOffset(1, 10))]);
  });
  EXPECT_EQ(run(), -1);
}

TEST_F(ShellTest, EscLeavesWithoutOpeningTheContentFile) {
  // No lvn.dat here: opening it would be a runtime error.
  script_.tap("Down", 4);
  script_.tap("Esc");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(shell().menuSelection, 0);
  EXPECT_FALSE(cursorHidden());
  EXPECT_EQ(machine().cursorStartLine, 6);
  EXPECT_EQ(machine().cursorEndLine, 7);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_EQ(videoMemoryView()[videoOffset(column, row)], ' ');
      ASSERT_EQ(attributeAt(column, row), 7);
    }
  }
}

TEST_F(ShellTest, ExitEndsTheProgramNormally) {
  writeContentFile({});
  // Ten presses from item 1 reach Exit, item 11.
  script_.tap("Down", 10);
  script_.tap("Enter");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(cursorHidden());
}

TEST_F(ShellTest, EveryChoiceOpensTheContentFileFirst) {
  // Every entry, Exit included, reads lvn.dat before acting. Without the file, Enter ends in
  // runtime error 2, file not found.
  const std::pair<const char*, std::vector<std::pair<const char*, int>>> cases[] = {
      {"Lumivane #4", {}},
      {"Contributors", {{"Down", 1}}},
      {"Zorvath's Picks", {{"Right", 9}}},
      {"Exit", {{"Down", 10}}},
  };
  for (const auto& [label, keys] : cases) {
    SCOPED_TRACE(label);
    startAfresh();
    script_.steps.clear();
    for (const auto& [key, times] : keys) script_.tap(key, times);
    script_.tap("Enter");
    // runProgram is called directly because run catches only ProgramClosed.
    try {
      runProgram();
      ADD_FAILURE() << "the program ended without a runtime error";
    } catch (const RuntimeErrorReport& report) {
      EXPECT_EQ(report.number, kErrorFileNotFound);
      EXPECT_NE(report.message().find("Runtime error 2 at "), std::string::npos);
    }
    // The cursor stays hidden: the report leaves the screen as it was.
    EXPECT_TRUE(cursorHidden());
  }
}

// expectedLimit is the readerLimit the shell settles on. expectedLastBottom is the readerBottom
// after scrolling down as far as it goes.
struct ReaderCase {
  const char* name;
  int item;
  int sectionLines;
  int expectedLimit;
  int expectedLastBottom;
};

TEST_F(ShellTest, ReaderScrollsBetweenTheTopAndItsLimit) {
  // A section of n lines gives a limit of n + 2, or four less for item 1, never below 0. A long
  // section's limit stops at 249, or 247 for item 1. Scrolling down stops at the limit plus one,
  // but never below the starting 18: 16 lines give limit 18 and a last bottom of 19, while 10
  // lines give 12 and 18.
  const ReaderCase cases[] = {
      {"short section cannot scroll", 3, 10, 12, 18},
      {"fifteen lines cannot scroll", 5, 15, 17, 18},
      {"sixteen lines reach two blanks past the separator", 4, 16, 18, 19},
      {"forty lines", 9, 40, 42, 43},
      {"item 1 is shortened by four", 1, 25, 23, 24},
      {"item 1 with nineteen lines cannot scroll", 1, 19, 17, 18},
      {"item 1 with one line clamps its limit at 0", 1, 1, 0, 18},
      {"a long section stops at entry 250", 4, 400, 249, 250},
      {"a long item 1 stops at entry 250", 1, 400, 247, 248},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    // Nine one-line sections put the tested section at its item's position; writeContentFile pads
    // the rest to 14.
    std::vector<std::vector<std::string>> sections(9, std::vector<std::string>{"other"});
    sections[static_cast<std::size_t>(c.item - 1)] = numberedLines(c.sectionLines);
    writeContentFile(sections);
    script_.steps.clear();
    // Items are counted from 1, so item - 1 presses of Down reach it from the first.
    script_.tap("Down", c.item - 1);
    script_.tap("Enter");
    script_.check([&] {
      EXPECT_EQ(shell().readerLimit, c.expectedLimit);
      EXPECT_EQ(shell().readerBottom, 18);
      EXPECT_EQ(screenText(1, 2, 6), "line 1");
    });
    script_.tap("Up");
    script_.check([] { EXPECT_EQ(shell().readerBottom, 18); });
    // 300 presses are more than any case can scroll, so the bottom ends at its last stop.
    script_.tap("Down", 300);
    script_.check([&] {
      EXPECT_EQ(shell().readerBottom, c.expectedLastBottom);
      // Row 18 of the text area (screen row 19) shows the bottom entry.
      const std::string& bottom = shell().readerLines[shell().readerBottom];
      EXPECT_EQ(screenText(1, 19, static_cast<int>(bottom.size())), bottom);
      // The top row shows entry bottom - 17, seventeen entries above the bottom one.
      EXPECT_EQ(screenText(1, 2, 5), shell().readerLines[shell().readerBottom - 17].substr(0, 5));
    });
    // 300 presses of PgUp are at least as many as Down moved, so the bottom returns to 18.
    script_.tap("PgUp", 300);
    script_.check([] {
      EXPECT_EQ(shell().readerBottom, 18);
      EXPECT_EQ(screenText(1, 2, 6), "line 1");
    });
    script_.tap("Esc");
    script_.check([&] {
      // Back on the menu, same item highlighted, the line table blanked.
      expectMainMenuHighlight(c.item);
      // Leaving blanks every entry of the table to a single space.
      for (int i = 1; i <= kReaderLineCount; ++i) ASSERT_EQ(shell().readerLines[i], " ");
    });
    EXPECT_EQ(run(), -1);
  }
}

TEST_F(ShellTest, ReaderShowsTheSeparatorAfterTheLastLine) {
  // Section 3 has 16 lines, so its last bottom is 19 and the five presses of Down stop after one.
  writeContentFile({{"x"}, {"x"}, numberedLines(16)});
  script_.tap("Down", 2);
  script_.tap("Enter");
  script_.tap("Down", 5);
  script_.check([] {
    // Entries 2 to 19 on rows 2 to 19: line 16 on row 16, the separator on row 17.
    EXPECT_EQ(screenText(1, 2, 6), "line 2");
    EXPECT_EQ(screenText(1, 16, 7), "line 16");
    EXPECT_EQ(screenText(1, 17, 2), "\xF8 ");
  });
  EXPECT_EQ(run(), -1);
}

TEST_F(ShellTest, ReaderWritesTheAuthorIntoTheFrame) {
  writeContentFile({{"x"}, {"x"}, {"interview"}});
  script_.tap("Down", 2);
  script_.tap("Enter");
  script_.check([] {
    // The label and the author on row 23 both use attribute 0x7F, while the text area uses 7.
    EXPECT_EQ(screenText(3, 23, 10), " Author : ");
    EXPECT_EQ(attributeAt(3, 23), 0x7F);
    EXPECT_EQ(screenText(13, 23, 12), "Brindleworth");
    EXPECT_EQ(attributeAt(13, 23), 0x7F);
    EXPECT_EQ(screenText(1, 2, 9), "interview");
    EXPECT_EQ(attributeAt(1, 2), 7);
  });
  // Neither 'a' nor Space leaves the reader, and lastKey holds the most recent key. Enter then
  // leaves just as Esc does.
  script_.tap("a");
  script_.tap("Space");
  script_.check([] { EXPECT_EQ(shell().lastKey, ' '); });
  script_.tap("Enter");
  script_.check([] { expectMainMenuHighlight(3); });
  EXPECT_EQ(run(), -1);
}

// Entries 1 to 5 sit on rows 5 to 9, and the sixth, back to the main menu, sits on row 11.
constexpr int kSelectionRows[] = {5, 6, 7, 8, 9, 11};

void expectSelectionHighlight(int entry) {
  // The title shows the selections menu, not the main menu, is on screen.
  EXPECT_EQ(screenText(kMenuColumn, 2, 20), "Zorvath's Selections");
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(attributeAt(kMenuColumn, kSelectionRows[i - 1]), i == entry ? 15 : 7)
        << "entry " << i;
  }
}

TEST_F(ShellTest, SelectionsMenuKeysMoveTheHighlight) {
  // P and M move on and H and K move back, as in the main menu. No key passes the first or the
  // sixth entry.
  const KeyCase cases[] = {
      {"start", {}, 1},
      {"up at the top", {{"Up", 1}}, 1},
      {"left at the top", {{"K", 1}}, 1},
      {"down", {{"Down", 1}}, 2},
      {"right", {{"Right", 1}}, 2},
      {"right reaches main menu", {{"M", 9}}, 6},
      {"down stops at main menu", {{"P", 9}}, 6},
      {"up", {{"Down", 3}, {"H", 1}}, 3},
      {"left", {{"Down", 3}, {"Left", 1}}, 3},
      {"other keys", {{"z", 1}, {"End", 1}}, 1},
  };
  writeContentFile({});
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    script_.steps.clear();
    // Right nine times reaches item 10, whose Enter opens the selections menu.
    script_.tap("Right", 9);
    script_.tap("Enter");
    for (const auto& [key, times] : c.keys) script_.tap(key, times);
    script_.check([&] { expectSelectionHighlight(c.expectedItem); });
    // Esc goes back to the main menu with "Zorvath's Picks" still highlighted.
    script_.tap("Esc");
    script_.check([] {
      expectMainMenuHighlight(10);
      // Row 14, where "Loading ..." is written, is blank on return, so leaving by Esc leaves
      // nothing there.
      EXPECT_EQ(screenText(kMenuColumn, 14, 11), std::string(11, ' '));
    });
    EXPECT_EQ(run(), -1);
  }
}

TEST_F(ShellTest, SelectionsMenuKeepsItsEntryAcrossViewsAndStartsAfreshOnEachVisit) {
  writeContentFile({});
  script_.tap("Right", 9);
  script_.tap("Enter");
  script_.tap("Down");
  script_.tap("Enter");  // ANSI number 2: section 11 in the viewer
  script_.check([] { EXPECT_EQ(screenText(1, 1, 10), "section 11"); });
  script_.tap("Esc");
  // Returning from the viewer keeps entry 2 highlighted.
  script_.check([] { expectSelectionHighlight(2); });
  script_.tap("Down", 4);
  script_.tap("Enter");  // Main Menu
  // Main Menu returns to item 10, and entering again starts the selections menu back on entry 1.
  script_.check([] { expectMainMenuHighlight(10); });
  script_.tap("Enter");
  script_.check([] { expectSelectionHighlight(1); });
  EXPECT_EQ(run(), -1);
}

TEST_F(ShellTest, SelectionsMenuWritesLoadingBeforeItOpensThePiece) {
  writeContentFile({});
  script_.tap("Right", 9);
  script_.tap("Enter");
  script_.tap("Down", 2);
  // Take the content file away: the piece cannot be opened, and the report leaves the screen
  // as it was at the moment of failure.
  script_.check([] { std::filesystem::remove(kContentFileName); });
  script_.tap("Enter");
  try {
    runProgram();
    ADD_FAILURE() << "the program ended without a runtime error";
  } catch (const RuntimeErrorReport& report) {
    EXPECT_EQ(report.number, kErrorFileNotFound);
  }
  // The screen is read after the exception, so it shows what was drawn before the open failed:
  // "Loading ..." in attribute 15, with entry 3 still highlighted.
  EXPECT_EQ(screenText(kMenuColumn, 14, 11), "Loading ...");
  EXPECT_EQ(attributeAt(kMenuColumn, 14), 15);
  expectSelectionHighlight(3);
}

TEST_F(ShellTest, ContributorsComesBackToTheSameHighlight) {
  // Item 2 shows its section in the viewer, starting at row 1, column 1.
  writeContentFile({{"x"}, {"contributors art"}});
  script_.tap("Down");
  script_.tap("Enter");
  script_.check([] { EXPECT_EQ(screenText(1, 1, 16), "contributors art"); });
  script_.tap("Esc");
  script_.check([] {
    expectMainMenuHighlight(2);
    // On return, the content file state's current line is reset to a single space.
    EXPECT_EQ(contentFileState().currentLine, " ");
  });
  EXPECT_EQ(run(), -1);
}

// The author field of the reader's frame: the name, then the frame's own bytes up to 24
// characters, so a longer name in the wrong place shows.
void expectAuthor(const std::string& author) {
  // Covers columns 13 to 36 of row 23. Past the end of the name, each byte must equal the frame's
  // own.
  for (int i = 0; i < 24; ++i) {
    const int column = 13 + i;
    const std::uint8_t expected =
        i < static_cast<int>(author.size())
            ? static_cast<std::uint8_t>(author[static_cast<std::size_t>(i)])
            : readerFrameScreen()[static_cast<std::size_t>(videoOffset(column, 23))];
    EXPECT_EQ(videoMemoryView()[videoOffset(column, 23)], expected) << "column " << column;
  }
}

struct ItemVisit {
  int item;            // main-menu item; 10 means Zorvath's Picks with `pick`
  int pick;            // selections entry 1..5
  int section;         // the section it must show
  const char* author;  // the reader's author, or nullptr for the viewer
};

TEST_F(ShellTest, EveryItemShowsItsOwnSectionWhateverCameBefore) {
  // One run through every item in a mixed order: each must find its section from the start,
  // whatever the previous item left behind in the content file's state.
  constexpr const char* kBoth = "Brindleworth and Quennic";
  // Items 2 and 10 show their piece in the viewer. Item 3's reader names Brindleworth alone, and
  // the other readers name both authors. Pick p of Zorvath's Picks shows section 9 + p.
  const ItemVisit visits[] = {
      {3, 0, 3, "Brindleworth"}, {1, 0, 1, kBoth},     {9, 0, 9, kBoth},
      {2, 0, 2, nullptr},        {5, 0, 5, kBoth},     {4, 0, 4, kBoth},
      {10, 5, 14, nullptr},      {6, 0, 6, kBoth},     {8, 0, 8, kBoth},
      {3, 0, 3, "Brindleworth"}, {10, 1, 10, nullptr}, {7, 0, 7, kBoth},
      {10, 3, 12, nullptr},      {2, 0, 2, nullptr},   {10, 2, 11, nullptr},
      {10, 4, 13, nullptr},      {1, 0, 1, kBoth},
  };
  writeContentFile({});
  int highlight = 1;
  for (const ItemVisit& visit : visits) {
    // Esc returns to the item just visited, so the highlight is moved by the difference from the
    // previous visit.
    if (visit.item > highlight) script_.tap("Down", visit.item - highlight);
    if (visit.item < highlight) script_.tap("Up", highlight - visit.item);
    highlight = visit.item;
    script_.tap("Enter");
    if (visit.item == 10) {
      script_.tap("Down", visit.pick - 1);
      script_.tap("Enter");
    }
    const std::string shown = "section " + std::to_string(visit.section);
    const std::string label =
        "item " + std::to_string(visit.item) + " pick " + std::to_string(visit.pick);
    script_.check([=] {
      SCOPED_TRACE(label);
      if (visit.author == nullptr) {
        // The viewer shows the document's cells; those never written hold 0.
        EXPECT_EQ(screenText(1, 1, static_cast<int>(shown.size()) + 1), shown + '\0');
      } else {
        // The reader pads its rows with blanks, so the character after the section's text is a
        // space.
        EXPECT_EQ(screenText(1, 2, static_cast<int>(shown.size()) + 1), shown + " ");
        expectAuthor(visit.author);
      }
    });
    script_.tap("Esc");
    // A pick needs a second Esc: the first leaves the viewer and the second leaves the selections
    // menu.
    if (visit.item == 10) script_.tap("Esc");
    script_.check([=] { expectMainMenuHighlight(visit.item); });
  }
  EXPECT_EQ(run(), -1);
}

// The reader's 18 rows against its table: row r shows entry bottom - 18 + r, padded with
// blanks to the window's width.
void expectReaderRows(int bottom) {
  EXPECT_EQ(shell().readerBottom, bottom);
  for (int row = 1; row <= 18; ++row) {
    std::string expected = "line " + std::to_string(bottom - 18 + row);
    expected.resize(80, ' ');
    EXPECT_EQ(screenText(1, row + 1, 80), expected) << "reader row " << row;
  }
}

TEST_F(ShellTest, ReaderKeysScrollOneLinePerPress) {
  // Every key here moves exactly one line per press, PgDn and PgUp included: +1 going down and -1
  // going up.
  const std::pair<const char*, int> keys[] = {
      {"Down", 1}, {"PgDn", 1},  {"Right", 1}, {"P", 1},  {"Q", 1},  {"M", 1},
      {"Up", -1},  {"PgUp", -1}, {"Left", -1}, {"H", -1}, {"I", -1}, {"K", -1},
  };
  writeContentFile({{"x"}, {"x"}, {"x"}, numberedLines(60)});
  for (const auto& [key, step] : keys) {
    SCOPED_TRACE(key);
    startAfresh();
    script_.steps.clear();
    script_.tap("Down", 3);
    script_.tap("Enter");
    // Ten presses from 18 put the bottom at 28, leaving room to scroll both ways in a 60-line
    // section.
    script_.tap("Down", 10);
    script_.check([] { expectReaderRows(28); });
    script_.tap(key);
    script_.check([step = step] { expectReaderRows(28 + step); });
    script_.tap(key, 2);
    // One press and then two more make three in all, moving 3 * step from 28.
    script_.check([step = step] { expectReaderRows(28 + 3 * step); });
    EXPECT_EQ(run(), -1);
  }
}

TEST_F(ShellTest, SelectionsMenuEscWritesNothing) {
  // Called on its own, so nothing redraws the screen after Esc.
  writeContentFile({});
  // The keys are queued before the menu is called; SetUp has already attached the script.
  script_.tap("Down", 2);
  script_.tap("Esc");
  consoleSetTextBackground(0);
  try {
    // The menu runs on its own here, so the script must end with it returning. Running out would
    // throw ProgramClosed.
    showSelectionsMenu();
  } catch (const ProgramClosed&) {
    FAIL() << "the selections menu did not return on Esc";
  }
  // Row 14 from kMenuColumn to column 79 still matches the background, so Esc wrote neither
  // "Loading ..." nor blanks there.
  for (int column = kMenuColumn; column < 80; ++column) {
    EXPECT_EQ(videoMemoryView()[videoOffset(column, 14)],
              menuBackgroundScreen()[static_cast<std::size_t>(videoOffset(column, 14))])
        << "column " << column;
  }
}

TEST(ShellReaderLimit, StaysInsideTheLineTable) {
  // The cases pin readerLimitFor: the count less the shortening, 0 when that goes negative, and
  // 249 or 247 when the count is 251.
  EXPECT_EQ(readerLimitFor(12, 0), 12);
  EXPECT_EQ(readerLimitFor(27, 4), 23);
  EXPECT_EQ(readerLimitFor(3, 4), 0);
  EXPECT_EQ(readerLimitFor(1, 4), 0);
  EXPECT_EQ(readerLimitFor(251, 0), 249);
  EXPECT_EQ(readerLimitFor(251, 4), 247);
}

TEST(ShellScreens, KeepTheirLayoutPoints) {
  const ScreenImage& menu = menuBackgroundScreen();
  const auto attr = [](const ScreenImage& image, int column, int row) {
    return image[static_cast<std::size_t>(videoOffset(column, row) + 1)];
  };
  const auto character = [](const ScreenImage& image, int column, int row) {
    return image[static_cast<std::size_t>(videoOffset(column, row))];
  };
  // Columns 53 to 80 of rows 1 to 23 hold no art: blanks with attribute 7 on row 1 and 15 below.
  for (int row = 1; row <= 23; ++row) {
    for (int column = 53; column <= 80; ++column) {
      ASSERT_EQ(character(menu, column, row), ' ') << column << "," << row;
      ASSERT_EQ(attr(menu, column, row), row == 1 ? 7 : 15) << column << "," << row;
    }
  }
  // Rows 24 and 25 hold the background's art at column 54.
  EXPECT_NE(character(menu, 54, 24), ' ');
  EXPECT_NE(character(menu, 54, 25), ' ');

  const ScreenImage& frame = readerFrameScreen();
  EXPECT_EQ(attr(frame, 2, 1), 0x1F);
  // Rows 2 to 20 of the frame are blank in attribute 15 across the full width.
  for (int row = 2; row <= 20; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(character(frame, column, row), ' ');
      ASSERT_EQ(attr(frame, column, row), 15);
    }
  }
  const char label[] = " Author : ";
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(character(frame, 3 + i, 23), static_cast<std::uint8_t>(label[i]));
    EXPECT_EQ(attr(frame, 3 + i, 23), 0x7F);
  }
  // Column 13 of row 23, where the author name starts, holds the frame's own byte, which
  // expectAuthor expects past the end of a name.
  EXPECT_EQ(character(frame, 13, 23), 0xDB);
}

}  // namespace
}  // namespace lvn
