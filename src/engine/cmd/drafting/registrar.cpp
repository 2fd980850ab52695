#include "engine/cmd/drafting/registrar.hpp"

#include "engine/cmd/drafting/variables.hpp"

namespace ovik::engine {

std::vector<ActionDescriptor> register_drafting_commands() {
  std::vector<ActionDescriptor> out;

  ActionDescriptor setvar;
  setvar.id = "setvar";
  setvar.title = "Set Variable";
  setvar.menu = {"Tools", "Inquiry", "Set Variable"};
  setvar.aliases = {"set"};
  setvar.params = "{name, value}";
  setvar.factory = new_setvar_machine;
  setvar.availability = require_open_drawing;
  setvar.handler = setvar_tool;
  setvar.edits_drawing = true;
  setvar.transparent = true;
  out.push_back(std::move(setvar));

  ActionDescriptor getvar;
  getvar.id = "getvar";
  getvar.title = "Get Variable";
  getvar.params = "{name}";
  getvar.availability = always_available;
  getvar.handler = getvar_tool;
  out.push_back(std::move(getvar));

  ActionDescriptor sysvars;
  sysvars.id = "sysvars";
  sysvars.title = "List System Variables";
  sysvars.params = "";
  sysvars.availability = always_available;
  sysvars.handler = sysvars_tool;
  out.push_back(std::move(sysvars));
  return out;
}

}  // namespace ovik::engine
