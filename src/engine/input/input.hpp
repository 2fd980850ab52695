#pragma once
// Prompt input: the prompt the session waits on, the prompt line shown for it, the dispatch of
// one parsed entry, and the reading of one typed token at a prompt. The command line calls these
// for every token it hands to a running command.
//
// A token typed at a prompt is read by `read_point_input`: an empty token is Enter; at a point
// prompt point modifiers (object snap words, ".x" filters, "<angle", "from", "m2p", "tt",
// "tracking") wait on a stack until a point completes them; a token beginning with "'" starts a
// transparent command; a token that names one of the prompt's keywords (by its capitals or a
// prefix that covers them, "_" ignored, also typed with the Greek keyboard layout) is that
// keyword; typed coordinates are read in the current UCS; a distance alone at a prompt with a
// base point goes along the rubber band; anything else is handed over as text. At a prompt
// that selects objects the selection words, windows, fences and picks are handled before the
// command sees them (engine/input/selection.hpp).

#include <optional>
#include <string>
#include <string_view>

#include "engine/command/command.hpp"
#include "engine/command/error.hpp"
#include "engine/command/prompt.hpp"
#include "doc/handle.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// The prompt the session waits on: the active command's prompt (the area's sub-prompt while an
// area selection collects points at a selection prompt), or none when idle.
std::optional<Prompt> pending_prompt(const Session& session);

// Dispatches one entry: at an idle prompt Enter repeats the last command and anything else is
// ignored; waiting point modifiers take points (and drop or refuse other entries); at a prompt
// that selects objects the selection rules apply; then the entry goes to the running command.
// The error the entry ended with.
CommandResult<void> parse_input(Session& session, CommandInput input);

// Hands an object to the running command as Lisp hands over an entity name: at a prompt that
// picks one object (or asks "Select..." for a point) as a pick at the given point, or at a point
// on the object, that answers exactly this object; otherwise, and when no such point exists, as
// a one-object selection. The error the entry ended with.
CommandResult<void> feed_entity_to_prompt(Session& session, doc::Handle handle, std::optional<geom::Vec2> point);

// Reads one token typed at the pending prompt and dispatches it. `lisp_allowed` lets a token
// beginning with "(" or "!" be taken as Lisp.
CommandResult<void> read_point_input(Session& session, std::string_view token, bool lisp_allowed);

// The prompt line: "Specify next point or [Undo]:", "Enter an option [On/Off] <On>:", or the
// message alone for a verbatim prompt.
std::string prompt_text(const Prompt& prompt);

// The prompt selects objects rather than asking for a point: it accepts a selection, picks one
// object, or accepts a point and its (non-verbatim) message begins with "Select".
bool prompt_wants_selection(const Prompt& prompt);

// The command-line prompt: "Command:" when idle, else the command name in upper case and the
// prompt line, preceded by ">>" while a transparent command runs.
std::string command_line_prompt(const Session& session);

// The key of a loaded Lisp file: its file name with slashes for backslashes, in ASCII lower
// case, without a final ".lsp" ("C:\Tools\MyApp.LSP" -> "myapp").
std::string lisp_file_key(std::string_view path);

// A word typed with the Greek keyboard layout read as the Latin letters of the same keys; none
// when the text holds no Greek letter or a character that is no key of the layout.
std::optional<std::string> greek_keys_to_latin(std::string_view text);
// greek_keys_to_latin after every final sigma is replaced by sigma.
std::optional<std::string> normalize_greek_command(std::string_view text);

// A block name typed with the Greek keyboard layout: with an active document, the block named
// exactly as typed, else the first block (in name order) whose name read the same way equals the
// text's reading. None when the text is not typed with the Greek layout or nothing matches.
std::optional<std::string> match_block_name(const Session& session, std::string_view text);

}  // namespace ovik::engine
