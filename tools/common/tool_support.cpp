#include "common/tool_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/version.h"
#include "pc/cp437.h"

namespace lvn::tools {

namespace {

std::string describeErrno(const std::string& path, int error) {
  return describeFileError(path, error);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string readWholeFile(const std::string& path) {
  std::string bytes;
  if (const int error = readBoundedFile(path, bytes)) {
    throw ToolError{describeErrno(path == "-" ? "standard input" : path, error)};
  }
  return bytes;
}

namespace {

constexpr int kMostSymlinks = 40;  // as the kernel allows in one path

void writeThroughDescriptor(const std::string& path, std::string_view bytes) {
  // A device, a FIFO or standard output: written straight into, as a shell's '>' does.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw ToolError{describeErrno(path, errno)};
  bool ok = writeAll(fd, bytes);
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) throw ToolError{describeErrno(path, error)};
}

// The path a symbolic link finally names, for a link whose target does not exist yet; the path
// itself when it is no link.
std::string finalLinkTarget(const std::string& path) {
  std::filesystem::path current(path);
  for (int hop = 0; hop < kMostSymlinks; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
      return current.string();
    }
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return current.string();
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  throw ToolError{describeErrno(path, ELOOP)};
}

// Writes a new regular file, or replaces one, through a temporary file in the same folder and a
// rename, so that a failure leaves the old file (or none) rather than part of the new one.
void replaceRegularFile(const std::string& path, const std::string& target, std::string_view bytes,
                        const struct stat* existing) {
  const std::filesystem::path where(target);
  const std::filesystem::path directory =
      where.has_parent_path() ? where.parent_path() : std::filesystem::path(".");
  // A char, not a one-character string, before '+': GCC 12's -O3 -Wrestrict (bug 105329).
  std::string temporary = (directory / ('.' + where.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) throw ToolError{describeErrno(path, errno)};
  // mkstemp makes the file private; give it the old file's mode, or the one a create would.
  if (existing != nullptr) {
    ::fchmod(fd, existing->st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  bool ok = writeAll(fd, bytes);
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    throw ToolError{describeErrno(path, error)};
  }
}

}  // namespace

void writeFileAtomically(const std::string& path, std::string_view bytes) {
  if (path == "-" || path == "/dev/stdout") {
    if (!writeAll(STDOUT_FILENO, bytes)) {
      throw ToolError{describeErrno("standard output", errno)};
    }
    return;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) throw ToolError{describeErrno(path, EISDIR)};
    if (!S_ISREG(status.st_mode)) return writeThroughDescriptor(path, bytes);
    // Through any symbolic links to the file they name, which is the one replaced.
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return replaceRegularFile(path, error ? path : target.string(), bytes, &status);
  }
  if (errno != ENOENT) throw ToolError{describeErrno(path, errno)};
  // A new file, or a link to one that does not exist yet: made where the link points.
  replaceRegularFile(path, finalLinkTarget(path), bytes, nullptr);
}

std::size_t utf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if ((next & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

namespace {

std::string json(std::string_view bytes, bool keepUtf8) {
  std::string out = "\"";
  while (!bytes.empty()) {
    const char c = bytes.front();
    const auto byte = static_cast<std::uint8_t>(c);
    std::size_t used = 1;
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else if (byte >= 0x80) {
      const std::size_t sequence = keepUtf8 ? utf8SequenceLength(bytes) : 0;
      if (sequence > 0) {
        out.append(bytes.substr(0, sequence));
        used = sequence;
      } else {
        out += cp437ToUtf8(byte);
      }
    } else {
      out += c;
    }
    bytes.remove_prefix(used);
  }
  return out + "\"";
}

}  // namespace

std::string jsonString(std::string_view bytes) {
  return json(bytes, false);
}

std::string jsonFileName(std::string_view name) {
  return json(name, true);
}

namespace {

const OptionRule kHelpOption{"help", 'h', false};

}  // namespace

std::string subcommandUsage(std::string_view program, const std::vector<Subcommand>& commands) {
  std::string text = "usage:\n";
  for (const Subcommand& command : commands) {
    text += "  " + std::string(program) + " " + std::string(command.name) + " " +
            std::string(command.usage) + "\n";
  }
  text += "  " + std::string(program) + " --help | --version\n";
  text += "\n";
  for (const Subcommand& command : commands) {
    text += std::string(command.name) + ":\n" + std::string(command.help) + "\n";
  }
  return text;
}

int runSubcommands(std::string_view program, const std::vector<Subcommand>& commands, int argc,
                   char** argv) {
  const auto usage = [&] { return subcommandUsage(program, commands); };
  return runMain(program, usage, [&]() -> int {
    if (argc < 2) throw UsageError{"no command"};
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
      std::cout << usage();
      return 0;
    }
    if (name == "--version" || name == "-V") {
      std::cout << versionLine(program) << "\n";
      return 0;
    }
    for (const Subcommand& command : commands) {
      if (command.name != name) continue;
      std::vector<OptionRule> rules = command.options;
      rules.push_back(kHelpOption);
      const ParsedOptions options(std::vector<std::string>(argv + 2, argv + argc), rules);
      if (options.has("help")) {
        std::cout << usage();
        return 0;
      }
      return command.run(options);
    }
    throw UsageError{"unknown command '" + std::string(name) + "'"};
  });
}

}  // namespace lvn::tools
