#pragma once
// The associations of dimensions as DXF carries them: per associative dimension an extension
// dictionary with the entry "ACAD_DIMASSOC" and a DIMASSOC object with one object-snap reference
// per tied definition point.

#include <cstdint>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/dimension.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

struct DimAssocPlan {
  std::uint64_t assoc_mask = 0;
  std::vector<OsnapPointRefEntry> point_refs;
};

// The references of a dimension's associations to objects of model space and the layouts.
DimAssocPlan dim_assoc_point_refs(const doc::Drawing& d, const doc::Dimension& dim);

// Gives every dimension of the spaces with at least one reference its two handles, in store
// order, and keeps the plan in the context.
void plan_dim_assoc(const doc::Drawing& d, DxfTagWriter& w, DxfWriteContext& ctx);

}  // namespace ovik::io
