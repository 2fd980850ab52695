#pragma once
// Associative dimensions written by other programs: a DIMASSOC object of the OBJECTS section
// ties definition points of a dimension to the objects it measures. Its references become the
// dimension's list of associations, unless the dimension already carries one of its own.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// x, y and z of the first groups code, code + 10 and code + 20; each 0 when missing or unusable.
geom::Vec3 tag_point(Groups groups, std::int32_t code);

// The index (from `first`) of the vertex nearest to (x, y) in 2D; the earliest on a tie; a
// distance that is not a number never wins. None for no vertices.
std::optional<std::size_t> nearest_vertex(std::span<const doc::BulgeVertex> vertices, std::size_t first, double x,
                                          double y);

// The associations of a diameter or radius dimension from the record's first qualifying
// reference (a centre snap on a circle or an arc); empty when none qualifies.
std::vector<doc::DimAssoc> radial_dimassoc(const doc::Drawing& d, const doc::Dimension& dim, Groups groups);

// Replaces the associations of the dimension with the handle (model space or a layout); the
// list is dropped when the entity is no dimension. An error names a handle held nowhere.
base::Result<void> set_dimension_assoc(doc::Drawing& d, doc::Handle h, std::vector<doc::DimAssoc> list);

// The associations a DIMASSOC record gives the dimension.
std::vector<doc::DimAssoc> dimassoc_associations(const doc::Drawing& d, const doc::Dimension& dim, Groups groups);

// Applies one DIMASSOC record to the dimension it names.
void apply_dimassoc_object(doc::Drawing& d, Groups groups);

// The dimension a DIMASSOC record names, when it is a dimension of model space or a layout.
std::optional<doc::Handle> dimassoc_dimension(const doc::Drawing& d, Groups groups);

// Whether the dimension the record names ends up associated: with its own associations, which
// win, or with the record's. A save writes them anew; otherwise the record is lost.
bool dimassoc_is_kept(const doc::Drawing& d, Groups groups);

}  // namespace ovik::io
