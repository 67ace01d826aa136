/*
 * Locates and starts the separate window program. findWindowProgram looks for an executable
 * lvn-window beside the running program, then in the prefix's libexec/lvn. programForFiles maps
 * the installed window program back to the prefix's bin/lvn, so both use the same installed files.
 * startWindowProgram replaces this process through execv.
 */
#include "app/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace lvn {

namespace fs = std::filesystem;

fs::path findWindowProgram(const fs::path& executable) {
  if (executable.empty()) return {};
  const fs::path folder = executable.parent_path();
  for (const fs::path& candidate :
       {folder / kWindowProgramName,
        folder.parent_path() / kWindowProgramDirectory / kWindowProgramName}) {
    // Only a candidate this process may execute is accepted; the first one that passes wins.
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

fs::path programForFiles(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  if (executable.filename() == kWindowProgramName &&
      folder == folder.parent_path().parent_path() / kWindowProgramDirectory) {
    return folder.parent_path().parent_path() / "bin" / "lvn";
  }
  return executable;
}

std::string startWindowProgram(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> strings{program.string()};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : strings) argv.push_back(text.data());
  argv.push_back(nullptr);
  // Output still buffered would be lost once execv replaces the process, so it is flushed first.
  std::cout.flush();
  std::cerr.flush();
  execv(program.c_str(), argv.data());
  return "cannot start " + program.string() + ": " + std::strerror(errno);
}

}  // namespace lvn
