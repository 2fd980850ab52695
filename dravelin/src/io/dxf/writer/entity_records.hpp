#pragma once
// What every entity record writer shares: the common entity groups, the extrusion, handles
// for sub-records the document holds no entity for, the VERTEX head and the closing SEQEND, and
// the cutting of long multiline text. And the record writers of each family, which the entity
// dispatch routes to.

#include <optional>
#include <string>
#include <string_view>

#include "dravelin/src/entities/entity_type.hpp"
#include "dravelin/src/io/dxf/writer/context.hpp"

namespace dravelin {

class CadDocument;

// An exact comparison in which a NaN counts as different, so that a NaN is written.
inline bool dxf_differs(double value, double from) noexcept { return !(value == from); }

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
