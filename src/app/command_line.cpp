/*
 * Implements the shared command-line behaviour: getopt_long-style parsing into lists of given
 * names, values and operands; whole-file reading bounded by kMaxInputBytes with errno results; and
 * runMain, which turns what the body throws into exit statuses and then checks standard output. A
 * terminate handler uses the program name that runMain stores in one static state.
 */
#include "app/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

namespace lvn {

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;
constexpr int kUncaughtStatus = 2;

// The program named in the last-resort message: one per process, set by runMain.
struct LastResortState {
  std::string program = "lvn";
};
LastResortState& lastResortState() {
  static LastResortState state;
  return state;
}

// Rethrows the pointer to sort it by type. bad_alloc is caught before std::exception, which it
// derives from, so it reads "out of memory". A null pointer, as when terminate is called with no
// exception in flight, gets its own text.
std::string describeException(std::exception_ptr exception) {
  try {
    if (exception) std::rethrow_exception(exception);
    return "terminated without an exception";
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& error) {
    return error.what();
  } catch (const UsageError& error) {
    return error.what;
  } catch (const ToolError& error) {
    return error.what;
  } catch (...) {
    return "an unknown failure";
  }
}

[[noreturn]] void lastResort() {
  const std::string cause = describeException(std::current_exception());
  std::fprintf(stderr, "%s: %s\n", lastResortState().program.c_str(), cause.c_str());
  // _Exit skips destructors and atexit handlers, so nothing else runs after the message.
  std::_Exit(kUncaughtStatus);
}

}  // namespace

std::string describeFileError(const std::string& path, int error) {
  if (error == EFBIG) {
    // With the 64 MB bound, kMaxInputBytes >> 20 is 64: "f: longer than 64 MB, the most that is
    // read".
    return path + ": longer than " + std::to_string(kMaxInputBytes >> 20) +
           " MB, the most that is read";
  }
  return path + ": " + std::strerror(error);
}

int readBoundedFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat status {};
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (S_ISREG(status.st_mode) &&
             static_cast<std::uintmax_t>(status.st_size) > kMaxInputBytes) {
    error = EFBIG;
  } else {
    char chunk[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = errno;
        break;
      }
      if (got == 0) break;
      // The bound is checked before appending, so bytes never exceeds it: with 64 MB already held,
      // any further chunk gives EFBIG.
      if (bytes.size() + static_cast<std::size_t>(got) > kMaxInputBytes) {
        error = EFBIG;
        break;
      }
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
  }
  if (!standardInput) ::close(fd);
  // On any failure the caller gets an empty string, never a partial read.
  if (error != 0) bytes.clear();
  return error;
}

ParsedOptions::ParsedOptions(const std::vector<std::string>& args,
                             const std::vector<OptionRule>& rules) {
  // An exact name wins even when it is also a prefix of another name; otherwise the prefix must
  // fit only one rule. With scale and script, --sc is ambiguous and --sca means scale. "--=x"
  // gives an empty name and is refused.
  auto byName = [&](std::string_view name) -> const OptionRule& {
    if (name.empty()) throw UsageError{"unknown option '--='"};
    const OptionRule* found = nullptr;
    int matches = 0;
    for (const OptionRule& rule : rules) {
      if (rule.name == name) return rule;
      if (rule.name.starts_with(name)) {
        found = &rule;
        ++matches;
      }
    }
    if (matches > 1) throw UsageError{"option '--" + std::string(name) + "' is ambiguous"};
    if (found == nullptr) throw UsageError{"unknown option '--" + std::string(name) + "'"};
    return *found;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is shorter than two characters, so it stays an operand, as does everything after
    // "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands_.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg[1] == '-') {
      const std::size_t equals = arg.find('=');
      // Without '=', equals is npos and equals - 2 is still far past the end, so substr takes the
      // whole name.
      const OptionRule& rule = byName(std::string_view(arg).substr(2, equals - 2));
      const std::string shown = "--" + std::string(rule.name);
      if (!rule.takesValue) {
        if (equals != std::string::npos) {
          throw UsageError{"option '" + shown + "' takes no value"};
        }
        take(rule, std::nullopt);
      } else if (equals != std::string::npos) {
        take(rule, arg.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        take(rule, args[++i]);
      } else {
        throw UsageError{"option '" + shown + "' needs a value"};
      }
    } else {
      // Letters are taken one by one, so -hV gives help and then version. A letter that takes a
      // value consumes the rest of the argument, or else the next argument, and ends the cluster.
      for (std::size_t j = 1; j < arg.size(); ++j) {
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : rules) {
          if (candidate.letter != 0 && candidate.letter == arg[j]) rule = &candidate;
        }
        if (rule == nullptr) throw UsageError{"unknown option '-" + std::string(1, arg[j]) + "'"};
        if (!rule->takesValue) {
          take(*rule, std::nullopt);
          continue;
        }
        if (j + 1 < arg.size()) {
          take(*rule, arg.substr(j + 1));
        } else if (i + 1 < args.size()) {
          take(*rule, args[++i]);
        } else {
          throw UsageError{"option '-" + std::string(1, arg[j]) + "' needs a value"};
        }
        break;
      }
    }
  }
}

// given_ records every occurrence, including value options; values_ holds only those given a
// value, so has() and value() read separate lists.
void ParsedOptions::take(const OptionRule& rule, std::optional<std::string> value) {
  given_.emplace_back(rule.name);
  if (value) values_.emplace_back(std::string(rule.name), std::move(*value));
}

bool ParsedOptions::has(std::string_view name) const {
  for (const std::string& option : given_) {
    if (option == name) return true;
  }
  return false;
}

std::optional<std::string> ParsedOptions::value(std::string_view name) const {
  std::optional<std::string> result;
  for (const auto& [option, value] : values_) {
    if (option == name) result = value;
  }
  return result;
}

bool finishStandardOutput(std::string_view program) {
  // The stream's own flush may be the one that fails; its errno is kept.
  errno = 0;
  std::cout.flush();
  int error = errno;
  const bool flushFailed = std::fflush(stdout) != 0;
  if (error == 0) error = errno;
  const bool failed = flushFailed || std::ferror(stdout) != 0 || !std::cout;
  if (!failed) return true;
  std::clearerr(stdout);
  std::cout.clear();
  if (error == EPIPE) return false;  // the reader is gone: nothing to tell it
  std::cerr << program
            << ": standard output: " << (error != 0 ? std::strerror(error) : "write error") << "\n";
  return false;
}

int runMain(std::string_view program, const std::function<std::string()>& usage,
            const std::function<int()>& body) {
#ifdef SIGPIPE
  // A closed pipe ends the program quietly, as it ends `cat`, whatever the parent ignored.
  std::signal(SIGPIPE, SIG_DFL);
#endif
  // The name is stored before the terminate handler is installed, so an exception escaping from
  // body is reported under this program's name.
  lastResortState().program = std::string(program);
  std::set_terminate(&lastResort);
  int status = 0;
  try {
    status = body();
  } catch (const UsageError& error) {
    std::cerr << program << ": " << error.what << "\n" << usage();
    status = kUsageStatus;
  } catch (const ToolError& error) {
    std::cerr << program << ": " << error.what << "\n";
    status = kFailureStatus;
  } catch (...) {
    std::cerr << program << ": " << describeException(std::current_exception()) << "\n";
    status = kUncaughtStatus;
  }
  // A failed flush only turns a status of 0 into 1; a status already set by the body or by a
  // caught error is kept.
  if (!finishStandardOutput(program) && status == 0) status = kFailureStatus;
  return status;
}

}  // namespace lvn
