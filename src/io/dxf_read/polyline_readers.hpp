#pragma once
// The polyline readers: LWPOLYLINE records, POLYLINE sequences (the POLYLINE record, its VERTEX
// records and the closing SEQEND) and the object-coordinate fix-up that brings a planar shape
// written in a tilted plane into the world XY plane. Nothing here fails: unusable numbers read
// as 0.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "dxf/sections.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// What a POLYLINE sequence becomes: one kind (and, for a polygon mesh, its further faces), with
// the common properties of the POLYLINE record after the fix-up.
struct PolylineSequence {
  doc::EntityKind kind;
  doc::EntityCommon common;
  std::vector<doc::EntityKind> further;
};

// The POLYLINE at `records[cursor - 1]` with tags `tags`: reads the VERTEX records from `cursor`
// and the SEQEND that ends them, moving `cursor` past what it took. Nothing for a polyface mesh
// without a valid face and a polygon mesh whose counts fit no rule (the records are then left
// for the caller to keep as they are).
std::optional<PolylineSequence> read_polyline_sequence(std::span<const dxf::DxfRecord> records, std::size_t& cursor,
                                                       Groups tags);

// An LWPOLYLINE record; the fix-up may change the extrusion and thickness of `common`. Nothing
// when the record is part of a region stored with another record.
std::optional<doc::EntityKind> read_dxf_lwpolyline(Groups tags, doc::EntityCommon& common);

// What an LWPOLYLINE that the program's own extended data marks as a region (or a part of one)
// becomes: a Region with the loops the extended data carries, nothing for a polyline that only
// repeats a loop of a region written with another record, else the polyline (region_records.cpp).
std::optional<doc::EntityKind> resolve_region_polyline(Groups tags, doc::LwPolyline polyline);

// The points of a 2D polyline at the elevation, arcs flattened coarsely (5 % of each arc's box),
// for the planarity test.
std::vector<geom::Vec3> polyline_ocs_points(std::span<const geom::BulgeVertex> vertices, double elevation, bool closed);

// A 2D polyline of a tilted plane projected onto world XY: arcs become chords with interpolated
// widths; the new elevation is the mean world z of the vertices.
struct ProjectedPolyline {
  std::vector<geom::BulgeVertex> vertices;
  double elevation = 0.0;
};
ProjectedPolyline project_ocs_polyline(geom::Vec3 extrusion, double elevation,
                                       std::span<const geom::BulgeVertex> vertices, bool closed);

// Each vertex's x and y replaced by the world x and y of (x, y, elevation) under `m`.
void transform_ocs_vertices(std::vector<geom::BulgeVertex>& vertices, const geom::Mat4& m, double elevation);

// The 2D polyline rule for a shape read in the plane of `common.extrusion`: a shape only mirrored
// (extrusion straight down) is mirrored in place; one in any other tilted plane is projected onto
// world XY (extrusion (0, 0, 1), thickness negated when the plane faced down).
void fix_up_ocs_polyline(std::vector<geom::BulgeVertex>& vertices, double& elevation, bool closed,
                         doc::EntityCommon& common);

}  // namespace ovik::io
