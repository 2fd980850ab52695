#pragma once
// The records of filled areas: hatches (HATCH), polygons with holes (MPOLYGON) and the
// program's regions, which travel as closed LWPOLYLINE records with extended data.

#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/hatch.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

void write_hatch_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Hatch& h,
                        std::string_view owner, bool paper_space);
void write_mpolygon_record(DxfTagWriter& w, const doc::Entity& e, const doc::MPolygon& m, std::string_view owner,
                           bool paper_space);
void write_region_records(DxfTagWriter& w, const doc::Entity& e, const doc::Region& r, std::string_view owner,
                          bool paper_space);

// The body groups of one region loop as a closed LWPOLYLINE.
std::vector<DxfTag> write_region_loop_polyline(const std::vector<geom::BulgeVertex>& vertices);
// The LWPOLYLINE bodies of a region, the first carrying the region's extended data; empty for a
// region without loops.
std::vector<std::vector<DxfTag>> write_region_as_polylines(const doc::Region& r);

}  // namespace ovik::io
