#pragma once
// A small command-line parser with help generation: commands with sub-commands, flags, options
// with values, positional arguments, environment fallbacks, defaults, value sets and value
// checks, required and conflicting arguments. It keeps the position of every value on the
// command line, so callers can order values given through different options.
//
// Everything it prints is English; the program translates the rendered text afterwards. The
// help layout:
//
//   <about>
//
//   Usage: ovik-cli run [OPTIONS] [FILES]...
//
//   Arguments:
//     [FILES]...  <help>
//
//   Options:
//         --sample         <help>
//     -h, --help           Print help
//
//   <other headings>
//
//   <closing notes>
//
// With --help a command that has long texts shows its long description and puts every
// argument's help on the lines below it. Errors read
//
//   error: <message>
//
//     tip: <suggestion>
//
//   Usage: <usage>
//
//   For more information, try '--help'.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/env.hpp"

namespace ovik::cli::argp {

enum class ArgKind : unsigned char { Flag, Option, Positional };

struct PossibleValue {
  std::string name;
  std::string help;
  std::vector<std::string> aliases;  // other accepted spellings, never shown
};

// Checks one value; gives the cause shown after "invalid value ... for ...: " when refused.
using ValueCheck = std::function<std::optional<std::string>(std::string_view value)>;

struct Arg {
  std::string id;
  ArgKind kind = ArgKind::Flag;
  std::string long_name;   // without the leading "--"
  std::string value_name;  // shown in angle brackets
  std::string help;
  std::string long_help;   // shown by --help instead of `help` when set
  bool required = false;
  bool multiple = false;      // an option that may repeat, or a positional taking every value left
  bool split_commas = false;  // each value is split at every comma
  bool text = false;          // the value must be valid UTF-8 (paths may be any bytes)
  bool non_empty = false;     // an empty value is refused
  bool allow_hyphen = false;  // a positional that also takes values starting with "-"
  bool allow_negative = false;  // an option whose value may be a negative number ("-1", "-.5")
  bool ignore_case = false;   // possible values match ignoring ASCII case
  std::optional<std::string> env;            // environment fallback
  std::optional<std::string> default_value;  // used (and checked) when nothing else gives a value
  std::vector<PossibleValue> possible;
  std::string heading;  // help section; empty for the usual "Options:" / "Arguments:"
  std::vector<std::string> requires_ids;
  std::vector<std::string> conflicts_with;
  ValueCheck check;
};

struct ArgGroup {
  std::string id;
  std::vector<std::string> members;
  std::vector<std::string> requires_ids;  // when any member is present
};

struct Command {
  std::string name;
  std::string about;
  std::string long_about;
  std::string after_help;
  std::string after_long_help;
  std::string version;  // when set, -V and --version print "<name> <version>"
  std::vector<Arg> args;
  std::vector<ArgGroup> groups;
  std::vector<Command> subcommands;
  bool subcommand_required = false;
  bool help_subcommand = false;  // a "help" sub-command that shows the help of the others
};

enum class ValueSource : unsigned char { CommandLine, Environment, Default };

struct Value {
  std::string text;
  std::size_t index = 0;  // position in the argument list (0 is the program name)
  ValueSource source = ValueSource::CommandLine;
};

struct Matches {
  // id -> values in command-line order; a flag has one empty value per occurrence.
  std::map<std::string, std::vector<Value>, std::less<>> values;
  std::string subcommand;
  std::shared_ptr<Matches> sub;

  bool present(std::string_view id) const;
  const std::vector<Value>* get(std::string_view id) const;
  // The first value, or none.
  std::optional<std::string> one(std::string_view id) const;
  std::vector<std::string> all(std::string_view id) const;
};

enum class OutcomeKind : unsigned char {
  Help,        // help asked for: standard output, exit code 0
  Version,     // version asked for: standard output, exit code 0
  HelpOnEmpty, // help shown because the command line was empty: standard error, exit code 2
  Error,       // usage error: standard error, exit code 2
};

// What the parser shows instead of a parse result.
struct Outcome {
  OutcomeKind kind = OutcomeKind::Error;
  std::string text;  // help or version text, whole
  // Errors, rendered by `render`:
  std::string message;
  std::vector<std::string> tips;
  std::string usage;  // "Usage: ...", or empty
  // The arguments the error names, in their display form ("--fontalt <FONT>").
  std::optional<std::string> offending;
  std::optional<std::string> prior;

  bool asked_for() const noexcept { return kind == OutcomeKind::Help || kind == OutcomeKind::Version; }
  int exit_code() const noexcept { return asked_for() ? 0 : 2; }
  // The whole English text, ending with a line feed.
  std::string render() const;
};

// Parses `args` (args[0] stands for the program name). Environment fallbacks are read through
// `env`.
struct ParseResult {
  std::optional<Matches> matches;
  std::optional<Outcome> outcome;
};
ParseResult parse(const Command& root, std::span<const std::string> args, const EnvLookup& env);

// A usage error of the command at `path` (names from the root) with its usage line.
Outcome command_error(const Command& root, std::span<const std::string> path, std::string message);

// The help of the command at `path`.
std::string render_help(const Command& root, std::span<const std::string> path, bool long_form);

// "Usage: ovik-cli run [OPTIONS] [FILES]..."
std::string usage_line(const Command& root, std::span<const std::string> path);

// How an argument is named in messages: "--save <OUT.dxf>", "--compact", "<IN>", "[FILES]...".
std::string arg_display(const Arg& arg);

// Jaro similarity of two texts (0 to 1); suggestions need more than 0.7.
double jaro(std::string_view a, std::string_view b);

}  // namespace ovik::cli::argp
