// Records of one DXF record each with no sub-records: points, lines, circles, arcs, ellipses,
// rays, construction lines, 2D solids and traces, 3D faces, shapes and feature control frames.

#include <cmath>
#include <variant>

#include "dravelin/src/io/dxf/writer/entity_records.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {

WriteResult write_start(DxfWriterContext& ctx, std::string_view name, const CadEntityCommon& common, Handle owner,
                        std::string_view subclass) {
  DXF_TRY(ctx.writer.write_string(0, name));
  DXF_TRY(write_entity_common(ctx, common, owner));
  return ctx.writer.write_string(100, subclass);
}


WriteResult write_record(DxfWriterContext& ctx, const PointEntity& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_start(ctx, "POINT", e.common, owner, "AcDbPoint"));
  DXF_TRY(write_vec(w, 10, e.location));
  if (dxf_differs(e.thickness, 0.0)) DXF_TRY(w.write_double(39, e.thickness));
  DXF_TRY(write_extrusion(w, e.normal));
  // The model keeps the angle in radians; the group is in degrees like every other angle.
  if (dxf_differs(e.x_axis_angle, 0.0)) DXF_TRY(w.write_double(50, e.x_axis_angle * kDxfDegreesPerRadian));
  return {};
}

WriteResult write_record(DxfWriterContext& ctx, const LineEntity& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_start(ctx, "LINE", e.common, owner, "AcDbLine"));
  DXF_TRY(write_vec(w, 10, e.start));
  DXF_TRY(write_vec(w, 11, e.end));
  if (dxf_differs(e.thickness, 0.0)) DXF_TRY(w.write_double(39, e.thickness));
  return write_extrusion(w, e.normal);
}

WriteResult write_circle_part(DxfWriterContext& ctx, std::string_view name, const CadEntityCommon& common,
                              Handle owner, const Vector3& center, double radius, double thickness,
                              const Vector3& normal) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_start(ctx, name, common, owner, "AcDbCircle"));
  DXF_TRY(write_vec(w, 10, center));
  DXF_TRY(w.write_double(40, radius));
  if (dxf_differs(thickness, 0.0)) DXF_TRY(w.write_double(39, thickness));
  return write_extrusion(w, normal);
}

WriteResult write_record(DxfWriterContext& ctx, const CircleEntity& e, Handle owner) {
  return write_circle_part(ctx, "CIRCLE", e.common, owner, e.center, e.radius, e.thickness, e.normal);
}

WriteResult write_record(DxfWriterContext& ctx, const ArcEntity& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_circle_part(ctx, "ARC", e.common, owner, e.center, e.radius, e.thickness, e.normal));
  DXF_TRY(w.write_string(100, "AcDbArc"));
  DXF_TRY(w.write_double(50, e.start_angle * kDxfDegreesPerRadian));
  return w.write_double(51, e.end_angle * kDxfDegreesPerRadian);
}

WriteResult write_record(DxfWriterContext& ctx, const EllipseEntity& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_start(ctx, "ELLIPSE", e.common, owner, "AcDbEllipse"));
  DXF_TRY(write_vec(w, 10, e.center));
  DXF_TRY(write_vec(w, 11, e.major_axis));
  DXF_TRY(w.write_double(40, e.axis_ratio));
  DXF_TRY(write_extrusion(w, e.normal));
  DXF_TRY(w.write_double(41, e.start_parameter));
  return w.write_double(42, e.end_parameter);
}

WriteResult write_record(DxfWriterContext& ctx, const RayEntity& e, Handle owner) {
  DXF_TRY(write_start(ctx, "RAY", e.common, owner, "AcDbRay"));
  DXF_TRY(write_vec(ctx.writer, 10, e.base_point));
  return write_vec(ctx.writer, 11, e.direction);
}

WriteResult write_record(DxfWriterContext& ctx, const XLineEntity& e, Handle owner) {
  DXF_TRY(write_start(ctx, "XLINE", e.common, owner, "AcDbXline"));
  DXF_TRY(write_vec(ctx.writer, 10, e.base_point));
  return write_vec(ctx.writer, 11, e.direction);
}

