#include "engine/cmd/grips/actions.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/strings.hpp"
#include "doc/entity/grips.hpp"
#include "doc/placement.hpp"
#include "engine/input/point.hpp"
#include "engine/cmd/grips/grip_command.hpp"
#include "engine/cmd/modify/transform.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/grips/edit.hpp"
#include "engine/json_args.hpp"
#include "engine/session/document.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;
using geom::Vec2;

constexpr double kDegree = 0.017453292519943295;

json grip_handles_json(std::span<const doc::Handle> handles) {
  json out = json::array();
  for (const doc::Handle h : handles) out.push_back(doc::handle_hex(h));
  return out;
}

json grip_handles_result(std::span<const doc::Handle> handles) { return json{{"handles", grip_handles_json(handles)}}; }

const json* grip_member(const json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

std::optional<std::size_t> grip_index_arg(const json& args) {
  const json* v = grip_member(args, "index");
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::size_t>(v->get<std::int64_t>());
  return std::nullopt;
}

std::optional<doc::Handle> grip_handle_arg(const json& args, std::string_view key) {
  const json* v = grip_member(args, key);
  return v ? json_handle(*v) : std::nullopt;
}

// A finite JSON number (integer or real).
std::optional<double> grip_number_arg(const json& args, std::string_view key) {
  const json* v = grip_member(args, key);
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

CommandResult<std::vector<doc::Handle>> grip_handles_arg(const Session& session, const json& args) {
  return handles_arg(args, visible_selection(session));
}

std::optional<std::shared_ptr<const doc::Entity>> grip_find(const Session& session, doc::Handle h) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::nullopt;
  auto e = doc::find_entity(*d, h);
  if (!e) return std::nullopt;
  return e;
}

// The first grip within (|g| + 1) × 1e-9 of g.
std::optional<std::size_t> find_coincident_grip(std::span<const Vec2> grips, Vec2 g) {
  const double tol = (std::hypot(g.x, g.y) + 1.0) * 1e-9;
  if (!std::isfinite(tol) || tol < 0) return std::nullopt;
  for (std::size_t i = 0; i < grips.size(); ++i)
    if ((grips[i] - g).length() <= tol) return i;
  return std::nullopt;
}

CommandResult<Vec2> grip_base_point(const Session& session, std::string_view id, const json& args,
                                    std::span<const doc::Handle> handles) {
  if (const auto base = opt_point_arg(args, "base", typed_point_reader(session))) return *base;
  std::optional<doc::Handle> object = grip_handle_arg(args, "baseHandle");
  if (!object) {
    if (handles.empty()) return std::unexpected(invalid_params(id, "`base` or `baseHandle` + `index` is required"));
    object = handles.front();
  }
  const auto index = grip_index_arg(args);
  if (!index) return std::unexpected(invalid_params(id, "`index` (grip number) is required"));
  CommandResult<doc::Entity> e = entity_by_handle_cloned(session, *object);
  if (!e) return std::unexpected(std::move(e.error()));
  const std::vector<Vec2> grips = doc::entity_grip_points(e->kind);
  if (*index >= grips.size()) return std::unexpected(invalid_params(id, "no such grip"));
  return grips[*index];
}

// The objects of a transform action and its base point.
struct GripTargets {
  std::vector<doc::Handle> handles;
  Vec2 base;
};

CommandResult<GripTargets> grip_targets(const Session& session, std::string_view id, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = grip_handles_arg(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  CommandResult<Vec2> base = grip_base_point(session, id, args, *handles);
  if (!base) return std::unexpected(std::move(base.error()));
  return GripTargets{std::move(*handles), *base};
}

CommandResult<json> transform_grip_objects(Session& session, std::span<const doc::Handle> handles,
                                           const geom::Affine2& t, bool copy) {
  CommandResult<std::vector<doc::Handle>> done = transform_objects(session, handles, t, copy);
  if (!done) return std::unexpected(std::move(done.error()));
  return grip_handles_result(*done);
}

CommandResult<json> stretch_one_grip(Session& session, std::string_view id, const json& args) {
  std::optional<doc::Handle> dragged = grip_handle_arg(args, "handle");
  if (!dragged) {
    auto listed = grip_handles_arg(session, args);
    if (!listed || listed->empty()) return std::unexpected(invalid_params(id, "`handle` is required"));
    dragged = listed->front();
  }
  const auto index = grip_index_arg(args);
  if (!index) return std::unexpected(invalid_params(id, "`index` (grip number) is required"));
  CommandResult<Vec2> to = point_arg(id, args, "to", typed_point_reader(session));
  if (!to) return std::unexpected(std::move(to.error()));
  if (entity_is_locked(session, *dragged)) return std::unexpected(failed("The object is on a locked layer."));
  CommandResult<doc::Entity> e = entity_by_handle_cloned(session, *dragged);
  if (!e) return std::unexpected(std::move(e.error()));
  auto edited = grip_stretch_entity(e->kind, *index, *to);
  if (!edited) return std::unexpected(invalid_params(id, "no such grip, or the result would be degenerate"));
  std::vector<GripEdit> edits{{*dragged, std::move(*edited)}};

  const Vec2 g = doc::entity_grip_points(e->kind)[*index];
  CommandResult<std::vector<doc::Handle>> others = grip_handles_arg(session, args);
  if (!others) return std::unexpected(std::move(others.error()));
  for (const doc::Handle k : *others) {
    const bool listed = std::any_of(edits.begin(), edits.end(), [&](const GripEdit& x) { return x.handle == k; });
    if (k == *dragged || listed || entity_is_locked(session, k)) continue;
    const auto other = grip_find(session, k);
    if (!other) continue;
    const auto coincident = find_coincident_grip(doc::entity_grip_points((*other)->kind), g);
    if (!coincident) continue;
    if (auto moved = grip_stretch_entity((*other)->kind, *coincident, *to)) edits.push_back({k, std::move(*moved)});
  }

  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return std::unexpected(std::move(d.error()));
  std::vector<doc::Handle> written;
  for (GripEdit& edit : edits) {
    // A dimension's line does not yet follow its moved text here; its graphics are rebuilt.
    if (auto r = replace_kind_in_space(**d, edit.handle, std::move(edit.kind)); !r)
      return std::unexpected(failed(doc::store_error_text(r.error())));
    written.push_back(edit.handle);
  }
  return json{{"handle", doc::handle_hex(*dragged)}, {"handles", grip_handles_json(written)}};
}

CommandResult<json> grip_move_action(Session& session, const json& args) {
  constexpr std::string_view id = "grip.move";
  const json* mode = grip_member(args, "mode");
  const bool move_mode = mode && mode->is_string() && mode->get_ref<const std::string&>().size() == 4 &&
                         base::iequals_ascii(mode->get_ref<const std::string&>(), "move");
  const bool move_form = move_mode || (!grip_member(args, "index") && grip_member(args, "base"));
  if (!move_form) return stretch_one_grip(session, id, args);
  CommandResult<GripTargets> targets = grip_targets(session, id, args);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const auto& [handles, base] = *targets;
  CommandResult<Vec2> to = point_arg(id, args, "to", typed_point_reader(session));
  if (!to) return std::unexpected(std::move(to.error()));
  return transform_grip_objects(session, handles, geom::Affine2::translation(*to - base), bool_arg(args, "copy", false));
}

CommandResult<json> grip_stretch_action(Session& session, const json& args) {
  constexpr std::string_view id = "grip.stretch";
  const json* grips = grip_member(args, "grips");
  if (!grips) return stretch_one_grip(session, id, args);
  if (!grips->is_array()) return std::unexpected(invalid_params(id, "`grips` must be an array of [handle, index] pairs"));
  if (grips->empty()) return std::unexpected(invalid_params(id, "`grips` is empty"));
  std::vector<GripPair> pairs;
  for (const json& element : *grips) {
    if (pairs.size() >= kGripPairLimit) break;
    std::optional<doc::Handle> h;
    std::optional<std::size_t> i;
    if (element.is_array() && element.size() >= 2) {
      h = json_handle(element[0]);
      if (element[1].is_number_unsigned()) i = element[1].get<std::uint64_t>();
      else if (element[1].is_number_integer() && element[1].get<std::int64_t>() >= 0)
        i = static_cast<std::size_t>(element[1].get<std::int64_t>());
    }
    if (!h || !i) {
      return std::unexpected(
          invalid_params_string(id, fmt::format("`grips`: {} is not a [handle, index] pair", element.dump())));
    }
    pairs.push_back({*h, *i});
  }
  const PointTextReader reader = typed_point_reader(session);
  Vec2 drag;
  if (const auto delta = opt_point_arg(args, "delta", reader)) {
    drag = *delta;
  } else {
    Vec2 reference;
    if (const auto base = opt_point_arg(args, "base", reader)) {
      reference = *base;
    } else {
      CommandResult<std::vector<Vec2>> first = object_grip_points(session, pairs.front().handle);
      if (!first) return std::unexpected(std::move(first.error()));
      if (pairs.front().index >= first->size()) return std::unexpected(invalid_params(id, "no such grip"));
      reference = (*first)[pairs.front().index];
    }
    CommandResult<Vec2> to = point_arg(id, args, "to", reader);
    if (!to) return std::unexpected(std::move(to.error()));
    drag = *to - reference;
  }
  std::vector<doc::Handle> others;
  if (!grip_member(args, "handles")) {
    others = visible_selection(session);
  } else {
    CommandResult<std::vector<doc::Handle>> listed = grip_handles_arg(session, args);
    if (!listed) return std::unexpected(std::move(listed.error()));
    others = std::move(*listed);
  }
  CommandResult<std::vector<doc::Handle>> done = apply_grip_stretch(session, pairs, others, drag, bool_arg(args, "copy", false));
  if (!done) return std::unexpected(std::move(done.error()));
  if (done->empty()) {
    return std::unexpected(
        invalid_params(id, "no grip could be stretched (locked, missing, or the result would be degenerate)"));
  }
  return grip_handles_result(*done);
}

CommandResult<json> grip_rotate_action(Session& session, const json& args) {
  constexpr std::string_view id = "grip.rotate";
  CommandResult<GripTargets> targets = grip_targets(session, id, args);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const auto& [handles, base] = *targets;
  double angle;
  if (const auto degrees = grip_number_arg(args, "angle")) {
    angle = *degrees * kDegree;
  } else {
    CommandResult<Vec2> to = point_arg(id, args, "to", typed_point_reader(session));
    if (!to) return std::unexpected(std::move(to.error()));
    angle = geom::vec2_angle(*to - base);
  }
  return transform_grip_objects(session, handles, geom::rotation_about(base, angle), bool_arg(args, "copy", false));
}

CommandResult<json> grip_scale_action(Session& session, const json& args) {
  constexpr std::string_view id = "grip.scale";
  CommandResult<GripTargets> targets = grip_targets(session, id, args);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const auto& [handles, base] = *targets;
  double factor;
  if (const auto f = grip_number_arg(args, "factor")) {
    if (!(*f > 0.0)) return std::unexpected(invalid_params(id, "factor must be positive"));
    factor = *f;
  } else {
    CommandResult<Vec2> to = point_arg(id, args, "to", typed_point_reader(session));
    if (!to) return std::unexpected(std::move(to.error()));
    factor = (*to - base).length();
    if (!std::isfinite(factor) || !(factor > 1e-9)) return std::unexpected(invalid_params(id, "scale factor would be zero"));
  }
  return transform_grip_objects(session, handles, geom::scale_about(base, factor), bool_arg(args, "copy", false));
}

CommandResult<json> grip_mirror_action(Session& session, const json& args) {
  constexpr std::string_view id = "grip.mirror";
  CommandResult<GripTargets> targets = grip_targets(session, id, args);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const auto& [handles, base] = *targets;
  CommandResult<Vec2> to = point_arg(id, args, "to", typed_point_reader(session));
  if (!to) return std::unexpected(std::move(to.error()));
  const auto t = grip_mode_transform(GripMode::Mirror, base, *to);
  if (!t) return std::unexpected(invalid_params(id, "the mirror line needs two distinct points"));
  return transform_grip_objects(session, handles, *t, bool_arg(args, "copy", false));
}

std::optional<GripOption> read_grip_option(const json* v) {
  if (!v) return std::nullopt;
  if (v->is_string()) return grip_option_from_json_name(v->get_ref<const std::string&>());
  if (v->is_object() && v->size() == 1 && v->begin().value().is_null()) return grip_option_from_json_name(v->begin().key());
  return std::nullopt;
}

CommandResult<json> grip_option_action(Session& session, const json& args) {
  constexpr std::string_view id = "grip.option";
  const auto h = grip_handle_arg(args, "handle");
  if (!h) return std::unexpected(invalid_params(id, "`handle` is required"));
  const auto index = grip_index_arg(args);
  if (!index) return std::unexpected(invalid_params(id, "`index` (grip number) is required"));
  const auto option = read_grip_option(grip_member(args, "option"));
  if (!option) {
    return std::unexpected(
        invalid_params(id, "`option` must be addVertex, removeVertex, toArc, toLine, lengthen or radius"));
  }
  if (entity_is_locked(session, *h)) return std::unexpected(failed("The object is on a locked layer."));
  CommandResult<doc::Entity> e = entity_by_handle_cloned(session, *h);
  if (!e) return std::unexpected(std::move(e.error()));
  std::optional<double> value;
  if (const json* v = grip_member(args, "value"); v && v->is_number()) value = v->get<double>();
  const auto to = opt_point_arg(args, "to", typed_point_reader(session));
  auto edited = grip_option_entity(e->kind, *index, *option, to, value);
  if (!edited) {
    return std::unexpected(
        invalid_params(id, "that option doesn't apply to this grip, or the result would be degenerate"));
  }
  CommandResult<doc::Drawing*> d = active_drawing_mut(session);
  if (!d) return std::unexpected(std::move(d.error()));
  if (auto r = replace_kind_in_space(**d, *h, std::move(*edited)); !r)
    return std::unexpected(failed(doc::store_error_text(r.error())));
  return json{{"handle", doc::handle_hex(*h)}};
}

CommandResult<json> grip_json_action(Session&, const json&) {
  return std::unexpected(invalid_params(
      "grip", "GRIP is interactive; use grip.stretch, grip.move, grip.rotate, grip.scale or grip.mirror"));
}

ActionDescriptor grip_descriptor(std::string_view id, std::string_view title, std::string_view params,
                                 ActionHandler handler) {
  ActionDescriptor d;
  d.id = id;
  d.title = title;
  d.params = params;
  d.availability = require_open_drawing;
  d.handler = std::move(handler);
  d.edits_drawing = true;
  return d;
}

}  // namespace

std::vector<doc::Handle> visible_selection(const Session& session) {
  const DocumentSlot* slot = active_slot(session);
  return slot ? slot_visible_selection(*slot) : std::vector<doc::Handle>{};
}

CommandResult<std::vector<Vec2>> object_grip_points(const Session& session, doc::Handle handle) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  const auto e = doc::find_entity(*d, handle);
  if (!e) return std::unexpected(failed("no such object"));
  return doc::entity_grip_points(e->kind);
}

