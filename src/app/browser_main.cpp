// The program in a web page: the page has put lvn.dat in the working directory of the
// in-memory file system and set up Module.lvnHost before this runs. Given files (the page's
// ?art=), it shows them as scene art instead of the menu.
#include <emscripten.h>

#include <exception>
#include <string>
#include <vector>

#include "app/scene_viewer.h"
#include "frontends/browser/browser_frontend.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/runtime_error.h"
#include "program/content/content_file.h"
#include "program/shell/shell.h"

// Tells the page the program has ended, with its status and, for a failure, its report.
EM_JS(void, lvnHostEnded, (int status, const char* report),
      { Module.lvnHost.ended(status, UTF8ToString(report)); });

namespace {

int runInPage(lvn::BrowserFrontEnd& frontEnd, const std::vector<std::string>& files,
              std::string& report) {
  lvn::resetMachine();
  lvn::resetConsole();
  lvn::resetContentFileState();
  lvn::resetShell();
  lvn::attachFrontEnd(&frontEnd);
  lvn::shell().droppedFileViewer = lvn::droppedSceneViewer(frontEnd, 0);
  try {
    std::vector<lvn::ScenePiece> pieces;
    for (const std::string& file : files) {
      report = lvn::loadScenePiece(file, pieces);
      if (!report.empty()) {
        report = "lvn: " + report;
        return 1;
      }
    }
    frontEnd.start();
    return pieces.empty() ? lvn::runProgram() : lvn::viewScenePieces(frontEnd, pieces, 0);
  } catch (const lvn::RuntimeErrorReport& error) {
    report = error.message();
    return error.number;
  } catch (const lvn::ProgramClosed& closed) {
    report = std::string("lvn: ") + (closed.reason != nullptr ? closed.reason : "closed");
    return 1;
  } catch (const std::exception& error) {
    report = std::string("lvn: ") + error.what();
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  lvn::BrowserFrontEnd frontEnd;
  std::string report;
  const int status = runInPage(frontEnd, std::vector<std::string>(argv + 1, argv + argc), report);
  frontEnd.restore();
  lvn::attachFrontEnd(nullptr);
  lvnHostEnded(status, report.c_str());
  return status;
}
