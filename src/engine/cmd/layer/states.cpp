#include "engine/cmd/layer/states.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "base/strings.hpp"
#include "doc/layer_states.hpp"
#include "doc/names.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/layer/common.hpp"
#include "engine/cmd/layer/names.hpp"
#include "engine/cmd/layer/tools.hpp"
#include "engine/document/edit.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"
#include "forms/layer.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

CommandResult<std::string> required_text(std::string_view command, const json& args, std::string_view key) {
  const std::optional<std::string_view> v = string_arg(args, key);
  if (!v) return std::unexpected(invalid_params_string(command, "`" + std::string(key) + "` is required"));
  return std::string(*v);
}

// The mask `layerstate.save` stores: all bits when absent or null, else a sum of bits with 512
// added.
CommandResult<std::uint32_t> mask_arg(const json& args) {
  const json* v = arg_value(args, "mask");
  if (!v || v->is_null()) return doc::kLayerStateAllBits;
  if (v->is_number_unsigned() && v->get<std::uint64_t>() <= doc::kLayerStateAllBits)
    return static_cast<std::uint32_t>(v->get<std::uint64_t>()) | 512u;
  if (v->is_number_integer() && !v->is_number_unsigned() && v->get<std::int64_t>() >= 0 &&
      v->get<std::int64_t>() <= static_cast<std::int64_t>(doc::kLayerStateAllBits))
    return static_cast<std::uint32_t>(v->get<std::int64_t>()) | 512u;
  return std::unexpected(invalid_params("layerstate.save", "`mask` must be a sum of layer state bits (0 to 2047)"));
}

void restore_bits(doc::Layer& to, const doc::Layer& from, std::uint32_t mask, bool is_current) {
  if (mask & 1u) to.on = from.on;
  if (mask & 2u) to.frozen = is_current ? false : from.frozen;
  if (mask & 4u) to.locked = from.locked;
  if (mask & 8u) to.plot = from.plot;
  if (mask & 16u) to.vpFreezeNew = from.vpFreezeNew;
  if (mask & 32u) to.color = from.color;
  if (mask & 64u) to.linetype = from.linetype;
  if (mask & 128u) to.lineweight = from.lineweight;
  if (mask & 256u) to.plotStyle = from.plotStyle;
  if (mask & 1024u) to.transparency = from.transparency;
}

}  // namespace

void restore_layer_table(doc::Drawing& d, std::vector<doc::Layer> saved) {
  const std::string current = current_layer_of(d);
  const std::unordered_set<std::string> used = used_layer_names(d);
  std::vector<doc::Layer> table;
  table.reserve(saved.size() + 1);
  std::unordered_set<std::string> taken;
  for (doc::Layer& layer : saved) {
    if (!valid_layer_name(layer.name)) continue;
    if (!taken.insert(doc::lower_name(layer.name)).second) continue;
    table.push_back(std::move(layer));
  }
  for (const doc::Layer& layer : d.layers) {
    const std::string lower = doc::lower_name(layer.name);
    if (taken.contains(lower)) continue;
    if (layer.name == "0" || doc::names_equal_ignore_case(layer.name, current) || used.contains(lower)) {
      taken.insert(lower);
      table.push_back(layer);
    }
  }
  d.layers.records_mut() = std::move(table);
}

CommandResult<json> layerstate_save_tool(Session& session, const json& args) {
  constexpr std::string_view kId = "layerstate.save";
  auto name = required_text(kId, args, "name");
  if (!name) return std::unexpected(name.error());
  if (!valid_layer_name(*name)) return std::unexpected(invalid_params(kId, "invalid name"));
  auto mask = mask_arg(args);
  if (!mask) return std::unexpected(mask.error());
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  doc::Drawing& d = **dm;
  std::vector<doc::Layer> layers = d.layers.records();
  std::string current = current_layer_of(d);
  if (auto i = doc::find_layer_state(d, *name)) d.layer_states.erase(d.layer_states.begin() + static_cast<std::ptrdiff_t>(*i));
  doc::LayerState state = doc::new_layer_state(*name, std::move(layers), std::move(current));
  state.mask = *mask;
  d.layer_states.push_back(std::move(state));
  return json(nullptr);
}

CommandResult<json> layerstate_restore_tool(Session& session, const json& args) {
  constexpr std::string_view kId = "layerstate.restore";
  auto name = required_text(kId, args, "name");
  if (!name) return std::unexpected(name.error());
  const doc::Drawing* read = active_drawing(session);
  if (!read) return std::unexpected(no_active_document());
  const std::optional<std::size_t> at = doc::find_layer_state(*read, *name);
  if (!at) return std::unexpected(invalid_params(kId, "no such layer state"));
  const doc::LayerState state = read->layer_states[*at];
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  doc::Drawing& d = **dm;
  if (const doc::Layer* layer = doc::find_layer(d.layers, state.current)) {
    const bool listed = std::any_of(state.layers.begin(), state.layers.end(), [&](const doc::Layer& l) {
      return doc::names_equal_ignore_case(l.name, layer->name);
    });
    if (!layer->frozen || ((state.mask & 2u) && listed)) doc::set_header_text(d.header, "CLAYER", layer->name);
  }
  const std::string current = current_layer_of(d);
  const auto index = doc::layer_index_by_lower_name(d);
  for (const doc::Layer& saved : state.layers) {
    const auto it = index.find(doc::lower_name(saved.name));
    if (it == index.end()) continue;
    doc::Layer& layer = d.layers.records_mut()[it->second];
    restore_bits(layer, saved, state.mask, doc::names_equal_ignore_case(layer.name, current));
  }
  return json(nullptr);
}