std::vector<GripEdit> plan_grip_stretch(const Session& session, std::span<const GripPair> grips,
                                        std::span<const doc::Handle> others, Vec2 drag) {
  struct Moves {
    doc::Handle handle;
    std::vector<std::pair<std::size_t, Vec2>> moves;
  };
  std::vector<Moves> plan;
  auto add_grip_move = [&](doc::Handle h, std::size_t index, Vec2 target) {
    auto it = std::find_if(plan.begin(), plan.end(), [&](const Moves& m) { return m.handle == h; });
    if (it == plan.end()) {
      plan.push_back({h, {}});
      it = plan.end() - 1;
    }
    if (std::none_of(it->moves.begin(), it->moves.end(), [&](const auto& m) { return m.first == index; }))
      it->moves.push_back({index, target});
  };
  if (!active_drawing(session)) return {};
  for (std::size_t n = 0; n < grips.size() && n < kGripPairLimit; ++n) {
    const GripPair& pair = grips[n];
    const auto e = grip_find(session, pair.handle);
    if (!e) continue;
    const std::vector<Vec2> list = doc::entity_grip_points((*e)->kind);
    if (pair.index >= list.size()) continue;
    const Vec2 g = list[pair.index];
    const Vec2 target = g + drag;
    add_grip_move(pair.handle, pair.index, target);
    for (std::size_t k = 0; k < others.size() && k < kGripPairLimit; ++k) {
      if (others[k] == pair.handle) continue;
      const auto other = grip_find(session, others[k]);
      if (!other) continue;
      if (const auto i = find_coincident_grip(doc::entity_grip_points((*other)->kind), g))
        add_grip_move(others[k], *i, target);
    }
  }
  std::vector<GripEdit> out;
  for (const Moves& m : plan) {
    if (entity_is_locked(session, m.handle)) continue;
    const auto e = grip_find(session, m.handle);
    if (!e) continue;
    doc::EntityKind kind = (*e)->kind;
    bool any = false;
    for (const auto& [index, target] : m.moves) {
      if (auto next = grip_stretch_entity(kind, index, target)) {
        kind = std::move(*next);
        any = true;
      }
    }
    if (any) out.push_back({m.handle, std::move(kind)});
  }
  return out;
}

