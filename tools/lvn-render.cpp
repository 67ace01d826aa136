// lvn-render: loads ANSI files with the viewer's own loader and writes the documents they give,
// one file or many in one run, in any of the formats of the table below.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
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
using lvn::OptionRule;
using lvn::ParsedOptions;
using lvn::tools::Format;
using lvn::tools::formats;
using lvn::tools::Job;
using lvn::tools::ToolError;
using lvn::tools::UsageError;

// Upper bound both for --jobs and for the processor count taken as its default.
constexpr int kMaxJobs = 64;

const std::vector<OptionRule> kOptions = {
    {"format", 'f', true},     {"output", 'o', true},       {"jobs", 'j', true},
    {"colors", 0, true},       {"blink", 0, false},         {"bright", 0, false},
    {"palette", 0, true},      {"plain", 0, false},         {"no-ninth-column", 0, false},
    {"scale", 0, true},        {"info", 0, false},          {"help", 'h', false},
    {"version", 'V', false},   {"as-pack", 0, false},       {"aspect", 0, true},
    {"optimize", 0, false},    {"files-from", 0, true},     {"null", '0', false},
    {"shard", 0, true},        {"skip-existing", 0, false}, {"failed-list", 0, true},
    {"no-progress", 0, false},
};

// The format lines come from formats(), so the list always matches the table; each name is padded
// to six columns, e.g. "png" is followed by three spaces.
std::string usage() {
  std::string text =
      "usage: lvn-render [OPTION]... FILE...\n"
      "       lvn-render [OPTION]... FILE|FOLDER... | --files-from LIST [-0] -o DIR/\n"
      "                  [--shard K/N] [--skip-existing] [--failed-list FILE]\n"
      "       lvn-render --info FILE...\n"
      "       lvn-render --help | --version\n"
      "\n"
      "Reads each FILE as scene art by its own format (ANSI, BIN, XBin, PCBoard, ADF, IDF,\n"
      "TundraDraw, text) and its SAUCE record, and writes the whole picture ('-': standard\n"
      "input). With --as-pack each FILE is loaded as the menu's viewer would and rows 1 to\n"
      "the last row of the document are written. One FILE goes to OUT or standard output;\n"
      "with -o DIR/ (or several files) each FILE goes to DIR/NAME plus the format's\n"
      "extension. A FOLDER stands for its art files (.ans .asc .bin .xb .diz .nfo .txt ...)\n"
      "at any depth, and its tree is mirrored under DIR/; named files keep their places under\n"
      "the deepest folder that holds them all. Where two would give one output, the full\n"
      "names are kept (NAME.ANS.png). A file that fails is reported and skipped; the status\n"
      "is 1 when any failed, 2 for a usage error.\n"
      "\n"
      "  -o, --output=OUT  write to OUT (a file, '-', or a folder DIR/); its extension\n"
      "                    (.ans .bin .html .htm .png .txt) chooses the format\n"
      "  -f, --format=FORMAT\n";
  for (const Format& format : formats()) {
    text += "      " + std::string(format.name) + std::string(6 - format.name.size(), ' ') +
            std::string(format.help) + "\n";
  }
  text +=
      "  -j, --jobs=N      render in N processes at once, each taking the next file (1 to 64;\n"
      "                    the default: one for each processor)\n"
      "  --colors=24       (ans) 24-bit colour from the VGA's power-on palette (the default)\n"
      "  --colors=16       (ans) the 16 standard terminal colours\n"
      "  --blink           (ans, html, png) show attribute bit 7 as blinking, whatever the\n"
      "                    file's SAUCE says\n"
      "  --bright          (ans, html, png) show attribute bit 7 as a bright background;\n"
      "                    without either, SAUCE's iCE-colours flag chooses bright backgrounds\n"
      "  --as-pack         read each file as the pack's viewer shows it (80 columns, 9-pixel\n"
      "                    cells, lines cut at 255 bytes, at least 25 rows)\n"
      "  --aspect=sauce|dos|square  (png, html) stretch to a DOS screen's 4:3 where SAUCE\n"
      "                    asks for legacy aspect (sauce, the default), always (dos), or never\n"
      "                    (square)\n"
      "  --palette=gray    (png) the viewer's gray palette\n"
      "  --plain           (png) the viewer's plain mode: light gray on black\n"
      "  --no-ninth-column (png) 8-pixel cells, whatever SAUCE asks\n"
      "  --scale=N         (png) each pixel as N x N, N from 1 to 8\n"
      "  --optimize        (png) the smallest files, many times slower\n"
      "  --files-from=LIST also the files named in LIST, one a line ('-': standard input)\n"
      "  -0, --null        the names in LIST (and --failed-list) are separated by NUL\n"
      "  --shard=K/N       only part K of N (1 to N; 0 stands for N) of the sorted files, so\n"
      "                    N machines split the work with no coordination\n"
      "  --skip-existing   leave outputs that are already there (resumes a stopped run)\n"
      "  --failed-list=FILE  write the names of the files that failed to FILE\n"
      "  --no-progress     no progress line (there is none unless standard error is a\n"
      "                    terminal)\n"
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
  // The extension counts only for a file output, not for -o DIR/. Examples: -o out.png with -f
  // html is refused; -o out.png alone gives png; no -o and no -f give the table's first entry.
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
  // Throws when the option was given but the format's `uses` bitmask lacks the bit that option
  // needs.
  auto refuseUnused = [&](std::string_view option, unsigned use) {
    if (options.has(option) && (format.uses & use) == 0) {
      throw UsageError{"--" + std::string(option) + " does nothing for --format " +
                       std::string(format.name)};
    }
  };
  refuseUnused("colors", lvn::tools::kUsesColorDepth);
  refuseUnused("blink", lvn::tools::kUsesBlinkChoice);
  refuseUnused("bright", lvn::tools::kUsesBlinkChoice);
  for (std::string_view option : {"palette", "plain", "no-ninth-column", "scale", "optimize"}) {
    refuseUnused(option, lvn::tools::kUsesPictureOptions);
  }
  refuseUnused("aspect", lvn::tools::kUsesAspect);
  const std::string colors = options.value("colors").value_or("24");
  if (colors != "16" && colors != "24") throw UsageError{"--colors takes 16 or 24"};
  // trueColor is set even for a format that ignores colour depth; the check above only refuses an
  // explicit --colors.
  job.trueColor = colors == "24";
  const bool blink = options.has("blink");
  const bool bright = options.has("bright");
  if (blink && bright) throw UsageError{"--blink and --bright exclude each other"};
  // job.bright changes only when one of the two is given; otherwise Job's default stays, which the
  // help text ties to SAUCE's iCE-colours flag.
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
    // Exactly one character from '1' to '8', so "08" and "10" are refused.
    if (scale->size() != 1 || (*scale)[0] < '1' || (*scale)[0] > '8') {
      throw UsageError{"--scale takes a whole number from 1 to 8"};
    }
    job.picture.scale = (*scale)[0] - '0';
  }
}

