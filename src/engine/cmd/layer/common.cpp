#include "engine/cmd/layer/common.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/strings.hpp"
#include "colour/color.hpp"
#include "doc/kinds/all.hpp"
#include "doc/names.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/layer/names.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "forms/layer.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kPropsCommand = "layer";

// Collects lower-cased layer names, remembering the last name seen so that runs of objects on
// one layer cost one comparison each.
class UsedNames {
 public:
  void add(const std::string& layer) {
    if (has_last_ && layer == last_) return;
    last_ = layer;
    has_last_ = true;
    names_.insert(doc::lower_name(layer));
  }
  void add_attribs(const std::vector<doc::Attrib>& attribs) {
    for (const doc::Attrib& a : attribs)
      if (a.props.layer) add(*a.props.layer);
  }
  void add_nested(const doc::Entity& e) {
    if (const auto* insert = doc::kind_if<doc::Insert>(e.kind)) {
      add_attribs(insert->attribs);
    } else if (const auto* mleader = doc::kind_if<doc::MLeader>(e.kind)) {
      for (const doc::Insert& b : mleader->blocks) add_attribs(b.attribs);
    } else if (const auto* unknown = doc::kind_if<doc::Unknown>(e.kind)) {
      for (const doc::Entity& g : unknown->graphics) add(g.common.layer);
    }
  }
  std::unordered_set<std::string> take() { return std::move(names_); }

 private:
  std::unordered_set<std::string> names_;
  std::string last_;
  bool has_last_ = false;
};

bool is_plain_integer(const json& v) { return v.is_number_integer(); }

}  // namespace

std::string current_layer_of(const doc::Drawing& d) { return doc::header_text(d.header, "CLAYER", "0"); }

std::string current_layer_name(const Session& session) {
  const doc::Drawing* d = active_drawing(session);
  return d ? current_layer_of(*d) : std::string("0");
}

CommandResult<std::optional<std::string>> layer_linetype_arg(const doc::Drawing& d, std::string_view command,
                                                             const json& args) {
  const std::optional<std::string_view> text = string_arg(args, "linetype");
  if (!text) return std::optional<std::string>{};
  if (base::iequals_ascii(*text, "bylayer") || base::iequals_ascii(*text, "byblock"))
    return std::unexpected(invalid_params(command, "a layer linetype cannot be ByLayer or ByBlock"));
  if (const doc::Linetype* lt = doc::find_linetype(d.linetypes, *text)) return std::optional<std::string>(lt->name);
  return std::unexpected(
      invalid_params_string(command, "linetype `" + std::string(*text) + "` is not loaded (load it with LINETYPE)"));
}

CommandResult<void> apply_layer_properties(doc::Layer& layer, const json& args) {
  auto flag = [&](std::string_view key, bool& field) {
    const json* v = arg_value(args, key);
    if (v && v->is_boolean()) field = v->get<bool>();
  };
  flag("on", layer.on);
  flag("frozen", layer.frozen);
  flag("locked", layer.locked);
  flag("plot", layer.plot);
  if (const std::optional<std::string_view> style = string_arg(args, "plotStyle")) {
    const std::string_view trimmed = base::trim(*style);
    if (trimmed.empty() || base::iequals_ascii(trimmed, "bylayer") || base::iequals_ascii(trimmed, "byblock"))
      return std::unexpected(invalid_params(kPropsCommand, "a layer's plot style is a style name (such as Normal)"));
    layer.plotStyle = std::string(base::utf8_prefix(trimmed, 255));
  }
  if (const json* v = arg_value(args, "color")) {
    std::optional<colour::Color> c;
    if (v->is_string()) {
      c = colour::parse_color(v->get_ref<const std::string&>());
    } else if (is_plain_integer(*v)) {
      const bool in_range = v->is_number_unsigned() ? v->get<std::uint64_t>() >= 1 && v->get<std::uint64_t>() <= 255
                                                    : v->get<std::int64_t>() >= 1 && v->get<std::int64_t>() <= 255;
      if (in_range) c = colour::Index{static_cast<std::uint8_t>(v->get<std::int64_t>())};
    }
    if (!c || (std::holds_alternative<colour::Index>(*c) && std::get<colour::Index>(*c).value == 0))
      return std::unexpected(invalid_params(kPropsCommand, "bad colour"));
    if (std::holds_alternative<colour::ByLayer>(*c) || std::holds_alternative<colour::ByBlock>(*c))
      return std::unexpected(invalid_params(kPropsCommand, "a layer colour must be an index or true colour"));
    layer.color = *c;
  }
  if (const std::optional<std::string_view> lt = string_arg(args, "linetype")) layer.linetype = std::string(*lt);
  if (const json* v = arg_value(args, "lineweight")) {
    const std::optional<doc::Lineweight> lw = lineweight_from_json(*v);
    if (!lw) return std::unexpected(invalid_params(kPropsCommand, "bad lineweight"));
    layer.lineweight = *lw;
  }
  if (const json* v = arg_value(args, "transparency"); v && v->is_number_integer()) {
    // An integer below zero is ignored like a fraction.
    if (v->is_number_unsigned() || v->get<std::int64_t>() >= 0)
      layer.transparency = static_cast<std::uint8_t>(std::min<std::uint64_t>(v->get<std::uint64_t>(), 90));
  }
  flag("newVpFreeze", layer.vpFreezeNew);
  if (const std::optional<std::string_view> text = string_arg(args, "description"))
    layer.description = std::string(*text);
  return {};
}

