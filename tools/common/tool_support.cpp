#include "common/tool_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/version.h"
#include "pc/cp437.h"

namespace lvn::tools {

namespace {

std::string describeErrno(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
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
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw ToolError{"cannot read " + describeErrno(path, errno)};
  std::string bytes;
  char chunk[64 * 1024];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) throw ToolError{"cannot read " + describeErrno(path, error)};
  return bytes;
}

void writeFileAtomically(const std::string& path, std::string_view bytes) {
  if (path == "-") {
    if (!writeAll(STDOUT_FILENO, bytes)) {
      throw ToolError{"cannot write standard output: " + std::string(std::strerror(errno))};
    }
    return;
  }
  const std::filesystem::path target(path);
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // A char, not a one-character string, before '+': GCC 12's -O3 -Wrestrict (bug 105329).
  std::string temporary = (directory / ('.' + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  if (fd < 0) throw ToolError{"cannot write " + describeErrno(path, errno)};
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  bool ok = writeAll(fd, bytes);
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    throw ToolError{"cannot write " + describeErrno(path, error)};
  }
}

std::string jsonString(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else if (byte >= 0x80) {
      out += cp437ToUtf8(byte);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool Arguments::flag(std::string_view name) {
  for (auto it = args_.begin(); it != args_.end(); ++it) {
    if (*it == "--") break;
    if (*it == name) {
      args_.erase(it);
      return true;
    }
  }
  return false;
}

std::optional<std::string> Arguments::value(std::string_view name) {
  for (auto it = args_.begin(); it != args_.end(); ++it) {
    if (*it == "--") break;
    if (*it == name) {
      if (it + 1 == args_.end()) throw UsageError{std::string(name) + " needs a value"};
      std::string result = *(it + 1);
      args_.erase(it, it + 2);
      return result;
    }
    if (it->size() > name.size() && it->compare(0, name.size(), name) == 0 &&
        (*it)[name.size()] == '=') {
      std::string result = it->substr(name.size() + 1);
      args_.erase(it);
      return result;
    }
  }
  return std::nullopt;
}

std::vector<std::string> Arguments::positional() const {
  std::vector<std::string> result;
  bool optionsEnded = false;
  for (const std::string& arg : args_) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option: " + arg};
    } else {
      result.push_back(arg);
    }
  }
  return result;
}

namespace {

std::string usageText(std::string_view program, const std::vector<Subcommand>& commands) {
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

}  // namespace

int runSubcommands(std::string_view program, const std::vector<Subcommand>& commands, int argc,
                   char** argv) {
  const std::string prefix = std::string(program) + ": ";
  auto usageError = [&](const std::string& problem) {
    std::cerr << prefix << problem << "\n" << usageText(program, commands);
    return 2;
  };
  if (argc < 2) return usageError("no command");
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    std::cout << usageText(program, commands);
    return 0;
  }
  if (name == "--version") {
    std::cout << versionLine(program) << "\n";
    return 0;
  }
  for (const Subcommand& command : commands) {
    if (command.name != name) continue;
    Arguments args(std::vector<std::string>(argv + 2, argv + argc));
    try {
      return command.run(args);
    } catch (const UsageError& error) {
      return usageError(error.what);
    } catch (const ToolError& error) {
      std::cerr << prefix << error.what << "\n";
      return 1;
    }
  }
  return usageError("unknown command: " + std::string(name));
}

}  // namespace lvn::tools
