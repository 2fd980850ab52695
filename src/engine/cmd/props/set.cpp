#include "engine/cmd/props/set.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "doc/annoscale.hpp"
#include "doc/drawing.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/placement.hpp"
#include "doc/tables.hpp"
#include "engine/cmd/layer/names.hpp"
#include "engine/cmd/props/current.hpp"
#include "engine/cmd/props/values.hpp"
#include "engine/document/edit.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

constexpr std::string_view kSetId = "properties.set";

// The values checked before anything changes, handed to every object's edit.
struct PropertyEdit {
  std::optional<colour::Color> color;
  std::optional<doc::Transparency> transparency;
  std::optional<double> thickness;
  std::optional<doc::Lineweight> lineweight;
  std::optional<std::string> linetype;  // as the table spells it, or ByLayer / ByBlock as typed
  std::optional<std::string> layer;     // as the table spells it when the layer exists
  doc::AnnoScale anno_scale;
  const json* args = nullptr;
};

// A text compared whole, ASCII case ignored, after trimming.
std::optional<doc::Transparency> set_transparency_arg(const json& value) {
  double d = 0.0;
  if (value.is_number()) {
    d = value.get<double>();
  } else if (value.is_string()) {
    std::string_view text = base::trim(value.get_ref<const std::string&>());
    if (base::iequals_ascii(text, "bylayer")) return doc::TransparencyByLayer{};
    if (base::iequals_ascii(text, "byblock")) return doc::TransparencyByBlock{};
    while (text.ends_with('%')) text.remove_suffix(1);
    const std::optional<double> n = base::parse_real_text(base::trim_end(text));
    if (!n) return std::nullopt;
    d = *n;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(d) || d < 0.0 || d > 90.0) return std::nullopt;
  return doc::TransparencyPercent{static_cast<std::uint8_t>(std::round(d))};
}

CommandResult<std::string> set_linetype_arg(const doc::Drawing& d, std::string_view name) {
  if (base::iequals_ascii(name, "bylayer") || base::iequals_ascii(name, "byblock")) return std::string(name);
  if (const doc::Linetype* lt = doc::find_linetype(d.linetypes, name)) return lt->name;
  return std::unexpected(invalid_params_string(kSetId, fmt::format("linetype `{}` is not loaded", name)));
}

// The style keys are checked now so that a wrong name fails the call before anything changes;
// a value that is not a text counts as absent.
CommandResult<void> set_check_style_names(const doc::Drawing& d, const json& args) {
  const auto missing = [](std::string_view what, std::string_view name) {
    return std::unexpected(invalid_params_string(kSetId, fmt::format("{} `{}` not found", what, name)));
  };
  if (const auto name = string_arg(args, "dimStyle"); name && !doc::find_dim_style(d.dim_styles, *name)) {
    return missing("dimension style", *name);
  }
  if (const auto name = string_arg(args, "style"); name && !doc::find_text_style(d.text_styles, *name)) {
    return missing("text style", *name);
  }
  if (const auto name = string_arg(args, "tableStyle")) {
    const bool known = std::any_of(d.table_styles.begin(), d.table_styles.end(),
                                   [&](const doc::TableStyle& s) { return base::iequals_ascii(s.name, *name); });
    if (!known) return missing("table style", *name);
  }
  if (const auto name = string_arg(args, "mleaderStyle")) {
    const bool known = std::any_of(d.mleader_styles.begin(), d.mleader_styles.end(),
                                   [&](const doc::MLeaderStyle& s) { return base::iequals_ascii(s.name, *name); });
    if (!known) return missing("multileader style", *name);
  }
  if (const json* value = arg_value(args, "leaderColor"); value && !color_from_arg(*value)) {
    return std::unexpected(invalid_params(kSetId, "bad leaderColor"));
  }
  if (const auto name = string_arg(args, "leaderLinetype")) {
    if (CommandResult<std::string> lt = set_linetype_arg(d, *name); !lt) return std::unexpected(std::move(lt.error()));
  }
  return {};
}

