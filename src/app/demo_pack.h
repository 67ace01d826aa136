// The demo pack for `lvn --demo`: where it is, and a private directory to run it in, so that
// the work file is never written beside the installed pack or into the user's directory.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace lvn {

inline constexpr char kDemoPackDirectory[] = "share/lvn/demo";

// The demo's lvn.dat: installed as <prefix>/share/lvn/demo beside <prefix>/bin/EXECUTABLE,
// else in fallbackDirectory (the source tree's demo/ for a program run from its build tree).
// Empty when neither holds one.
std::filesystem::path findDemoPack(const std::filesystem::path& executable,
                                   const std::filesystem::path& fallbackDirectory);

// The running program's own file, or empty when the system does not say.
std::filesystem::path currentExecutable();

// A fresh directory under the temporary folder holding a copy of a content file, made the
// current directory while the object lives. It is removed when the object goes, and also when
// the process dies of a signal: a small watcher process removes it once the program is gone.
class DemoDirectory {
 public:
  // Throws std::runtime_error, with the reason, when the directory cannot be set up.
  explicit DemoDirectory(const std::filesystem::path& contentFile);
  ~DemoDirectory();
  DemoDirectory(const DemoDirectory&) = delete;
  DemoDirectory& operator=(const DemoDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  void startWatcher();

  std::filesystem::path path_;
  int previousDirectory_ = -1;
  int watcherPipe_ = -1;
  pid_t watcher_ = -1;
};

}  // namespace lvn
