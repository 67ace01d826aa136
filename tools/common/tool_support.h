// Helpers the command-line tools share: reading and writing whole files (output goes to a
// temporary file that is renamed into place, so a failure leaves nothing half written), bytes
// shown safely on a terminal or in JSON, and a small table of subcommands.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lvn::tools {

// A failure to tell the user about; `what` already names the file.
struct ToolError {
  std::string what;
};

// A usage problem: the caller shows it with the usage text and exits with status 2.
struct UsageError {
  std::string what;
};

// The whole file; throws ToolError naming it when it cannot be read.
std::string readWholeFile(const std::string& path);
// Writes `bytes` to `path` through a temporary file in the same directory and a rename; "-"
// writes to standard output. Throws ToolError naming the file; no partial file is left.
void writeFileAtomically(const std::string& path, std::string_view bytes);

// A JSON string literal, quotes included; bytes 0x80 and up are read as code page 437.
std::string jsonString(std::string_view bytes);

// Command-line arguments with options taken out as they are asked for.
class Arguments {
 public:
  explicit Arguments(std::vector<std::string> args) : args_(std::move(args)) {}
  // True (and the flag taken out) when `name` is present.
  bool flag(std::string_view name);
  // The value of `name VALUE` or `name=VALUE`; throws UsageError when the value is missing.
  std::optional<std::string> value(std::string_view name);
  // What is left once every option has been taken; throws UsageError on an unknown option.
  std::vector<std::string> positional() const;

 private:
  std::vector<std::string> args_;
};

struct Subcommand {
  std::string_view name;
  std::string_view usage;  // one line: the arguments
  std::string_view help;   // what it does
  std::function<int(Arguments&)> run;
};

// Runs the subcommand named by argv[1]; --help lists them. A UsageError thrown by a command
// gives status 2 with the usage, a ToolError status 1; `program` prefixes every message.
int runSubcommands(std::string_view program, const std::vector<Subcommand>& commands, int argc,
                   char** argv);

}  // namespace lvn::tools
