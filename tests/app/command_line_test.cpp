/*
 * Tests ParsedOptions, which reads arguments against a table of option rules and throws UsageError
 * on bad input; parse() flattens each outcome into one string so a table of cases can compare it.
 * The expected results follow getopt_long: attached and separate values, unique prefixes of long
 * names, bundled short flags, options after operands, and -- ending option parsing.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lvn {
namespace {

// Each rule is a long name, a short letter or 0 for none, and whether the option takes a value;
// blink and bright both begin with b, which makes --b ambiguous while --bl is not.
const std::vector<OptionRule> kSpecs = {
    {"output", 'o', true}, {"jobs", 'j', true},  {"blink", 0, false},
    {"bright", 0, false},  {"help", 'h', false}, {"version", 'V', false},
};

// What a parse gives, written out: "name=value" or "name" for each option in order, then
// "| operand..."; or "error: message".
std::string parse(const std::vector<std::string>& args) {
  try {
    const ParsedOptions options(args, kSpecs);
    std::string text;
    for (const std::string& name : options.given()) {
      const std::optional<std::string> value = options.value(name);
      // An option with no value prints as its bare name; an empty value still prints as name= .
      text += name + (value ? "=" + *value : "") + " ";
    }
    text += "|";
    for (const std::string& operand : options.operands()) text += " " + operand;
    return text;
  } catch (const UsageError& error) {
    return "error: " + error.what;
  }
}

TEST(ParsedOptions, ReadsWhatGetoptLongReads) {
  struct Case {
    std::vector<std::string> args;
    std::string parsed;
  };
  const std::vector<Case> cases = {
      {{"a.ans"}, "| a.ans"},
      {{"-j2", "a.ans"}, "jobs=2 | a.ans"},
      {{"-j", "2", "a.ans"}, "jobs=2 | a.ans"},
      {{"-ofile.png", "a.ans"}, "output=file.png | a.ans"},
      {{"--output=file.png", "a.ans"}, "output=file.png | a.ans"},
      {{"--output", "file.png", "a.ans"}, "output=file.png | a.ans"},
      {{"--output=", "a.ans"}, "output= | a.ans"},
      {{"a.ans", "--jobs", "3"}, "jobs=3 | a.ans"},
      {{"--out=x", "--jo", "4"}, "output=x jobs=4 |"},
      {{"-hV"}, "help version |"},
      {{"-Vj5"}, "version jobs=5 |"},
      {{"-o", "-", "-"}, "output=- | -"},
      {{"--", "-j2", "--help"}, "| -j2 --help"},
      {{"a", "--", "--"}, "| a --"},
      {{"--b"}, "error: option '--b' is ambiguous"},
      {{"--bl"}, "blink |"},
      {{"--frob"}, "error: unknown option '--frob'"},
      {{"-x"}, "error: unknown option '-x'"},
      {{"-hx"}, "error: unknown option '-x'"},
      {{"--blink=yes"}, "error: option '--blink' takes no value"},
      {{"a.ans", "-o"}, "error: option '-o' needs a value"},
      {{"--jobs"}, "error: option '--jobs' needs a value"},
      {{"--=x"}, "error: unknown option '--='"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    EXPECT_EQ(parse(c.args), c.parsed) << shown;
  }
}

TEST(ParsedOptions, TheLastValueWins) {
  // Both spellings set the same option, and the later one is kept.
  const ParsedOptions options({"-o", "a", "--output=b"}, kSpecs);
  EXPECT_EQ(options.value("output"), "b");
  EXPECT_TRUE(options.has("output"));
  EXPECT_FALSE(options.has("jobs"));
  EXPECT_FALSE(options.value("jobs"));
}

}  // namespace
}  // namespace lvn
