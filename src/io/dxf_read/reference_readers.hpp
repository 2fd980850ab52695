#pragma once
// The kind readers of block references, dimensions and tolerance frames. Nothing here fails: a
// missing or unusable group takes its default.

#include "doc/kinds/dimension.hpp"
#include "doc/kinds/reference.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// An INSERT record without its attributes. A reference seen from below (extrusion within 0.001
// of (0, 0, -1)) is brought into the world XY plane: its point, x scale, rotation and column
// spacing mirrored; any other extrusion keeps the values as written.
doc::Insert read_dxf_insert(Groups tags, const doc::EntityCommon& common);

// Whether a block reference with this extrusion is read as mirrored into the world XY plane.
bool is_mirrored_insert(const geom::Vec3& extrusion) noexcept;

doc::Dimension read_dxf_dimension(Groups tags, const doc::EntityCommon& common);
doc::Tolerance read_dxf_tolerance(Groups tags);

}  // namespace ovik::io
