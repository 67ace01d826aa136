// lvn-pack: makes, takes apart and checks the content file, with the menu's own content-file and
// loader operations, so what it reports is what the menu will do.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/pack.h"
#include "common/scene_import.h"
#include "common/tool_support.h"
#include "pc/cp437.h"
#include "pc/runtime_error.h"
#include "program/content/content_file.h"

namespace {

using lvn::ParsedOptions;
using lvn::tools::ToolError;
using lvn::tools::UsageError;
namespace pack = lvn::pack;

// Status of a subcommand stopped by an error; check returns checkStatus's value instead.
constexpr int kFailed = 1;
// The same value checkStatus gives for errors, so to a caller an unreadable file reads like one
// with errors.
constexpr int kCheckFoundErrors = 2;  // check: errors, or a file that cannot be read

// Exactly `count` operands; any other number throws UsageError with `what` as its message, so each
// subcommand gives its own one-line reason.
std::vector<std::string> expectPositional(const ParsedOptions& options, std::size_t count,
                                          std::string_view what) {
  std::vector<std::string> positional = options.operands();
  if (positional.size() != count) throw UsageError{std::string(what)};
  return positional;
}

// Accepts one to three decimal digits naming 1 to 255 and stores the value only on success: "007"
// gives 7, while "0", "256", "1000", "+1" and "" are refused. Three digits at most keep `value`
// under 1000, so it cannot overflow.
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

// Builds the whole content in memory and prints every problem, then writes only when none is an
// error (checkStatus 2); with warnings alone the file is still written. The output defaults to
// lvn.dat and goes through writeFileAtomically.
int buildCommand(const ParsedOptions& args) {
  const std::string output = args.value("output").value_or("lvn.dat");
  pack::BuildOptions options;
  options.cutLongLines = args.has("cut");
  const std::string directory = expectPositional(args, 1, "build takes one DIR")[0];
  std::vector<pack::Problem> problems;
  const std::string content = pack::buildPack(directory, options, problems);
  for (const pack::Problem& problem : problems) {
    std::cerr << "lvn-pack: " << pack::describe(problem) << "\n";
  }
  if (pack::checkStatus(problems) == 2) {
    std::cerr << "lvn-pack: nothing written\n";
    return kFailed;
  }
  lvn::tools::writeFileAtomically(output, content);
  return 0;
}

// Reads the file whole ("-": standard input) and hands the bytes, with the path for messages, to
// analysePack; a read failure arrives as ToolError from readWholeFile.
pack::PackReport readPack(const std::string& path) {
  const std::string bytes = lvn::tools::readWholeFile(path);
  return pack::analysePack(bytes, path);
}

// A fixed-width table: a missing menu item and a section with no document rows both show "-", and
// the kind is "ansi" when the section holds an escape, else "text".
int listCommand(const ParsedOptions& args) {
  const std::string path = expectPositional(args, 1, "list takes one LVN_DAT")[0];
  const pack::PackReport report = readPack(path);
  std::printf("%3s  %-32s %-4s %6s %7s %5s  %s\n", "#", "menu item", "kind", "lines", "longest",
              "rows", "first line");
  for (const pack::SectionSummary& section : report.sections) {
    const std::string item = section.item.empty() ? "-" : section.item;
    const std::string rows =
        section.documentRows > 0 ? std::to_string(section.documentRows) : std::string("-");
    std::printf("%3d  %-32s %-4s %6d %7zu %5s  %s\n", section.number, item.c_str(),
                section.hasEscape ? "ansi" : "text", section.lines, section.longestLine,
                rows.c_str(), lvn::displaySafely(section.firstText, 40).c_str());
  }
  return 0;
}

int checkCommand(const ParsedOptions& args) {
  const bool json = args.has("json");
  const std::string path = expectPositional(args, 1, "check takes one LVN_DAT")[0];
  pack::PackReport report;
  // A read failure becomes status 2 here instead of propagating, so check keeps its documented
  // meaning for a file that cannot be read.
  try {
    report = readPack(path);
  } catch (const ToolError& error) {
    std::cerr << "lvn-pack: " << error.what << "\n";
    return kCheckFoundErrors;
  }
  const int status = pack::checkStatus(report.findings);
  // Findings of error severity are errors; every other finding is counted as a warning.
  int errors = 0;
  for (const pack::Problem& finding : report.findings) {
    errors += finding.severity == pack::Severity::error ? 1 : 0;
  }
  const int warnings = static_cast<int>(report.findings.size()) - errors;
  // With no findings the array closes on the same line, giving "findings": []}; otherwise each
  // finding sits on its own indented line and the bracket closes on the next. The path goes
  // through jsonFileName and messages through jsonString, so any bytes in either still give valid
  // JSON.
  if (json) {
    std::string out = "{\"file\": " + lvn::tools::jsonFileName(path) +
                      ", \"status\": " + std::to_string(status) +
                      ", \"sections\": " + std::to_string(report.sections.size()) +
                      ", \"errors\": " + std::to_string(errors) +
                      ", \"warnings\": " + std::to_string(warnings) + ", \"findings\": [";
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
      const pack::Problem& finding = report.findings[i];
      out += i == 0 ? "\n  " : ",\n  ";
      out += std::string("{\"severity\": \"") +
             (finding.severity == pack::Severity::error ? "error" : "warning") +
             "\", \"line\": " + std::to_string(finding.line) +
             ", \"section\": " + std::to_string(finding.section) +
             ", \"message\": " + lvn::tools::jsonString(finding.message) + "}";
    }
    out += report.findings.empty() ? "]}\n" : "\n]}\n";
    std::cout << out;
  } else {
    for (const pack::Problem& finding : report.findings) {
      std::cout << pack::describe(finding) << "\n";
    }
    // Singular or plural per count, e.g. "3 sections, 1 error, 2 warnings".
    std::cout << path << ": " << report.sections.size() << " sections, " << errors
              << (errors == 1 ? " error, " : " errors, ") << warnings
              << (warnings == 1 ? " warning\n" : " warnings\n");
  }
  // The status is checkStatus's, the same with or without --json.
  return status;
}

