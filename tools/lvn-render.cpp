// lvn-render: reads art files by their own format (or, with --as-pack, as the pack's viewer
// does) and writes the pictures they give, one file or many in one run, in any of the formats
// of the table below.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/version.h"
#include "common/tool_support.h"
#include "render/batch.h"
#include "render/render_job.h"

namespace {

namespace fs = std::filesystem;
using lvn::tools::Format;
using lvn::tools::formats;
using lvn::tools::Job;
using lvn::tools::ToolError;
using lvn::tools::UsageError;

constexpr int kMaxJobs = 64;

std::string usage() {
  std::string text =
      "usage: lvn-render FILE... [--format FORMAT] [-o OUT | -o DIR/] [-j N]\n"
      "                  [--colors 16|24] [--blink | --bright] [--as-pack]\n"
      "       lvn-render FILE|FOLDER... | --files-from LIST [-0] -o DIR/ [--shard K/N]\n"
      "                  [--skip-existing] [--failed-list FILE] [-j N] [options]\n"
      "       lvn-render --info FILE...\n"
      "       lvn-render --help | --version\n"
      "\n"
      "Reads each FILE as scene art by its own format (ANSI, BIN, XBin, PCBoard, ADF, IDF,\n"
      "TundraDraw, text) and its SAUCE record, and writes the whole picture. With --as-pack\n"
      "each FILE is loaded as the menu's viewer would and rows 1 to the last row of the\n"
      "document are written. One FILE goes to OUT or standard output; with -o DIR/ (or\n"
      "several files) each FILE goes to DIR/NAME plus the format's extension. A file that\n"
      "fails is reported and skipped; the status is 1 when any failed.\n"
      "A FOLDER stands for its art files (.ans .asc .bin .xb .diz .nfo .txt ...) at any\n"
      "depth, and its tree is mirrored under DIR/; named files keep their places under the\n"
      "deepest folder that holds them all. Where two would give one output, the full names\n"
      "are kept (NAME.ANS.png).\n";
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
      "  --as-pack      read each file as the pack's viewer shows it (80 columns, 9-pixel\n"
      "                 cells, lines cut at 255 bytes, at least 25 rows)\n"
      "  --aspect sauce|dos|square  (png) stretch to a DOS screen's 4:3 where SAUCE asks for\n"
      "                 legacy aspect (sauce, the default), always (dos), or never (square)\n"
      "  --palette gray (png) the viewer's gray palette\n"
      "  --plain        (png) the viewer's plain mode: light gray on black\n"
      "  --no-ninth-column  (png) 8-pixel cells, whatever SAUCE says\n"
      "  --scale N      (png) each pixel as N x N, N from 1 to 8\n"
      "  --optimize     (png) the smallest files zlib makes, about 10 times slower\n"
      "  -j N           render in N processes at once, each taking the next file\n"
      "  --files-from LIST  also the files named in LIST, one a line ('-': standard input)\n"
      "  -0, --null     the names in LIST (and --failed-list) are separated by NUL\n"
      "  --shard K/N    only part K of N (1 to N; 0 stands for N) of the sorted files, so\n"
      "                 N machines split the work with no coordination\n"
      "  --skip-existing  leave outputs that are already there (resumes a stopped run)\n"
      "  --failed-list FILE  write the names of the files that failed to FILE\n"
      "  --no-progress  no progress line (there is none unless standard error is a terminal)\n"
      "  --info         print each file's SAUCE title, author, group, date and flags\n";
  return text;
}

int usageError(const std::string& problem) {
  std::cerr << "lvn-render: " << problem << "\n" << usage();
  return 2;
}

// --format, --colors, --blink and --bright: what is written.
void parseFormat(lvn::tools::Arguments& args, Job& job) {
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
}

// The picture's options: --palette, --plain, --no-ninth-column, --scale.
void parsePicture(lvn::tools::Arguments& args, Job& job) {
  if (const std::optional<std::string> palette = args.value("--palette")) {
    if (*palette != "normal" && *palette != "gray") {
      throw UsageError{"--palette takes normal or gray"};
    }
    job.picture.gray = *palette == "gray";
  }
  job.picture.plain = args.flag("--plain");
  if (const std::optional<std::string> aspect = args.value("--aspect")) {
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
  job.picture.ninthColumn = !args.flag("--no-ninth-column");
  if (const std::optional<std::string> scale = args.value("--scale")) {
    if (scale->size() != 1 || (*scale)[0] < '1' || (*scale)[0] > '8') {
      throw UsageError{"--scale takes a whole number from 1 to 8"};
    }
    job.picture.scale = (*scale)[0] - '0';
  }
  job.optimize = args.flag("--optimize");
}

int parseJobs(lvn::tools::Arguments& args) {
  const std::optional<std::string> value = args.value("-j");
  if (!value) return 1;
  int jobs = 0;
  try {
    std::size_t used = 0;
    jobs = std::stoi(*value, &used);
    if (used != value->size()) jobs = 0;
  } catch (const std::exception&) {
    jobs = 0;
  }
  if (jobs < 1 || jobs > kMaxJobs) throw UsageError{"-j takes a number from 1 to 64"};
  return jobs;
}

// Options that only batches take.
struct BatchArguments {
  std::optional<std::string> filesFrom;
  std::optional<lvn::tools::Shard> shard;
  lvn::tools::BatchOptions options;
  bool any() const { return filesFrom || shard || options.skipExisting || options.failedList; }
};

BatchArguments parseBatch(lvn::tools::Arguments& args, int jobs) {
  BatchArguments batch;
  batch.filesFrom = args.value("--files-from");
  batch.options.nulSeparated = args.flag("-0") || args.flag("--null");
  if (const std::optional<std::string> shard = args.value("--shard")) {
    batch.shard = lvn::tools::parseShard(*shard);
  }
  batch.options.skipExisting = args.flag("--skip-existing");
  batch.options.failedList = args.value("--failed-list");
  batch.options.progress = !args.flag("--no-progress") && isatty(STDERR_FILENO) != 0;
  batch.options.jobs = jobs;
  return batch;
}

int renderToDirectory(const Job& job, const std::vector<std::string>& inputs,
                      const std::string& directory, const BatchArguments& batch) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (!fs::is_directory(directory, error)) {
    throw ToolError{"cannot write to " + directory + ": not a folder that can be made"};
  }
  bool failed = false;
  std::vector<lvn::tools::BatchItem> items = lvn::tools::planBatch(job, inputs, directory, failed);
  if (batch.shard) items = lvn::tools::shardOf(items, *batch.shard);
  const lvn::tools::BatchSummary summary = lvn::tools::renderBatch(job, items, batch.options);
  return failed || summary.failed > 0 ? 1 : 0;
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
  job.asPack = args.flag("--as-pack");
  parseFormat(args, job);
  parsePicture(args, job);
  const int jobs = parseJobs(args);
  const BatchArguments batch = parseBatch(args, jobs);
  const std::optional<std::string> output = args.value("-o");
  std::vector<std::string> inputs = args.positional();
  if (batch.filesFrom) {
    const std::vector<std::string> listed =
        lvn::tools::readNameList(*batch.filesFrom, batch.options.nulSeparated);
    inputs.insert(inputs.end(), listed.begin(), listed.end());
  }
  if (inputs.empty() && !batch.filesFrom) throw UsageError{"no input file"};
  if (info) return lvn::tools::printInfo(inputs, job.asPack);

  std::error_code error;
  const bool toDirectory =
      output && !output->empty() && (output->back() == '/' || fs::is_directory(*output, error));
  if (toDirectory) return renderToDirectory(job, inputs, *output, batch);
  if (batch.any())
    throw UsageError{"--files-from, --shard, --skip-existing and --failed-list need -o DIR/"};
  for (const std::string& input : inputs) {
    if (fs::is_directory(input, error)) throw UsageError{"a folder (" + input + ") needs -o DIR/"};
  }
  if (inputs.size() > 1) throw UsageError{"several files need -o DIR/"};
  if (job.format->name == "png" && output.value_or("-") == "-" && isatty(STDOUT_FILENO) != 0) {
    throw UsageError{"a PNG is not written to a terminal; use -o FILE.png or a pipe"};
  }
  return lvn::tools::renderOne(job, inputs[0], output.value_or("-")) ? 0 : 1;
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
