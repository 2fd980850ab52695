#pragma once
// The arc constructions the ARC command, its automation twins and the arc segments of PLINE
// share: an arc from three of start, end, centre, included angle, chord, start direction and
// radius, and the bulge vertex an arc gives when it starts or ends at a polyline's last vertex.
// Pure geometry: every construction gives an arc or nothing, never a half-made value.

#include <optional>

#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// An arc as the constructions give it: centre, radius, start and end angle normalised into
// [0, 2π), always counter-clockwise from start to end.
using ArcGeom = geom::CircularArc;

// Whether the arc can be stored as an arc and read back as the same arc: finite centre, a
// finite radius above 1e-12, and a sweep neither empty nor a full turn (an arc whose start
// meets its end reads back as a whole circle).
bool arc_is_storable(const ArcGeom& arc) noexcept;

// About C from S through the signed included angle (positive counter-clockwise); radius |S - C|.
std::optional<ArcGeom> arc_start_centre_angle(geom::Vec2 s, geom::Vec2 c, double angle) noexcept;
// About C from S, the included angle given by its chord (negative: the major arc).
std::optional<ArcGeom> arc_start_centre_chord(geom::Vec2 s, geom::Vec2 c, double chord) noexcept;
// From S to E through the signed included angle (positive: counter-clockwise from S to E).
std::optional<ArcGeom> arc_start_end_angle(geom::Vec2 s, geom::Vec2 e, double angle) noexcept;
// From S, leaving along `direction`, to E.
std::optional<ArcGeom> arc_start_tangent_end(geom::Vec2 s, geom::Vec2 direction, geom::Vec2 e) noexcept;
// From S to E with the radius (positive: centre left of S->E; negative: right, the larger arc).
std::optional<ArcGeom> arc_start_end_radius(geom::Vec2 s, geom::Vec2 e, double radius) noexcept;
// The arc's included angle from the signed chord about a circle of radius r: 2·asin(|chord|/2r),
// or 2π minus that for a negative chord; none for a chord of under 1e-12, a radius of at most
// 1e-9 or a chord longer than the diameter (1e-9 of slack).
std::optional<double> included_angle_of_chord(double chord, double r) noexcept;

// The next vertex and the bulge of the piece from S along the arc: the arc's end with a
// positive bulge when it starts at S, its start with a negative bulge when it ends there
// (within max(radius, 1)·1e-6); none otherwise or for an empty or full-turn sweep.
struct BulgeStep {
  geom::Vec2 end;
  double bulge = 0.0;
  friend bool operator==(const BulgeStep&, const BulgeStep&) = default;
};
std::optional<BulgeStep> arc_to_bulge(const ArcGeom& arc, geom::Vec2 s) noexcept;

}  // namespace ovik::engine
