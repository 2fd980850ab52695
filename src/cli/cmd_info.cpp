// info: a drawing's summary as JSON; commands: the command catalogue as JSON.

#include <nlohmann/json.hpp>

#include "base/phase_times.hpp"
#include "base/strings.hpp"
#include "cli/subcommands.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/registry.hpp"
#include "engine/session/session.hpp"

namespace ovik::cli {
namespace {

// The filter (already lower-cased) is found in the id, or in the ASCII-lower-cased English
// title. Aliases, menu texts and the argument schema are not searched.
bool catalog_filter_matches(const std::optional<std::string>& filter, const engine::ActionDescriptor& action) {
  if (!filter) return true;
  if (action.id.find(*filter) != std::string_view::npos) return true;
  return base::to_ascii_lower(action.title).find(*filter) != std::string::npos;
}

// The catalogue entry as a value: its members print in key order.
nlohmann::json catalog_entry_value(const engine::CatalogEntry& entry) {
  nlohmann::json j = nlohmann::json::object();
  j["aliases"] = entry.aliases;
  if (!entry.enabled) j["disabledReason"] = entry.disabled_reason.value_or(std::string());
  j["enabled"] = entry.enabled;
  j["id"] = entry.id;
  j["interactive"] = entry.interactive;
  j["label"] = entry.title;
  j["menu"] = entry.menu;
  j["params"] = entry.params;
  j["shortcut"] = entry.shortcut ? nlohmann::json(*entry.shortcut) : nlohmann::json(nullptr);
  return j;
}

}  // namespace

CliResult cmd_info(const InfoArgs& args, OutputWriter& w) {
  base::PhaseTimes times("info");
  engine::Session session = engine::new_session();
  if (CliResult opened = open_drawing_into_session(session, args.file); !opened) return opened;
  times.lap("open");
  engine::CommandResult<nlohmann::json> summary =
      engine::execute_action(session, "drawing.inspect", nlohmann::json{{"entities", false}});
  if (!summary) return base::fail(summary.error().to_string());
  times.lap("inspect");
  print_json(w, *summary, args.compact);
  times.lap("print");
  return {};
}

CliResult cmd_commands(const CommandsArgs& args, OutputWriter& w) {
  engine::Session session = engine::new_session();
  engine::start_new_drawing(session, false);
  std::optional<std::string> filter;
  if (args.filter) filter = base::to_ascii_lower(*args.filter);
  nlohmann::json catalogue = nlohmann::json::array();
  for (const engine::ActionDescriptor& action : engine::all_actions()) {
    if (!catalog_filter_matches(filter, action)) continue;
    catalogue.push_back(catalog_entry_value(engine::catalog_entry(action, session)));
  }
  print_json(w, catalogue, args.compact);
  return {};
}

}  // namespace ovik::cli
