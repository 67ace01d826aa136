// lvn-pack: works on the content file. `extract` writes one section exactly as the menu's work
// file would hold it, using the menu's own content-file operations.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/content_file.h"
#include "platform/runtime_error.h"
#include "platform/version.h"

namespace {

constexpr std::string_view kUsage =
    "usage: lvn-pack extract LVN_DAT N [-o OUT]\n"
    "\n"
    "  extract   writes section N (1 to 255) of the content file LVN_DAT as the menu's work\n"
    "            file would hold it: lines cut to 80 characters, CR LF line ends, the\n"
    "            separator line included. '-o -' or no -o writes to standard output.\n"
    "  --version shows the version and exits\n";

int usageError(std::string_view problem) {
  std::cerr << "lvn-pack: " << problem << "\n" << kUsage;
  return 2;
}

// A private directory for the work file, removed again on every way out.
class WorkDirectory {
 public:
  WorkDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lvn-pack-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~WorkDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

bool parseSectionNumber(std::string_view text, int& section) {
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 255) return false;
  section = value;
  return true;
}

int extractCommand(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string output = "-";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 >= args.size()) return usageError("-o needs a file name");
      output = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return usageError("unknown option: " + args[i]);
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return usageError("extract takes LVN_DAT and N");
  int section = 0;
  if (!parseSectionNumber(positional[1], section)) {
    return usageError("N must be a section number from 1 to 255, not " + positional[1]);
  }
  const std::string& contentPath = positional[0];

  WorkDirectory work;
  if (work.path().empty()) {
    std::cerr << "lvn-pack: cannot create a work directory: " << std::strerror(errno) << "\n";
    return 1;
  }
  const std::string extractPath = (work.path() / lvn::kExtractFileName).string();
  std::string bytes;
  try {
    lvn::resetContentFileState();
    lvn::openContentFile(contentPath);
    lvn::extractAnsiSection(section, extractPath);
    std::ifstream in(extractPath, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read back the extracted section");
  } catch (const lvn::RuntimeErrorReport& report) {
    std::cerr << "lvn-pack: " << report.message() << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "lvn-pack: " << error.what() << "\n";
    return 1;
  }
  if (bytes.empty()) {
    std::cerr << "lvn-pack: " << contentPath << " has no section " << section << "\n";
    return 1;
  }
  if (bytes.size() < 3 || bytes.compare(bytes.size() - 3, 3, "\xF8\r\n") != 0 ||
      (bytes.size() > 3 && bytes[bytes.size() - 4] != '\n')) {
    std::cerr << "lvn-pack: warning: section " << section
              << " ends at the end of the file without its separator line\n";
  }

  std::FILE* file = output == "-" ? stdout : std::fopen(output.c_str(), "wb");
  bool written =
      file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = (file == stdout ? std::fflush(file) == 0 : file != nullptr && std::fclose(file) == 0) &&
            written;
  if (!written) {
    std::cerr << "lvn-pack: cannot write " << (output == "-" ? "standard output" : output) << ": "
              << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usageError("no command");
  const std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "--version") {
    std::cout << lvn::versionLine("lvn-pack") << "\n";
    return 0;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "extract") return extractCommand(args);
  // build, list and check are to come.
  return usageError("unknown command: " + std::string(command));
}
