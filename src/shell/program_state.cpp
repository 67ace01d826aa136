/*
 * Puts the machine, console, keyboard, display adapter, document and its cursor, viewer,
 * content-file and shell state back to their starting values in one call.
 */
#include "shell/program_state.h"

#include "ansi/display_adapter.h"
#include "ansi/document.h"
#include "ansi/viewer.h"
#include "content/content_file.h"
#include "keyboard/keyboard_handler.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "shell/shell.h"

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