CommandResult<std::vector<doc::Handle>> apply_grip_stretch(Session& session, std::span<const GripPair> grips,
                                                           std::span<const doc::Handle> others, Vec2 drag, bool copy) {
  if (!active_drawing(session)) return std::unexpected(no_active_document());
  std::vector<GripEdit> edits = plan_grip_stretch(session, grips, others, drag);
  std::vector<doc::Handle> out;
  for (GripEdit& edit : edits) {
    if (!copy) {
      CommandResult<doc::Drawing*> d = active_drawing_mut(session);
      if (!d) return std::unexpected(std::move(d.error()));
      if (auto r = replace_kind_in_space(**d, edit.handle, std::move(edit.kind)); !r)
        return std::unexpected(failed(doc::store_error_text(r.error())));
      out.push_back(edit.handle);
      continue;
    }
    const doc::Drawing* d = active_drawing(session);
    const auto space = doc::entity_space(*d, edit.handle);
    const auto stored = doc::find_entity(*d, edit.handle);
    if (!space || !stored) continue;
    CommandResult<doc::Handle> added = insert_entity_into_space(session, *space, stored->common, std::move(edit.kind));
    if (!added) continue;
    out.push_back(*added);
  }
  return out;
}

std::vector<ActionDescriptor> register_grip_actions() {
  std::vector<ActionDescriptor> out;
  out.push_back(grip_descriptor(
      "grip.move", "Grip Stretch",
      "{handle?, handles?, index, to} (stretch the grip) | {handles?, index, baseHandle?, to, mode: \"move\", copy?} "
      "(move about the grip)",
      grip_move_action));
  out.push_back(grip_descriptor("grip.stretch", "Grip Stretch",
                                "{handle?, handles?, index, to} | {grips: [[handle, index], ...] (several hot grips), "
                                "delta | to (+ base?), handles?, copy?}",
                                grip_stretch_action));
  out.push_back(grip_descriptor("grip.rotate", "Grip Rotate",
                                "{handles?, base | baseHandle+index, angle (degrees) | to, copy?}", grip_rotate_action));
  out.push_back(grip_descriptor("grip.scale", "Grip Scale", "{handles?, base | baseHandle+index, factor | to, copy?}",
                                grip_scale_action));
  out.push_back(grip_descriptor("grip.mirror", "Grip Mirror",
                                "{handles?, base | baseHandle+index, to (second mirror point), copy?}",
                                grip_mirror_action));
  out.push_back(grip_descriptor("grip.option", "Grip Option",
                                "{handle, index, option: addVertex|removeVertex|toArc|toLine|lengthen|radius, to? "
                                "(point), value? (lengthen: length change; radius)}",
                                grip_option_action));
  ActionDescriptor grip = grip_descriptor(
      "grip", "Grip Edit",
      "interactive: select grips, then the grip modes with [Base point/Copy/Undo/Reference/eXit]; JSON: use "
      "grip.stretch/move/rotate/scale/mirror",
      grip_json_action);
  grip.factory = [](Session& session) -> CommandResult<MachinePtr> { return new_grip_command(session); };
  out.push_back(std::move(grip));
  return out;
}

}  // namespace ovik::engine
