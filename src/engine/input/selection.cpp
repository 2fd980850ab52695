#include "engine/input/selection.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/store.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/input/input.hpp"
#include "engine/input/point_state.hpp"
#include "engine/input/selection_state.hpp"
#include "engine/select/area.hpp"
#include "engine/select/cursor.hpp"
#include "engine/select/selectable.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {
namespace {

// The store of a space; null for a layout that does not exist.
const doc::EntityStore* selection_space_store(const doc::Drawing& drawing, const doc::SpaceRef& space) {
  return doc::space_store(drawing, space);
}

// The rectangle spanned by two corners; a coordinate that is not a number is the first's.
geom::Box2 selection_rect_of(geom::Vec2 a, geom::Vec2 b) {
  if (std::isnan(b.x)) b.x = a.x;
  if (std::isnan(b.y)) b.y = a.y;
  geom::Box2 r;
  r.min = {std::min(a.x, b.x), std::min(a.y, b.y)};
  r.max = {std::max(a.x, b.x), std::max(a.y, b.y)};
  return r;
}

std::vector<doc::Handle> selection_all_in_space(const doc::Drawing& drawing, const doc::SpaceRef& space,
                                                std::span<const std::string> frozen) {
  std::vector<doc::Handle> out;
  if (const doc::EntityStore* store = selection_space_store(drawing, space)) {
    for (const doc::Entity& e : *store) {
      if (is_selectable(drawing, e, frozen)) out.push_back(e.handle);
    }
  }
  return out;
}

// The last object of a space that is neither a foreign proxy nor on an excluded layer.
std::optional<doc::Handle> selection_last_in_space(const doc::EntityStore& store, std::span<const std::string> frozen) {
  const auto& chunks = store.chunks();
  for (auto c = chunks.rbegin(); c != chunks.rend(); ++c) {
    const auto entities = (*c)->entities();
    for (auto e = entities.rbegin(); e != entities.rend(); ++e) {
      if (!is_foreign_proxy(**e) && !is_on_excluded_layer(frozen, **e)) return (*e)->handle;
    }
  }
  return std::nullopt;
}

// Ends the area in progress and hands on its selection when it selected something.
std::optional<CommandInput> selection_finish_area(Session& session, const AreaSelection& area) {
  session.selection_entry->area_selection.reset();
  const doc::Drawing* drawing = active_drawing(session);
  if (drawing == nullptr) return std::nullopt;
  const auto frozen = viewport_frozen_layers(session);
  auto handles = select_by_area(area, *drawing, current_space(session), frozen);
  if (!handles || handles->empty()) return std::nullopt;
  return CommandInput::selection(std::move(*handles));
}

// An entry while an area other than a group collects points.
std::optional<CommandInput> selection_area_points_entry(Session& session, CommandInput input) {
  using In = CommandInput;
  AreaSelection& area = *session.selection_entry->area_selection;
  if (const auto* p = input.get_if<In::Point>()) {
    if (push_area_point(area, p->point)) {
      const AreaSelection done = std::move(area);
      return selection_finish_area(session, done);
    }
    return std::nullopt;
  }
  if (const auto* k = input.get_if<In::Keyword>(); k != nullptr && k->keyword == "Undo") {
    if (!area.points.empty()) area.points.pop_back();
    return std::nullopt;
  }
  if (input.is<In::Keyword>() || input.is<In::Text>() || input.is<In::DeferredSnap>()) {
    print_str(session, "Invalid point.");
    return std::nullopt;
  }
  if (input.is<In::Enter>()) {
    const AreaSelection done = std::move(area);
    return selection_finish_area(session, done);
  }
  // A selection or Cancel ends the area and goes on.
  session.selection_entry->area_selection.reset();
  return input;
}

// An entry while a group name is asked for.
std::optional<CommandInput> selection_group_entry(Session& session, CommandInput input) {
  using In = CommandInput;
  std::optional<std::string> name;
  if (const auto* k = input.get_if<In::Keyword>()) name = k->keyword;
  if (const auto* t = input.get_if<In::Text>()) name = t->text;
  if (name) {
    session.selection_entry->area_selection.reset();
    std::optional<std::vector<doc::Handle>> members;
    if (const doc::Drawing* drawing = active_drawing(session)) {
      members = select_group_by_name(*drawing, current_space(session), viewport_frozen_layers(session), *name);
    }
    if (!members) {
      print_line(session, fmt::format("No group named \"{}\".", *name));
      return std::nullopt;
    }
    return CommandInput::selection(std::move(*members));
  }
  if (input.is<In::Enter>()) {
    session.selection_entry->area_selection.reset();
    return std::nullopt;
  }
  if (input.is<In::Cancel>()) {
    session.selection_entry->area_selection.reset();
    return input;
  }
  print_str(session, "Invalid group name.");
  return std::nullopt;
}

bool selection_matches_keyword(const Prompt& prompt, std::string_view entry) {
  return std::any_of(prompt.keywords.begin(), prompt.keywords.end(),
                     [&](const std::string& k) { return base::iequals_ascii(k, entry); });
}

}  // namespace

