#pragma once
// Area selection and point pick: which objects of one space lie in a window, touch a crossing
// rectangle, are cut by a fence, lie in or touch a polygon, or sit under a picked point.
//
// Every operation works on one space of a drawing (model space, or a layout named exactly),
// leaves out what `is_selectable` refuses (with the excluded layer names: the layers frozen in
// the active floating viewport), and tests each object cheapest first: its selection extents,
// then its outline. Spaces of 256 objects or more are searched through the spatial index,
// smaller ones scanned; both give the same answers. Results list handles in space order (the
// store's order); a pick tries the objects from the last one added and takes the first within
// its radius.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "doc/placement.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

class SpatialIndex;

// An object to test, with its stored selection extents when the spatial index supplied it.
struct SelectionCandidate {
  const doc::Entity* entity = nullptr;
  std::optional<geom::Box2> stored_box;
};

// The objects of the space that may touch `box`, in space order (reverse order when
// `backward`): through the index when one is given and can answer, else every object. With
// `include_unbounded`, rays and construction lines come along whatever the box.
std::vector<SelectionCandidate> selection_candidates(const doc::Drawing& d, const doc::SpaceRef& space,
                                                     const SpatialIndex* index, const geom::Box2& box,
                                                     bool include_unbounded, bool backward);

// The chord tolerance of an area selection: max(w + h, 1e-9) / 2000 of the box (a span that
// overflows between finite ends counts as the largest finite double); 5e-13 for an empty box.
double area_tolerance(const geom::Box2& box) noexcept;

// Whether the segments a→b and c→d cross: not parallel (within 1e-14 relative; collinear
// overlaps never cross), meeting within both segments give or take 1e-9.
bool segments_cross(geom::Vec2 a, geom::Vec2 b, geom::Vec2 c, geom::Vec2 d) noexcept;

// The per-object test of a window (`crossing` false) or crossing rectangle.
bool rect_selects_object(const doc::Drawing& d, const SelectionCandidate& candidate, const geom::Box2& rect,
                         bool crossing, double tolerance);

// Window (objects inside the rectangle, boundaries included) or crossing (objects inside or
// touching it). The caller orders the corners (min ≤ max).
std::vector<doc::Handle> select_in_rect(const doc::Drawing& d, const doc::SpaceRef& space,
                                        std::span<const std::string> excluded_layers, const geom::Box2& rect,
                                        bool crossing);
// Objects cut by the open polyline through the fence points; none for fewer than two points.
std::vector<doc::Handle> select_fence(const doc::Drawing& d, const doc::SpaceRef& space,
                                      std::span<const std::string> excluded_layers, std::span<const geom::Vec2> fence);
// Window polygon (objects wholly inside, not cut by an edge) or crossing polygon (objects cut by
// an edge or with a point inside); the polygon closes itself; none for fewer than 3 vertices.
std::vector<doc::Handle> select_in_polygon(const doc::Drawing& d, const doc::SpaceRef& space,
                                           std::span<const std::string> excluded_layers,
                                           std::span<const geom::Vec2> polygon, bool crossing);
// The object last in space order whose pick distance from (x, y) is at most `radius`.
std::optional<doc::Handle> pick_at_point(const doc::Drawing& d, const doc::SpaceRef& space,
                                         std::span<const std::string> excluded_layers, double x, double y,
                                         double radius);

// The same without excluded layers.
std::vector<doc::Handle> select_in_rect_all_layers(const doc::Drawing& d, const doc::SpaceRef& space,
                                                   const geom::Box2& rect, bool crossing);
std::vector<doc::Handle> select_fence_all_layers(const doc::Drawing& d, const doc::SpaceRef& space,
                                                 std::span<const geom::Vec2> fence);
std::optional<doc::Handle> pick_at_point_all_layers(const doc::Drawing& d, const doc::SpaceRef& space, double x,
                                                    double y, double radius);

}  // namespace ovik::engine
