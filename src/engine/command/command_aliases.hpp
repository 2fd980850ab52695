#pragma once
// The user's command-alias table (loaded from a .pgp file): process-wide, behind a lock, empty
// until a table is loaded.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovik::engine {

// The command a lower-cased alias names, or none.
std::optional<std::string> resolve_command_alias(std::string_view alias);

// The aliases of the table, in name order.
std::vector<std::string> command_alias_names();

// Replaces the table: (alias, command) pairs, kept in lower case.
void replace_command_aliases(std::vector<std::pair<std::string, std::string>> aliases);

}  // namespace ovik::engine