WriteResult write_record(DxfWriterContext& ctx, const Solid& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_start(ctx, e.is_trace ? "TRACE" : "SOLID", e.common, owner, "AcDbTrace"));
  DXF_TRY(write_vec(w, 10, e.corner1));
  DXF_TRY(write_vec(w, 11, e.corner2));
  DXF_TRY(write_vec(w, 12, e.corner3));
  DXF_TRY(write_vec(w, 13, e.corner4));
  if (dxf_differs(e.thickness, 0.0)) DXF_TRY(w.write_double(39, e.thickness));
  return write_extrusion(w, e.normal);
}

WriteResult write_record(DxfWriterContext& ctx, const Face3d& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_start(ctx, "3DFACE", e.common, owner, "AcDbFace"));
  DXF_TRY(write_vec(w, 10, e.corner1));
  DXF_TRY(write_vec(w, 11, e.corner2));
  DXF_TRY(write_vec(w, 12, e.corner3));
  DXF_TRY(write_vec(w, 13, e.corner4));
  if (e.invisible_edges != 0) DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(e.invisible_edges & 0x0F)));
  return {};
}

// Shape values count as given when they lie further than this from their defaults; a NaN never
// does.
constexpr double kShapeTolerance = 1e-10;
bool shape_value_differs(double value, double from) noexcept { return std::fabs(value - from) > kShapeTolerance; }

WriteResult write_record(DxfWriterContext& ctx, const Shape& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_start(ctx, "SHAPE", e.common, owner, "AcDbShape"));
  if (shape_value_differs(e.thickness, 0.0)) DXF_TRY(w.write_double(39, e.thickness));
  DXF_TRY(write_vec(w, 10, e.insertion_point));
  DXF_TRY(w.write_double(40, e.size));
  DXF_TRY(w.write_string(2, e.name));
  if (shape_value_differs(e.rotation, 0.0)) DXF_TRY(w.write_double(50, e.rotation * kDxfDegreesPerRadian));
  if (shape_value_differs(e.width_factor, 1.0)) DXF_TRY(w.write_double(41, e.width_factor));
  if (shape_value_differs(e.oblique_angle, 0.0)) DXF_TRY(w.write_double(51, e.oblique_angle * kDxfDegreesPerRadian));
  if (shape_value_differs(e.normal.x, 0.0) || shape_value_differs(e.normal.y, 0.0) ||
      shape_value_differs(e.normal.z, 1.0)) {
    DXF_TRY(write_vec(w, 210, e.normal));
  }
  return {};
}

// The normal is always written, between the insertion point and the direction.
WriteResult write_record(DxfWriterContext& ctx, const ToleranceEntity& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_start(ctx, "TOLERANCE", e.common, owner, "AcDbFcf"));
  DXF_TRY(w.write_string(3, e.dimension_style_name));
  DXF_TRY(write_vec(w, 10, e.insertion_point));
  DXF_TRY(write_vec(w, 210, e.normal));
  DXF_TRY(write_vec(w, 11, e.direction));
  return w.write_string(1, e.text);
}

}  // namespace

WriteResult write_simple_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner) {
  return std::visit(
      [&](const auto& e) -> WriteResult {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, PointEntity> || std::is_same_v<T, LineEntity> ||
                      std::is_same_v<T, CircleEntity> || std::is_same_v<T, ArcEntity> ||
                      std::is_same_v<T, EllipseEntity> || std::is_same_v<T, RayEntity> ||
                      std::is_same_v<T, XLineEntity> || std::is_same_v<T, Solid> || std::is_same_v<T, Face3d> ||
                      std::is_same_v<T, Shape> || std::is_same_v<T, ToleranceEntity>) {
          return write_record(ctx, e, owner);
        } else {
          return std::unexpected(CodecError(codec_error::NotImplemented{
              "DXF output of " + std::string(entity.type_name()) + " is not available in this build"}));
        }
      },
      entity.record());
}

}  // namespace dravelin