std::optional<AreaSelection> parse_area_mode(std::string_view text) {
  const std::string w = base::to_ascii_lower(base::trim(text));
  std::optional<AreaMode> mode;
  if (w == "w" || w == "window") {
    mode = AreaMode::Window;
  } else if (w == "c" || w == "crossing") {
    mode = AreaMode::Crossing;
  } else if (w == "f" || w == "fence") {
    mode = AreaMode::Fence;
  } else if (w == "wp" || w == "wpolygon") {
    mode = AreaMode::WindowPolygon;
  } else if (w == "cp" || w == "cpolygon") {
    mode = AreaMode::CrossingPolygon;
  } else if (w == "box") {
    mode = AreaMode::Box;
  } else if (w == "g" || w == "group") {
    mode = AreaMode::Group;
  }
  if (!mode) return std::nullopt;
  AreaSelection area;
  area.mode = static_cast<std::uint8_t>(*mode);
  return area;
}

bool push_area_point(AreaSelection& area, geom::Vec2 point) {
  if (point.is_finite() && area.points.size() < kAreaPointLimit) area.points.push_back(point);
  const auto mode = static_cast<AreaMode>(area.mode);
  const bool corners = mode == AreaMode::Window || mode == AreaMode::Crossing || mode == AreaMode::Box;
  return corners && area.points.size() >= 2;
}

Prompt area_selection_prompt(const AreaSelection& area) {
  const auto mode = static_cast<AreaMode>(area.mode);
  if (mode == AreaMode::Group) return Prompt("Enter group name", PromptAccepts{.text = true, .enter = true});
  const PromptAccepts point_or_enter{.point = true, .enter = true};
  const bool started = !area.points.empty();
  Prompt prompt;
  switch (mode) {
    case AreaMode::Fence:
      prompt = started ? Prompt("Specify next fence point", point_or_enter).with_keywords({"Undo"})
                       : Prompt("Specify first fence point", point_or_enter);
      break;
    case AreaMode::WindowPolygon:
    case AreaMode::CrossingPolygon:
      prompt = started ? Prompt("Specify endpoint of line", point_or_enter).with_keywords({"Undo"})
                       : Prompt("Specify first polygon point", point_or_enter);
      break;
    default:
      prompt = Prompt(started ? "Specify opposite corner" : "Specify first corner", point_or_enter);
      prompt.rectangle = started;
      break;
  }
  if (started) prompt.base_point = area.points.back();
  return prompt;
}

std::optional<std::vector<doc::Handle>> select_by_area(const AreaSelection& area, const doc::Drawing& drawing,
                                                       const doc::SpaceRef& space,
                                                       std::span<const std::string> frozen_layers) {
  const auto& pts = area.points;
  if (pts.size() < 2) return std::nullopt;
  switch (static_cast<AreaMode>(area.mode)) {
    case AreaMode::Fence:
      return select_fence(drawing, space, frozen_layers, pts);
    case AreaMode::WindowPolygon:
    case AreaMode::CrossingPolygon:
      if (pts.size() == 2) return std::nullopt;
      return select_in_polygon(drawing, space, frozen_layers, pts,
                               static_cast<AreaMode>(area.mode) == AreaMode::CrossingPolygon);
    case AreaMode::Window:
    case AreaMode::Crossing:
      return select_in_rect(drawing, space, frozen_layers, selection_rect_of(pts[0], pts[1]),
                            static_cast<AreaMode>(area.mode) == AreaMode::Crossing);
    case AreaMode::Box:
      // Drawn from right to left it selects by crossing.
      return select_in_rect(drawing, space, frozen_layers, selection_rect_of(pts[0], pts[1]), pts[0].x > pts[1].x);
    case AreaMode::Group:
      break;
  }
  return std::nullopt;
}

