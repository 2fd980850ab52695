#include "engine/cmd/layer/tools.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

#include "base/strings.hpp"
#include "colour/color.hpp"
#include "doc/drawing.hpp"
#include "doc/layer_states.hpp"
#include "doc/names.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/layer/common.hpp"
#include "engine/cmd/layer/names.hpp"
#include "engine/cmd/layer/viewports.hpp"
#include "engine/document/edit.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

CommandResult<std::string> name_arg(std::string_view command, const json& args, std::string_view key = "name") {
  const std::optional<std::string_view> name = string_arg(args, key);
  if (!name) return std::unexpected(invalid_params_string(command, "`" + std::string(key) + "` is required"));
  return std::string(*name);
}

CommandError no_layer_error(std::string_view command, std::string_view name) {
  return invalid_params_string(command, "no layer `" + std::string(name) + "`");
}

bool is_zero_or_defpoints(std::string_view name) { return name == "0" || base::iequals_ascii(name, "Defpoints"); }

json layer_row_json(const doc::Layer& layer, std::string_view current) {
  json row = json::object();
  row["name"] = layer.name;
  row["on"] = layer.on;
  row["frozen"] = layer.frozen;
  row["locked"] = layer.locked;
  row["plot"] = layer.plot;
  row["color"] = colour::color_name(layer.color);
  row["colorRgb"] = colour::format_rgb_hex(colour::resolve_color_rgb(layer.color, colour::Index{7}, colour::Index{7}));
  row["linetype"] = layer.linetype;
  row["lineweight"] = doc::lineweight_name(layer.lineweight);
  row["transparency"] = layer.transparency;
  row["description"] = layer.description;
  row["current"] = doc::names_equal_ignore_case(layer.name, current);
  row["newVpFreeze"] = layer.vpFreezeNew;
  row["plotStyle"] = layer.plotStyle;
  return row;
}

}  // namespace

CommandResult<json> layer_list_tool(Session& session, const json&) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  const std::string current = current_layer_of(*d);
  const auto used = used_layer_names(*d, kUsedLayerListLimit);
  json layers = json::array();
  for (const doc::Layer& layer : d->layers) {
    json row = layer_row_json(layer, current);
    row["used"] = used.contains(doc::lower_name(layer.name));
    layers.push_back(std::move(row));
  }
  json states = json::array();
  for (const doc::LayerState& s : d->layer_states) states.push_back(s.name);
  return json{{"layers", std::move(layers)}, {"states", std::move(states)}};
}

CommandResult<json> layer_new_tool(Session& session, const json& args) {
  constexpr std::string_view kId = "layer.new";
  auto name = name_arg(kId, args);
  if (!name) return std::unexpected(name.error());
  if (!valid_layer_name(*name)) return std::unexpected(invalid_params(kId, "invalid layer name"));
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  doc::Drawing& d = **dm;
  if (doc::find_layer_index(d.layers, *name))
    return std::unexpected(invalid_params_string(kId, "layer `" + *name + "` already exists"));
  auto linetype = layer_linetype_arg(d, kId, args);
  if (!linetype) return std::unexpected(linetype.error());
  doc::Layer layer = doc::new_layer(*name);
  if (auto applied = apply_layer_properties(layer, args); !applied) return std::unexpected(applied.error());
  if (*linetype) layer.linetype = **linetype;
  d.layers.push_back(std::move(layer));
  if (bool_arg(args, "current", false)) doc::set_header_text(d.header, "CLAYER", *name);
  return json(nullptr);
}