// Unpacks into a new temporary folder beside the target and renames it into place, so the target
// is either left as it was or appears complete. The target must be absent or an empty folder,
// since rename can replace only an empty directory.
int unpackCommand(const ParsedOptions& args) {
  const std::vector<std::string> positional =
      expectPositional(args, 2, "unpack takes LVN_DAT and DIR");
  const pack::PackReport report = readPack(positional[0]);
  namespace fs = std::filesystem;
  const fs::path target(positional[1]);
  std::error_code status;
  if (fs::exists(target, status) && !fs::is_empty(target, status)) {
    throw ToolError{target.string() + ": not an empty folder"};
  }
  // Everything goes into a private folder first, which is renamed into place when complete.
  // A char, not a one-character string, before '+': GCC 12's -O3 -Wrestrict (bug 105329).
  std::string temporary = (target.has_parent_path() ? target.parent_path() : fs::path("."))
                              .append('.' + target.filename().string() + ".XXXXXX")
                              .string();
  // mkdtemp rewrites the XXXXXX inside `temporary` itself, which is why the string's own buffer is
  // passed; it makes the folder with mode 0700.
  if (mkdtemp(temporary.data()) == nullptr) {
    throw ToolError{lvn::describeFileError(target.string(), errno)};
  }
  try {
    for (const pack::UnpackedFile& file : pack::unpackPack(report)) {
      lvn::tools::writeFileAtomically((fs::path(temporary) / file.name).string(), file.bytes);
    }
    // Widens mkdtemp's 0700 to 0755: everything except write for group and others.
    fs::permissions(temporary, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
      throw ToolError{lvn::describeFileError(target.string(), errno)};
    }
  } catch (...) {
    // Any failure, the rename included, removes the temporary folder and all written so far, then
    // rethrows; the error code keeps a failed removal from throwing over the first exception.
    fs::remove_all(temporary, status);
    throw;
  }
  // These warnings come only after the rename, so only an unpack that finished prints them.
  for (const pack::SectionSummary& section : report.sections) {
    if (!section.hasSeparator) {
      std::cerr << "lvn-pack: warning: section " << section.number
                << " ends at the end of the file without its separator line\n";
    }
  }
  return 0;
}

// Reads section N through the menu's own content-file code, not the pack analyser, so the bytes
// are those the menu would copy; every line, the last included, is followed by CR LF.
int extractCommand(const ParsedOptions& args) {
  const std::string output = args.value("output").value_or("-");
  const std::vector<std::string> positional =
      expectPositional(args, 2, "extract takes LVN_DAT and N");
  int section = 0;
  if (!parseSectionNumber(positional[1], section)) {
    throw UsageError{"N must be a section number from 1 to 255, not " + positional[1]};
  }
  const std::string& contentPath = positional[0];
  std::string standardInput;  // read whole when the content file is "-"
  std::string bytes;
  std::string lastLine;
  int lines = 0;
  try {
    lvn::resetContentFileState();
    if (contentPath == "-") {
      // standardInput is declared outside the try block so these bytes stay alive until
      // copySection has finished.
      standardInput = lvn::tools::readWholeFile("-");
      lvn::openContentMemory(standardInput, "standard input");
    } else {
      lvn::openContentFile(contentPath);
    }
    // A result of 0 means no line was copied, taken below as the file having no such section.
    lines = lvn::copySection(section, [&](std::string_view line) {
      bytes.append(line);
      bytes += "\r\n";
      lastLine = line;
    });
  } catch (const lvn::RuntimeErrorReport& report) {
    throw ToolError{report.message()};
  }
  if (lines == 0) {
    throw ToolError{contentPath + " has no section " + std::to_string(section)};
  }
  // lastLine is the final line copied; if it is not the separator, the section ran to the end of
  // the file. This only warns: the bytes are still written.
  if (lastLine != lvn::kSectionSeparator) {
    std::cerr << "lvn-pack: warning: section " << section
              << " ends at the end of the file without its separator line\n";
  }
  lvn::tools::writeFileAtomically(output, bytes);
  return 0;
}

