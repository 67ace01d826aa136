// lvn-render: loads an ANSI file with the viewer's own loader and writes the document it gives,
// as raw rows or as ANSI text for today's terminals.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "ansi/document.h"
#include "ansi/document_export.h"
#include "platform/runtime_error.h"
#include "platform/version.h"

namespace {

constexpr std::string_view kUsage =
    "usage: lvn-render FILE [--format bin|ans] [-o OUT] [--colors 16|24] [--bright]\n"
    "\n"
    "Loads FILE as the menu's viewer would and writes rows 1 to the last row of the document.\n"
    "  --format bin   160 bytes a row (character, attribute), as in video memory\n"
    "  --format ans   ANSI text for today's terminals, CP437 shown as UTF-8 (the default)\n"
    "  --colors 24    24-bit colour from the VGA's power-on palette (the default)\n"
    "  --colors 16    the 16 standard terminal colours\n"
    "  --bright       show attribute bit 7 as a bright background instead of blinking\n"
    "  -o OUT         write to OUT; '-' or no -o writes to standard output\n"
    "  --version      show the version and exit\n";

int usageError(std::string_view problem) {
  std::cerr << "lvn-render: " << problem << "\n" << kUsage;
  return 2;
}

bool writeAll(std::FILE* file, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  std::string output = "-";
  std::string format = "ans";
  lvn::AnsiExportOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view name, std::string& into) {
      if (arg == name) {
        if (i + 1 >= argc) return false;
        into = argv[++i];
        return true;
      }
      into = std::string(arg.substr(name.size() + 1));
      return true;
    };
    auto isOption = [&](std::string_view name) {
      return arg == name || (arg.size() > name.size() &&
                             arg.substr(0, name.size() + 1) == std::string(name) + "=");
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--version") {
      std::cout << lvn::versionLine("lvn-render") << "\n";
      return 0;
    } else if (isOption("--format")) {
      if (!value("--format", format)) return usageError("--format needs a value");
      if (format != "bin" && format != "ans") return usageError("unknown format: " + format);
    } else if (isOption("--colors")) {
      std::string colors;
      if (!value("--colors", colors)) return usageError("--colors needs a value");
      if (colors != "16" && colors != "24") return usageError("--colors takes 16 or 24");
      options.trueColor = colors == "24";
    } else if (arg == "--bright") {
      options.blinkAsBlinking = false;
    } else if (arg == "-o") {
      if (i + 1 >= argc) return usageError("-o needs a file name");
      output = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usageError("unknown option: " + std::string(arg));
    } else if (input.empty()) {
      input = arg;
    } else {
      return usageError("more than one input file");
    }
  }
  if (input.empty()) return usageError("no input file");

  std::string bytes;
  try {
    if (!lvn::loadAnsiFile(input)) {
      std::cerr << "lvn-render: cannot read " << input << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    bytes = format == "bin" ? lvn::exportDocumentBin() : lvn::exportDocumentAnsi(options);
    lvn::releaseDocument();
  } catch (const lvn::RuntimeErrorReport& report) {
    std::cerr << "lvn-render: cannot read " << input << ": " << report.message() << "\n";
    return 1;
  }

  if (output == "-") {
    if (!writeAll(stdout, bytes) || std::fflush(stdout) != 0) {
      std::cerr << "lvn-render: cannot write standard output: " << std::strerror(errno) << "\n";
      return 1;
    }
    return 0;
  }
  std::FILE* file = std::fopen(output.c_str(), "wb");
  if (file == nullptr || !writeAll(file, bytes) || std::fclose(file) != 0) {
    std::cerr << "lvn-render: cannot write " << output << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}
