// The polylines and meshes written as POLYLINE, VERTEX records and SEQEND (a plain 2D polyline
// as one LWPOLYLINE from AC1015), the lightweight polyline and the free-standing SEQEND.
//
// Vertices, faces and SEQENDs without a handle of their own take the next handle of the run's
// reserved range at their turn, so the order of the records fixes the handles.

#include <variant>

#include "dravelin/src/io/dxf/writer/entity_records.hpp"
#include "dravelin/src/io/dxf/writer/flags.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {



// Its own handle, or the next one of the run when it has none.
std::expected<Handle, CodecError> own_or_fresh(DxfWriterContext& ctx, Handle own) {
  if (own != 0) return own;
  return fresh_handle(ctx);
}

#define DXF_TAKE_HANDLE(var, expr)                                          \
  const auto var##_taken = (expr);                                   \
  if (!var##_taken) return std::unexpected(var##_taken.error());     \
  const Handle var = *var##_taken

WriteResult write_closing_seqend(DxfWriterContext& ctx, const CadEntityCommon& parent) {
  DXF_TAKE_HANDLE(h, fresh_handle(ctx));
  return write_seqend_record(ctx, h, parent.handle, parent.layer);
}

WriteResult write_polyline_start(DxfWriterContext& ctx, const CadEntityCommon& common, Handle owner,
                                 std::string_view subclass) {
  DXF_TRY(ctx.writer.write_string(0, "POLYLINE"));
  DXF_TRY(write_entity_common(ctx, common, owner));
  DXF_TRY(ctx.writer.write_string(100, subclass));
  return ctx.writer.write_i16(66, 1);
}

WriteResult write_record(DxfWriterContext& ctx, const SimplePolyline3D& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_polyline_start(ctx, e.common, owner, "AcDb3dPolyline"));
  DXF_TRY(w.write_point(10, 0.0, 0.0, 0.0));
  DXF_TRY(w.write_i16(70, (e.flags & 1) != 0 ? 9 : 8));
  DXF_TRY(write_extended_data(ctx, e.common.extended_data.entries));
  for (const SimpleVertex3D& v : e.vertices) {
    DXF_TAKE_HANDLE(h, fresh_handle(ctx));
    DXF_TRY(write_vertex_head(ctx, h, e.common.handle, e.common.layer, e.common.color));
    DXF_TRY(w.write_string(100, "AcDbVertex"));
    DXF_TRY(w.write_string(100, "AcDb3dPolylineVertex"));
    DXF_TRY(write_vec(w, 10, v.location));
    DXF_TRY(w.write_i16(70, 32));
  }
  return write_closing_seqend(ctx, e.common);
}

// From AC1015 a 2D polyline with only the closed and continuous-pattern bits, no fitted curve
// and plain vertices is one LWPOLYLINE record.
bool is_lightweight_form(const DxfWriterContext& ctx, const Polyline2D& e) {
  if (!ctx.at_least(CadVersion::AC1015)) return false;
  if ((e.flags & ~std::uint16_t{1 | 128}) != 0) return false;
  if (e.smooth_surface != SmoothSurfaceType::None) return false;
  for (const Vertex2D& v : e.vertices) {
    if (v.flags != 0) return false;
  }
  return true;
}