CommandResult<json> layerstate_list_tool(Session& session, const json&) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  json states = json::array();
  std::string message;
  for (const doc::LayerState& s : d->layer_states) {
    states.push_back(json{{"name", s.name}, {"layers", s.layers.size()}});
    if (!message.empty()) message += ", ";
    message += s.name;
  }
  if (message.empty()) message = "No saved layer states.";
  return json{{"states", std::move(states)}, {"message", std::move(message)}};
}

CommandResult<json> layerstate_delete_tool(Session& session, const json& args) {
  constexpr std::string_view kId = "layerstate.delete";
  auto name = required_text(kId, args, "name");
  if (!name) return std::unexpected(name.error());
  const doc::Drawing* read = active_drawing(session);
  if (!read) return std::unexpected(no_active_document());
  const std::optional<std::size_t> at = doc::find_layer_state(*read, *name);
  if (!at) return std::unexpected(invalid_params(kId, "no such layer state"));
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  (*dm)->layer_states.erase((*dm)->layer_states.begin() + static_cast<std::ptrdiff_t>(*at));
  return json(nullptr);
}

CommandResult<json> layerstate_rename_tool(Session& session, const json& args) {
  constexpr std::string_view kId = "layerstate.rename";
  auto from = required_text(kId, args, "from");
  if (!from) return std::unexpected(from.error());
  auto to_given = required_text(kId, args, "to");
  if (!to_given) return std::unexpected(to_given.error());
  const std::string to(base::trim(*to_given));
  if (!valid_layer_name(to)) return std::unexpected(invalid_params(kId, "invalid name"));
  const doc::Drawing* read = active_drawing(session);
  if (!read) return std::unexpected(no_active_document());
  for (const doc::LayerState& s : read->layer_states)
    if (doc::names_equal_ignore_case(s.name, to))
      return std::unexpected(invalid_params_string(kId, "layer state `" + to + "` already exists"));
  const std::optional<std::size_t> at = doc::find_layer_state(*read, *from);
  if (!at) return std::unexpected(invalid_params(kId, "no such layer state"));
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  (*dm)->layer_states[*at].name = to;
  return json(nullptr);
}

CommandResult<json> layerp_tool(Session& session, const json&) {
  const doc::Drawing* read = active_drawing(session);
  if (!read) return std::unexpected(no_active_document());
  auto saved = forms::read_layer_list_json(layer_snapshot_text(*read, kLayerPreviousVar, kLayerPreviousOldVar));
  if (!saved) return std::unexpected(invalid_params("layerp", "No previous layer state."));
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  restore_layer_table(**dm, std::move(*saved));
  return json{{"message", "Restored previous layer states."}};
}

CommandResult<json> layiso_tool(Session& session, const json& args) {
  auto names = layer_names_of_objects(session, args);
  if (!names) return std::unexpected(names.error());
  if (names->empty()) return std::unexpected(invalid_params("layiso", "select objects on the layers to isolate"));
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  doc::Drawing& d = **dm;
  record_previous_layer_state(d);
  doc::set_header_text(d.header, kLayerIsolatedVar, layer_table_text(d));
  const auto listed = [&](const std::string& layer) {
    return std::any_of(names->begin(), names->end(),
                       [&](const std::string& n) { return doc::names_equal_ignore_case(n, layer); });
  };
  for (doc::Layer& layer : d.layers.records_mut())
    if (!listed(layer.name)) layer.on = false;
  // Only a layer the table has may become current.
  if (const doc::Layer* first = doc::find_layer(d.layers, names->front()))
    doc::set_header_text(d.header, "CLAYER", first->name);
  std::string joined;
  for (const std::string& n : *names) {
    if (!joined.empty()) joined += ", ";
    joined += n;
  }
  return json{{"message", "Layer(s) " + joined + " have been isolated."}};
}

CommandResult<json> layuniso_tool(Session& session, const json&) {
  const doc::Drawing* read = active_drawing(session);
  if (!read) return std::unexpected(no_active_document());
  auto saved = forms::read_layer_list_json(layer_snapshot_text(*read, kLayerIsolatedVar, kLayerIsolatedOldVar));
  if (!saved) return std::unexpected(invalid_params("layuniso", "No isolated layers."));
  auto dm = active_drawing_mut(session);
  if (!dm) return std::unexpected(dm.error());
  restore_layer_table(**dm, std::move(*saved));
  return json(nullptr);
}

}  // namespace ovik::engine
