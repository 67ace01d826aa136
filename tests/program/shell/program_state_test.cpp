// One reset brings every module back to how the program starts.
#include "program/shell/program_state.h"

#include <gtest/gtest.h>

#include <functional>

#include "pc/console.h"
#include "pc/machine.h"
#include "program/ansi/display_adapter.h"
#include "program/ansi/document.h"
#include "program/ansi/viewer.h"
#include "program/content/content_file.h"
#include "program/keyboard/keyboard_handler.h"
#include "program/shell/shell.h"
#include "temp_directory.h"

namespace lvn {
namespace {

// `disturb` moves one module away from its starting state, and `isFresh` checks that the module is
// back at that state.
struct ModuleCase {
  const char* name;
  std::function<void()> disturb;
  std::function<bool()> isFresh;
};

TEST(ProgramState, OneResetStartsEveryModuleAfresh) {
  lvn::testing::TemporaryDirectory directory;
  // The content-file case opens lvn.dat, so the file must exist in the temporary directory.
  lvn::testing::writeFile("lvn.dat", "a\r\n\xF8\r\n");
  const ModuleCase modules[] = {
      {"machine",
       [] {
         videoMemoryForWriting()[0] = 'x';
         keyboardControllerInput({30, false, 'a', true});
       },
       [] { return videoMemoryView()[0] == 0 && machine().pendingKeyBytes.empty(); }},
      {"console",
       [] {
         consoleSetWindow(2, 2, 10, 10);
         console().textAttribute = 0x1E;
       },
       [] { return console().windowLeft == 1 && console().textAttribute == 7; }},
      {"keyboard state", [] { keyboardState().keyDown[5] = 1; },
       [] { return keyboardState().keyDown[5] == 0; }},
      {"display adapter", [] { displayAdapter().grayPalette[3][1] = 9; },
       [] { return displayAdapter().grayPalette[3][1] == 0; }},
      {"document rows", [] { ensureRow(7); }, [] { return document().rows[7] == nullptr; }},
      {"document cursor",
       [] {
         document().cursorRow = 99;
         document().colors.currentAttr = 0x4F;
       },
       [] { return document().cursorRow == 1 && document().colors.currentAttr == 7; }},
      {"viewer", [] { viewer().paletteMode = 3; }, [] { return viewer().paletteMode == 0; }},
      {"content file",
       [] {
         openContentFile();
         // assign(count, char): a one-character literal trips GCC 12's -O3 string warnings
         // (GCC bug 105329).
         contentFileState().currentLine.assign(1, '\xF8');
       },
       [] {
         // The reset must close the content file and leave `currentLine` empty, not blanked to " "
         // as the readers do.
         return !contentFileState().contentFile.isOpen() && contentFileState().currentLine.empty();
       }},
      {"menus",
       [] {
         shell().menuSelection = 5;
         shell().readerLines[3] = "left over";
       },
       [] { return shell().menuSelection == 0 && shell().readerLines[3].empty(); }},
  };
  // Each case first resets, so earlier cases cannot affect it. The case must then make `isFresh`
  // false, so a check that is always true fails, and one more `resetProgramState` must make it
  // true again.
  for (const ModuleCase& module : modules) {
    SCOPED_TRACE(module.name);
    resetProgramState();
    module.disturb();
    EXPECT_FALSE(module.isFresh()) << "the case disturbs nothing";
    resetProgramState();
    EXPECT_TRUE(module.isFresh());
  }
}

}  // namespace
}  // namespace lvn