// One process for each processor this one may run on: a batch is bound by the CPU.
int processorCount() {
  cpu_set_t set;
  // pid 0 asks about this process; on failure one process is used, and the count is clamped to
  // 1..64, so 128 allowed processors give 64.
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  return std::clamp(CPU_COUNT(&set), 1, kMaxJobs);
}

// The digit loop stops once the value is over 64, so a long number cannot overflow: "100" still
// parses to 100 and is refused by the range check, while in "1000" the fourth digit finds 100 > 64
// and resets to 0. An empty value or any non-digit also ends at 0.
int parseJobs(const ParsedOptions& options) {
  const std::optional<std::string> value = options.value("jobs");
  if (!value) return processorCount();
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

// Options that only batches take.
struct BatchArguments {
  std::optional<std::string> filesFrom;
  std::optional<lvn::tools::Shard> shard;
  lvn::tools::BatchOptions options;
  // True for the options that need -o DIR/; --null and --no-progress are not among them, so on
  // their own they do not cause the refusal in run.
  bool any() const { return filesFrom || shard || options.skipExisting || options.failedList; }
};

BatchArguments parseBatch(const ParsedOptions& options, int jobs) {
  BatchArguments batch;
  batch.filesFrom = options.value("files-from");
  batch.options.nulSeparated = options.has("null");
  if (const std::optional<std::string> shard = options.value("shard")) {
    batch.shard = lvn::tools::parseShard(*shard);
  }
  batch.options.skipExisting = options.has("skip-existing");
  batch.options.failedList = options.value("failed-list");
  // Progress needs both no --no-progress and a terminal on standard error, so redirected logs get
  // no carriage returns or escapes.
  batch.options.progress = !options.has("no-progress") && isatty(STDERR_FILENO) != 0;
  batch.options.jobs = jobs;
  return batch;
}

// The folder is made before planning. planBatch sets `failed` for folders it could not read, and
// the shard is cut from the whole sorted plan, so machines given the same inputs and the same N
// split them without overlap. The status is 1 for any planning or rendering failure.
int renderToDirectory(const Job& job, const std::vector<std::string>& inputs,
                      const std::string& directory, const BatchArguments& batch) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (!fs::is_directory(directory, error)) {
    throw ToolError{directory + ": not a folder, and none can be made there"};
  }
  bool failed = false;
  std::vector<lvn::tools::BatchItem> items = lvn::tools::planBatch(job, inputs, directory, failed);
  if (batch.shard) items = lvn::tools::shardOf(items, *batch.shard);
  const lvn::tools::BatchSummary summary = lvn::tools::renderBatch(job, items, batch.options);
  return failed || summary.failed > 0 ? 1 : 0;
}

