#pragma once
// Prompt input: the prompt the session waits on, the dispatch of one parsed entry, and the
// reading of one typed token at a prompt. The command line calls these for every token it
// hands to a running command.
//
// This is the plain reading: an empty token is Enter, a token that names one of the prompt's
// keywords is that keyword, a token beginning with "'" starts a transparent command, and
// anything else is handed over as text. Typed coordinates, point modifiers, selection words,
// object picks and the Greek keyboard layout are read by the fuller input parsing that builds
// on this interface.

#include <optional>
#include <string>
#include <string_view>

#include "engine/command.hpp"
#include "engine/error.hpp"
#include "engine/prompt.hpp"

namespace ovik::engine {

struct Session;

// The prompt the session waits on: the active command's prompt, or none when idle.
std::optional<Prompt> pending_prompt(const Session& session);

// Dispatches one entry: at an idle prompt Enter repeats the last command and anything else is
// ignored; otherwise the entry goes to the running command. The error the entry ended with.
CommandResult<void> parse_input(Session& session, CommandInput input);

// Reads one token typed at the pending prompt and dispatches it.
CommandResult<void> read_point_input(Session& session, std::string_view token, bool lisp_allowed);

// A word typed with the Greek keyboard layout read as the Latin letters of the same keys; none
// when the text holds no Greek letter.
std::optional<std::string> greek_keys_to_latin(std::string_view text);
// greek_keys_to_latin after every final sigma is replaced by sigma.
std::optional<std::string> normalize_greek_command(std::string_view text);

}  // namespace ovik::engine
