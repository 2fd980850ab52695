#include "engine/cmd/descriptor.hpp"

#include <nlohmann/json.hpp>

namespace ovik::engine {

ActionDescriptor editing_descriptor(std::string_view id, std::string_view title, std::vector<std::string_view> menu,
                                    std::vector<std::string_view> aliases, std::string_view params,
                                    MachineFactory factory, ActionHandler handler) {
  ActionDescriptor d;
  d.id = id;
  d.title = title;
  d.menu = std::move(menu);
  d.aliases = std::move(aliases);
  d.params = params;
  d.factory = std::move(factory);
  d.availability = require_open_drawing;
  d.handler = std::move(handler);
  d.edits_drawing = true;
  d.transparent = false;
  return d;
}

MachineFactory machine_of(MachinePtr (*make)()) {
  return [make](Session&) -> CommandResult<MachinePtr> { return make(); };
}

}  // namespace ovik::engine
