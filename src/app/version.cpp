/*
 * Builds the version line from the program name and the built-in version, adding the commit only
 * when LVN_COMMIT is non-empty.
 */
#include "app/version.h"

#include "lvn_commit.h"

namespace lvn {

std::string versionLine(std::string_view program) {
  std::string line(program);
  line += " " LVN_VERSION;
  constexpr std::string_view kCommit = LVN_COMMIT;
  if (!kCommit.empty()) {
    line += " (commit ";
    line += kCommit;
    line += ")";
  }
  return line;
}

}  // namespace lvn
