#pragma once
// Geometry written the same way by several record writers: one item of a hatch or multi-polygon
// boundary path, which the HATCH and MPOLYGON records and the hatch context data call once per
// item between the path header and the path's source-object references.

#include "dravelin/src/document/version.hpp"
#include "dravelin/src/entities/hatch.hpp"
#include "dravelin/src/io/dxf/writer/group_writer.hpp"

namespace dravelin {

// 72 opens the item: the edge type (1 line, 2 circular arc, 3 elliptic arc, 4 spline) or, for a
// polyline, whether it has bulges (some |bulge| above 1e-10). Arc and ellipse angles in degrees; a
// spline's fit points and tangents from AC1024 on. Stops at the first failing group.
WriteResult write_hatch_boundary_paths(DxfGroupWriter& w, CadVersion version, const HatchEdge& edge);

}  // namespace dravelin
