// The BLOCKS and ENTITIES sections and the entity dispatch. Every block record gets its BLOCK and
// ENDBLK; a block's own entities follow in its record's order, while those of model space and
// of the active layout go to ENTITIES. External references keep no entities.

#include <set>

#include "base/strings.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/entity_records.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {

bool is_model_space_name(std::string_view name) {
  return name.size() == 12 && ovik::base::iequals_ascii(name, "*Model_Space");
}

// "*Paper_Space" itself, in any letter case: the active layout, whose entities go to ENTITIES.
bool is_active_layout_name(std::string_view name) {
  return name.size() == 12 && ovik::base::iequals_ascii(name, "*Paper_Space");
}

// The kinds whose record writers place the extended data inside their record sequence.
bool writes_own_extended_data(EntityKind kind) {
  switch (kind) {
    case EntityKind::SIMPLE_POLYLINE_3D:
    case EntityKind::POLYLINE_2D:
    case EntityKind::POLYLINE_3D:
    case EntityKind::INSERT:
    case EntityKind::ATTRIB:
    case EntityKind::POLYFACE_MESH:
    case EntityKind::POLYGON_MESH:
    case EntityKind::UNKNOWN:
      return true;
    default:
      return false;
  }
}

// A BLOCK or ENDBLK met inside an entity list is written from its own data.
WriteResult write_block_entity(DxfWriterContext& ctx, const BlockBegin& b, Handle owner) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "BLOCK"));
  DXF_TRY(write_entity_common(ctx, b.common, owner));
  DXF_TRY(w.write_string(100, "AcDbBlockBegin"));
  DXF_TRY(w.write_string(2, b.name));
  DXF_TRY(w.write_i16(70, 0));
  DXF_TRY(w.write_point(10, b.base_point.x, b.base_point.y, b.base_point.z));
  DXF_TRY(w.write_string(3, b.name));
  if (!b.xref_path.empty()) DXF_TRY(w.write_string(1, b.xref_path));
  if (!b.description.empty()) DXF_TRY(w.write_string(4, b.description));
  return {};
}

WriteResult write_block_end_entity(DxfWriterContext& ctx, const BlockEnd& b, Handle owner) {
  DXF_TRY(ctx.writer.write_string(0, "ENDBLK"));
  DXF_TRY(write_entity_common(ctx, b.common, owner));
  return ctx.writer.write_string(100, "AcDbBlockEnd");
}

// The writer that takes each kind; one list, so that asking whether a kind is written and
// writing it cannot disagree.
enum class EntityWriter { none, simple, polyline, text, spline, dimension, hatch, viewport, block, block_end };

EntityWriter entity_writer(EntityKind kind) {
  switch (kind) {
    case EntityKind::POINT:
    case EntityKind::LINE:
    case EntityKind::CIRCLE:
    case EntityKind::ARC:
    case EntityKind::ELLIPSE:
    case EntityKind::RAY:
    case EntityKind::XLINE:
    case EntityKind::SOLID:
    case EntityKind::FACE_3D:
    case EntityKind::SHAPE:
    case EntityKind::TOLERANCE:
      return EntityWriter::simple;
    case EntityKind::SIMPLE_POLYLINE_3D:
    case EntityKind::POLYLINE_2D:
    case EntityKind::POLYLINE_3D:
    case EntityKind::LWPOLYLINE:
    case EntityKind::POLYFACE_MESH:
    case EntityKind::POLYGON_MESH:
    case EntityKind::SEQEND:
      return EntityWriter::polyline;
    case EntityKind::TEXT:
    case EntityKind::MTEXT:
    case EntityKind::ATTDEF:
    case EntityKind::ATTRIB:
    case EntityKind::INSERT:
      return EntityWriter::text;
    case EntityKind::SPLINE:
    case EntityKind::HELIX:
      return EntityWriter::spline;
    case EntityKind::DIMENSION:
      return EntityWriter::dimension;
    case EntityKind::HATCH:
      return EntityWriter::hatch;
    case EntityKind::VIEWPORT:
      return EntityWriter::viewport;
    case EntityKind::BLOCK:
      return EntityWriter::block;
    case EntityKind::ENDBLK:
      return EntityWriter::block_end;
    default:
      return EntityWriter::none;
  }
}

