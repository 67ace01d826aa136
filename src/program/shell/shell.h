// The menu shell: the program's main loop, the two built-in screens, the main menu, the
// selections menu and the text reader.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "program/content/content_file.h"

namespace lvn {

// A full text screen laid out exactly like video memory: 25 rows of 80 (character, attribute).
using ScreenImage = std::array<std::uint8_t, kVideoMemorySize>;

const ScreenImage& menuBackgroundScreen();
const ScreenImage& readerFrameScreen();

// The main menu's items.
inline constexpr std::uint8_t kMainMenuItemCount = 11;
inline constexpr std::uint8_t kMainMenuRightStop = 10;  // Right stops before "Exit"
inline constexpr std::uint8_t kSelectionsEntryCount = 6;
inline constexpr int kMenuColumn = 54;

// What the menus do with section `section` of the content file: the item that shows it (empty
// for a section no item shows) and whether it is shown as ANSI art or in the text reader.
struct SectionUse {
  std::string item;
  bool ansi = false;
};
inline constexpr int kSectionsInUse = 14;
SectionUse sectionUse(int section);

// The last entry that may reach the reader's bottom row.
inline constexpr std::uint8_t kMaxReaderLimit = kReaderLineCount - 1;

struct ShellState {
  std::uint8_t menuSelection = 0;  // highlighted main-menu item 1..11; 0 ends the program
  std::uint8_t lastKey = 0;        // last character read by a menu or the reader
  std::string readerAuthor;        // written into the reader's frame
  ReaderLines readerLines;         // entries 1..250
  std::uint8_t readerBottom = 0;   // entry shown on the reader's row 18
  std::uint8_t readerLimit = 0;    // scrolling down is allowed while readerBottom <= readerLimit
  // The menu waiting for a key, for a pointer: its items' screen rows and the highlighted item
  // (1-based); empty while no menu waits.
  std::vector<int> menuRows;
  int menuSelected = 0;
  std::string droppedFile;  // shown in the viewer when a menu next waits for a key
  // Shows a dropped file in place of the pack's viewer (the programs set the scene viewer).
  std::function<void(const std::string& path)> droppedFileViewer;
};

ShellState& shell();
// Back to the program-start state; for tests.
void resetShell();

// The keys a click on screen cell (column, row), 1-based, types: the arrows that move the
// highlight onto the menu item there, then Enter; none when no menu item is there.
std::vector<KeyEvent> keysForClick(int column, int row);
// A file dropped onto the program: a menu shows it in the viewer as soon as it next waits for
// a key (a front-end then types kWakeKey to end that wait), with shell().droppedFileViewer
// when set, else the pack's own viewer. Bad files are not shown.
void dropFile(std::string path);
inline constexpr std::uint8_t kWakeScanCode = 88;  // F12: no menu, viewer or reader reads it

// Copies all 4000 bytes to video memory; the console's window, cursor and colours stay.
void drawScreenImage(const ScreenImage& image);

// The program: background, menu passes until the user leaves, then the screen restored.
// Gives back the exit code.
int runProgram();
// Shows each ANSI file in the viewer in turn, loaded as the menu loads its work file; Esc or
// Enter goes on to the next. Ends like runProgram and gives back the exit code. A file that
// cannot be opened is a runtime error naming it.
int viewAnsiFiles(const std::vector<std::string>& paths);
// One pass of the main menu and of the chosen item; menuSelection becomes 0 when the user leaves.
void showMainMenu();
// Zorvath's selections until the user goes back.
void showSelectionsMenu();
// Shows readerLines in the frame screen until Enter or Esc.
void showTextReader();

// The reader's scroll limit for a section read with `fillIndex` (readTextSection's result),
// shortened by `shortenBy`, kept inside the 250-entry table.
std::uint8_t readerLimitFor(int fillIndex, int shortenBy);
// The last entry the reader can bring onto the screen for text section `section` of `lines`
// lines (its separator is entry lines + 1).
int lastReaderEntryShown(int section, int lines);

}  // namespace lvn
