// lvn-render: loads ANSI files with the viewer's own loader and writes the documents they give,
// one file or many in one run, in any of the formats of the table below.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/version.h"
#include "common/tool_support.h"
#include "render/batch.h"
#include "render/render_job.h"

namespace {

namespace fs = std::filesystem;
using lvn::OptionSpec;
using lvn::ParsedOptions;
using lvn::tools::Format;
using lvn::tools::formats;
using lvn::tools::Job;
using lvn::tools::ToolError;
using lvn::tools::UsageError;

constexpr int kMaxJobs = 64;

const std::vector<OptionSpec> kOptions = {
    {"format", 'f', true},   {"output", 'o', true}, {"jobs", 'j', true},
    {"colors", 0, true},     {"blink", 0, false},   {"bright", 0, false},
    {"palette", 0, true},    {"plain", 0, false},   {"no-ninth-column", 0, false},
    {"scale", 0, true},      {"info", 0, false},    {"help", 'h', false},
    {"version", 'V', false}, {"as-pack", 0, false}, {"aspect", 0, true},
    {"optimize", 0, false},
};

std::string usage() {
  std::string text =
      "usage: lvn-render [OPTION]... FILE|DIR...\n"
      "       lvn-render --info FILE...\n"
      "       lvn-render --help | --version\n"
      "\n"
      "Reads each FILE as scene art by its own format (ANSI, BIN, XBin, PCBoard, ADF, IDF,\n"
      "TundraDraw, text) and its SAUCE record, and writes the whole picture; a DIR stands for\n"
      "its *.ans files in name order, '-' for standard input. With --as-pack each FILE is\n"
      "loaded as the menu's viewer would and rows 1 to the last row of the document are\n"
      "written. One FILE goes to OUT or standard output; with -o DIR/ (or several files) each\n"
      "goes to DIR/NAME plus the format's extension. A file that fails is reported and\n"
      "skipped; the status is 1 when any failed, 2 for a usage error.\n"
      "\n"
      "  -o, --output=OUT  write to OUT (a file, '-', or a folder DIR/); its extension\n"
      "                    (.ans .bin .html .htm .png .txt) chooses the format\n"
      "  -f, --format=FORMAT\n";
  for (const Format& format : formats()) {
    text += "      " + std::string(format.name) + std::string(6 - format.name.size(), ' ') +
            std::string(format.help) + "\n";
  }
  text +=
      "  -j, --jobs=N      render in N processes at once (1 to 64)\n"
      "  --colors=24       (ans) 24-bit colour from the VGA's power-on palette (the default)\n"
      "  --colors=16       (ans) the 16 standard terminal colours\n"
      "  --blink           (ans, html, png) show attribute bit 7 as blinking, whatever the\n"
      "                    file's SAUCE says\n"
      "  --bright          (ans, html, png) show attribute bit 7 as a bright background;\n"
      "                    without either, SAUCE's iCE-colours flag chooses bright backgrounds\n"
      "  --as-pack         read each file as the pack's viewer shows it (80 columns, 9-pixel\n"
      "                    cells, lines cut at 255 bytes, at least 25 rows)\n"
      "  --aspect=sauce|dos|square  (png) stretch to a DOS screen's 4:3 where SAUCE asks for\n"
      "                    legacy aspect (sauce, the default), always (dos), or never (square)\n"
      "  --palette=gray    (png) the viewer's gray palette\n"
      "  --plain           (png) the viewer's plain mode: light gray on black\n"
      "  --no-ninth-column (png) 8-pixel cells, 640 pixels wide\n"
      "  --scale=N         (png) each pixel as N x N, N from 1 to 8\n"
      "  --optimize        (png) the smallest files zlib makes, about 10 times slower\n"
      "  --info            print each file's SAUCE record instead\n"
      "  -h, --help        show this help\n"
      "  -V, --version     show the version\n";
  return text;
}

// The format: --format, else the output's extension, else ans; the two must agree.
const Format* chooseFormat(const ParsedOptions& options, const std::optional<std::string>& output,
                           bool toDirectory) {
  const Format* named = nullptr;
  if (const std::optional<std::string> name = options.value("format")) {
    for (const Format& format : formats()) {
      if (format.name == *name) named = &format;
    }
    if (named == nullptr) throw UsageError{"unknown format '" + *name + "'"};
  }
  const Format* implied = output && !toDirectory ? lvn::tools::formatForOutput(*output) : nullptr;
  if (named != nullptr && implied != nullptr && named != implied) {
    throw UsageError{"--format " + std::string(named->name) + " does not match the output " +
                     *output + " (" + std::string(implied->name) + ")"};
  }
  if (named != nullptr) return named;
  if (implied != nullptr) return implied;
  return &formats().front();
}

// --colors, --blink, --bright and the picture's options, each refused where the format
// ignores it.
void parseChoices(const ParsedOptions& options, Job& job) {
  const Format& format = *job.format;
  auto refuseUnused = [&](std::string_view option, unsigned use) {
    if (options.has(option) && (format.uses & use) == 0) {
      throw UsageError{"--" + std::string(option) + " does nothing for --format " +
                       std::string(format.name)};
    }
  };
  refuseUnused("colors", lvn::tools::kUsesColorDepth);
  refuseUnused("blink", lvn::tools::kUsesBlinkChoice);
  refuseUnused("bright", lvn::tools::kUsesBlinkChoice);
  for (std::string_view option :
       {"palette", "plain", "no-ninth-column", "scale", "aspect", "optimize"}) {
    refuseUnused(option, lvn::tools::kUsesPictureOptions);
  }
  const std::string colors = options.value("colors").value_or("24");
  if (colors != "16" && colors != "24") throw UsageError{"--colors takes 16 or 24"};
  job.trueColor = colors == "24";
  const bool blink = options.has("blink");
  const bool bright = options.has("bright");
  if (blink && bright) throw UsageError{"--blink and --bright exclude each other"};
  if (blink || bright) job.bright = bright;
  if (const std::optional<std::string> palette = options.value("palette")) {
    if (*palette != "normal" && *palette != "gray") {
      throw UsageError{"--palette takes normal or gray"};
    }
    job.picture.gray = *palette == "gray";
  }
  job.picture.plain = options.has("plain");
  if (const std::optional<std::string> aspect = options.value("aspect")) {
    if (*aspect == "sauce") {
      job.aspect = lvn::tools::Aspect::kSauce;
    } else if (*aspect == "dos") {
      job.aspect = lvn::tools::Aspect::kDos;
    } else if (*aspect == "square") {
      job.aspect = lvn::tools::Aspect::kSquare;
    } else {
      throw UsageError{"--aspect takes sauce, dos or square"};
    }
  }
  job.optimize = options.has("optimize");
  job.picture.ninthColumn = !options.has("no-ninth-column");
  if (const std::optional<std::string> scale = options.value("scale")) {
    if (scale->size() != 1 || (*scale)[0] < '1' || (*scale)[0] > '8') {
      throw UsageError{"--scale takes a whole number from 1 to 8"};
    }
    job.picture.scale = (*scale)[0] - '0';
  }
}

int parseJobs(const ParsedOptions& options) {
  const std::optional<std::string> value = options.value("jobs");
  if (!value) return 1;
  int jobs = 0;
  for (char c : *value) {
    if (c < '0' || c > '9' || jobs > kMaxJobs) {
      jobs = 0;
      break;
    }
    jobs = jobs * 10 + (c - '0');
  }
  if (jobs < 1 || jobs > kMaxJobs) throw UsageError{"--jobs takes a number from 1 to 64"};
  return jobs;
}

bool hasAnsExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".ans";
}

