#include "engine/select/area.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <variant>

#include "doc/entity/curves.hpp"
#include "engine/select/extents.hpp"
#include "engine/select/outline.hpp"
#include "engine/select/pick.hpp"
#include "engine/select/selectable.hpp"
#include "engine/spatial/index.hpp"
#include "geom/point_boxes.hpp"

namespace ovik::engine {

namespace {

using geom::Box2;
using geom::Vec2;

bool is_unbounded_kind(const doc::Entity& e) {
  const auto k = doc::kind_index(e.kind);
  return k == doc::KindIndex::Ray || k == doc::KindIndex::XLine;
}

bool rect_holds_point(const Box2& r, Vec2 p) noexcept {
  return r.min.x <= p.x && p.x <= r.max.x && r.min.y <= p.y && p.y <= r.max.y;
}

bool rect_is_ordered(const Box2& r) noexcept { return r.min.x <= r.max.x && r.min.y <= r.max.y; }

// The four comparisons of two boxes meeting, touching included, without asking whether they
// are empty (an empty box then never meets).
bool boxes_overlap_raw(const Box2& a, const Box2& b) noexcept {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// `inner` lies within `outer`, boundaries included.
bool box_within(const Box2& inner, const Box2& outer) noexcept {
  return rect_holds_point(outer, inner.min) && rect_holds_point(outer, inner.max);
}

// Walks the candidates of a query: through the index when it answers, else the whole store.
// `f` returns false to stop.
template <class F>
void walk_candidates(const doc::EntityStore& store, const SpatialIndex* index, const Box2& box, bool include_unbounded,
                     bool backward, F&& f) {
  if (index) {
    if (const auto positions = spatial_query_rect(*index, box, include_unbounded)) {
      auto visit = [&](std::uint32_t pos) {
        const auto entry = spatial_entry_at(*index, pos);
        return !entry || f(SelectionCandidate{entry->entity, entry->box});
      };
      if (backward) {
        for (auto it = positions->rbegin(); it != positions->rend(); ++it)
          if (!visit(*it)) return;
      } else {
        for (std::uint32_t pos : *positions)
          if (!visit(pos)) return;
      }
      return;
    }
  }
  if (backward) {
    const auto& chunks = store.chunks();
    for (auto c = chunks.rbegin(); c != chunks.rend(); ++c) {
      const auto entities = (*c)->entities();
      for (auto e = entities.rbegin(); e != entities.rend(); ++e)
        if (!f(SelectionCandidate{e->get(), std::nullopt})) return;
    }
  } else {
    for (const doc::Entity& e : store)
      if (!f(SelectionCandidate{&e, std::nullopt})) return;
  }
}

// The space's store and, from 256 objects on, its index; no store for a missing layout.
struct SpaceSearch {
  const doc::EntityStore* store = nullptr;
  std::shared_ptr<const SpatialIndex> index;
};

SpaceSearch search_of(const doc::Drawing& d, const doc::SpaceRef& space) {
  SpaceSearch s;
  s.store = doc::space_store(d, space);
  if (s.store && s.store->size() >= kSpatialIndexMinEntities) s.index = spatial_index_for_store(d, *s.store);
  return s;
}

Box2 candidate_extents(const doc::Drawing& d, const SelectionCandidate& c) {
  return cached_selection_extents(d, *c.entity, c.stored_box ? &*c.stored_box : nullptr);
}

bool outline_touches_rect(const Outline& outline, const Box2& r) {
  const std::array<Vec2, 4> corner{Vec2{r.min.x, r.min.y}, Vec2{r.max.x, r.min.y}, Vec2{r.max.x, r.max.y},
                                   Vec2{r.min.x, r.max.y}};
  for (const PointRun& run : outline) {
    if (run.size() == 1 && rect_holds_point(r, run[0])) return true;
    for (std::size_t i = 1; i < run.size(); ++i) {
      const Vec2 a = run[i - 1], b = run[i];
      if (rect_holds_point(r, a) || rect_holds_point(r, b)) return true;
      for (std::size_t k = 0; k < 4; ++k)
        if (segments_cross(a, b, corner[k], corner[(k + 1) % 4])) return true;
    }
  }
  return false;
}

bool outline_cut_by(const Outline& outline, std::span<const std::array<Vec2, 2>> edges) {
  for (const PointRun& run : outline)
    for (std::size_t i = 1; i < run.size(); ++i)
      for (const auto& edge : edges)
        if (segments_cross(run[i - 1], run[i], edge[0], edge[1])) return true;
  return false;
}

bool solid_covers_rect(const doc::Entity& e, const Box2& r) {
  const std::array<Vec2, 4> corner{Vec2{r.min.x, r.min.y}, Vec2{r.max.x, r.min.y}, Vec2{r.max.x, r.max.y},
                                   Vec2{r.min.x, r.max.y}};
  for (const doc::CurvePrimitive& c : doc::entity_curves(e)) {
    const auto* poly = std::get_if<doc::prim::Polygon>(&c);
    if (!poly) continue;
    if (std::all_of(corner.begin(), corner.end(), [&](Vec2 p) { return inside_even_odd(poly->points, p); }))
      return true;
  }
  return false;
}

}  // namespace

std::vector<SelectionCandidate> selection_candidates(const doc::Drawing& d, const doc::SpaceRef& space,
                                                     const SpatialIndex* index, const Box2& box,
                                                     bool include_unbounded, bool backward) {
  std::vector<SelectionCandidate> out;
  const doc::EntityStore* store = doc::space_store(d, space);
  if (!store) return out;
  walk_candidates(*store, index, box, include_unbounded, backward, [&](const SelectionCandidate& c) {
    out.push_back(c);
    return true;
  });
  return out;
}

double area_tolerance(const Box2& box) noexcept {
  if (box_is_empty(box)) return 5e-13;
  auto span = [](double a, double b) {
    const double s = b - a;
    return (std::isinf(s) && std::isfinite(a) && std::isfinite(b)) ? std::numeric_limits<double>::max() : s;
  };
  return std::fmax(span(box.min.x, box.max.x) + span(box.min.y, box.max.y), 1e-9) / 2000.0;
}

bool segments_cross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) noexcept {
  const Vec2 u = b - a;
  const Vec2 v = d - c;
  const double p = u.cross(v);
  if (!(std::fabs(p) >= 1e-14 * std::fmax(u.length() * v.length(), 1e-300))) return false;
  const Vec2 w = c - a;
  const double t = w.cross(v) / p;
  const double s = w.cross(u) / p;
  constexpr double lo = -1e-9, hi = 1.000000001;
  return t >= lo && t <= hi && s >= lo && s <= hi;
}

bool rect_selects_object(const doc::Drawing& d, const SelectionCandidate& candidate, const Box2& rect, bool crossing,
                         double tolerance) {
  const doc::Entity& e = *candidate.entity;
  std::optional<Box2> extents;
  if (is_unbounded_kind(e)) {
    if (!crossing) return false;
  } else {
    extents = candidate_extents(d, candidate);
    if (box_is_empty(*extents)) return false;
    if (box_within(*extents, rect)) return true;
    if (!crossing || !rect_is_ordered(rect) || !boxes_overlap_raw(*extents, rect)) return false;
  }
  if (outline_touches_rect(entity_outline_points(d, e, tolerance), rect)) return true;
  if (!rect_is_ordered(rect)) return false;

  // Areas a crossing drawn inside the object selects it by.
  const auto kind = doc::kind_index(e.kind);
  if ((kind == doc::KindIndex::Text || kind == doc::KindIndex::MText) && extents && box_within(rect, *extents))
    return true;
  // (A block reference's solid fills and images count too once rendering draws them.)
  if (const auto frame = blank_text_frame(d, e)) {
    Box2 frame_box;
    for (Vec2 p : blank_text_frame_corners(*frame)) frame_box.add(p);
    if (box_within(rect, frame_box)) return true;
  }
  if ((kind == doc::KindIndex::Solid || kind == doc::KindIndex::Trace) && extents && box_within(rect, *extents) &&
      solid_covers_rect(e, rect))
    return true;
  return false;
}

std::vector<doc::Handle> select_in_rect(const doc::Drawing& d, const doc::SpaceRef& space,
                                        std::span<const std::string> excluded_layers, const Box2& rect,
                                        bool crossing) {
  std::vector<doc::Handle> out;
  const SpaceSearch s = search_of(d, space);
  if (!s.store) return out;
  const double tolerance = area_tolerance(rect);
  walk_candidates(*s.store, s.index.get(), rect, crossing, false, [&](const SelectionCandidate& c) {
    if (is_selectable(d, *c.entity, excluded_layers) && rect_selects_object(d, c, rect, crossing, tolerance))
      out.push_back(c.entity->handle);
    return true;
  });
  return out;
}

std::vector<doc::Handle> select_fence(const doc::Drawing& d, const doc::SpaceRef& space,
                                      std::span<const std::string> excluded_layers, std::span<const Vec2> fence) {
  std::vector<doc::Handle> out;
  if (fence.size() < 2) return out;
  const SpaceSearch s = search_of(d, space);
  if (!s.store) return out;
  const Box2 box = geom::box_of_points(fence);
  const double tolerance = area_tolerance(box);
  const Box2 wide = box_widened(box, tolerance);
  std::vector<std::array<Vec2, 2>> edges;
  for (std::size_t i = 1; i < fence.size(); ++i) edges.push_back({fence[i - 1], fence[i]});
  walk_candidates(*s.store, s.index.get(), wide, true, false, [&](const SelectionCandidate& c) {
    const doc::Entity& e = *c.entity;
    if (!is_selectable(d, e, excluded_layers)) return true;
    if (!is_unbounded_kind(e) && !boxes_meet(candidate_extents(d, c), wide)) return true;
    if (outline_cut_by(entity_outline_points(d, e, tolerance), edges)) out.push_back(e.handle);
    return true;
  });
  return out;
}

std::vector<doc::Handle> select_in_polygon(const doc::Drawing& d, const doc::SpaceRef& space,
                                           std::span<const std::string> excluded_layers,
                                           std::span<const Vec2> polygon, bool crossing) {
  std::vector<doc::Handle> out;
  if (polygon.size() < 3) return out;
  const SpaceSearch s = search_of(d, space);
  if (!s.store) return out;
  const Box2 box = geom::box_of_points(polygon);
  const double spans = box_is_empty(box) ? 0.0 : (box.max.x - box.min.x) + (box.max.y - box.min.y);
  const double tolerance = std::fmax(spans, 1e-9) / 2000.0;
  // The closing edge first, then the others in order.
  std::vector<std::array<Vec2, 2>> edges{{polygon.back(), polygon.front()}};
  for (std::size_t i = 1; i < polygon.size(); ++i) edges.push_back({polygon[i - 1], polygon[i]});

  walk_candidates(*s.store, s.index.get(), box, crossing, false, [&](const SelectionCandidate& c) {
    const doc::Entity& e = *c.entity;
    if (!is_selectable(d, e, excluded_layers)) return true;
    if (is_unbounded_kind(e)) {
      if (!crossing) return true;
    } else {
      const Box2 ext = candidate_extents(d, c);
      if (box_is_empty(ext)) return true;
      if (crossing ? !boxes_overlap_raw(ext, box) : !box_within(ext, box)) return true;
    }
    const Outline outline = entity_outline_points(d, e, tolerance);
    const bool any_point =
        std::any_of(outline.begin(), outline.end(), [](const PointRun& r) { return !r.empty(); });
    if (!any_point) return true;
    if (outline_cut_by(outline, edges)) {
      if (crossing) out.push_back(e.handle);
      return true;
    }
    bool all_inside = true;
    bool some_inside = false;
    for (const PointRun& run : outline)
      for (Vec2 p : run) {
        if (inside_even_odd(polygon, p)) some_inside = true;
        else all_inside = false;
      }
    if (crossing ? some_inside : all_inside) out.push_back(e.handle);
    return true;
  });
  return out;
}

std::optional<doc::Handle> pick_at_point(const doc::Drawing& d, const doc::SpaceRef& space,
                                         std::span<const std::string> excluded_layers, double x, double y,
                                         double radius) {
  const SpaceSearch s = search_of(d, space);
  if (!s.store) return std::nullopt;
  Box2 pick_box{{x - radius, y - radius}, {x + radius, y + radius}};
  if (std::isnan(x) || std::isnan(y)) pick_box = Box2{{x, y}, {x, y}};
  const Box2 query = rect_is_ordered(pick_box) ? box_widened(pick_box, radius) : pick_box;
  std::optional<doc::Handle> found;
  walk_candidates(*s.store, s.index.get(), query, true, true, [&](const SelectionCandidate& c) {
    const doc::Entity& e = *c.entity;
    if (!is_selectable(d, e, excluded_layers)) return true;
    if (!is_unbounded_kind(e)) {
      const Box2 ext = candidate_extents(d, c);
      const Box2 reach = box_is_empty(ext) ? ext : Box2{ext.min - Vec2{radius, radius}, ext.max + Vec2{radius, radius}};
      if (!boxes_overlap_raw(reach, pick_box)) return true;
    }
    if (pick_distance(d, e, x, y, 0.25 * radius) <= radius) {
      found = e.handle;
      return false;
    }
    return true;
  });
  return found;
}

std::vector<doc::Handle> select_in_rect_all_layers(const doc::Drawing& d, const doc::SpaceRef& space,
                                                   const Box2& rect, bool crossing) {
  return select_in_rect(d, space, {}, rect, crossing);
}

std::vector<doc::Handle> select_fence_all_layers(const doc::Drawing& d, const doc::SpaceRef& space,
                                                 std::span<const Vec2> fence) {
  return select_fence(d, space, {}, fence);
}

std::optional<doc::Handle> pick_at_point_all_layers(const doc::Drawing& d, const doc::SpaceRef& space, double x,
                                                    double y, double radius) {
  return pick_at_point(d, space, {}, x, y, radius);
}

}  // namespace ovik::engine