int run(int argc, char** argv) {
  // Help and version are answered before anything else is checked, so they work beside otherwise
  // invalid options.
  const ParsedOptions options(std::vector<std::string>(argv + 1, argv + argc), kOptions);
  if (options.has("help")) {
    std::cout << usage();
    return 0;
  }
  if (options.has("version")) {
    std::cout << lvn::versionLine("lvn-render") << "\n";
    return 0;
  }
  // --jobs is parsed, and may be refused, even where it is unused, e.g. with --info or a single
  // file.
  const int jobs = parseJobs(options);
  const BatchArguments batch = parseBatch(options, jobs);
  std::vector<std::string> inputs = options.operands();
  if (batch.filesFrom) {
    const std::vector<std::string> listed =
        lvn::tools::readNameList(*batch.filesFrom, batch.options.nulSeparated);
    inputs.insert(inputs.end(), listed.begin(), listed.end());
  }
  // A --files-from list with no names passes here; with -o DIR/ it gives an empty batch.
  if (inputs.empty() && !batch.filesFrom) throw UsageError{"no input file"};
  if (options.has("info")) {
    // With --info only info, as-pack, files-from and null may be given; the list has already been
    // read by then.
    for (const std::string& option : options.given()) {
      if (option != "info" && option != "as-pack" && option != "files-from" && option != "null") {
        throw UsageError{"--" + option + " does nothing with --info"};
      }
    }
    return lvn::tools::printInfo(inputs, options.has("as-pack"));
  }
  const std::optional<std::string> output = options.value("output");
  if (output && output->empty()) throw UsageError{"--output needs a file name"};
  std::error_code error;
  // -o names a folder when it ends in '/' or already is one: an existing folder "out" counts, a
  // new "out" is taken as a file.
  const bool toDirectory = output && (output->back() == '/' || fs::is_directory(*output, error));
  Job job;
  job.asPack = options.has("as-pack");
  job.format = chooseFormat(options, output, toDirectory);
  parseChoices(options, job);

  if (toDirectory) return renderToDirectory(job, inputs, *output, batch);
  if (batch.any()) {
    throw UsageError{"--files-from, --shard, --skip-existing and --failed-list need -o DIR/"};
  }
  for (const std::string& input : inputs) {
    if (input != "-" && fs::is_directory(input, error)) {
      throw UsageError{"a folder (" + input + ") needs -o DIR/"};
    }
  }
  if (inputs.size() > 1) throw UsageError{"several files need -o DIR/"};
  // A PNG is refused only when it would go to a terminal on standard output; a pipe or a file is
  // accepted.
  if (job.format->name == "png" && output.value_or("-") == "-" && isatty(STDOUT_FILENO) != 0) {
    throw UsageError{"a PNG is not written to a terminal; use -o FILE.png or a pipe"};
  }
  // Exactly one input reaches here, since an empty list needs --files-from, refused above without
  // -o DIR/; a false from renderOne gives status 1.
  return lvn::tools::renderOne(job, inputs[0], output.value_or("-")) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // runMain gets the usage function and a closure over run; exceptions thrown by run are left to
  // it.
  return lvn::runMain("lvn-render", usage, [&] { return run(argc, argv); });
}
