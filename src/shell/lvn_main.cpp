// lvn: the Lumivane #4 menu. Runs in the current directory, which holds lvn.dat.
#include <unistd.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/frontend.h"
#include "platform/headless/headless_frontend.h"
#include "platform/machine.h"
#include "platform/png/png_image.h"
#include "platform/runtime_error.h"
#include "platform/terminal/terminal_frontend.h"
#include "shell/shell.h"

namespace {

// Exit status for bad arguments and for a front end that cannot be used.
constexpr int kUsageStatus = 2;
// Exit status when the program is closed with the reason "interrupted".
constexpr int kInterruptedStatus = 130;

constexpr char kUsage[] =
    "Usage: lvn [--terminal | --window | --script FILE]\n"
    "Shows the Lumivane #4 art pack menu. Run it in the directory that holds lvn.dat.\n"
    "\n"
    "  --terminal     show it in this terminal (the default when output is a terminal)\n"
    "  --window       show it in a window\n"
    "  --script FILE  run the key script FILE without a screen, saving the shots it asks for\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

// automatic becomes terminal when standard output is a terminal; otherwise lvn stops.
enum class Display { automatic, terminal, window, script };

struct Options {
  Display display = Display::automatic;
  std::string scriptPath;
};

// Prints the message and the full usage to standard error and gives the usage status for main to
// return.
int usageError(const std::string& message) {
  std::cerr << "lvn: " << message << "\n" << kUsage;
  return kUsageStatus;
}

// Gives the terminal back on every way out of main, exceptions included.
class RestoreGuard {
 public:
  explicit RestoreGuard(lvn::FrontEnd& frontEnd) : frontEnd_(frontEnd) {}
  ~RestoreGuard() { restore(); }
  RestoreGuard(const RestoreGuard&) = delete;
  RestoreGuard& operator=(const RestoreGuard&) = delete;
  // Can run more than once: each catch in runWith calls it before printing, and the destructor
  // calls it again on the way out.
  void restore() noexcept {
    try {
      frontEnd_.restore();
    } catch (...) {
      // Nothing more can be done for the terminal; the exit status still tells.
    }
    // Detaches the front end so the shared state no longer points at one that is being given back.
    lvn::attachFrontEnd(nullptr);
  }

 private:
  lvn::FrontEnd& frontEnd_;
};

// Resets the machine, console, content file and shell state before starting. The guard is built
// before attachFrontEnd and start, so a throw from either still gets the terminal restored.
int runWith(lvn::FrontEnd& frontEnd) {
  lvn::resetMachine();
  lvn::resetConsole();
  lvn::resetContentFileState();
  lvn::resetShell();
  RestoreGuard guard(frontEnd);
  try {
    lvn::attachFrontEnd(&frontEnd);
    frontEnd.start();
    const int status = lvn::runProgram();
    // Restores before returning so the terminal is normal again before main exits.
    guard.restore();
    return status;
  } catch (const lvn::RuntimeErrorReport& report) {
    // Each handler restores first, so its message is printed on the restored terminal and not on
    // the program's screen.
    guard.restore();
    std::cerr << report.message() << "\n";
    return report.number;
  } catch (const lvn::ProgramClosed& closed) {
    guard.restore();
    // A null reason is reported as "closed" and gives status 1.
    const std::string reason = closed.reason != nullptr ? closed.reason : "closed";
    std::cerr << "lvn: " << reason << "\n";
    return reason == "interrupted" ? kInterruptedStatus : 1;
  } catch (const std::exception& error) {
    guard.restore();
    std::cerr << "lvn: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      // LVN_VERSION must expand to a string literal so that it joins the literals around it.
      std::cout << "lvn " LVN_VERSION "\n";
      return 0;
    }
    // Later display options replace earlier ones, so the last one given wins.
    if (arg == "--terminal") {
      options.display = Display::terminal;
    } else if (arg == "--window") {
      options.display = Display::window;
    } else if (arg == "--script") {
      // --script as the last argument has no FILE to take.
      if (i + 1 >= argc) return usageError("--script needs a FILE");
      options.display = Display::script;
      options.scriptPath = argv[++i];
    } else {
      return usageError("unknown argument '" + std::string(arg) + "'");
    }
  }

  // Checked after parsing, so --help and --version still work together with --window.
  if (options.display == Display::window) {
    std::cerr << "lvn: the window front-end is not available yet\n";
    return kUsageStatus;
  }
  if (options.display == Display::automatic) {
    if (isatty(STDOUT_FILENO) == 0) {
      std::cerr << "lvn: standard output is not a terminal; use --script FILE to run without "
                   "one\n";
      return kUsageStatus;
    }
    options.display = Display::terminal;
  }

  // Set before the front end is made, so a script run can save its PNG shots.
  lvn::setPngShotWriter(&lvn::writePng);
  std::unique_ptr<lvn::FrontEnd> frontEnd;
  try {
    frontEnd = options.display == Display::script ? lvn::makeHeadlessFrontEnd(options.scriptPath)
                                                  : lvn::makeTerminalFrontEnd();
  } catch (const std::exception& error) {
    std::cerr << "lvn: " << error.what() << "\n";
    return kUsageStatus;
  }
  return runWith(*frontEnd);
}
