// lvn: the Lumivane #4 menu. Runs in the current directory, which holds lvn.dat, or with
// --demo on the demo pack in a private temporary directory.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/demo_pack.h"
#include "app/scene_viewer.h"
#include "app/version.h"
#include "frontends/headless/headless_frontend.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/window/window_frontend.h"
#include "pc/console.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/runtime_error.h"
#include "pc/text_file.h"
#include "picture/png/png_image.h"
#include "program/shell/program_state.h"
#include "program/shell/shell.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kInterruptedStatus = 130;

constexpr char kUsage[] =
    "Usage: lvn [--demo] [--terminal | --window [--scale N] | --script FILE]\n"
    "           [--as-pack] [FILE | DIR]...\n"
    "Shows the Lumivane #4 art pack menu. Run it in the directory that holds lvn.dat.\n"
    "With files, shows each as scene art by its own format and SAUCE record instead\n"
    "(arrows, Page Up/Down, Home, End scroll and pan; Esc or Enter: the next one); a\n"
    "directory stands for its art files (.ans, .asc, .bin, .xb, .pcb, .adf, .idf, .tnd,\n"
    ".nfo, .diz) in name order.\n"
    "\n"
    "  --demo         open the demo pack that comes with lvn, from any directory\n"
    "  --terminal     show it in this terminal (the default when output is a terminal)\n"
    "  --window       show it in a window (the default when there is no terminal but a\n"
    "                 display); Alt+Enter switches to full screen and back\n"
    "  --scale N      the window at N times 720 x 540, N from 1 to 8 (default: the\n"
    "                 largest that fits the screen)\n"
    "  --script FILE  run the key script FILE without a screen, saving the shots it asks for\n"
    "  --as-pack      show the files in the menu's own ANSI viewer, as the pack shows them\n"
    "                 (a directory: its *.ans files)\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

enum class Display { automatic, terminal, window, script };

struct Options {
  Display display = Display::automatic;
  std::string scriptPath;
  int scale = 0;                   // the largest that fits the screen
  std::vector<std::string> files;  // files to view instead of the menu
  bool demo = false;
  bool asPack = false;  // view them in the menu's own viewer
};

#ifndef LVN_DEMO_FALLBACK
#define LVN_DEMO_FALLBACK ""
#endif

constexpr int kUnreadableStatus = 1;

bool hasAnsExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".ans";
}

// The files named on the command line, each directory replaced by its *.ans files in name
// order, every one checked to be readable before the screen is taken over.
bool expandFiles(const std::vector<std::string>& arguments, bool asPack,
                 std::vector<std::string>& files) {
  namespace fs = std::filesystem;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (fs::is_directory(argument, error)) {
      std::vector<std::string> found;
      for (const fs::directory_entry& entry : fs::directory_iterator(argument, error)) {
        const bool wanted = asPack ? hasAnsExtension(entry.path())
                                   : lvn::isSceneFileName(entry.path().filename().string());
        if (entry.is_regular_file(error) && wanted) {
          found.push_back(entry.path().string());
        }
      }
      if (error) {
        std::cerr << "lvn: cannot read " << argument << ": " << error.message() << "\n";
        return false;
      }
      if (found.empty()) {
        std::cerr << "lvn: " << argument << " holds no " << (asPack ? ".ans" : "art") << " files\n";
        return false;
      }
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
      continue;
    }
    lvn::TextFileReader reader;
    if (!reader.open(argument)) {
      std::cerr << "lvn: cannot read " << argument << ": " << std::strerror(errno) << "\n";
      return false;
    }
    files.push_back(argument);
  }
  return true;
}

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

int runWith(lvn::FrontEnd& frontEnd, const std::vector<std::string>& files,
            const std::vector<lvn::ScenePiece>& pieces, int sceneRows) {
  lvn::resetProgramState();
  RestoreGuard guard(frontEnd);
  try {
    lvn::attachFrontEnd(&frontEnd);
    frontEnd.start();
    const int status = !pieces.empty() ? lvn::viewScenePieces(frontEnd, pieces, sceneRows)
                       : files.empty() ? lvn::runProgram()
                                       : lvn::viewAnsiFiles(files);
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

// Reads the command line into `options`; a status to end with when it asks for no run (--help,
// --version) or is wrong.
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << lvn::versionLine("lvn") << "\n";
      return 0;
    }
    if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--as-pack") {
      options.asPack = true;
    } else if (arg == "--terminal") {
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
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usageError("unknown argument '" + std::string(arg) + "'");
    } else {
      options.files.emplace_back(arg);
    }
  }
  if (options.demo && !options.files.empty()) {
    return usageError("--demo opens the demo pack; it takes no files");
  }
  return std::nullopt;
}

// A terminal when there is one, else a window when there is a display.
bool chooseDisplay(Options& options) {
  if (options.display != Display::automatic) return true;
  if (isatty(STDOUT_FILENO) != 0) {
    options.display = Display::terminal;
  } else if (haveDisplay()) {
    options.display = Display::window;
  } else {
    std::cerr << "lvn: standard output is not a terminal and there is no display; use "
                 "--script FILE to run without one\n";
    return false;
  }
  return true;
}

std::unique_ptr<lvn::FrontEnd> makeFrontEnd(const Options& options) {
  switch (options.display) {
    case Display::script:
      return lvn::makeHeadlessFrontEnd(options.scriptPath);
    case Display::window:
      return lvn::makeWindowFrontEnd(options.scale);
    default:
      return lvn::makeTerminalFrontEnd();
  }
}

// The demo pack copied into a fresh directory that lvn runs in; false (and said why) when it
// cannot be.
bool enterDemoPack(std::optional<lvn::DemoDirectory>& demo) {
  const auto pack = lvn::findDemoPack(lvn::currentExecutable(), LVN_DEMO_FALLBACK);
  if (pack.empty()) {
    std::cerr << "lvn: the demo pack is not installed (" << lvn::kDemoPackDirectory
              << "/lvn.dat beside the program's bin directory)\n";
    return false;
  }
  try {
    demo.emplace(pack);
  } catch (const std::exception& error) {
    std::cerr << "lvn: " << error.what() << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::optional<int> status = parseOptions(argc, argv, options)) return *status;
  std::vector<std::string> files;
  if (!expandFiles(options.files, options.asPack, files)) return kUnreadableStatus;
  std::vector<lvn::ScenePiece> pieces;
  if (!options.asPack && !lvn::loadScenePieces(files, pieces)) return kUnreadableStatus;
  if (!chooseDisplay(options)) return kUsageStatus;

  lvn::setPngShotWriter(&lvn::writePng);
  std::unique_ptr<lvn::FrontEnd> frontEnd;
  try {
    frontEnd = makeFrontEnd(options);
  } catch (const std::exception& error) {
    std::cerr << "lvn: " << error.what() << "\n";
    return kUsageStatus;
  }
  std::optional<lvn::DemoDirectory> demo;
  if (options.demo && !enterDemoPack(demo)) return 1;
  // A character display shows 25 rows of cells; a pixel one as many as fit its 400 lines.
  const int sceneRows = options.display == Display::terminal ? lvn::kScreenRows : 0;
  return runWith(*frontEnd, files, pieces, sceneRows);
}
