#include "engine/cmd/file/new_drawing.hpp"

#include <nlohmann/json.hpp>

#include "base/strings.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

CommandResult<nlohmann::json> new_tool(Session& session, const nlohmann::json& args) {
  if (args.is_object()) {
    if (const auto it = args.find("template"); it != args.end() && !it->is_null()) {
      if (!it->is_string()) return std::unexpected(invalid_params("new", "`template` must be a file path"));
      const std::string_view name = base::trim(it->get_ref<const std::string&>());
      if (!name.empty() && name != ".") {
        return std::unexpected(invalid_params("new", "drawing templates are not available in this build"));
      }
    }
  }
  bool metric = session.settings->profile.measureinit;
  if (args.is_object()) {
    if (const auto it = args.find("metric"); it != args.end() && it->is_boolean()) metric = it->get<bool>();
  }
  const std::size_t index = start_new_drawing(session, metric);
  return nlohmann::json{{"index", index}, {"title", session.documents[index].name}};
}

ActionDescriptor new_action_descriptor() {
  ActionDescriptor d;
  d.shortcut = "Cmd+N";
  d.id = "new";
  d.title = "New Drawing...";
  d.menu = {"File", "New Drawing..."};
  d.aliases = {"qnew"};
  d.params =
      "{metric?: bool (default MEASUREINIT), template?: path to a .dwt/.dxf template (\".\" for none; default "
      "QNEWTEMPLATE)}";
  d.availability = always_available;
  d.handler = new_tool;
  return d;
}

}  // namespace ovik::engine