// Converts each file on its own into DIR/STEM.ans, e.g. art/Title.xb becomes DIR/Title.ans. A file
// that fails is reported and the rest go on; the status is 1 if any failed.
int importCommand(const ParsedOptions& args) {
  const std::optional<std::string> output = args.value("output");
  lvn::tools::ImportOptions options;
  options.nearest = args.has("nearest");
  const std::vector<std::string> files = args.operands();
  if (files.empty()) throw UsageError{"import takes FILE... -o DIR/"};
  if (!output) throw UsageError{"import needs -o DIR/"};
  std::error_code error;
  // The folder, with any parents, is made before any file is read; the outcome is judged only by
  // is_directory, which also refuses an existing plain file.
  std::filesystem::create_directories(*output, error);
  if (!std::filesystem::is_directory(*output, error)) {
    throw ToolError{"cannot write to " + *output + ": not a folder that can be made"};
  }
  int status = 0;
  for (const std::string& file : files) {
    try {
      const lvn::tools::ImportResult result =
          lvn::tools::importScene(file, lvn::tools::readWholeFile(file), options);
      const std::filesystem::path target =
          std::filesystem::path(*output) / (std::filesystem::path(file).stem().string() + ".ans");
      lvn::tools::writeFileAtomically(target.string(), result.bytes);
      for (const std::string& note : result.notes) std::cerr << "lvn-pack: note: " << note << "\n";
    } catch (const ToolError& failure) {
      std::cerr << "lvn-pack: " << failure.what << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<lvn::tools::Subcommand> commands = {
      {"build",
       "DIR [-o LVN_DAT] [--cut]",
       "  writes the content file (default lvn.dat) from DIR/manifest.txt: one line per section\n"
       "  in order, 'text FILE' or 'ansi FILE', blank and '#' lines ignored. Refuses a line over\n"
       "  80 characters (--cut cuts it), a separator line inside a section and a 0x1A inside a\n"
       "  text; leaves the SAUCE record of ANSI files out. Refuses what check calls an error.\n",
       {{"output", 'o', true}, {"cut", 0, false}},
       buildCommand},
      {"list",
       "LVN_DAT",
       "  one row per section: the menu item that shows it, text or ANSI, lines, longest line,\n"
       "  document rows once loaded, the first line.\n",
       {},
       listCommand},
      {"check",
       "LVN_DAT [--json]",
       "  reports what the menu would lose or show wrongly. Status 0 clean, 1 warnings only,\n"
       "  2 errors or a file that cannot be read.\n",
       {{"json", 0, false}},
       checkCommand},
      {"unpack",
       "LVN_DAT DIR",
       "  writes every section to DIR (a new or empty folder) with a manifest.txt; build gives\n"
       "  the same content file back.\n",
       {},
       unpackCommand},
      {"extract",
       "LVN_DAT N [-o OUT]",
       "  writes section N (1 to 255) as the menu's work file would hold it: lines cut to 80\n"
       "  characters, CR LF line ends, the separator line included. '-o -' or no -o writes to\n"
       "  standard output.\n",
       {{"output", 'o', true}},
       extractCommand},
      {"import",
       "FILE... -o DIR/ [--nearest]",
       "  re-encodes scene art files (any format lvn-render reads) as ANSI sections the pack's\n"
       "  viewer shows as lvn-render does: CR LF lines of at most 80 bytes, checked by loading\n"
       "  them back. Refuses what that viewer cannot show (wider than 80 columns, more than 1500\n"
       "  rows, another font, colours beyond the 16: --nearest maps those to the nearest).\n",
       {{"output", 'o', true}, {"nearest", 0, false}},
       importCommand},
  };
  return lvn::tools::runSubcommands("lvn-pack", commands, argc, argv);
}
