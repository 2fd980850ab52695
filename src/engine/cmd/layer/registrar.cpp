#include "engine/cmd/layer/registrar.hpp"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

#include "engine/cmd/descriptor.hpp"
#include "engine/cmd/layer/prompts.hpp"
#include "engine/cmd/layer/tools.hpp"

namespace ovik::engine {

namespace {

using Texts = std::vector<std::string_view>;

constexpr std::string_view kHandlesParams = "{handles?}";
const Texts kLayerTools{"Format", "Layer Tools"};

Texts tools_menu(std::string_view item) {
  Texts m = kLayerTools;
  m.push_back(item);
  return m;
}

// Tools whose handlers come with later work keep an empty handler: running one answers that it
// is not available yet.
ActionDescriptor layer_descriptor(std::string_view id, std::string_view title, Texts menu, std::string_view params,
                                  ActionHandler handler, MachineFactory factory = nullptr) {
  return editing_descriptor(id, title, std::move(menu), {}, params, std::move(factory), std::move(handler));
}

}  // namespace

std::vector<ActionDescriptor> register_layer_commands() {
  std::vector<ActionDescriptor> out;
  out.reserve(24);
  ActionDescriptor layer = layer_descriptor("layer", "Layers", {"Format", "Layers"},
                                            "{} → layers, states (typed -LAYER: option prompts)", layer_list_tool,
                                            machine_of(new_layer_prompt_machine));
  layer.aliases = {"la", "layers", "-layer"};
  out.push_back(std::move(layer));
  out.push_back(layer_descriptor("layer.new", "New Layer", {},
                                 "{name, color?, linetype?, lineweight? (mm), current?: bool}", layer_new_tool));
  out.push_back(layer_descriptor("layer.set", "Set Layer Properties", {},
                                 "{name, on?, frozen?, locked?, plot?, color?, linetype?, lineweight?, transparency?, "
                                 "description?, newVpFreeze?, plotStyle? (named plot style), newName?}",
                                 layer_set_tool));
  ActionDescriptor current =
      layer_descriptor("layer.current", "Make Current", tools_menu("Make Current"), "{name}", layer_current_tool);
  current.aliases = {"clayer"};
  out.push_back(std::move(current));
  out.push_back(layer_descriptor("layer.delete", "Delete Layer", {}, "{name}", layer_delete_tool));
  out.push_back(layer_descriptor("laymcur", "Make Object's Layer Current", {}, kHandlesParams, nullptr));
  out.push_back(layer_descriptor("laymch", "Layer Match", tools_menu("Layer Match"), "{handles?, layer}", nullptr));
  out.push_back(layer_descriptor("laycur", "Change to Current Layer", tools_menu("Change to Current Layer"),
                                 kHandlesParams, nullptr));
  out.push_back(layer_descriptor("layiso", "Isolate Layer", tools_menu("Isolate Layer"), kHandlesParams, layiso_tool));
  out.push_back(layer_descriptor("layuniso", "Unisolate Layer", tools_menu("Unisolate Layer"), "", layuniso_tool));
  out.push_back(layer_descriptor("layfrz", "Freeze Layer", tools_menu("Freeze Layer"), kHandlesParams, nullptr));
  out.push_back(layer_descriptor("layoff", "Layer Off", tools_menu("Layer Off"), kHandlesParams, nullptr));
  out.push_back(layer_descriptor("laylck", "Lock Layer", tools_menu("Lock Layer"), kHandlesParams, nullptr));
  out.push_back(layer_descriptor("layulk", "Unlock Layer", tools_menu("Unlock Layer"), kHandlesParams, nullptr));
  out.push_back(layer_descriptor("layon", "Turn All Layers On", {}, "", nullptr));
  out.push_back(layer_descriptor("laythw", "Thaw All Layers", {}, "", nullptr));
  out.push_back(layer_descriptor("layerp", "Previous Layer", tools_menu("Previous Layer"), "", layerp_tool));
  out.push_back(layer_descriptor(
      "layerstate.save", "Save Layer State", {"Format", "Layer States Manager..."},
      "{name, mask? (properties restoring sets: 1 on, 2 frozen, 4 locked, 8 plot, 16 new viewport freeze, 32 color, "
      "64 linetype, 128 lineweight, 256 plot style, 1024 transparency; default all)}",
      layerstate_save_tool));
  out.push_back(layer_descriptor("layerstate.restore", "Restore Layer State", {}, "{name}", layerstate_restore_tool));
  ActionDescriptor list = layer_descriptor("layerstate.list", "List Layer States", {}, "{} → states", layerstate_list_tool);
  list.edits_drawing = false;
  out.push_back(std::move(list));
  out.push_back(layer_descriptor("layerstate.delete", "Delete Layer State", {}, "{name}", layerstate_delete_tool));
  out.push_back(layer_descriptor("layerstate.rename", "Rename Layer State", {}, "{from, to}", layerstate_rename_tool));
  out.push_back(layer_descriptor("laymrg", "Layer Merge", tools_menu("Layer Merge"),
                                 "{from: [names], to} (the from layers' objects move to `to`, then the from layers are "
                                 "deleted)",
                                 nullptr));
  out.push_back(layer_descriptor("laydel", "Layer Delete", tools_menu("Layer Delete"),
                                 "{names: [...]} (deletes the layers and every object on them)", nullptr));
  return out;
}

}  // namespace ovik::engine