std::unordered_set<std::string> used_layer_names(const doc::Drawing& d, std::optional<std::size_t> limit) {
  UsedNames used;
  std::size_t visited = 0;
  auto walk = [&](const doc::EntityStore& store) {
    for (const doc::Entity& e : store) {
      if (limit && visited >= *limit) return false;
      ++visited;
      used.add(e.common.layer);
      used.add_nested(e);
    }
    return true;
  };
  if (walk(d.model_space)) {
    bool more = true;
    for (const doc::Layout& layout : d.layouts)
      if (more) more = walk(layout.entities);
    for (const auto& [name, block] : d.blocks)
      if (more) more = walk(block->entities);
  }
  return used.take();
}

CommandResult<std::vector<std::string>> layer_names_of_objects(Session& session, const json& args) {
  const DocumentSlot* slot = active_slot(session);
  const std::vector<doc::Handle> selection = slot ? slot_visible_selection(*slot) : std::vector<doc::Handle>{};
  CommandResult<std::vector<doc::Handle>> handles = handles_arg(args, selection);
  if (!handles) return std::unexpected(handles.error());
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  std::vector<std::string> names;
  for (doc::Handle h : *handles) {
    const doc::Entity* e = doc::store_find(d->model_space, h);
    for (const doc::Layout& layout : d->layouts) {
      if (e) break;
      e = doc::store_find(layout.entities, h);
    }
    if (e) names.push_back(e->common.layer);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool store_uses_layer(const doc::EntityStore& store, std::string_view layer) {
  return std::any_of(store.begin(), store.end(),
                     [&](const doc::Entity& e) { return doc::names_equal_ignore_case(e.common.layer, layer); });
}

void move_store_objects_to_layer(doc::EntityStore& store, std::string_view from, std::string_view to) {
  std::vector<doc::Handle> hits;
  for (const doc::Entity& e : store)
    if (doc::names_equal_ignore_case(e.common.layer, from)) hits.push_back(e.handle);
  for (doc::Handle h : hits) store_set_layer(store, h, to);
}

std::string layer_table_text(const doc::Drawing& d) { return forms::layer_list_json_text(d.layers.records()); }

void record_previous_layer_state(doc::Drawing& d) {
  doc::set_header_text(d.header, kLayerPreviousVar, layer_table_text(d));
}

std::string layer_snapshot_text(const doc::Drawing& d, std::string_view name, std::string_view old_name) {
  if (const auto* v = doc::header_var(d.header, name)) {
    if (const auto* s = std::get_if<std::string>(v); s && !s->empty()) return *s;
  }
  if (const auto* v = doc::header_var(d.header, old_name)) {
    if (const auto* s = std::get_if<std::string>(v)) return *s;
  }
  return {};
}

}  // namespace ovik::engine
