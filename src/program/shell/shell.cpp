#include "program/shell/shell.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "pc/console.h"
#include "pc/keys.h"
#include "pc/runtime_error.h"
#include "program/ansi/document.h"
#include "program/ansi/viewer.h"

namespace lvn::assets {
extern const std::array<std::uint8_t, 4000> kMenuBackgroundBin;
extern const std::array<std::uint8_t, 4000> kReaderFrameBin;
}  // namespace lvn::assets

namespace lvn {

namespace {

constexpr std::uint8_t kKeyEnter = 13;
constexpr std::uint8_t kKeyEsc = 27;
constexpr std::uint8_t kKeyBlank = ' ';
// Arrow keys arrive as 0 and then their scan code, which is also a capital letter's code.
constexpr std::uint8_t kKeyUp = 72;        // "H"
constexpr std::uint8_t kKeyPageUp = 73;    // "I"
constexpr std::uint8_t kKeyLeft = 75;      // "K"
constexpr std::uint8_t kKeyRight = 77;     // "M"
constexpr std::uint8_t kKeyDown = 80;      // "P"
constexpr std::uint8_t kKeyPageDown = 81;  // "Q"

constexpr int kReaderRows = 18;
// Item 1 stops scrolling this many entries earlier than the other texts.
constexpr int kFirstSectionShortenedBy = 4;

struct MenuLine {
  int row;
  std::string_view label;
};

// Main menu rows; index i + 1 is item i + 1, except the "---" rule which is no item.
constexpr MenuLine kMainMenuItems[kMainMenuItemCount] = {
    {2, "Lumivane #4"},
    {5, "Contributors"},
    {6, "Interview : Tesk"},
    {8, "Vorn Illustrated"},
    {9, "Pyx Advertisements"},
    {10, "Plimsk Combustion"},
    {11, "Zyloq Acquisition"},
    {12, "Quorl Conspiracy"},
    {13, "Mellin Studios"},
    {15, "Zorvath's Picks"},
    {16, "Exit"},
};
constexpr MenuLine kMainMenuRule = {3, "---"};

constexpr MenuLine kSelectionsHeader[] = {{2, "Zorvath's Selections"}, {3, "---"}};
constexpr MenuLine kSelectionsEntries[kSelectionsEntryCount] = {
    {5, "ANSI number 1"}, {6, "ANSI number 2"}, {7, "ANSI number 3"},
    {8, "ANSI number 4"}, {9, "ANSI number 5"}, {11, "Main Menu"},
};
constexpr int kFirstSelectionSection = 10;
constexpr int kLoadingRow = 14;

constexpr char kAuthorBoth[] = "Brindleworth and Quennic";
constexpr char kAuthorOne[] = "Brindleworth";

// One space, assigned as a character: GCC 12 at -O3 reports a false -Wrestrict when a
// one-character literal is assigned to a std::string (GCC bug 105329).
void setBlank(std::string& text) {
  text.assign(1, ' ');
}

void writeAt(const MenuLine& line) {
  consoleGotoXY(kMenuColumn, line.row);
  consoleWrite(line.label);
}

// Copies the work file's section into the document and shows it in the viewer.
void viewAnsiSection(int section) {
  setBlank(contentFileState().currentLine);
  extractAnsiSection(section);
  // A work file that cannot be opened leaves an empty document, which the viewer still shows.
  static_cast<void>(loadAnsiFile(kExtractFileName));
  viewDocument(1);
  setBlank(contentFileState().currentLine);
}

void readIntoReader(int section, const char* author, int shortenBy) {
  ShellState& state = shell();
  state.readerAuthor = author;
  const int fillIndex = readTextSection(section, state.readerLines);
  state.readerLimit = readerLimitFor(fillIndex, shortenBy);
  showTextReader();
}

// Reads a key while a pointer may pick one of `items`, `selected` highlighted.
template <std::size_t N>
std::uint8_t readMenuKey(const MenuLine (&items)[N], int selected) {
  ShellState& state = shell();
  state.menuRows.clear();
  for (const MenuLine& item : items) state.menuRows.push_back(item.row);
  state.menuSelected = selected;
  const std::uint8_t key = consoleReadKey();
  state.menuRows.clear();
  return key;
}

// Shows a file dropped onto the program in the viewer; true when there was one (the screen
// then needs the menu again).
bool showDroppedFile() {
  ShellState& state = shell();
  if (state.droppedFile.empty()) return false;
  const std::string path = std::exchange(state.droppedFile, {});
  if (state.droppedFileViewer) {
    state.droppedFileViewer(path);
  } else if (loadAnsiFile(path)) {
    viewDocument(1);
  }
  consoleSetTextBackground(0);
  consoleSetTextColor(7);
  drawScreenImage(menuBackgroundScreen());
  state.lastKey = kKeyBlank;
  return true;
}

}  // namespace

std::vector<KeyEvent> keysForClick(int column, int row) {
  const ShellState& state = shell();
  std::vector<KeyEvent> keys;
  if (column < kMenuColumn || column > kScreenColumns) return keys;
  const auto found = std::find(state.menuRows.begin(), state.menuRows.end(), row);
  if (found == state.menuRows.end()) return keys;
  const int target = static_cast<int>(found - state.menuRows.begin()) + 1;
  const KeyEvent arrow{target > state.menuSelected ? kScanDown : kScanUp, true, 0, true};
  for (int i = std::abs(target - state.menuSelected); i > 0; --i) keys.push_back(arrow);
  keys.push_back(KeyEvent{kScanEnter, false, 13, true});
  return keys;
}

void dropFile(std::string path) {
  shell().droppedFile = std::move(path);
}

ShellState& shell() {
  static ShellState state;
  return state;
}

void resetShell() {
  shell() = ShellState{};
}

const ScreenImage& menuBackgroundScreen() {
  return assets::kMenuBackgroundBin;
}
const ScreenImage& readerFrameScreen() {
  return assets::kReaderFrameBin;
}

SectionUse sectionUse(int section) {
  // Main-menu item n opens section n (items 1 to 9); the selections' entries open 10 to 14.
  if (section >= 1 && section < kFirstSelectionSection) {
    return {std::string(kMainMenuItems[section - 1].label), section == 2};
  }
  const int entry = section - kFirstSelectionSection + 1;
  if (entry >= 1 && entry < kSelectionsEntryCount) {
    return {std::string(kMainMenuItems[kFirstSelectionSection - 1].label) + " > " +
                std::string(kSelectionsEntries[entry - 1].label),
            true};
  }
  return {};
}

void drawScreenImage(const ScreenImage& image) {
  std::memcpy(videoMemoryForWriting(), image.data(), image.size());
}

std::uint8_t readerLimitFor(int fillIndex, int shortenBy) {
  return static_cast<std::uint8_t>(std::clamp(fillIndex - shortenBy, 0, int{kMaxReaderLimit}));
}

int lastReaderEntryShown(int section, int lines) {
  const int shortenBy = section == 1 ? kFirstSectionShortenedBy : 0;
  // Scrolling goes on while the bottom entry is at most the limit.
  return std::max(kReaderRows, readerLimitFor(lines + 2, shortenBy) + 1);
}

int runProgram() {
  ShellState& state = shell();
  consoleSetTextBackground(0);
  consoleClearWindow();
  drawScreenImage(menuBackgroundScreen());
  setCursorShape(0x20, 0x20);  // hidden for the whole run
  state.menuSelection = 1;
  do {
    drawScreenImage(menuBackgroundScreen());
    showMainMenu();
  } while (state.menuSelection != 0);
  consoleSetTextColor(7);
  setCursorShape(6, 7);  // underline cursor, as DOS expects it back
  consoleClearWindow();
  return 0;
}

int viewAnsiFiles(const std::vector<std::string>& paths) {
  consoleSetTextBackground(0);
  consoleClearWindow();
  setCursorShape(0x20, 0x20);
  for (const std::string& path : paths) {
    if (!loadAnsiFile(path)) {
      const int error = errno;
      runtimeError(runtimeErrorNumberForErrno(error, kErrorFileNotFound), "loadAnsiFile",
                   path + ": " + std::strerror(error));
    }
    viewDocument(1);
  }
  consoleSetTextColor(7);
  setCursorShape(6, 7);
  consoleClearWindow();
  return 0;
}

void showMainMenu() {
  ShellState& state = shell();
  setBlank(state.readerAuthor);
  while (state.lastKey != kKeyEnter) {
    state.lastKey = kKeyBlank;
    consoleSetTextBackground(0);
    consoleSetTextColor(7);
    for (const MenuLine& item : kMainMenuItems) writeAt(item);
    writeAt(kMainMenuRule);
    consoleSetTextColor(15);
    writeAt(kMainMenuItems[state.menuSelection - 1]);

    if (showDroppedFile()) continue;
    state.lastKey = readMenuKey(kMainMenuItems, state.menuSelection);
    switch (state.lastKey) {
      case kKeyDown:
        if (state.menuSelection < kMainMenuItemCount) ++state.menuSelection;
        break;
      case kKeyUp:
      case kKeyLeft:
        if (state.menuSelection > 1) --state.menuSelection;
        break;
      case kKeyRight:
        if (state.menuSelection < kMainMenuRightStop) ++state.menuSelection;
        break;
      case kKeyEsc:
        state.menuSelection = 0;
        return;
      default:
        break;
    }
  }

  // Every item opens the content file first, even those that do not read it.
  openContentFile();
  switch (state.menuSelection) {
    case 1:
      // The editorial's last lines are kept off the screen.
      readIntoReader(1, kAuthorBoth, kFirstSectionShortenedBy);
      break;
    case 2:
      viewAnsiSection(2);
      break;
    case 3:
      readIntoReader(3, kAuthorOne, 0);
      break;
    case 10:
      contentFileState().contentFile.close();
      showSelectionsMenu();
      break;
    case 11:
      contentFileState().contentFile.close();
      state.menuSelection = 0;
      return;
    default:
      readIntoReader(state.menuSelection, kAuthorBoth, 0);
      break;
  }
  std::for_each(state.readerLines.begin() + 1, state.readerLines.end(), setBlank);
  state.lastKey = kKeyBlank;
}

void showSelectionsMenu() {
  ShellState& state = shell();
  std::uint8_t selection = 1;
  for (;;) {
    state.lastKey = kKeyBlank;
    drawScreenImage(menuBackgroundScreen());
    while (state.lastKey != kKeyEnter) {
      state.lastKey = kKeyBlank;
      consoleSetTextBackground(0);
      consoleSetTextColor(7);
      for (const MenuLine& line : kSelectionsHeader) writeAt(line);
      for (const MenuLine& entry : kSelectionsEntries) writeAt(entry);
      consoleSetTextColor(15);
      writeAt(kSelectionsEntries[selection - 1]);

      if (showDroppedFile()) {
        drawScreenImage(menuBackgroundScreen());
        continue;
      }
      state.lastKey = readMenuKey(kSelectionsEntries, selection);
      switch (state.lastKey) {
        case kKeyDown:
        case kKeyRight:
          if (selection < kSelectionsEntryCount) ++selection;
          break;
        case kKeyUp:
        case kKeyLeft:
          if (selection > 1) --selection;
          break;
        case kKeyEsc:
          return;
        default:
          break;
      }
    }
    consoleGotoXY(kMenuColumn, kLoadingRow);
    consoleWrite("Loading ...");
    if (selection == kSelectionsEntryCount) return;
    openContentFile();
    viewAnsiSection(kFirstSelectionSection - 1 + selection);
  }
}

void showTextReader() {
  ShellState& state = shell();
  consoleSetTextBackground(0);
  consoleClearWindow();
  drawScreenImage(readerFrameScreen());
  consoleSetTextBackground(7);
  consoleSetTextColor(15);
  consoleGotoXY(13, 23);
  consoleWrite(state.readerAuthor);
  consoleSetTextBackground(0);
  consoleSetTextColor(7);
  consoleSetWindow(1, 2, 80, 20);
  consoleGotoXY(1, 1);
  state.lastKey = kKeyBlank;
  for (int i = 1; i <= kReaderRows; ++i) consoleWriteLine(state.readerLines[i]);
  state.readerBottom = kReaderRows;
  // The limit is the caller's; keep the bottom entry inside the table whatever it says.
  state.readerLimit = std::min(state.readerLimit, kMaxReaderLimit);

  while (state.lastKey != kKeyEnter && state.lastKey != kKeyEsc) {
    state.lastKey = consoleReadKey();
    switch (state.lastKey) {
      case kKeyDown:
      case kKeyPageDown:
      case kKeyRight:
        if (state.readerBottom <= state.readerLimit) {
          ++state.readerBottom;
          consoleGotoXY(1, 1);
          consoleDeleteLine();
          consoleGotoXY(1, kReaderRows);
          consoleWriteLine(state.readerLines[state.readerBottom]);
        }
        break;
      case kKeyUp:
      case kKeyPageUp:
      case kKeyLeft:
        if (state.readerBottom > kReaderRows) {
          --state.readerBottom;
          consoleGotoXY(1, 1);
          consoleInsertLine();
          consoleWriteLine(state.readerLines[state.readerBottom - (kReaderRows - 1)]);
        }
        break;
      default:
        break;
    }
  }
  setBlank(contentFileState().currentLine);
  consoleSetWindow(1, 1, 80, 25);
}

}  // namespace lvn
