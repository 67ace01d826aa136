// lvn-render: loads ANSI files with the viewer's own loader and writes the documents they give,
// one file or many in one run, in any of the formats of the table below.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.h"
#include "common/tool_support.h"
#include "pc/runtime_error.h"
#include "picture/png/png_image.h"
#include "program/ansi/document.h"
#include "scene/document_export.h"
#include "scene/document_html.h"
#include "scene/document_picture.h"
#include "scene/sauce.h"

namespace {

namespace fs = std::filesystem;
using lvn::tools::ToolError;
using lvn::tools::UsageError;

constexpr int kMaxJobs = 64;

// What every format may use besides the loaded document.
struct RenderInput {
  std::string path;
  const std::optional<lvn::SauceRecord>* sauce;
  bool brightBackgrounds;  // bit 7 as bright backgrounds rather than blinking
  bool trueColor;
  const lvn::DocumentPictureOptions* picture;  // png
};

struct Format {
  std::string_view name;
  std::string_view extension;  // of batch outputs, beside the input's own name
  std::string_view help;
  std::function<std::string(const RenderInput&)> render;
};

const std::vector<Format>& formats() {
  static const std::vector<Format> table = {
      {"ans", ".utf8.ans", "ANSI text for today's terminals, CP437 as UTF-8 (the default)",
       [](const RenderInput& input) {
         lvn::AnsiExportOptions options;
         options.trueColor = input.trueColor;
         options.blinkAsBlinking = !input.brightBackgrounds;
         return lvn::exportDocumentAnsi(options);
       }},
      {"bin", ".bin", "160 bytes a row (character, attribute), as in video memory",
       [](const RenderInput&) { return lvn::exportDocumentBin(); }},
      {"html", ".html", "one self-contained web page, blinking as the VGA blinks",
       [](const RenderInput& input) {
         lvn::HtmlExportOptions options;
         options.brightBackgrounds = input.brightBackgrounds;
         options.title = *input.sauce && !(*input.sauce)->title.empty()
                             ? (*input.sauce)->title
                             : fs::path(input.path).filename().string();
         return lvn::exportDocumentHtml(options);
       }},
      {"png", ".png", "the picture a VGA shows: 9 x 16 pixel cells, blinking cells shown",
       [](const RenderInput& input) {
         lvn::DocumentPictureOptions options = *input.picture;
         options.blinkAsBlinking = !input.brightBackgrounds;
         try {
           return lvn::encodePng(lvn::documentPictureLines(options));
         } catch (const std::runtime_error& error) {
           throw ToolError{"cannot render " + input.path + ": " + error.what()};
         }
       }},
  };
  return table;
}

std::string usage() {
  std::string text =
      "usage: lvn-render FILE... [--format FORMAT] [-o OUT | -o DIR/] [-j N]\n"
      "                  [--colors 16|24] [--blink | --bright]\n"
      "       lvn-render --info FILE...\n"
      "       lvn-render --help | --version\n"
      "\n"
      "Loads each FILE as the menu's viewer would and writes rows 1 to the last row of the\n"
      "document. One FILE goes to OUT or standard output; with -o DIR/ (or several files)\n"
      "each FILE goes to DIR/NAME plus the format's extension. A file that fails is reported\n"
      "and skipped; the status is 1 when any failed.\n";
  for (const Format& format : formats()) {
    text += "  --format " + std::string(format.name) + std::string(6 - format.name.size(), ' ') +
            std::string(format.help) + "\n";
  }
  text +=
      "  --colors 24    24-bit colour from the VGA's power-on palette (the default)\n"
      "  --colors 16    the 16 standard terminal colours (ans)\n"
      "  --blink        show attribute bit 7 as blinking, whatever the file's SAUCE says\n"
      "  --bright       show attribute bit 7 as a bright background, whatever SAUCE says;\n"
      "                 without either, SAUCE's iCE-colours flag chooses bright backgrounds\n"
      "  --palette gray (png) the viewer's gray palette\n"
      "  --plain        (png) the viewer's plain mode: light gray on black\n"
      "  --no-ninth-column  (png) 8-pixel cells, 640 pixels wide\n"
      "  --scale N      (png) each pixel as N x N, N from 1 to 8\n"
      "  -j N           render in N processes at once\n"
      "  --info         print each file's SAUCE title, author, group, date and flags\n";
  return text;
}

int usageError(const std::string& problem) {
  std::cerr << "lvn-render: " << problem << "\n" << usage();
  return 2;
}

struct Job {
  const Format* format = nullptr;
  std::optional<bool> bright;  // set by --blink or --bright
  bool trueColor = true;
  lvn::DocumentPictureOptions picture;
};

// Renders one file; a failure is reported and gives false.
bool renderOne(const Job& job, const std::string& input, const std::string& output) {
  try {
    const std::string bytes = lvn::tools::readWholeFile(input);
    const std::optional<lvn::SauceRecord> sauce = lvn::readSauce(bytes);
    std::string rendered;
    try {
      lvn::loadAnsiText(bytes);
      const RenderInput renderInput{input, &sauce, job.bright.value_or(sauce && sauce->iceColors()),
                                    job.trueColor, &job.picture};
      rendered = job.format->render(renderInput);
      lvn::releaseDocument();
    } catch (const lvn::RuntimeErrorReport& report) {
      lvn::releaseDocument();
      throw ToolError{"cannot render " + input + ": " + report.message()};
    }
    lvn::tools::writeFileAtomically(output, rendered);
    return true;
  } catch (const ToolError& error) {
    std::cerr << "lvn-render: " << error.what << "\n";
    return false;
  }
}

int printInfo(const std::vector<std::string>& inputs) {
  int status = 0;
  for (const std::string& input : inputs) {
    try {
      const std::string bytes = lvn::tools::readWholeFile(input);
      const std::optional<lvn::SauceRecord> sauce = lvn::readSauce(bytes);
      // A char, not a one-character string, before '+': GCC 12's -O3 -Wrestrict (bug 105329).
      std::cout << input
                << (sauce ? '\n' + lvn::describeSauce(*sauce) : std::string(": no SAUCE record\n"));
    } catch (const ToolError& error) {
      std::cerr << "lvn-render: " << error.what << "\n";
      status = 1;
    }
  }
  std::cout.flush();
  return status;
}

// Renders inputs[i] for every i with i % jobs == worker; false when any failed.
bool renderShare(const Job& job, const std::vector<std::string>& inputs,
                 const std::vector<std::string>& outputs, int jobs, int worker) {
  bool allDone = true;
  for (std::size_t i = static_cast<std::size_t>(worker); i < inputs.size();
       i += static_cast<std::size_t>(jobs)) {
    if (outputs[i].empty()) {
      allDone = false;
      continue;
    }
    allDone = renderOne(job, inputs[i], outputs[i]) && allDone;
  }
  return allDone;
}

// The document store is one per process, so parallel work runs in child processes.
bool renderAll(const Job& job, const std::vector<std::string>& inputs,
               const std::vector<std::string>& outputs, int jobs) {
  if (jobs <= 1 || inputs.size() <= 1) return renderShare(job, inputs, outputs, 1, 0);
  std::cout.flush();
  std::cerr.flush();
  std::vector<pid_t> children;
  bool allDone = true;
  for (int worker = 0; worker < jobs; ++worker) {
    const pid_t child = fork();
    if (child == 0) _exit(renderShare(job, inputs, outputs, jobs, worker) ? 0 : 1);
    if (child < 0) {
      // No more processes: this one does the share itself.
      allDone = renderShare(job, inputs, outputs, jobs, worker) && allDone;
    } else {
      children.push_back(child);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    allDone = allDone && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return allDone;
}

int run(int argc, char** argv) {
  lvn::tools::Arguments args(std::vector<std::string>(argv + 1, argv + argc));
  if (args.flag("--help") || args.flag("-h")) {
    std::cout << usage();
    return 0;
  }
  if (args.flag("--version")) {
    std::cout << lvn::versionLine("lvn-render") << "\n";
    return 0;
  }
  const bool info = args.flag("--info");
  Job job;
  const std::string formatName = args.value("--format").value_or("ans");
  for (const Format& format : formats()) {
    if (format.name == formatName) job.format = &format;
  }
  if (job.format == nullptr) throw UsageError{"unknown format: " + formatName};
  const std::string colors = args.value("--colors").value_or("24");
  if (colors != "16" && colors != "24") throw UsageError{"--colors takes 16 or 24"};
  job.trueColor = colors == "24";
  const bool blink = args.flag("--blink");
  const bool bright = args.flag("--bright");
  if (blink && bright) throw UsageError{"--blink and --bright exclude each other"};
  if (blink || bright) job.bright = bright;
  if (const std::optional<std::string> palette = args.value("--palette")) {
    if (*palette != "normal" && *palette != "gray") {
      throw UsageError{"--palette takes normal or gray"};
    }
    job.picture.gray = *palette == "gray";
  }
  job.picture.plain = args.flag("--plain");
  job.picture.ninthColumn = !args.flag("--no-ninth-column");
  if (const std::optional<std::string> scale = args.value("--scale")) {
    if (scale->size() != 1 || (*scale)[0] < '1' || (*scale)[0] > '8') {
      throw UsageError{"--scale takes a whole number from 1 to 8"};
    }
    job.picture.scale = (*scale)[0] - '0';
  }
  int jobs = 1;
  if (const std::optional<std::string> value = args.value("-j")) {
    try {
      std::size_t used = 0;
      jobs = std::stoi(*value, &used);
      if (used != value->size()) throw std::invalid_argument("trailing");
    } catch (const std::exception&) {
      jobs = 0;
    }
    if (jobs < 1 || jobs > kMaxJobs) throw UsageError{"-j takes a number from 1 to 64"};
  }
  const std::optional<std::string> output = args.value("-o");
  const std::vector<std::string> inputs = args.positional();
  if (inputs.empty()) throw UsageError{"no input file"};
  if (info) return printInfo(inputs);

  std::error_code error;
  const bool toDirectory = output && (output->back() == '/' || fs::is_directory(*output, error));
  if (!toDirectory) {
    if (inputs.size() > 1) throw UsageError{"several files need -o DIR/"};
    if (job.format->name == "png" && output.value_or("-") == "-" && isatty(STDOUT_FILENO) != 0) {
      throw UsageError{"a PNG is not written to a terminal; use -o FILE.png or a pipe"};
    }
    return renderOne(job, inputs[0], output.value_or("-")) ? 0 : 1;
  }
  fs::create_directories(*output, error);
  if (!fs::is_directory(*output, error)) {
    throw ToolError{"cannot write to " + *output + ": not a folder that can be made"};
  }
  // Outputs are named after their inputs; two inputs of one name would overwrite each other.
  std::vector<std::string> outputs;
  std::set<std::string> taken;
  bool allNamed = true;
  for (const std::string& input : inputs) {
    const std::string name = fs::path(input).stem().string() + std::string(job.format->extension);
    const std::string path = (fs::path(*output) / name).string();
    if (!taken.insert(name).second) {
      std::cerr << "lvn-render: skipping " << input << ": another input also gives " << path
                << "\n";
      outputs.emplace_back();
      allNamed = false;
      continue;
    }
    outputs.push_back(path);
  }
  return renderAll(job, inputs, outputs, jobs) && allNamed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const UsageError& error) {
    return usageError(error.what);
  } catch (const ToolError& error) {
    std::cerr << "lvn-render: " << error.what << "\n";
    return 1;
  }
}
