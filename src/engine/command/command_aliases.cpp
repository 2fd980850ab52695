#include "engine/command/command_aliases.hpp"

#include <map>
#include <mutex>

#include "base/strings.hpp"

namespace ovik::engine {

namespace {

struct AliasTable {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> aliases;
};

AliasTable& alias_table() {
  static AliasTable table;
  return table;
}

}  // namespace

std::optional<std::string> resolve_command_alias(std::string_view alias) {
  AliasTable& table = alias_table();
  std::lock_guard guard(table.lock);
  auto it = table.aliases.find(alias);
  if (it == table.aliases.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> command_alias_names() {
  AliasTable& table = alias_table();
  std::lock_guard guard(table.lock);
  std::vector<std::string> names;
  names.reserve(table.aliases.size());
  for (const auto& [alias, command] : table.aliases) names.push_back(alias);
  return names;
}

void replace_command_aliases(std::vector<std::pair<std::string, std::string>> aliases) {
  std::map<std::string, std::string, std::less<>> next;
  for (auto& [alias, command] : aliases) next.emplace(base::to_ascii_lower(alias), base::to_ascii_lower(command));
  AliasTable& table = alias_table();
  std::lock_guard guard(table.lock);
  table.aliases = std::move(next);
}

}  // namespace ovik::engine
