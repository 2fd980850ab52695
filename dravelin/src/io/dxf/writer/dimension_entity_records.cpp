// Dimension records of the nine kinds: the AcDbDimension part they share, then each kind's
// marker and points. An ordinate dimension's measurement is taken afresh from its points.

#include <cmath>
#include <variant>

#include "dravelin/src/io/dxf/writer/entity_records.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {

// Bit 1 of the DWG flag byte: the block is this dimension's alone; DXF carries it as 70 bit 32.
constexpr std::uint8_t kDwgOwnBlock = 2;
constexpr std::uint16_t kOwnBlockBit = 32;
constexpr std::uint16_t kOrdinateXType = 64;
constexpr std::uint16_t kUserTextPosition = 128;

// Within 1e-12 of (0, 0, 1); a NaN component counts as within.
bool near_world_z(const Vector3& n) noexcept {
  return !(std::fabs(n.x) > 1e-12) && !(std::fabs(n.y) > 1e-12) && !(std::fabs(n.z - 1.0) > 1e-12);
}

// The start of a kind's record: the name, the shared part with the kind's group-10 point and
// group 70, and the kind's marker.
WriteResult write_head(DxfWriterContext& ctx, std::string_view name, const DimensionGeometry& g,
                       const CadEntityCommon& common, const Vector3& point10, std::uint16_t kind_code, Handle owner,
                       std::string_view marker) {
  DXF_TRY(ctx.writer.write_string(0, name));
  if (g.dwg_flags & kDwgOwnBlock) kind_code |= kOwnBlockBit;
  DXF_TRY(write_dimension_common(ctx, g, common, point10, kind_code, owner));
  return ctx.writer.write_string(100, marker);
}

WriteResult write_angle_if_set(DxfGroupWriter& w, std::int32_t code, double radians) {
  if (std::fabs(radians) > 1e-12) return w.write_double(code, radians * kDxfDegreesPerRadian);
  return {};
}

struct KindWriter {
  DxfWriterContext& ctx;
  Handle owner;
  DxfGroupWriter& w = ctx.writer;

