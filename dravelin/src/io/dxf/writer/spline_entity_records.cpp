// SPLINE and HELIX records: a helix is its spline's groups followed by its own.

#include <algorithm>
#include <limits>
#include <variant>

#include "dravelin/src/io/dxf/writer/entity_records.hpp"
#include "dravelin/src/io/dxf/writer/flags.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {

std::int16_t as_i16(std::int32_t v) noexcept {
  return static_cast<std::int16_t>(
      std::clamp<std::int32_t>(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

WriteResult write_spline_record(DxfWriterContext& ctx, const SplineEntity& e, Handle owner) {
  DXF_TRY(ctx.writer.write_string(0, "SPLINE"));
  DXF_TRY(write_entity_common(ctx, e.common, owner));
  return write_spline_data(ctx.writer, e);
}

WriteResult write_helix_record(DxfWriterContext& ctx, const HelixEntity& e, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "HELIX"));
  DXF_TRY(write_entity_common(ctx, e.common, owner));
  DXF_TRY(write_spline_data(w, e.spline));
  DXF_TRY(w.write_string(100, "AcDbHelix"));
  DXF_TRY(w.write_i32(90, e.major_release));
  DXF_TRY(w.write_i32(91, e.maintenance_release));
  DXF_TRY(write_vec(w, 10, e.axis_base_point));
  DXF_TRY(write_vec(w, 11, e.start_point));
  DXF_TRY(write_vec(w, 12, e.axis_vector));
  DXF_TRY(w.write_double(40, e.radius));
  DXF_TRY(w.write_double(41, e.turns));
  DXF_TRY(w.write_double(42, e.turn_height));
  DXF_TRY(w.write_bool(290, e.handedness != 0));
  return w.write_byte(280, e.constraint);
}

}  // namespace

std::uint16_t spline_dxf_flags(const SplineEntity& e) noexcept {
  SplineFlagInputs in;
  in.raw_flags = e.raw_flags;
  in.knot_parameterization = e.knot_parameterization;
  in.fit_method = (e.spline_flags & 1) != 0;
  in.fit_point_count = e.fit_points.size();
  in.control_point_count = e.control_points.size();
  in.closed = e.closed;
  in.periodic = e.periodic;
  in.rational = e.rational;
  in.planar = e.planar;
  in.linear = e.linear;
  in.bit512 = e.flag_512;
  return spline_flags(in);
}

WriteResult write_spline_data(DxfGroupWriter& w, const SplineEntity& e) {
  DXF_TRY(w.write_string(100, "AcDbSpline"));
  if (e.normal != kWorldZ) DXF_TRY(write_vec(w, 210, e.normal));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(spline_dxf_flags(e))));
  DXF_TRY(w.write_i16(71, as_i16(e.degree)));
  DXF_TRY(w.write_i16(72, dxf_count_i16(e.knots.size())));
  DXF_TRY(w.write_i16(73, dxf_count_i16(e.control_points.size())));
  DXF_TRY(w.write_i16(74, dxf_count_i16(e.fit_points.size())));
  DXF_TRY(w.write_double(42, e.knot_tolerance));
  DXF_TRY(w.write_double(43, e.control_point_tolerance));
  DXF_TRY(w.write_double(44, e.fit_tolerance));
  if (!dxf_all_zero(e.start_tangent)) DXF_TRY(write_vec(w, 12, e.start_tangent));
  if (!dxf_all_zero(e.end_tangent)) DXF_TRY(write_vec(w, 13, e.end_tangent));
  for (const double k : e.knots) DXF_TRY(w.write_double(40, k));
  for (std::size_t i = 0; i < e.control_points.size(); ++i) {
    DXF_TRY(write_vec(w, 10, e.control_points[i]));
    if (e.rational) DXF_TRY(w.write_double(41, i < e.weights.size() ? e.weights[i] : 1.0));
  }
  for (const Vector3& p : e.fit_points) DXF_TRY(write_vec(w, 11, p));
  return {};
}

WriteResult write_spline_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner) {
  if (const auto* s = std::get_if<SplineEntity>(&entity.record())) return write_spline_record(ctx, *s, owner);
  if (const auto* h = std::get_if<Boxed<HelixEntity>>(&entity.record())) return write_helix_record(ctx, **h, owner);
  return std::unexpected(CodecError(codec_error::NotImplemented{
      "DXF output of " + std::string(entity.type_name()) + " is not available in this build"}));
}

}  // namespace dravelin
