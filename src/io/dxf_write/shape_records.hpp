#pragma once
// The records of the polyline, spline, helix, face, wipeout and multiline kinds.

#include <string>
#include <string_view>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/surface.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// About how many groups the entity's records take, and how many handles its sequence records
// (VERTEX, SEQEND, faces written one by one) draw at write time; for reserving the writer's lists.
struct RecordEstimate {
  std::size_t groups = 16;
  std::size_t fresh_handles = 0;
};
RecordEstimate entity_record_estimate(const doc::Entity& e) noexcept;

// A 2D polyline as LWPOLYLINE; a 3D polyline as POLYLINE with its VERTEX and SEQEND records.
void write_lwpolyline_record(DxfTagWriter& w, const doc::Entity& e, const doc::LwPolyline& pl, std::string_view owner,
                             bool paper_space);
void write_polyline3d_record(DxfTagWriter& w, const doc::Entity& e, const doc::Polyline3d& pl, std::string_view owner,
                             bool paper_space);

// Whether a polyface face record is kept and written: its first vertex number is not 0 and every
// number that is not 0 names a vertex of the mesh. Faces of one or two vertices (drawn as a point
// or an edge) are faces of the mesh like the others.
bool polyface_face_kept(std::size_t vertex_count, const doc::PolyfaceFace& face) noexcept;

// A polyface mesh as POLYLINE with vertex and face records; one too large for that form (over
// 32,767 vertices or faces) as one 3DFACE per face, the first under the mesh's handle.
inline constexpr std::size_t kPolyfaceRecordLimit = 32767;
void write_polyface_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::PolyfaceMesh& mesh,
                           std::string_view owner, bool paper_space, const DxfWriteContext& ctx);

// SOLID or TRACE (`type`), 3DFACE, and WIPEOUT as a clipped one-pixel image frame.
void write_solid_record(DxfTagWriter& w, const doc::Entity& e, std::string_view type,
                        const std::array<geom::Vec3, 4>& corners, std::string_view owner, bool paper_space);
void write_face3d_record(DxfTagWriter& w, const doc::Entity& e, const doc::Face3d& f, std::string_view owner,
                         bool paper_space);
void write_wipeout_record(DxfTagWriter& w, const doc::Entity& e, const doc::Wipeout& wo, std::string_view owner,
                          bool paper_space);

// SPLINE, and HELIX with its approximating spline.
void write_spline_record(DxfTagWriter& w, const doc::Entity& e, const geom::Spline& s, std::string_view owner,
                         bool paper_space);
void write_helix_record(DxfTagWriter& w, const doc::Entity& e, const doc::Helix& h, std::string_view owner,
                        bool paper_space);

// The handle of the written multiline style of that name (trimmed, ASCII case ignored), else
// of STANDARD, else "0".
std::string mline_style_handle(const DxfWriteContext& ctx, std::string_view style);
void write_mline_record(DxfTagWriter& w, const doc::Entity& e, const doc::MLine& ml, std::string_view owner,
                        bool paper_space, const DxfWriteContext& ctx);

}  // namespace ovik::io
