#pragma once
// The command line of ovik-cli: its grammar, the checks after a successful parse, and the
// translation of everything the parser prints into the interface language.

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/args.hpp"
#include "cli/argparse.hpp"
#include "cli/env.hpp"

namespace ovik::cli {

inline constexpr std::string_view kSettingsHeading = "Settings";

// The grammar with its English texts. Options with an environment fallback (except
// --config-dir) lose it while their variable is set to a blank value.
argp::Command build_grammar(const EnvLookup& env);

// Translates the grammar's texts into the current interface language.
void localise_command(argp::Command& cmd);

// Translates the parser's rendered English text (help, version or error) into the current
// interface language.
std::string localise_output(std::string_view text);

// Parses the arguments (without the program path). Gives the command line, or what the parser
// shows instead (in English; see localise_output).
std::variant<Cli, argp::Outcome> parse_command_line(std::span<const std::string> args, const EnvLookup& env);

// Where an error names an option whose value came from its environment variable, names the
// variable instead.
void name_env_source(argp::Outcome& outcome, const argp::Command& grammar, std::span<const std::string> args);

}  // namespace ovik::cli
