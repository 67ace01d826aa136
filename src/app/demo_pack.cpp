#include "app/demo_pack.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "program/content/content_file.h"

namespace lvn {

namespace fs = std::filesystem;

fs::path findDemoPack(const fs::path& executable, const fs::path& fallbackDirectory) {
  std::error_code error;
  if (!executable.empty()) {
    const fs::path installed =
        executable.parent_path().parent_path() / kDemoPackDirectory / kContentFileName;
    if (fs::is_regular_file(installed, error)) return installed;
  }
  if (!fallbackDirectory.empty()) {
    const fs::path bundled = fallbackDirectory / kContentFileName;
    if (fs::is_regular_file(bundled, error)) return bundled;
  }
  return {};
}

fs::path currentExecutable() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : path;
}

DemoDirectory::DemoDirectory(const fs::path& contentFile) {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "lvn-demo-XXXXXX").string();
  if (error || mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary directory: " +
                             (error ? error.message() : std::string(std::strerror(errno))));
  }
  path_ = pattern;
  startWatcher();
  auto fail = [&](const std::string& what, const std::string& reason) {
    fs::remove_all(path_, error);
    if (watcherPipe_ >= 0) ::close(watcherPipe_);
    if (watcher_ > 0) ::waitpid(watcher_, nullptr, 0);
    throw std::runtime_error(what + ": " + reason);
  };
  const fs::path copy = path_ / kContentFileName;
  if (!fs::copy_file(contentFile, copy, error)) {
    fail("cannot copy " + contentFile.string(), error.message());
  }
  // An installed pack is read-only; the copy belongs to the user like any pack of their own.
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                  error);
  previousDirectory_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (::chdir(path_.c_str()) != 0) fail("cannot enter " + path_.string(), std::strerror(errno));
}

DemoDirectory::~DemoDirectory() {
  // Back to where the program started, or to "/" should that have gone meanwhile.
  const bool back = previousDirectory_ >= 0 && ::fchdir(previousDirectory_) == 0;
  if (previousDirectory_ >= 0) ::close(previousDirectory_);
  if (!back && ::chdir("/") != 0) {
    // The removal below does not depend on the current directory.
  }
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  if (watcherPipe_ >= 0) ::close(watcherPipe_);
  if (watcher_ > 0) ::waitpid(watcher_, nullptr, 0);
}

// The watcher holds the read end of a pipe whose write end only this process has: the read
// returns when this process ends, however it ends. It runs in a session of its own so the
// terminal's signals do not reach it, and holds none of the program's output open.
void DemoDirectory::startWatcher() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;  // without a watcher, the destructor still cleans
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return;
  }
  if (child == 0) {
    ::close(ends[1]);
    ::setsid();
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    char byte;
    while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
    }
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    ::_exit(0);
  }
  ::close(ends[0]);
  watcherPipe_ = ends[1];
  watcher_ = child;
}

}  // namespace lvn