WriteResult write_entity_record(DxfWriterContext& ctx, const EntityType& entity, Handle owner) {
  switch (entity_writer(entity.kind())) {
    case EntityWriter::simple:
      return write_simple_entity(ctx, entity, owner);
    case EntityWriter::polyline:
      return write_polyline_entity(ctx, entity, owner);
    case EntityWriter::text:
      return write_text_entity(ctx, entity, owner);
    case EntityWriter::spline:
      return write_spline_entity(ctx, entity, owner);
    case EntityWriter::dimension:
      return write_dimension_entity(ctx, entity, owner);
    case EntityWriter::hatch:
      return write_hatch_entity(ctx, entity, owner);
    case EntityWriter::viewport:
      return write_viewport_entity(ctx, entity, owner);
    case EntityWriter::block:
      return write_block_entity(ctx, std::get<BlockBegin>(entity.record()), owner);
    case EntityWriter::block_end:
      return write_block_end_entity(ctx, std::get<BlockEnd>(entity.record()), owner);
    case EntityWriter::none:
      break;
  }
  return std::unexpected(CodecError(codec_error::NotImplemented{
      "DXF output of " + entity_dxf_name(entity) + " is not available in this build"}));
}

// The record sequence of one entity, then its extended data unless the record placed it.
WriteResult write_entity_dispatch(DxfWriterContext& ctx, const EntityType& entity, Handle owner) {
  DXF_TRY(write_entity_record(ctx, entity, owner));
  if (writes_own_extended_data(entity.kind())) return {};
  return write_extended_data(ctx, entity.common().extended_data.entries);
}

// The listed entities of a kind with a writer, each at most once per run; handles that find
// nothing are passed over.
WriteResult write_listed_entities(DxfWriterContext& ctx, const CadDocument& doc, const BlockRecord& b) {
  for (const Handle h : b.entities) {
    const EntityType* e = doc.entity(h);
    if (e == nullptr || !entity_has_dxf_writer(*e)) continue;
    if (e->handle() != 0 && !ctx.entities_written.insert(e->handle()).second) continue;
    DXF_TRY(write_entity_dispatch(ctx, *e, b.handle));
  }
  return {};
}

WriteResult write_block_start(DxfWriterContext& ctx, const CadDocument& doc, const BlockRecord& b, bool paper) {
  DxfGroupWriter& w = ctx.writer;
  CadEntityCommon common;
  const EntityType* begin = doc.entity(b.block_entity_handle);
  if (begin != nullptr && begin->kind() == EntityKind::BLOCK) {
    common = begin->common();
  } else {
    common.handle = b.block_entity_handle;
  }
  const bool anonymous =
      b.anonymous || (b.name.starts_with('*') && !is_model_space_name(b.name) && !is_paper_space_block_name(b.name));
  DXF_TRY(w.write_string(0, "BLOCK"));
  DXF_TRY(write_entity_common(ctx, common, b.handle));
  if (paper) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, "0"));
  DXF_TRY(w.write_string(100, "AcDbBlockBegin"));
  DXF_TRY(w.write_string(2, b.name));
  const int flags = (anonymous ? 1 : 0) | (b.has_attributes ? 2 : 0) | (b.is_xref ? 4 : 0) |
                    (b.is_xref_overlay ? 8 : 0) | (b.xref_dependent ? 16 : 0);
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(flags)));
  DXF_TRY(w.write_point(10, b.base_point.x, b.base_point.y, b.base_point.z));
  DXF_TRY(w.write_string(3, b.name));
  DXF_TRY(w.write_string(1, b.xref_path));
  if (!b.description.empty()) DXF_TRY(w.write_string(4, b.description));
  return write_extended_data(ctx, common.extended_data.entries);
}

