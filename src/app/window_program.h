// The window is drawn by a program of its own, lvn-window (lvn with SDL2 linked in), which lvn
// becomes when a window is asked for: the terminal and script paths then start without loading
// SDL2 and the fifty-odd libraries it brings.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lvn {

inline constexpr char kWindowProgramName[] = "lvn-window";
// Where the window program is installed, relative to the prefix (beside bin/).
inline constexpr char kWindowProgramDirectory[] = "libexec/lvn";

// The window program for a program at `executable`: beside it (the build tree), else in
// <prefix>/libexec/lvn beside <prefix>/bin. Empty when neither holds one.
std::filesystem::path findWindowProgram(const std::filesystem::path& executable);

// The program whose installed files (the demo pack) a program at `executable` uses: the window
// program in <prefix>/libexec/lvn stands for <prefix>/bin/lvn; any other for itself.
std::filesystem::path programForFiles(const std::filesystem::path& executable);

// Replaces this process by `program` with the arguments `args` (without the program's name).
// Returns only when that fails, with the reason.
std::string startWindowProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& args);

}  // namespace lvn