std::vector<doc::Handle> expand_to_groups(const Session& session, std::vector<doc::Handle> handles) {
  if ((session.settings->profile.pickstyle & 1u) == 0 || handles.empty()) return handles;
  if (session.command->active_command &&
      (session.command->active_command->name == "-group" || session.command->active_command->name == "groupedit")) {
    return handles;
  }
  const doc::Drawing* drawing = active_drawing(session);
  if (drawing == nullptr) return handles;
  const bool any_selectable =
      std::any_of(drawing->groups.begin(), drawing->groups.end(), [](const doc::Group& g) { return g.selectable; });
  if (!any_selectable) return handles;
  const doc::EntityStore* store = selection_space_store(*drawing, current_space(session));
  if (store == nullptr) return handles;
  const auto frozen = viewport_frozen_layers(session);

  std::unordered_set<doc::Handle> seen(handles.begin(), handles.end());
  std::vector<doc::Handle> out = handles;
  for (const doc::Handle h : handles) {
    for (const doc::Group& group : drawing->groups) {
      if (!group.selectable || std::find(group.members.begin(), group.members.end(), h) == group.members.end()) {
        continue;
      }
      for (const doc::Handle m : group.members) {
        if (seen.contains(m)) continue;
        const auto entity = doc::store_get(*store, m);
        if (!entity || !is_selectable(*drawing, *entity, frozen)) continue;
        seen.insert(m);
        out.push_back(m);
      }
    }
  }
  return out;
}

bool corner_is_left(const Session& session, geom::Vec2 first, geom::Vec2 second) {
  double twist = 0.0;
  if (const DocumentSlot* slot = active_slot(session)) twist = current_view(*slot).twist;
  const geom::Vec2 d = second - first;
  return d.x * std::cos(twist) < d.y * std::sin(twist);
}

std::vector<doc::Handle> layout_viewports_at(const doc::Drawing& drawing, std::string_view layout, geom::Vec2 point,
                                             double tolerance) {
  std::vector<doc::Handle> out;
  const doc::Layout* found = doc::find_layout(drawing.layouts, layout);
  if (found == nullptr) return out;
  const geom::Box2 around{{point.x - tolerance, point.y - tolerance}, {point.x + tolerance, point.y + tolerance}};
  std::size_t seen = 0;
  for (const doc::Entity& e : found->entities) {
    const auto* vp = doc::kind_if<doc::Viewport>(e.kind);
    if (vp == nullptr) continue;
    if (++seen > 256) break;
    if (!vp->on) continue;
    if (const doc::Layer* layer = drawing.layers.find(e.common.layer); layer != nullptr && layer->frozen) continue;
    const double w = vp->width, h = vp->height, big_h = vp->viewHeight;
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(big_h) || !(w > 0.0) || !(h > 0.0) ||
        !(big_h > 0.0)) {
      continue;
    }
    const double scale = h / big_h;
    if (!std::isfinite(scale) || scale == 0.0 || !vp->center.is_finite() || !vp->viewCenter.is_finite() ||
        !std::isfinite(vp->twist)) {
      continue;
    }
    const double c = std::cos(vp->twist), s = std::sin(vp->twist);
    geom::Box2 window;
    for (const geom::Vec2 corner : {geom::Vec2{-w / 2, -h / 2}, geom::Vec2{w / 2, -h / 2}, geom::Vec2{w / 2, h / 2},
                                    geom::Vec2{-w / 2, h / 2}}) {
      const geom::Vec2 m = corner / scale;
      window.add(vp->viewCenter + geom::Vec2{m.x * c - m.y * s, m.x * s + m.y * c});
    }
    if (window.is_valid() && window.min.x <= around.max.x && around.min.x <= window.max.x &&
        window.min.y <= around.max.y && around.min.y <= window.max.y) {
      out.push_back(e.handle);
    }
  }
  return out;
}

std::optional<std::vector<doc::Handle>> select_group_by_name(const doc::Drawing& drawing, const doc::SpaceRef& space,
                                                             std::span<const std::string> frozen_layers,
                                                             std::string_view name) {
  const std::string_view wanted = base::trim(name);
  const auto group = std::find_if(drawing.groups.begin(), drawing.groups.end(), [&](const doc::Group& g) {
    return g.name.size() == wanted.size() && base::iequals_ascii(g.name, wanted);
  });
  if (group == drawing.groups.end()) return std::nullopt;
  const doc::EntityStore* store = selection_space_store(drawing, space);
  if (store == nullptr) return std::nullopt;
  std::vector<doc::Handle> out;
  for (const doc::Handle m : group->members) {
    const auto entity = doc::store_get(*store, m);
    if (entity && is_selectable(drawing, *entity, frozen_layers)) out.push_back(m);
  }
  return out;
}