WriteResult write_as_lwpolyline(DxfWriterContext& ctx, const Polyline2D& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "LWPOLYLINE"));
  DXF_TRY(write_entity_common(ctx, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbPolyline"));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(e.vertices.size())));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.flags)));
  DXF_TRY(w.write_double(38, e.elevation));
  if (dxf_differs(e.thickness, 0.0)) DXF_TRY(w.write_double(39, e.thickness));
  for (const Vertex2D& v : e.vertices) {
    DXF_TRY(w.write_double(10, v.location.x));
    DXF_TRY(w.write_double(20, v.location.y));
    DXF_TRY(w.write_double(40, dxf_differs(v.start_width, 0.0) ? v.start_width : e.start_width));
    DXF_TRY(w.write_double(41, dxf_differs(v.end_width, 0.0) ? v.end_width : e.end_width));
    DXF_TRY(w.write_double(42, v.bulge));
    if (v.id != 0) DXF_TRY(w.write_i32(91, v.id));
  }
  DXF_TRY(write_extrusion(w, e.normal));
  return write_extended_data(ctx, e.common.extended_data.entries);
}

WriteResult write_record(DxfWriterContext& ctx, const Polyline2D& e, Handle owner) {
  if (is_lightweight_form(ctx, e)) return write_as_lwpolyline(ctx, e, owner);
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_polyline_start(ctx, e.common, owner, "AcDb2dPolyline"));
  DXF_TRY(w.write_point(10, 0.0, 0.0, e.elevation));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.flags)));
  if (dxf_differs(e.thickness, 0.0)) DXF_TRY(w.write_double(39, e.thickness));
  if (dxf_differs(e.start_width, 0.0)) DXF_TRY(w.write_double(40, e.start_width));
  if (dxf_differs(e.end_width, 0.0)) DXF_TRY(w.write_double(41, e.end_width));
  DXF_TRY(write_extrusion(w, e.normal));
  DXF_TRY(write_extended_data(ctx, e.common.extended_data.entries));
  for (const Vertex2D& v : e.vertices) {
    DXF_TAKE_HANDLE(h, fresh_handle(ctx));
    DXF_TRY(write_vertex_head(ctx, h, e.common.handle, e.common.layer, e.common.color));
    DXF_TRY(w.write_string(100, "AcDbVertex"));
    DXF_TRY(w.write_string(100, "AcDb2dVertex"));
    DXF_TRY(write_vec(w, 10, v.location));
    if (dxf_differs(v.start_width, 0.0)) DXF_TRY(w.write_double(40, v.start_width));
    if (dxf_differs(v.end_width, 0.0)) DXF_TRY(w.write_double(41, v.end_width));
    if (dxf_differs(v.bulge, 0.0)) DXF_TRY(w.write_double(42, v.bulge));
    DXF_TRY(w.write_i16(70, v.flags));
    DXF_TRY(w.write_double(50, v.tangent_direction * kDxfDegreesPerRadian));
  }
  return write_closing_seqend(ctx, e.common);
}

WriteResult write_record(DxfWriterContext& ctx, const Polyline3D& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_polyline_start(ctx, e.common, owner, "AcDb3dPolyline"));
  DXF_TRY(w.write_point(10, 0.0, 0.0, e.elevation));
  const std::uint16_t flags = pack_polyline_flags({.closed = e.closed,
                                                   .spline_fit = e.spline_fit,
                                                   .is_3d = e.is_3d,
                                                   .polygon_mesh = e.is_polygon_mesh,
                                                   .closed_in_n = e.closed_n,
                                                   .polyface_mesh = e.is_polyface,
                                                   .continuous_line_type = e.continuous_linetype});
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(flags)));
  if (e.smooth_surface != SmoothSurfaceType::None) DXF_TRY(w.write_i16(75, static_cast<std::int16_t>(e.smooth_surface)));
  DXF_TRY(write_extended_data(ctx, e.common.extended_data.entries));
  for (const Vertex3D& v : e.vertices) {
    DXF_TAKE_HANDLE(h, own_or_fresh(ctx, v.handle));
    DXF_TRY(write_vertex_head(ctx, h, e.common.handle, v.layer, e.common.color));
    DXF_TRY(w.write_string(100, "AcDbVertex"));
    DXF_TRY(w.write_string(100, "AcDb3dPolylineVertex"));
    DXF_TRY(write_vec(w, 10, v.location));
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.flags)));
  }
  return write_closing_seqend(ctx, e.common);
}

WriteResult write_record(DxfWriterContext& ctx, const LwPolyline& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "LWPOLYLINE"));
  DXF_TRY(write_entity_common(ctx, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbPolyline"));
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(e.vertices.size())));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>((e.closed ? 1 : 0) | (e.continuous_linetype ? 128 : 0))));
  DXF_TRY(w.write_double(38, e.elevation));
  if (dxf_differs(e.thickness, 0.0)) DXF_TRY(w.write_double(39, e.thickness));
  if (dxf_differs(e.constant_width, 0.0)) DXF_TRY(w.write_double(43, e.constant_width));
  for (const LwVertex& v : e.vertices) {
    DXF_TRY(w.write_double(10, v.x));
    DXF_TRY(w.write_double(20, v.y));
    DXF_TRY(w.write_double(40, v.start_width));
    DXF_TRY(w.write_double(41, v.end_width));
    DXF_TRY(w.write_double(42, v.bulge));
    if (v.id != 0) DXF_TRY(w.write_i32(91, v.id));
  }
  return write_extrusion(w, e.normal);
}