  WriteResult operator()(const AlignedDimension& k) {
    DXF_TRY(write_head(ctx, "DIMENSION", k.geometry, k.common, k.dimension_line_point, 1, owner,
                       "AcDbAlignedDimension"));
    DXF_TRY(write_vec(w, 13, k.first_point));
    DXF_TRY(write_vec(w, 14, k.second_point));
    return write_angle_if_set(w, 52, k.oblique_angle);
  }
  WriteResult operator()(const LinearDimension& k) {
    DXF_TRY(write_head(ctx, "DIMENSION", k.geometry, k.common, k.dimension_line_point, 0, owner,
                       "AcDbAlignedDimension"));
    DXF_TRY(write_vec(w, 13, k.first_point));
    DXF_TRY(write_vec(w, 14, k.second_point));
    DXF_TRY(w.write_double(50, k.rotation * kDxfDegreesPerRadian));
    DXF_TRY(write_angle_if_set(w, 52, k.oblique_angle));
    return w.write_string(100, "AcDbRotatedDimension");
  }
  WriteResult operator()(const RadialDimension& k) {
    DXF_TRY(write_head(ctx, "DIMENSION", k.geometry, k.common, k.center, 4, owner, "AcDbRadialDimension"));
    DXF_TRY(write_vec(w, 15, k.chord_point));
    return w.write_double(40, k.leader_length);
  }
  WriteResult operator()(const DiametricDimension& k) {
    DXF_TRY(write_head(ctx, "DIMENSION", k.geometry, k.common, k.far_chord_point, 3, owner,
                       "AcDbDiametricDimension"));
    DXF_TRY(write_vec(w, 15, k.chord_point));
    return w.write_double(40, k.leader_length);
  }
  WriteResult operator()(const Angular2LineDimension& k) {
    DXF_TRY(write_head(ctx, "DIMENSION", k.geometry, k.common, k.second_line_end, 2, owner,
                       "AcDb2LineAngularDimension"));
    DXF_TRY(write_vec(w, 13, k.first_line_start));
    DXF_TRY(write_vec(w, 14, k.first_line_end));
    DXF_TRY(write_vec(w, 15, k.second_line_start));
    return write_vec(w, 16, k.arc_point);
  }
  WriteResult operator()(const Angular3PointDimension& k) {
    DXF_TRY(write_head(ctx, "DIMENSION", k.geometry, k.common, k.arc_point, 5, owner,
                       "AcDb3PointAngularDimension"));
    DXF_TRY(write_vec(w, 13, k.first_point));
    DXF_TRY(write_vec(w, 14, k.second_point));
    return write_vec(w, 15, k.vertex);
  }
  WriteResult operator()(const OrdinateDimension& k) {
    // The measurement as the points give it, on a copy: the entity stays as it is.
    DimensionGeometry g = k.geometry;
    g.measurement = ordinate_measurement(k);
    DXF_TRY(write_head(ctx, "DIMENSION", g, k.common, k.origin,
                       static_cast<std::uint16_t>(6 | (k.x_type ? kOrdinateXType : 0)), owner,
                       "AcDbOrdinateDimension"));
    DXF_TRY(write_vec(w, 13, k.feature_location));
    return write_vec(w, 14, k.leader_end);
  }
  WriteResult operator()(const ArcDimension& k) {
    DXF_TRY(write_head(ctx, "ARC_DIMENSION", k.geometry, k.common, k.arc_point, 8, owner, "AcDbArcDimension"));
    DXF_TRY(write_vec(w, 13, k.first_point));
    DXF_TRY(write_vec(w, 14, k.second_point));
    DXF_TRY(write_vec(w, 15, k.arc_center));
    DXF_TRY(w.write_i16(70, k.is_partial ? 1 : 0));
    DXF_TRY(w.write_double(40, k.start_parameter));
    DXF_TRY(w.write_double(41, k.end_parameter));
    DXF_TRY(w.write_i16(71, k.has_leader ? 1 : 0));
    DXF_TRY(write_vec(w, 16, k.first_leader_point));
    return write_vec(w, 17, k.second_leader_point);
  }
  WriteResult operator()(const LargeRadialDimension& k) {
    DXF_TRY(write_head(ctx, "LARGE_RADIAL_DIMENSION", k.geometry, k.common, k.center, 4, owner,
                       "AcDbRadialDimensionLarge"));
    DXF_TRY(write_vec(w, 13, k.override_center));
    DXF_TRY(write_vec(w, 14, k.jog_point));
    DXF_TRY(write_vec(w, 15, k.chord_point));
    return w.write_double(40, k.leader_length);
  }
};

}  // namespace

WriteResult write_dimension_common(DxfWriterContext& ctx, const DimensionGeometry& g, const CadEntityCommon& common,
                                   const Vector3& point10, std::uint16_t kind_code, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(write_entity_common(ctx, common, owner));
  DXF_TRY(w.write_string(100, "AcDbDimension"));
  if (!g.block_name.empty()) DXF_TRY(w.write_string(2, g.block_name));
  DXF_TRY(write_vec(w, 10, point10));
  DXF_TRY(write_vec(w, 11, g.text_middle_point));
  if (!dxf_all_zero(g.insertion_point)) DXF_TRY(write_vec(w, 12, g.insertion_point));
  const std::uint16_t flags = kind_code | (g.user_text_position ? kUserTextPosition : 0);
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(flags)));
  DXF_TRY(w.write_double(42, g.measurement));
  DXF_TRY(w.write_double(53, g.text_rotation * kDxfDegreesPerRadian));
  DXF_TRY(write_angle_if_set(w, 51, g.horizontal_direction));
  DXF_TRY(w.write_i16(71, g.attachment_point));
  DXF_TRY(w.write_i16(72, g.line_spacing_style));
  DXF_TRY(w.write_string(3, g.style_name));
  if (const auto text = effective_text(g)) DXF_TRY(w.write_string(1, *text));
  if (std::fabs(g.line_spacing_factor - 1.0) > 1e-10) DXF_TRY(w.write_double(41, g.line_spacing_factor));
  if (!near_world_z(g.normal)) DXF_TRY(write_vec(w, 210, g.normal));
  return {};
}

WriteResult write_dimension_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner) {
  const auto* d = std::get_if<Boxed<DimensionType>>(&entity.record());
  if (d == nullptr) {
    return std::unexpected(CodecError(codec_error::NotImplemented{
        "DXF output of " + std::string(entity.type_name()) + " is not available in this build"}));
  }
  return std::visit(KindWriter{ctx, owner}, (*d)->kind);
}

}  // namespace dravelin