CommandResult<std::optional<CommandInput>> selection_entry(Session& session, const Prompt& prompt, CommandInput input) {
  using In = CommandInput;
  using Out = std::optional<CommandInput>;
  if (session.selection_entry->area_selection) {
    if (static_cast<AreaMode>(session.selection_entry->area_selection->mode) == AreaMode::Group) {
      return selection_group_entry(session, std::move(input));
    }
    return selection_area_points_entry(session, std::move(input));
  }

  // The words are checked on the entry in lower case (its Latin letters when typed with the
  // Greek layout).
  std::optional<std::string> entry;
  std::string check;
  if (const auto* t = input.get_if<In::Text>()) {
    std::string_view s = base::trim(t->text);
    if (s.starts_with('_')) s.remove_prefix(1);
    std::string text(s);
    std::optional<std::string> block;
    if (prompt.accepts.text && normalize_greek_command(text)) block = match_block_name(session, text);
    if (block) {
      text = *block;
      input = CommandInput::text(*block);
      check = base::to_ascii_lower(text);
    } else if (auto latin = greek_keys_to_latin(text)) {
      check = std::move(*latin);
    } else {
      check = base::to_ascii_lower(text);
    }
    entry = std::move(text);
  } else if (const auto* k = input.get_if<In::Keyword>()) {
    entry = k->keyword;
    check = base::to_ascii_lower(k->keyword);
  }

  if (entry) {
    if (auto area = parse_area_mode(check)) {
      session.selection_entry->implied_window_corner.reset();
      session.selection_entry->area_selection = std::move(*area);
      return Out{};
    }
    if (!selection_matches_keyword(prompt, *entry)) {
      if (check == "m" || check == "multiple" || check == "au" || check == "auto") return Out{};
      if (check == "si" || check == "single") {
        session.selection_entry->single_selection = true;
        return Out{};
      }
    }
    const bool previous = check == "p" || check == "previous";
    const bool last = check == "l" || check == "last";
    const bool all = check == "all";
    if (!previous && !last && !all) return Out{std::move(input)};
    const DocumentSlot* slot = active_slot(session);
    if (slot == nullptr) return std::unexpected(no_active_document());
    const doc::Drawing& drawing = *slot->drawing;
    const doc::SpaceRef space = current_space(session);
    const auto frozen = viewport_frozen_layers(session);
    std::vector<doc::Handle> handles;
    if (previous) {
      handles = filter_viewport_frozen(*slot, slot->previous_selection);
    } else if (last) {
      if (const doc::EntityStore* store = selection_space_store(drawing, space)) {
        if (const auto h = selection_last_in_space(*store, frozen)) handles.push_back(*h);
      }
    } else {
      handles = selection_all_in_space(drawing, space, frozen);
    }
    return Out{CommandInput::selection(expand_to_groups(session, std::move(handles)))};
  }

  if (const auto* p = input.get_if<In::Point>()) {
    const DocumentSlot* slot = active_slot(session);
    if (slot == nullptr) return std::unexpected(no_active_document());
    const doc::Drawing& drawing = *slot->drawing;
    const doc::SpaceRef space = current_space(session);
    const auto frozen = viewport_frozen_layers(session);
    if (const auto corner = session.selection_entry->implied_window_corner) {
      session.selection_entry->implied_window_corner.reset();
      const bool crossing = corner_is_left(session, *corner, p->point);
      auto handles = select_in_rect(drawing, space, frozen, selection_rect_of(*corner, p->point), crossing);
      return Out{CommandInput::selection(expand_to_groups(session, std::move(handles)))};
    }
    CommandResult<std::optional<doc::Handle>> hit = pick_object_at(session, space, p->point, cursor_pick_radius(session));
    if (!hit) return std::unexpected(std::move(hit.error()));
    if (*hit) {
      // Commands that care where an object was picked (FILLET keeps that side) read it here.
      session.point_entry->picked_object = std::make_pair(**hit, p->point);
      return Out{CommandInput::selection(expand_to_groups(session, {**hit}))};
    }
    session.selection_entry->implied_window_corner = p->point;
    return Out{};
  }

  if (input.is<In::Cancel>()) session.selection_entry->implied_window_corner.reset();
  return Out{std::move(input)};
}

}  // namespace ovik::engine