// The inputs with each folder replaced by its *.ans files in name order, as lvn views a folder.
std::vector<std::string> expandFolders(const std::vector<std::string>& operands) {
  std::vector<std::string> inputs;
  for (const std::string& operand : operands) {
    std::error_code error;
    if (operand == "-" || !fs::is_directory(operand, error)) {
      inputs.push_back(operand);
      continue;
    }
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(operand, error)) {
      if (entry.is_regular_file(error) && hasAnsExtension(entry.path())) {
        found.push_back(entry.path().string());
      }
    }
    if (error) throw ToolError{operand + ": " + error.message()};
    if (found.empty()) throw ToolError{operand + ": holds no .ans files"};
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
  }
  return inputs;
}

int renderToDirectory(const Job& job, const std::vector<std::string>& inputs,
                      const std::string& directory, int jobs) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (!fs::is_directory(directory, error)) {
    throw ToolError{directory + ": not a folder, and none can be made there"};
  }
  const std::vector<std::string> outputs = lvn::tools::batchOutputs(job, inputs, directory);
  return lvn::tools::renderAll(job, inputs, outputs, jobs) ? 0 : 1;
}

int run(int argc, char** argv) {
  const ParsedOptions options(std::vector<std::string>(argv + 1, argv + argc), kOptions);
  if (options.has("help")) {
    std::cout << usage();
    return 0;
  }
  if (options.has("version")) {
    std::cout << lvn::versionLine("lvn-render") << "\n";
    return 0;
  }
  if (options.operands().empty()) throw UsageError{"no input file"};
  if (options.has("info")) {
    for (const std::string& option : options.given()) {
      if (option != "info" && option != "as-pack") {
        throw UsageError{"--" + option + " does nothing with --info"};
      }
    }
    return lvn::tools::printInfo(options.operands(), options.has("as-pack"));
  }
  const std::optional<std::string> output = options.value("output");
  std::error_code error;
  const bool toDirectory =
      output && !output->empty() && (output->back() == '/' || fs::is_directory(*output, error));
  if (output && output->empty()) throw UsageError{"--output needs a file name"};
  Job job;
  job.asPack = options.has("as-pack");
  job.format = chooseFormat(options, output, toDirectory);
  parseChoices(options, job);
  const int jobs = parseJobs(options);
  const std::vector<std::string> inputs = expandFolders(options.operands());

  if (toDirectory) return renderToDirectory(job, inputs, *output, jobs);
  if (inputs.size() > 1) throw UsageError{"several files need -o DIR/"};
  if (job.format->name == "png" && output.value_or("-") == "-" && isatty(STDOUT_FILENO) != 0) {
    throw UsageError{"a PNG is not written to a terminal; use -o FILE.png or a pipe"};
  }
  return lvn::tools::renderOne(job, inputs[0], output.value_or("-")) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return lvn::runMain("lvn-render", usage, [&] { return run(argc, argv); });
}
