// lvn: the Lumivane #4 menu. Runs in the current directory, which holds lvn.dat, or with
// --demo on the demo pack in a private temporary directory.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/demo_pack.h"
#include "app/scene_viewer.h"
#include "app/version.h"
#include "app/window_program.h"
#include "frontends/headless/headless_frontend.h"
#include "frontends/terminal/terminal_frontend.h"
#ifdef LVN_WINDOW_PROGRAM
#include "frontends/window/window_frontend.h"
#endif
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
    "Usage: lvn [OPTION]... [FILE | DIR]...\n"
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
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "Options may be abbreviated and written --scale=N; -- ends them.\n"
    "Exit status: 0 when the menu or the last file is left normally, 1 when a file cannot be\n"
    "read or shown, 2 for a usage error, 130 after Ctrl-C; the runtime's error numbers (2, 5,\n"
    "100, 101, ...) when the menu stops on one.\n";

const std::vector<lvn::OptionRule> kOptions = {
    {"demo", 0, false},  {"terminal", 0, false}, {"window", 0, false}, {"scale", 0, true},
    {"script", 0, true}, {"as-pack", 0, false},  {"help", 'h', false}, {"version", 'V', false},
};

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

// A private folder for copies of input that cannot be read twice, removed at exit.
struct SpoolState {
  std::filesystem::path folder;
  ~SpoolState() {
    std::error_code error;
    if (!folder.empty()) std::filesystem::remove_all(folder, error);
  }
};
SpoolState& spoolState() {
  static SpoolState state;
  return state;
}

std::optional<std::string> spoolCopy(const std::string& bytes, std::size_t index) {
  SpoolState& state = spoolState();
  if (state.folder.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lvn-input.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    state.folder = pattern;
  }
  const std::string path = (state.folder / (std::to_string(index) + ".ans")).string();
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  out.close();
  if (!out) return std::nullopt;
  return path;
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
                                   : lvn::isSceneFileName(entry.path().filename().string(), false);
        if (entry.is_regular_file(error) && wanted) {
          found.push_back(entry.path().string());
        }
      }
      if (error) {
        std::cerr << "lvn: " << argument << ": " << error.message() << "\n";
        return false;
      }
      if (found.empty()) {
        std::cerr << "lvn: " << argument << ": holds no " << (asPack ? ".ans" : "art")
                  << " files\n";
        return false;
      }
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
      continue;
    }
    if (!asPack) {
      files.push_back(argument);  // read, and refused past the bound, with the scene loaders
      continue;
    }
    // The menu's viewer reads the file by name, maybe more than once: the bound is checked
    // here, and a device or pipe is read once into a private copy.
    std::string bytes;
    if (const int failure = lvn::readBoundedFile(argument, bytes)) {
      std::cerr << "lvn: " << lvn::describeFileError(argument, failure) << "\n";
      return false;
    }
    if (argument != "-" && fs::is_regular_file(argument, error)) {
      files.push_back(argument);
      continue;
    }
    const std::optional<std::string> copy = spoolCopy(bytes, files.size());
    if (!copy) {
      std::cerr << "lvn: " << argument << ": no private copy could be made\n";
      return false;
    }
    files.push_back(*copy);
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
            const std::vector<lvn::ScenePiece>& pieces, int sceneRows, bool asPack) {
  lvn::resetProgramState();
  RestoreGuard guard(frontEnd);
  try {
    lvn::attachFrontEnd(&frontEnd);
    if (!asPack) lvn::shell().droppedFileViewer = lvn::droppedSceneViewer(frontEnd, sceneRows);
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
#ifdef LVN_WINDOW_PROGRAM
    if (reason == lvn::kWindowClosedReason) return 0;  // as leaving the main menu
#endif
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
  const lvn::ParsedOptions parsed(std::vector<std::string>(argv + 1, argv + argc), kOptions);
  if (parsed.has("help")) {
    std::cout << kUsage;
    return 0;
  }
  if (parsed.has("version")) {
    std::cout << lvn::versionLine("lvn") << "\n";
    return 0;
  }
  options.demo = parsed.has("demo");
  options.asPack = parsed.has("as-pack");
  // The last of --terminal, --window and --script wins, as it always has.
  for (const std::string& option : parsed.given()) {
    if (option == "terminal") options.display = Display::terminal;
    if (option == "window") options.display = Display::window;
    if (option == "script") options.display = Display::script;
  }
  if (const std::optional<std::string> scale = parsed.value("scale")) {
    if (scale->size() != 1 || (*scale)[0] < '1' || (*scale)[0] > '8') {
      throw lvn::UsageError{"--scale takes a whole number from 1 to 8"};
    }
    options.scale = (*scale)[0] - '0';
  }
  if (const std::optional<std::string> script = parsed.value("script"))
    options.scriptPath = *script;
  options.files = parsed.operands();
  if (options.demo && !options.files.empty()) {
    throw lvn::UsageError{"--demo opens the demo pack; it takes no files"};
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

// Whether chooseDisplay() will choose the window.
[[maybe_unused]] bool windowWanted(const Options& options) {
  if (options.display != Display::automatic) return options.display == Display::window;
  return isatty(STDOUT_FILENO) == 0 && haveDisplay();
}

std::unique_ptr<lvn::FrontEnd> makeFrontEnd(const Options& options) {
  switch (options.display) {
    case Display::script:
      return lvn::makeHeadlessFrontEnd(options.scriptPath);
#ifdef LVN_WINDOW_PROGRAM
    case Display::window:
      return lvn::makeWindowFrontEnd(options.scale);
#endif
    default:
      return lvn::makeTerminalFrontEnd();
  }
}

#ifndef LVN_WINDOW_PROGRAM
// lvn becomes the window program, with the same arguments and --window when the window was
// chosen for want of a terminal; returns only when it cannot.
int becomeWindowProgram(int argc, char** argv) {
  const auto program = lvn::findWindowProgram(lvn::currentExecutable());
  if (program.empty()) {
    std::cerr << "lvn: cannot open a window: " << lvn::kWindowProgramName << " is not installed ("
              << lvn::kWindowProgramDirectory << " beside the program's bin directory)\n";
    return kUsageStatus;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::find(args.begin(), args.end(), "--window") == args.end()) {
    args.insert(args.begin(), "--window");
  }
  const std::string problem = lvn::startWindowProgram(program, args);
  std::cerr << "lvn: " << problem << "\n";
  return kUsageStatus;
}
#endif

// The demo pack copied into a fresh directory that lvn runs in; false (and said why) when it
// cannot be.
bool enterDemoPack(std::optional<lvn::DemoDirectory>& demo) {
  const auto pack =
      lvn::findDemoPack(lvn::programForFiles(lvn::currentExecutable()), LVN_DEMO_FALLBACK);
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

int run(int argc, char** argv) {
  Options options;
  if (const std::optional<int> status = parseOptions(argc, argv, options)) return *status;
#ifndef LVN_WINDOW_PROGRAM
  // Before any file is read: a pipe can be read only once, by the window program.
  if (windowWanted(options)) return becomeWindowProgram(argc, argv);
#endif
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
  return runWith(*frontEnd, files, pieces, sceneRows, options.asPack);
}

}  // namespace

int main(int argc, char** argv) {
  return lvn::runMain(
      "lvn", [] { return std::string(kUsage); }, [&] { return run(argc, argv); });
}