CommandResult<PropertyEdit> set_read_edit(const doc::Drawing& d, const json& args) {
  PropertyEdit edit;
  edit.args = &args;
  if (args.is_object()) {
    if (const auto layer = string_arg(args, "layer")) {
      // The DXF writer cannot write a layer named "", "a/b" or "*X": refuse it before it exists.
      if (!valid_layer_name(*layer)) return std::unexpected(invalid_params(kSetId, "invalid layer name"));
      const doc::Layer* existing = doc::find_layer(d.layers, *layer);
      edit.layer = existing ? existing->name : std::string(*layer);
    }
    if (const json* v = arg_value(args, "color")) {
      edit.color = color_from_arg(*v);
      if (!edit.color) return std::unexpected(invalid_params(kSetId, "bad colour"));
    }
    if (const json* v = arg_value(args, "transparency")) {
      edit.transparency = set_transparency_arg(*v);
      if (!edit.transparency) {
        return std::unexpected(
            invalid_params(kSetId, "transparency must be ByLayer, ByBlock or a percentage from 0 to 90"));
      }
    }
    if (const json* v = arg_value(args, "thickness")) {
      if (!v->is_number() || !std::isfinite(v->get<double>())) {
        return std::unexpected(invalid_params(kSetId, "thickness must be a finite number"));
      }
      edit.thickness = v->get<double>();
    }
    if (const json* v = arg_value(args, "lineweight")) {
      edit.lineweight = lineweight_from_json(*v);
      if (!edit.lineweight) return std::unexpected(invalid_params(kSetId, "bad lineweight"));
    }
  }
  if (const auto name = string_arg(args, "linetype")) {
    CommandResult<std::string> lt = set_linetype_arg(d, *name);
    if (!lt) return std::unexpected(std::move(lt.error()));
    edit.linetype = std::move(*lt);
  }
  if (CommandResult<void> styles = set_check_style_names(d, args); !styles) {
    return std::unexpected(std::move(styles.error()));
  }
  return edit;
}

using TakenKeys = std::set<std::string, std::less<>>;

// The properties every kind has. The kinds' own keys are taken by their setters.
void set_apply_common(doc::Entity& e, const PropertyEdit& edit, TakenKeys& taken) {
  const json& args = *edit.args;
  doc::EntityCommon& c = e.common;
  const json* annotative = arg_value(args, "annotative");
  if (annotative && annotative->is_boolean() && doc::kind_can_be_annotative(doc::kind_index(e.kind))) {
    const bool on = annotative->get<bool>();
    doc::set_entity_annotative(e, on, edit.anno_scale);
    if (auto* ml = doc::kind_if<doc::MLeader>(e.kind)) ml->annotative = on;
    // Drawn again from its own definition at the new scales.
    if (auto* dim = doc::kind_if<doc::Dimension>(e.kind)) dim->block.reset();
    taken.insert("annotative");
  }
  if (edit.layer) {
    c.layer = *edit.layer;
    taken.insert("layer");
  }
  if (edit.color) {
    c.color = *edit.color;
    taken.insert("color");
  }
  if (edit.linetype) {
    c.linetype = *edit.linetype;
    taken.insert("linetype");
  }
  if (edit.lineweight) {
    c.lineweight = *edit.lineweight;
    taken.insert("lineweight");
  }
  if (const json* v = arg_value(args, "ltscale"); v && v->is_number()) {
    const double s = v->get<double>();
    if (std::isfinite(s) && s > 0.0) {
      c.ltscale = s;
      taken.insert("ltscale");
    }
  }
  if (edit.transparency) {
    c.transparency = *edit.transparency;
    taken.insert("transparency");
  }
  if (edit.thickness) {
    c.thickness = *edit.thickness;
    taken.insert("thickness");
  }
  if (const json* v = arg_value(args, "visible"); v && v->is_boolean()) {
    c.visible = v->get<bool>();
    taken.insert("visible");
  }
}

