#pragma once
// What every entity record writer shares: the common entity groups, the extrusion, handles
// for sub-records the document holds no entity for, the VERTEX head and the closing SEQEND, and
// the cutting of long multiline text. And the record writers of each family, which the entity
// dispatch routes to.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "dravelin/src/entities/entity_type.hpp"
#include "dravelin/src/io/dxf/writer/context.hpp"

namespace dravelin {

class CadDocument;

// A count as a 16-bit group: one that does not fit is written as 32767 and every item still
// follows, so that a reader that counts the items it meets loses none.
inline std::int16_t dxf_count_i16(std::size_t n) noexcept {
  return static_cast<std::int16_t>(std::min<std::size_t>(n, std::numeric_limits<std::int16_t>::max()));
}
// The same for a 32-bit group.
inline std::int32_t dxf_count_i32(std::size_t n) noexcept {
  return static_cast<std::int32_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// An exact comparison in which a NaN counts as different, so that a NaN is written.
inline bool dxf_differs(double value, double from) noexcept { return !(value == from); }
// Every coordinate exactly 0 (a NaN is not).
inline bool dxf_all_zero(const Vector3& p) noexcept { return p.x == 0.0 && p.y == 0.0 && p.z == 0.0; }

inline WriteResult write_vec(DxfGroupWriter& w, std::int32_t code, const Vector3& p) {
  return w.write_point(code, p.x, p.y, p.z);
}

// The owner is replaced by model space when the file does not hold it (and model space exists).
WriteResult write_entity_common(DxfWriterContext& ctx, const CadEntityCommon& common, Handle owner);

// 210/220/230 unless the normal is exactly (0, 0, 1); a NaN component counts as different.
WriteResult write_extrusion(DxfGroupWriter& w, const Vector3& normal);

// The next handle of the run's reserved range, for a record the document holds no handle for.
std::expected<Handle, CodecError> fresh_handle(DxfWriterContext& ctx);

// 0 VERTEX, 5, 330 the polyline, 100 AcDbEntity, 8 and, for a colour other than by layer, 62.
WriteResult write_vertex_head(DxfWriterContext& ctx, Handle handle, Handle owner, std::string_view layer,
                              const std::optional<CadColor>& color);
// 0 SEQEND, 5, 330 the parent, 100 AcDbEntity, 67 in paper space, 8 the parent's layer.
WriteResult write_seqend_record(DxfWriterContext& ctx, Handle handle, Handle parent, std::string_view layer);

// Every CR LF pair, then every remaining CR or LF, as "\P".
std::string line_breaks_as_paragraphs(std::string_view text);

// Contents of at most 250 bytes as one group 1; longer ones as groups 3 of at most 250 bytes cut
// on character boundaries, the rest as group 1.
WriteResult write_mtext_contents(DxfGroupWriter& w, std::string_view contents);

// The record writers, by family. Each writes its whole record sequence; the kinds that place
// their extended data inside the sequence write it themselves.
WriteResult write_simple_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner);
WriteResult write_polyline_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner);
WriteResult write_text_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner);
WriteResult write_spline_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner);
WriteResult write_dimension_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner);
WriteResult write_hatch_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner);
WriteResult write_viewport_entity(DxfWriterContext& ctx, const EntityType& entity, Handle owner);

// One boundary path: 92 its flags, 93 its item count unless it is a polyline path, its items,
// then 97 and 330 its source objects (only those the file holds, when the context keeps a set).
WriteResult write_hatch_path(DxfWriterContext& ctx, const HatchBoundaryPath& path);
// 450 to 470, when the hatch has a gradient; nothing otherwise.
WriteResult write_hatch_gradient(DxfGroupWriter& w, const Hatch& hatch);

// Group 70 of a spline: the flag rule of flags.hpp over the spline's fields.
std::uint16_t spline_dxf_flags(const SplineEntity& e) noexcept;
// The spline groups from 100 "AcDbSpline" to the last fit point, for SPLINE and for the curve of
// HELIX (whose own common data is written nowhere).
WriteResult write_spline_data(DxfGroupWriter& w, const SplineEntity& e);

// The common groups and the AcDbDimension part of every dimension kind: `point10` is the kind's
// group-10 point, `kind_code` the whole of group 70 but the user-placed-text bit 128.
WriteResult write_dimension_common(DxfWriterContext& ctx, const DimensionGeometry& g, const CadEntityCommon& common,
                                   const Vector3& point10, std::uint16_t kind_code, Handle owner);

// One ATTRIB record with its extended data.
WriteResult write_attribute_entity(DxfWriterContext& ctx, const Attribute& attribute, Handle owner);

}  // namespace dravelin
