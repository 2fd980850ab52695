#pragma once
// The command-line submit path: typed lines, scripts and command names become commands that
// run in the session. A line is taken token by token (blanks and tabs separate tokens, an empty
// token is Enter): at an idle prompt a token names a command, or, written as `NAME {json}`, an
// action with JSON arguments, or, starting with "(" or "!", Lisp; while a command runs each
// token answers its prompt. A typed line ends once the command it started has ended; a script
// line goes on with further commands.

#include <optional>
#include <string_view>
#include <utility>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

// One typed line (trailing line breaks removed).
CommandResult<void> submit_line(Session& session, std::string_view line);

// A whole script: a byte-order mark skipped, lines split at line feeds, trailing white space
// removed, ";" lines skipped, empty lines are Enter. The first error stops the script.
CommandResult<void> run_script(Session& session, std::string_view script);

// The tokens of one line (see the file comment).
CommandResult<void> process_line(Session& session, std::string_view text, bool from_script);

// The next token of a text and the rest, if any. A parenthesised Lisp expression (after any
// leading "!") is one token, parentheses inside strings not counting.
std::pair<std::string_view, std::optional<std::string_view>> next_token(std::string_view text);

// Starts a command by name; a leading apostrophe asks for a transparent start.
CommandResult<void> execute_command(Session& session, std::string_view text, bool quiet);

// Hands one input to the running command (none starts it) and acts on the step it returns.
CommandResult<void> feed_active_command(Session& session, std::optional<CommandInput> input);

// "Not available in the Block Editor ..." for the layout and viewport commands while the active
// document is in the Block Editor; none otherwise.
std::optional<std::string> block_editor_check(const Session& session, std::string_view action_id);

}  // namespace ovik::engine