json set_result(std::uint64_t changed, std::uint64_t locked, std::uint64_t outside, json ignored) {
  std::vector<std::string> lines;
  if (locked == 1) lines.emplace_back("1 object was on a locked layer.");
  else if (locked > 1) lines.push_back(fmt::format("{} objects were on a locked layer.", locked));
  if (outside == 1) lines.emplace_back("1 object was not in the working set.");
  else if (outside > 1) lines.push_back(fmt::format("{} objects were not in the working set.", outside));
  if (changed == 0 && !lines.empty()) lines.emplace_back("Nothing was changed.");
  json out{{"changed", changed}, {"locked", locked + outside}, {"ignored", std::move(ignored)}};
  if (!lines.empty()) {
    std::string message;
    for (const std::string& line : lines) {
      if (!message.empty()) message += ' ';
      message += line;
    }
    out["message"] = std::move(message);
  }
  return out;
}

}  // namespace

CommandResult<json> set_properties(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = property_targets(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  if (handles->empty()) return std::unexpected(invalid_params(kSetId, "nothing selected"));
  const doc::Drawing* current = active_drawing(session);
  if (!current) return std::unexpected(no_active_document());

  std::vector<doc::Handle> targets;
  targets.reserve(handles->size());
  std::unordered_set<doc::Handle> seen;
  seen.reserve(handles->size());
  std::uint64_t locked = 0;
  std::uint64_t outside = 0;
  EditLockTest lock_test(*current);
  for (doc::Handle h : *handles) {
    const std::shared_ptr<const doc::Entity> e = doc::find_entity(*current, h);
    if (!e) return std::unexpected(failed(doc::store_error_text(doc::StoreError::no_such_entity(h))));
    if (!seen.insert(h).second) continue;
    switch (lock_test.block(*e)) {
      case EditBlock::OutsideWorkingSet:
        ++outside;
        break;
      case EditBlock::LockedLayer:
        ++locked;
        break;
      case EditBlock::None:
        targets.push_back(h);
        break;
    }
  }

  CommandResult<PropertyEdit> edit = set_read_edit(*current, args);
  if (!edit) return std::unexpected(std::move(edit.error()));
  if (targets.empty()) return set_result(0, locked, outside, json::array());

  edit->anno_scale = doc::current_anno_scale(*current);
  CommandResult<doc::Drawing*> taken_drawing = active_drawing_mut(session);
  if (!taken_drawing) return std::unexpected(std::move(taken_drawing.error()));
  doc::Drawing& d = **taken_drawing;
  if (edit->layer) doc::ensure_layer(d, *edit->layer);

  TakenKeys taken;
  for (doc::Handle h : targets) {
    CommandResult<doc::Entity*> e = entity_for_editing(session, h);
    if (!e) return std::unexpected(std::move(e.error()));
    set_apply_common(**e, *edit, taken);
  }

  json ignored = json::array();
  if (args.is_object()) {
    for (const auto& [key, value] : args.items()) {
      if (key == "handles" || key == "handle" || taken.contains(key)) continue;
      ignored.push_back(key);
    }
  }
  return set_result(targets.size(), locked, outside, std::move(ignored));
}

json color_json_value(const colour::Color& color) {
  if (const auto* index = std::get_if<colour::Index>(&color)) return index->value;
  if (const auto* t = std::get_if<colour::True>(&color)) return fmt::format("{},{},{}", t->rgb.r, t->rgb.g, t->rgb.b);
  return colour::color_name(color);
}

CommandResult<SelectOutcome> select_skipping_locked(Session& session, SelectObjectsState& state,
                                                    const CommandInput& input) {
  std::size_t removed = 0;
  CommandResult<SelectOutcome> outcome;
  const auto* picked = input.get_if<CommandInput::Selection>();
  if (picked && !state.remove_mode) {
    std::vector<doc::Handle> kept;
    std::unordered_set<doc::Handle> dropped;
    for (doc::Handle h : picked->handles) {
      if (entity_is_locked(session, h)) dropped.insert(h);
      else kept.push_back(h);
    }
    removed = dropped.size();
    outcome = select_objects_step(state, session, CommandInput::selection(std::move(kept)));
  } else {
    outcome = select_objects_step(state, session, input);
  }
  if (outcome && removed > 0) {
    print_line(session, removed == 1 ? std::string("1 was on a locked layer.")
                                     : fmt::format("{} were on a locked layer.", removed));
  }
  return outcome;
}

}  // namespace ovik::engine
