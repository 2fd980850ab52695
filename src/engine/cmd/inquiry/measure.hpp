#pragma once
// Measuring helpers the inquiry commands share: the height (Z) an object has at a point of the
// XY plane. They read the drawing and never change it.

#include <optional>
#include <span>

#include "doc/entity_fwd.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The Z of the object at (x, y), or at its point nearest to it: a line's nearest point, the
// position of a point, circle, arc, text, attribute definition, block reference or multiline
// text; a flat polyline's elevation (negated for a downward extrusion; none at elevation 0 or
// when it is tilted); the nearest point of a 3D polyline; the plane of a 3D face (its nearest
// outline point outside it); the nearest edge of a polyface mesh. None for other kinds.
std::optional<double> entity_z_at(const doc::Entity& entity, double x, double y);

// The Z of the triangle's plane at (x, y) when the point lies inside the triangle seen from
// above; none outside it or for a triangle seen edge-on.
std::optional<double> triangle_z_at(double x, double y, geom::Vec3 p0, geom::Vec3 p1, geom::Vec3 p2);

// The Z at the point of the vertex chain (closed: back to the first vertex) nearest to p in the
// XY plane; the first of equally near segments wins. A single vertex gives its own Z, none
// gives none.
std::optional<double> polyline3d_z_at(geom::Vec2 p, std::span<const geom::Vec3> vertices, bool closed);

}  // namespace ovik::engine