WriteResult write_record(DxfWriterContext& ctx, const PolyfaceMesh& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_polyline_start(ctx, e.common, owner, "AcDbPolyFaceMesh"));
  DXF_TRY(w.write_point(10, 0.0, 0.0, e.elevation));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.flags)));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(e.vertices.size())));
  DXF_TRY(w.write_i16(72, static_cast<std::int16_t>(e.faces.size())));
  DXF_TRY(write_extended_data(ctx, e.common.extended_data.entries));
  for (const PolyfaceVertex& v : e.vertices) {
    DXF_TAKE_HANDLE(h, own_or_fresh(ctx, v.common.handle));
    DXF_TRY(write_vertex_head(ctx, h, e.common.handle, v.common.layer, std::nullopt));
    DXF_TRY(w.write_string(100, "AcDbVertex"));
    DXF_TRY(w.write_string(100, "AcDbPolyFaceMeshVertex"));
    DXF_TRY(write_vec(w, 10, v.location));
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(v.flags | 192)));
  }
  for (const PolyfaceFace& f : e.faces) {
    DXF_TAKE_HANDLE(h, own_or_fresh(ctx, f.common.handle));
    DXF_TRY(write_vertex_head(ctx, h, e.common.handle, f.common.layer, std::nullopt));
    if (f.color) {
      // The face's own colour: a true colour as 420 alone, at every release.
      if (const auto number = dxf_color_number(*f.color)) {
        DXF_TRY(w.write_i16(62, *number));
      } else {
        DXF_TRY(w.write_i32(420, dxf_true_color(*f.color)));
      }
    }
    DXF_TRY(w.write_string(100, "AcDbFaceRecord"));
    DXF_TRY(w.write_point(10, 0.0, 0.0, 0.0));
    DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(f.flags | 128)));
    DXF_TRY(w.write_i16(71, f.indices[0]));
    DXF_TRY(w.write_i16(72, f.indices[1]));
    DXF_TRY(w.write_i16(73, f.indices[2]));
    if (f.indices[3] != 0) DXF_TRY(w.write_i16(74, f.indices[3]));
  }
  if (e.seqend_handle.value_or(0) != 0) return write_seqend_record(ctx, *e.seqend_handle, e.common.handle, e.common.layer);
  return write_closing_seqend(ctx, e.common);
}

WriteResult write_record(DxfWriterContext& ctx, const PolygonMesh& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_polyline_start(ctx, e.common, owner, "AcDbPolygonMesh"));
  DXF_TRY(w.write_point(10, 0.0, 0.0, 0.0));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.flags | 16)));
  DXF_TRY(w.write_i16(71, static_cast<std::int16_t>(e.m_vertex_count)));
  DXF_TRY(w.write_i16(72, static_cast<std::int16_t>(e.n_vertex_count)));
  DXF_TRY(w.write_i16(73, static_cast<std::int16_t>(e.m_density)));
  DXF_TRY(w.write_i16(74, static_cast<std::int16_t>(e.n_density)));
  DXF_TRY(w.write_i16(75, static_cast<std::int16_t>(e.smooth_surface)));
  DXF_TRY(write_extrusion(w, e.normal));
  DXF_TRY(write_extended_data(ctx, e.common.extended_data.entries));
  for (const PolygonMeshVertex& v : e.vertices) {
    DXF_TAKE_HANDLE(h, own_or_fresh(ctx, v.common.handle));
    DXF_TRY(write_vertex_head(ctx, h, e.common.handle, v.common.layer, e.common.color));
    DXF_TRY(w.write_string(100, "AcDbVertex"));
    DXF_TRY(w.write_string(100, "AcDbPolygonMeshVertex"));
    DXF_TRY(write_vec(w, 10, v.location));
    if (v.flags != 0) DXF_TRY(w.write_i16(70, v.flags));
  }
  return write_closing_seqend(ctx, e.common);
}

WriteResult write_record(DxfWriterContext& ctx, const SequenceEnd& e, Handle owner) {
  DXF_TRY(ctx.writer.write_string(0, "SEQEND"));
  return write_entity_common(ctx, e.common, owner);
}

#undef DXF_TAKE_HANDLE

}  // namespace

WriteResult write_polyline_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner) {
  return std::visit(
      [&](const auto& e) -> WriteResult {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, SimplePolyline3D> || std::is_same_v<T, Polyline2D> ||
                      std::is_same_v<T, Polyline3D> || std::is_same_v<T, LwPolyline> ||
                      std::is_same_v<T, PolyfaceMesh> || std::is_same_v<T, PolygonMesh> ||
                      std::is_same_v<T, SequenceEnd>) {
          return write_record(ctx, e, owner);
        } else {
          return std::unexpected(CodecError(codec_error::NotImplemented{
              "DXF output of " + std::string(entity.type_name()) + " is not available in this build"}));
        }
      },
      entity.record());
}

}  // namespace dravelin
