// lvn-render: loads an ANSI file with the viewer's own loader and writes the document it gives,
// as raw rows or as ANSI text for today's terminals.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ansi/document.h"
#include "ansi/document_export.h"
#include "ansi/document_picture.h"
#include "platform/png/png_image.h"
#include "platform/runtime_error.h"

namespace {

constexpr std::string_view kUsage =
    "usage: lvn-render FILE [--format bin|ans|png] [-o OUT] [--colors 16|24] [--bright]\n"
    "                  [--palette normal|gray] [--plain] [--no-ninth-column] [--scale N]\n"
    "\n"
    "Loads FILE as the menu's viewer would and writes rows 1 to the last row of the document.\n"
    "  --format bin   160 bytes a row (character, attribute), as in video memory\n"
    "  --format ans   ANSI text for today's terminals, CP437 shown as UTF-8 (the default)\n"
    "  --format png   the picture a VGA shows: 720 pixels wide, 16 a row, blinking cells shown\n"
    "  --colors 24    24-bit colour from the VGA's power-on palette (the default)\n"
    "  --colors 16    the 16 standard terminal colours\n"
    "  --bright       show attribute bit 7 as a bright background instead of blinking\n"
    "  --palette gray (png) the viewer's gray palette\n"
    "  --plain        (png) the viewer's plain mode: light gray on black\n"
    "  --no-ninth-column  (png) 8-pixel cells, 640 pixels wide\n"
    "  --scale N      (png) each pixel as N x N, N from 1 to 8\n"
    "  -o OUT         write to OUT; '-' or no -o writes to standard output\n";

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
  lvn::DocumentPictureOptions picture;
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
    } else if (isOption("--format")) {
      if (!value("--format", format)) return usageError("--format needs a value");
      if (format != "bin" && format != "ans" && format != "png") {
        return usageError("unknown format: " + format);
      }
    } else if (isOption("--colors")) {
      std::string colors;
      if (!value("--colors", colors)) return usageError("--colors needs a value");
      if (colors != "16" && colors != "24") return usageError("--colors takes 16 or 24");
      options.trueColor = colors == "24";
    } else if (arg == "--bright") {
      options.blinkAsBlinking = false;
      picture.blinkAsBlinking = false;
    } else if (isOption("--palette")) {
      std::string palette;
      if (!value("--palette", palette)) return usageError("--palette needs a value");
      if (palette != "normal" && palette != "gray") {
        return usageError("--palette takes normal or gray");
      }
      picture.gray = palette == "gray";
    } else if (arg == "--plain") {
      picture.plain = true;
    } else if (arg == "--no-ninth-column") {
      picture.ninthColumn = false;
    } else if (isOption("--scale")) {
      std::string scale;
      if (!value("--scale", scale)) return usageError("--scale needs a value");
      if (scale.size() != 1 || scale[0] < '1' || scale[0] > '8') {
        return usageError("--scale takes a whole number from 1 to 8");
      }
      picture.scale = scale[0] - '0';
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

  if (format == "png" && output == "-" && isatty(STDOUT_FILENO) != 0) {
    return usageError("a PNG is not written to a terminal; use -o FILE.png or a pipe");
  }
  std::string bytes;
  lvn::RgbImage image;
  try {
    if (!lvn::loadAnsiFile(input)) {
      std::cerr << "lvn-render: cannot read " << input << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    if (format == "png") {
      image = lvn::documentPicture(picture);
    } else {
      bytes = format == "bin" ? lvn::exportDocumentBin() : lvn::exportDocumentAnsi(options);
    }
    lvn::releaseDocument();
  } catch (const lvn::RuntimeErrorReport& report) {
    std::cerr << "lvn-render: cannot read " << input << ": " << report.message() << "\n";
    return 1;
  }

  if (format == "png") {
    try {
      lvn::writePng(image, output);
    } catch (const std::runtime_error& error) {
      std::cerr << "lvn-render: " << error.what() << "\n";
      return 1;
    }
    return 0;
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
