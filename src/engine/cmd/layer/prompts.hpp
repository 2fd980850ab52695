#pragma once
// -LAYER: the typed, prompt-driven management of layers. Every change goes through the layer
// tools (`layer.new`, `layer.set`, `layer.current`) so that their rules and messages are what
// users of the command line meet too.

#include <string>
#include <string_view>
#include <vector>

#include "engine/command/command.hpp"

namespace ovik::engine {

struct Session;

// The layers whose names match the comma-separated wildcard patterns (at most 1000, trimmed,
// empty ones skipped), as the table stores them, in order of first match; prints
// "Cannot find layer "X"." for each pattern that matched no layer.
std::vector<std::string> resolve_layer_name_list(Session& session, std::string_view text);

// The -LAYER command's machine, at its option prompt.
MachinePtr new_layer_prompt_machine();

}  // namespace ovik::engine
