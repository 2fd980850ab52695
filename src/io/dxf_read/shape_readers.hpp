#pragma once
// The kind readers of splines, helixes, filled and face shapes, wipeouts and multilines. None of
// them refuses a record: unusable numbers read as 0 and missing groups take their defaults.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/surface.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// Every value of the code in the record, in record order, as reals (unusable values 0).
std::vector<double> collect_dxf_reals(Groups tags, std::int32_t code);
// The points of the values of `code` (x) and `code + 10` (y), paired in order; the shorter list
// decides the count.
std::vector<geom::Vec2> collect_dxf_points(Groups tags, std::int32_t code);

// A SPLINE record as a planar spline, repaired where its knot vector cannot be used.
geom::Spline read_dxf_spline(Groups tags);
// Whether a SPLINE's control or fit points leave the plane z = 0 (beyond 1e-9 of the coordinate
// scale): the planar spline would flatten such a curve.
bool spline_leaves_plane(Groups tags);

// A HELIX record's parameters (the helix stands along world Z).
doc::Helix read_dxf_helix(Groups tags);
// Whether the HELIX's axis points anywhere but up along world Z: the helix kind would stand it
// upright.
bool helix_axis_tilted(Groups tags);

// SOLID and TRACE corners in world coordinates, the 3D face as written, and the wipeout's
// boundary mapped from the image frame to world XY.
std::array<geom::Vec3, 4> read_solid_corners(Groups tags, const doc::EntityCommon& common);
doc::Face3d read_dxf_face3d(Groups tags);
doc::Wipeout read_dxf_wipeout(Groups tags);
std::vector<geom::Vec2> wipeout_boundary_to_world(std::span<const geom::Vec2> vertices, geom::Vec3 origin, geom::Vec3 u,
                                                  geom::Vec3 v);

// An MLINE record: its style's offsets rebuilt from the first vertex's element parameters, the
// rest of the style the standard one; the cuts from every vertex's parameters.
doc::MLine read_dxf_mline(Groups tags);

}  // namespace ovik::io
