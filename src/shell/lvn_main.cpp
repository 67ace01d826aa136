// lvn: the Lumivane #4 menu. Runs in the current directory, which holds lvn.dat.
#include <unistd.h>

#include <cstdlib>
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
#include "platform/window/window_frontend.h"
#include "shell/shell.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kInterruptedStatus = 130;

constexpr char kUsage[] =
    "Usage: lvn [--terminal | --window [--scale N] | --script FILE]\n"
    "Shows the Lumivane #4 art pack menu. Run it in the directory that holds lvn.dat.\n"
    "\n"
    "  --terminal     show it in this terminal (the default when output is a terminal)\n"
    "  --window       show it in a window (the default when there is no terminal but a\n"
    "                 display); Alt+Enter switches to full screen and back\n"
    "  --scale N      the window at N times 720 x 540, N from 1 to 8\n"
    "  --script FILE  run the key script FILE without a screen, saving the shots it asks for\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

enum class Display { automatic, terminal, window, script };

struct Options {
  Display display = Display::automatic;
  std::string scriptPath;
  int scale = 1;
};

bool haveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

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
  void restore() noexcept {
    try {
      frontEnd_.restore();
    } catch (...) {
      // Nothing more can be done for the terminal; the exit status still tells.
    }
    lvn::attachFrontEnd(nullptr);
  }

 private:
  lvn::FrontEnd& frontEnd_;
};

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
    guard.restore();
    return status;
  } catch (const lvn::RuntimeErrorReport& report) {
    guard.restore();
    std::cerr << report.message() << "\n";
    return report.number;
  } catch (const lvn::ProgramClosed& closed) {
    guard.restore();
    const std::string reason = closed.reason != nullptr ? closed.reason : "closed";
    if (reason == lvn::kWindowClosedReason) return 0;  // as leaving the main menu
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
      std::cout << "lvn " LVN_VERSION "\n";
      return 0;
    }
    if (arg == "--terminal") {
      options.display = Display::terminal;
    } else if (arg == "--window") {
      options.display = Display::window;
    } else if (arg == "--scale") {
      const std::string_view value = i + 1 < argc ? std::string_view(argv[++i]) : "";
      if (value.size() != 1 || value[0] < '1' || value[0] > '8') {
        return usageError("--scale takes a whole number from 1 to 8");
      }
      options.scale = value[0] - '0';
    } else if (arg == "--script") {
      if (i + 1 >= argc) return usageError("--script needs a FILE");
      options.display = Display::script;
      options.scriptPath = argv[++i];
    } else {
      return usageError("unknown argument '" + std::string(arg) + "'");
    }
  }

  if (options.display == Display::automatic) {
    if (isatty(STDOUT_FILENO) != 0) {
      options.display = Display::terminal;
    } else if (haveDisplay()) {
      options.display = Display::window;
    } else {
      std::cerr << "lvn: standard output is not a terminal and there is no display; use "
                   "--script FILE to run without one\n";
      return kUsageStatus;
    }
  }

  lvn::setPngShotWriter(&lvn::writePng);
  std::unique_ptr<lvn::FrontEnd> frontEnd;
  try {
    switch (options.display) {
      case Display::script:
        frontEnd = lvn::makeHeadlessFrontEnd(options.scriptPath);
        break;
      case Display::window:
        frontEnd = lvn::makeWindowFrontEnd(options.scale);
        break;
      default:
        frontEnd = lvn::makeTerminalFrontEnd();
        break;
    }
  } catch (const std::exception& error) {
    std::cerr << "lvn: " << error.what() << "\n";
    return kUsageStatus;
  }
  return runWith(*frontEnd);
}
