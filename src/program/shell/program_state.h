// The whole program's state in one step: every module back to how the program starts, so a
// run, a test or a fuzz iteration begins from a known machine.
#pragma once

namespace lvn {

// Powers the PC on afresh (no front-end attached), gives back the document, closes any open
// content or work file and resets the console, keyboard, display adapter, viewer and menus.
void resetProgramState();

}  // namespace lvn
