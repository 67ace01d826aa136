// Helpers the command-line tools share: reading and writing whole files (output goes to a
// temporary file that is renamed into place, so a failure leaves nothing half written), bytes
// shown safely on a terminal or in JSON, and a small table of subcommands.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace lvn::tools {

using lvn::ToolError;
using lvn::UsageError;

// The whole file ("-": standard input); throws ToolError naming it and the cause when it cannot
// be read or is longer than kMaxInputBytes.
std::string readWholeFile(const std::string& path);
// Writes `bytes` to `path`. A regular file (new, or named through symbolic links) is written
// through a temporary file in its folder and a rename, so no partial file is ever left; a
// device or FIFO is written straight into; "-" and /dev/stdout are standard output. Throws
// ToolError naming the file and the cause.
void writeFileAtomically(const std::string& path, std::string_view bytes);

// A JSON string literal, quotes included; bytes 0x80 and up are read as code page 437.
std::string jsonString(std::string_view bytes);
// The same for a file name: well-formed UTF-8 is kept as it is, any other byte read as code page
// 437, so that any name gives valid JSON.
std::string jsonFileName(std::string_view name);
// The length of the well-formed UTF-8 sequence at the start of `bytes` (a lead byte of 0xC2 and
// up), or 0.
std::size_t utf8SequenceLength(std::string_view bytes);

struct Subcommand {
  std::string_view name;
  std::string_view usage;           // one line: the arguments
  std::string_view help;            // what it does
  std::vector<OptionRule> options;  // besides --help
  std::function<int(const ParsedOptions&)> run;
};

// The usage text of a program made of subcommands.
std::string subcommandUsage(std::string_view program, const std::vector<Subcommand>& commands);

// Runs the subcommand named by argv[1] under runMain; PROGRAM --help and PROGRAM COMMAND --help
// print the usage, --version (-V) the version.
int runSubcommands(std::string_view program, const std::vector<Subcommand>& commands, int argc,
                   char** argv);

}  // namespace lvn::tools