CommandResult<json> layer_set_tool(Session& session, const json& args) {
  constexpr std::string_view kId = "layer.set";
  auto name = name_arg(kId, args);
  if (!name) return std::unexpected(name.error());
  const std::optional<std::string> new_name =
      string_arg(args, "newName") ? std::optional<std::string>(*string_arg(args, "newName")) : std::nullopt;
  const doc::Drawing* read = active_drawing(session);
  if (!read) return std::unexpected(no_active_document());
  const std::string current = current_layer_of(*read);
  const doc::Layer* found = doc::find_layer(read->layers, *name);
  if (!found) return std::unexpected(no_layer_error(kId, *name));
  doc::Layer copy = *found;
  auto linetype = layer_linetype_arg(*read, kId, args);
  if (!linetype) return std::unexpected(linetype.error());
  if (auto applied = apply_layer_properties(copy, args); !applied) return std::unexpected(applied.error());
  if (*linetype) copy.linetype = **linetype;
  const json* frozen = arg_value(args, "frozen");
  if (frozen && frozen->is_boolean() && frozen->get<bool>() && doc::names_equal_ignore_case(found->name, current))
    return std::unexpected(invalid_params(kId, "cannot freeze the current layer"));
  if (new_name) {
    if (is_zero_or_defpoints(found->name))
      return std::unexpected(invalid_params(kId, "cannot rename layer 0 or Defpoints"));
    if (!valid_layer_name(*new_name)) return std::unexpected(invalid_params(kId, "invalid layer name"));
    if (!doc::names_equal_ignore_case(*new_name, found->name) && doc::find_layer_index(read->layers, *new_name))
      return std::unexpected(invalid_params_string(kId, "layer `" + *new_name + "` already exists"));
  }
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  doc::Drawing& d = **dm;
  doc::Layer* target = doc::find_layer_mut(d, *name);
  if (!target) return std::unexpected(no_layer_error(kId, *name));
  const std::string old = target->name;
  *target = std::move(copy);
  if (new_name) {
    target->name = *new_name;
    move_store_objects_to_layer(d.model_space, old, *new_name);
    for (std::size_t i = 0; i < d.layouts.size(); ++i) {
      if (store_uses_layer(d.layouts[i].entities, old))
        move_store_objects_to_layer(d.layouts.records_mut()[i].entities, old, *new_name);
    }
    std::vector<std::string> blocks;
    for (const auto& [block_name, block] : d.blocks)
      if (store_uses_layer(block->entities, old)) blocks.push_back(block_name);
    for (const std::string& block_name : blocks)
      if (doc::Block* b = d.blocks.block_mut(block_name)) move_store_objects_to_layer(b->entities, old, *new_name);
    rename_layer_in_viewports(d, old, *new_name);
    doc::rename_layer_references(d, old, *new_name);
    if (doc::names_equal_ignore_case(current, old)) doc::set_header_text(d.header, "CLAYER", *new_name);
  }
  return json(nullptr);
}

CommandResult<json> layer_current_tool(Session& session, const json& args) {
  constexpr std::string_view kId = "layer.current";
  auto name = name_arg(kId, args);
  if (!name) return std::unexpected(name.error());
  const doc::Drawing* read = active_drawing(session);
  if (!read) return std::unexpected(no_active_document());
  if (!doc::find_layer_index(read->layers, *name)) return std::unexpected(no_layer_error(kId, *name));
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  doc::Drawing& d = **dm;
  doc::Layer* layer = doc::find_layer_mut(d, *name);
  if (!layer) return std::unexpected(no_layer_error(kId, *name));
  layer->frozen = false;
  const std::string stored = layer->name;
  record_previous_layer_state(d);
  doc::set_header_text(d.header, "CLAYER", stored);
  return json(nullptr);
}

CommandResult<json> layer_delete_tool(Session& session, const json& args) {
  constexpr std::string_view kId = "layer.delete";
  auto name = name_arg(kId, args);
  if (!name) return std::unexpected(name.error());
  const doc::Drawing* read = active_drawing(session);
  if (!read) return std::unexpected(no_active_document());
  if (is_zero_or_defpoints(*name) || doc::names_equal_ignore_case(*name, current_layer_of(*read)))
    return std::unexpected(invalid_params(kId, "cannot delete layer 0, Defpoints or the current layer"));
  // Every object counts here: a layer is never deleted from under an object, however large the
  // drawing.
  if (used_layer_names(*read).contains(doc::lower_name(*name)))
    return std::unexpected(invalid_params(kId, "layer has objects on it"));
  if (!doc::find_layer_index(read->layers, *name)) return json(nullptr);
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  doc::Drawing& d = **dm;
  std::erase_if(d.layers.records_mut(), [&](const doc::Layer& l) { return doc::names_equal_ignore_case(l.name, *name); });
  drop_layers_from_viewports(d, lowercase_name_set(std::vector<std::string>{*name}));
  return json(nullptr);
}

}  // namespace ovik::engine