WriteResult write_block_end(DxfWriterContext& ctx, const BlockRecord& b, bool paper) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "ENDBLK"));
  DXF_TRY(w.write_handle(5, b.end_block_entity_handle));
  DXF_TRY(w.write_handle(330, b.handle));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (paper) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, "0"));
  return w.write_string(100, "AcDbBlockEnd");
}

}  // namespace

bool entity_has_dxf_writer(const EntityType& entity) { return entity_writer(entity.kind()) != EntityWriter::none; }

std::string entity_dxf_name(const EntityType& entity) {
  if (const auto* e = std::get_if<ExtendedEntity>(&entity.record()); e && !e->dxf_name.empty()) return e->dxf_name;
  if (const auto* u = std::get_if<UnknownEntity>(&entity.record()); u && !u->name.empty()) return u->name;
  if (const auto* s = std::get_if<Solid>(&entity.record()); s && s->is_trace) return "TRACE";
  return std::string(entity.type_name());
}

WriteResult write_entity(DxfWriterContext& ctx, const CadDocument&, const EntityType& entity) {
  return write_entity_dispatch(ctx, entity, entity.common().owner);
}

void assign_viewport_ids(DxfWriterContext& ctx, std::span<const Handle> handles, const CadDocument& doc) {
  const auto viewport = [&](Handle h) -> const Viewport* {
    const EntityType* e = doc.entity(h);
    const auto* v = e != nullptr ? std::get_if<Boxed<Viewport>>(&e->record()) : nullptr;
    return v != nullptr ? &**v : nullptr;
  };
  std::set<std::int16_t> used;
  for (const Handle h : handles)
    if (const Viewport* v = viewport(h); v != nullptr && v->viewport_id > 0) used.insert(v->viewport_id);
  constexpr std::int32_t kLast = 32767;
  std::int32_t next = 1;
  bool exhausted = false;
  for (const Handle h : handles) {
    const Viewport* v = viewport(h);
    if (v == nullptr || v->viewport_id != 0) continue;
    std::int16_t id = 0;
    if (!exhausted) {
      while (next < kLast && used.contains(static_cast<std::int16_t>(next))) ++next;
      if (next < kLast) {
        id = static_cast<std::int16_t>(next++);
      } else {
        exhausted = true;
        id = used.contains(kLast) ? 0 : kLast;
      }
    }
    ctx.viewport_ids[h] = id;
  }
}

WriteResult write_blocks_section(DxfWriterContext& ctx, const CadDocument& doc) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "BLOCKS"));
  for (const BlockRecord& b : doc.block_records.records()) {
    const bool paper = is_paper_space_block_name(b.name);
    if (paper) assign_viewport_ids(ctx, b.entities, doc);
    DXF_TRY(write_block_start(ctx, doc, b, paper));
    const bool keeps_entities =
        !b.is_xref && !b.is_xref_overlay && !is_model_space_name(b.name) && !is_active_layout_name(b.name);
    if (keeps_entities) {
      const bool was_paper = ctx.paper_space;
      ctx.paper_space = paper;
      DXF_TRY(write_listed_entities(ctx, doc, b));
      ctx.paper_space = was_paper;
    }
    DXF_TRY(write_block_end(ctx, b, paper));
  }
  return w.write_string(0, "ENDSEC");
}

WriteResult write_entities_section(DxfWriterContext& ctx, const CadDocument& doc) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "ENTITIES"));
  ctx.paper_space = false;
  if (const BlockRecord* model = doc.block_records.get("*Model_Space")) DXF_TRY(write_listed_entities(ctx, doc, *model));
  ctx.paper_space = true;
  if (const BlockRecord* paper = doc.block_records.get("*Paper_Space")) {
    assign_viewport_ids(ctx, paper->entities, doc);
    DXF_TRY(write_listed_entities(ctx, doc, *paper));
  }
  ctx.paper_space = false;
  return w.write_string(0, "ENDSEC");
}

}  // namespace dravelin
