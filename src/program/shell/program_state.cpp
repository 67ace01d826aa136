/*
 * Brings every module's global state back to its start in one call: the emulated machine, console,
 * keyboard, display adapter, document, viewer, content files and menus.
 */
#include "program/shell/program_state.h"

#include "pc/console.h"
#include "pc/machine.h"
#include "program/ansi/display_adapter.h"
#include "program/ansi/document.h"
#include "program/ansi/viewer.h"
#include "program/content/content_file.h"
#include "program/keyboard/keyboard_handler.h"
#include "program/shell/shell.h"

namespace lvn {

void resetProgramState() {
  resetMachine();
  resetConsole();
  resetKeyboardState();
  resetDisplayAdapter();
  releaseDocument();
  resetDocumentCursor();
  resetViewer();
  resetContentFileState();
  resetShell();
}

}  // namespace lvn
