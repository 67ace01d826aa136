// Where the benchmarks find the corpus of real art (shared/corpus beside the source tree),
// wherever the build folder is: $LVN_CORPUS_DIR when set, else shared/corpus in the source
// tree's parent folders, else in the parent folders of the benchmark program itself.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace lvn::bench {

inline std::filesystem::path corpusDirectory() {
  namespace fs = std::filesystem;
  if (const char* given = std::getenv("LVN_CORPUS_DIR"); given != nullptr && *given != '\0') {
    return given;
  }
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  for (const fs::path& start : {fs::path(LVN_SOURCE_DIR), program.parent_path()}) {
    for (fs::path folder = start; !folder.empty(); folder = folder.parent_path()) {
      const fs::path candidate = folder / "shared" / "corpus";
      if (fs::is_directory(candidate / "ansi", error)) return candidate;
      if (folder == folder.parent_path()) break;
    }
  }
  return fs::path(LVN_SOURCE_DIR).parent_path() / "shared" / "corpus";
}

}  // namespace lvn::bench
