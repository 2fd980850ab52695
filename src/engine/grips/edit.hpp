#pragma once
// What dragging one grip does to one object, the per-grip options (add or remove a polyline
// vertex, bend or straighten a polyline segment, lengthen, change a radius), and the transform
// each grip mode makes from a base point and a cursor point. Grips are numbered as
// `entity_grip_points` lists them. Nothing here touches a drawing: each operation takes an
// object's kind data and answers new kind data, or none when the edit does not apply or would
// give a degenerate object.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The grip modes, in the order Enter cycles through them.
enum class GripMode : std::uint8_t { Stretch, Move, Rotate, Scale, Mirror };

enum class GripOption : std::uint8_t { AddVertex, RemoveVertex, ToArc, ToLine, Lengthen, Radius };

// "addVertex", "removeVertex", "toArc", "toLine", "lengthen", "radius".
std::string_view grip_option_json_name(GripOption o) noexcept;
// The exact JSON name; none for anything else.
std::optional<GripOption> grip_option_from_json_name(std::string_view name) noexcept;
// "Add vertex", "Remove vertex", "conVert to arc", "conVert to line", "Lengthen", "Radius".
std::string_view grip_option_keyword(GripOption o) noexcept;
// "** ADD VERTEX **", ...
std::string_view grip_option_label(GripOption o) noexcept;
// "** STRETCH **", "** MOVE **", "** ROTATE **", "** SCALE **", "** MIRROR **".
std::string_view grip_mode_label(GripMode m) noexcept;

// The kind data with grip `index` dragged to `target`; none when the grip does not exist, the
// target is not finite, or the result would be degenerate.
std::optional<doc::EntityKind> grip_stretch_entity(const doc::EntityKind& kind, std::size_t index, geom::Vec2 target);
// The options offered for one grip, in order.
std::vector<GripOption> grip_options(const doc::EntityKind& kind, std::size_t index);
// The kind data with the option applied at the grip; none when it is not offered there, a
// needed point or value is missing or not finite, or the result would be degenerate.
std::optional<doc::EntityKind> grip_option_entity(const doc::EntityKind& kind, std::size_t index, GripOption option,
                                                  std::optional<geom::Vec2> point, std::optional<double> value);
// Move: translation by p − b; Rotate: about b by the direction of p − b; Scale: about b by
// |p − b|; Mirror: across the line through b and p. None for Stretch and for a point that
// gives no transform.
std::optional<geom::Affine2> grip_mode_transform(GripMode mode, geom::Vec2 base, geom::Vec2 p);

// The bulge of the arc from `start` through `through` to `end`; 0 when the points give no arc.
double bulge_through_points(geom::Vec2 start, geom::Vec2 through, geom::Vec2 end);

// A lightweight polyline grip: a vertex, or the midpoint of the segment starting at a vertex.
struct PolylineGrip {
  std::size_t vertex = 0;
  bool midpoint = false;
};
std::optional<PolylineGrip> polyline_grip_at(std::span<const geom::BulgeVertex> vertices, bool closed,
                                             std::size_t index);

}  // namespace ovik::engine
