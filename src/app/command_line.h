// What the three programs share on the command line: options parsed as getopt_long parses them,
// one form for messages ("PROGRAM: FILE: cause"), and one way to end: standard output flushed
// and checked, and no exception left uncaught.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lvn {

// A usage problem: shown with the program's usage text, status 2.
struct UsageError {
  std::string what;
};

// A failure to report; `what` names the file and the cause. Status 1.
struct ToolError {
  std::string what;
};

// "FILE: cause" for an errno value; EFBIG says the bound below.
std::string describeFileError(const std::string& path, int error);

// The most any of the programs reads of one file: far above any art or content file, far below
// what would exhaust memory. Endless input (/dev/zero, a pipe that never ends) stops here.
inline constexpr std::size_t kMaxInputBytes = std::size_t{64} << 20;

// Reads the whole file ("-": standard input) into `bytes`: a regular file larger than the bound
// is refused before a byte is read, anything else (a device, a pipe) is read up to the bound and
// refused past it. 0, or the errno of the failure (EFBIG past the bound, EISDIR for a folder).
int readBoundedFile(const std::string& path, std::string& bytes);

struct OptionRule {
  std::string_view name;  // the long name, without "--"
  char letter = 0;        // the short name, or 0 for none
  bool takesValue = false;
};

// Options as getopt_long reads them: --name, --name=VALUE, --name VALUE, a unique prefix of a
// long name, -x, -xVALUE, -x VALUE, clustered letters (-hV), options and operands in any order,
// "--" ending the options and "-" an operand. Throws UsageError for an unknown option, a missing
// value or a value given to an option that takes none.
class ParsedOptions {
 public:
  ParsedOptions(const std::vector<std::string>& args, const std::vector<OptionRule>& rules);
  // True when the option named by its long name was given.
  bool has(std::string_view name) const;
  // Its value when given (the last one when given more than once).
  std::optional<std::string> value(std::string_view name) const;
  const std::vector<std::string>& operands() const { return operands_; }
  // The options given, by long name, in order.
  const std::vector<std::string>& given() const { return given_; }

 private:
  void take(const OptionRule& rule, std::optional<std::string> value);
  std::vector<std::string> given_;
  std::vector<std::pair<std::string, std::string>> values_;
  std::vector<std::string> operands_;
};

// Runs a program's body the way all three end: a UsageError prints "PROGRAM: what", the usage
// and gives 2; a ToolError prints "PROGRAM: what" and gives 1; any other exception, and one
// that escapes anywhere else, prints its cause and gives 2. Standard output is flushed and
// checked at the end: a failed write gives 1 and a message, a closed pipe ends quietly, as
// `cat` does (SIGPIPE is restored to its default for that).
int runMain(std::string_view program, const std::function<std::string()>& usage,
            const std::function<int()>& body);

// Flushes standard output; false (with the message printed) when any write to it failed.
bool finishStandardOutput(std::string_view program);

}  // namespace lvn
