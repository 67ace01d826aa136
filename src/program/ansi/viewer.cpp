#include "program/ansi/viewer.h"

#include <algorithm>
#include <cstring>

#include "pc/console.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "program/ansi/display_adapter.h"
#include "program/ansi/document.h"
#include "program/keyboard/keyboard_handler.h"

namespace lvn {

namespace {

ViewerState state;

constexpr std::int16_t kPageRows = 25;

// The row's 160 bytes, or nothing when it does not exist (a loader that could not open its file
// leaves no rows): such rows are shown as zero bytes, that is black.
const DocumentRow* documentRow(int row) {
  if (row < 1 || row > kMaxDocumentRows) return nullptr;
  return document().rows[static_cast<std::size_t>(row)].get();
}

void showRowWhole(int documentRowNumber, int screenRow) {
  std::uint8_t* target = videoMemoryForWriting() + videoOffset(1, screenRow);
  if (const DocumentRow* row = documentRow(documentRowNumber)) {
    std::memcpy(target, row->cells.data(), kScreenRowBytes);
  } else {
    std::memset(target, 0, kScreenRowBytes);
  }
}

void showRowCharacters(int documentRowNumber, int screenRow) {
  std::uint8_t* target = videoMemoryForWriting() + videoOffset(1, screenRow);
  const DocumentRow* row = documentRow(documentRowNumber);
  for (int column = 0; column < kScreenColumns; ++column) {
    target[2 * column] =
        row != nullptr ? row->cells[static_cast<std::size_t>(column)].character : 0;
  }
}

// Plain mode keeps the screen's attributes (all 7) and brings in characters only.
void showRow(int documentRowNumber, int screenRow) {
  if (state.paletteMode == 3) {
    showRowCharacters(documentRowNumber, screenRow);
  } else {
    showRowWhole(documentRowNumber, screenRow);
  }
}

void showScreenFrom(int topDocumentRow) {
  for (int r = 1; r <= kScreenRows; ++r) showRow(topDocumentRow + r - 1, r);
}

// Rows 1..min(lastRow, 25) of the screen: a short document only covers its own rows.
int rowsToCover() {
  return std::clamp<int>(document().lastRow, 0, kScreenRows);
}

void redrawVisibleRowsWhole() {
  if (document().lastRow < kScreenRows) {
    for (int r = 1; r <= rowsToCover(); ++r) showRowWhole(r, r);
    return;
  }
  for (int r = 1; r <= kScreenRows; ++r) showRowWhole(state.viewBottom - kScreenRows + r, r);
}

void stepUp() {
  waitForRetrace();
  consoleGotoXY(1, 1);
  consoleInsertLine();
  --state.viewBottom;
  showRow(state.viewBottom - 24, 1);
  waitForRetrace();
}

void stepDown() {
  waitForRetrace();
  consoleGotoXY(1, 1);
  consoleDeleteLine();
  ++state.viewBottom;
  showRow(state.viewBottom, kScreenRows);
  waitForRetrace();
}

void waitUntilNoKeyHeld() {
  while (keyboardState().keysDownCount != 0) yieldToMachine(WakeOn::input);
}

// Carries out one pass's action for the key last pressed. Returns false when nothing was done,
// so the caller yields instead of spinning.
bool actOnKey(std::uint8_t scanCode) {
  const std::int16_t lastRow = document().lastRow;
  switch (scanCode) {
    case kScanUp:
      if (state.viewBottom <= kPageRows) return false;
      stepUp();
      return true;
    case kScanDown:
      if (state.viewBottom >= lastRow) return false;
      stepDown();
      return true;
    case kScanHome:
      if (state.viewBottom <= kPageRows) return false;
      waitForRetrace();
      state.viewBottom = kPageRows;
      showScreenFrom(1);
      waitForRetrace();
      return true;
    case kScanEnd:
      if (state.viewBottom >= lastRow) return false;
      waitForRetrace();
      state.viewBottom = lastRow;
      showScreenFrom(lastRow - 24);
      waitForRetrace();
      return true;
    case kScanPageUp: {
      if (state.viewBottom <= kPageRows) return false;
      const int n = std::min<int>(kPageRows, state.viewBottom - kPageRows);
      for (int i = 0; i < n; ++i) stepUp();
      return true;
    }
    case kScanPageDown: {
      if (state.viewBottom >= lastRow) return false;
      const int n = std::min<int>(kPageRows, lastRow - state.viewBottom);
      for (int i = 0; i < n; ++i) stepDown();
      return true;
    }
    case kScanF3:
      state.brightBackgrounds = state.brightBackgrounds == 0 ? 1 : 0;
      setBlinkEnabled(state.brightBackgrounds == 0 ? 1 : 0);
      waitUntilNoKeyHeld();
      return true;
    case kScanF4:
      if (state.paletteMode == 3) redrawVisibleRowsWhole();
      state.paletteMode = static_cast<std::uint8_t>(state.paletteMode + 1);
      if (state.paletteMode > 3) state.paletteMode = 1;
      applyPaletteMode(state.paletteMode);
      waitUntilNoKeyHeld();
      return true;
    default:
      // Esc, Enter and every other key do nothing while held.
      return false;
  }
}

void pollKeys() {
  const KeyboardState& keys = keyboardState();
  for (;;) {
    if (keys.keysDownCount == 0) {
      const std::uint8_t scanCode = keys.lastScanCode;
      if (scanCode == kScanEsc || scanCode == kScanEnter) return;
      yieldToMachine(WakeOn::input);
      continue;
    }
    // Read once: the whole pass acts on this value even if a key arrives meanwhile.
    const std::uint8_t scanCode = keys.lastScanCode;
    if (!actOnKey(scanCode)) yieldToMachine(WakeOn::input);
  }
}

}  // namespace

ViewerState& viewer() {
  return state;
}

void resetViewer() {
  state = ViewerState{};
}

void viewDocument(std::uint8_t releaseAfter) {
  const std::uint8_t rememberedAttribute = console().textAttribute;
  console().textAttribute = 7;
  consoleClearWindow();
  state.paletteMode = 1;
  state.brightBackgrounds = 0;
  captureGrayPalette();
  setBlinkEnabled(state.brightBackgrounds == 0 ? 1 : 0);

  // The first screen, without waiting for retrace. Rows past a short document are black.
  const int covered = rowsToCover();
  for (int r = 1; r <= kScreenRows; ++r) {
    if (r <= covered) {
      showRowWhole(r, r);
    } else {
      std::memset(videoMemoryForWriting() + videoOffset(1, r), 0, kScreenRowBytes);
    }
  }
  state.viewBottom = kPageRows;

  installKeyboardHandler();
  // Neither a code left from an earlier view nor the release of the key that opened this one
  // may end it.
  keyboardState().lastScanCode = 0;

  try {
    pollKeys();
  } catch (...) {
    // The program is being closed from outside: give the keyboard back to the system first.
    restoreKeyboardHandler();
    throw;
  }

  restoreKeyboardHandler();
  if (releaseAfter != 0) releaseDocument();
  setBlinkEnabled(1);
  if (state.paletteMode != 1) applyPaletteMode(1);
  console().textAttribute = 7;
  consoleClearWindow();
  console().textAttribute = rememberedAttribute;
}

}  // namespace lvn
