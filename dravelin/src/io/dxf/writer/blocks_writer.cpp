// The BLOCKS and ENTITIES sections. Every block record gets its BLOCK and ENDBLK; the entities
// of the kinds this build writes follow in their record's order.

#include "base/strings.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/try_write.hpp"

namespace dravelin {
namespace {

std::string_view block_layer(const CadDocument& doc, Handle handle) {
  if (const EntityType* e = doc.entity(handle)) return e->layer();
  return "0";
}

WriteResult write_block_frame_start(DxfWriterContext& ctx, const CadDocument& doc, const BlockRecord& b, bool paper) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "BLOCK"));
  DXF_TRY(w.write_handle(5, b.block_entity_handle));
  DXF_TRY(w.write_handle(330, b.handle));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (paper) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, block_layer(doc, b.block_entity_handle)));
  DXF_TRY(w.write_string(100, "AcDbBlockBegin"));
  DXF_TRY(w.write_string(2, b.name));
  const int flags = (b.anonymous ? 1 : 0) | (b.has_attributes ? 2 : 0) | (b.is_xref ? 4 : 0) |
                    (b.is_xref_overlay ? 8 : 0) | (b.xref_dependent ? 16 : 0);
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(flags)));
  DXF_TRY(w.write_point(10, b.base_point.x, b.base_point.y, b.base_point.z));
  DXF_TRY(w.write_string(3, b.name));
  DXF_TRY(w.write_string(1, b.xref_path));
  if (!b.description.empty()) DXF_TRY(w.write_string(4, b.description));
  return {};
}

WriteResult write_block_frame_end(DxfWriterContext& ctx, const CadDocument& doc, const BlockRecord& b, bool paper) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "ENDBLK"));
  DXF_TRY(w.write_handle(5, b.end_block_entity_handle));
  DXF_TRY(w.write_handle(330, b.handle));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (paper) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, block_layer(doc, b.end_block_entity_handle)));
  return w.write_string(100, "AcDbBlockEnd");
}

WriteResult write_owned_entities(DxfWriterContext& ctx, const CadDocument& doc, const BlockRecord& b) {
  for (const Handle h : b.entities) {
    const EntityType* e = doc.entity(h);
    if (e == nullptr || !entity_has_dxf_writer(*e)) continue;
    DXF_TRY(write_entity(ctx, doc, *e));
  }
  return {};
}

// The two spaces whose entities ENTITIES holds; every other block, other layouts' included,
// holds its own in BLOCKS.
bool entities_go_to_entities_section(const BlockRecord& b) {
  return ovik::base::iequals_ascii(b.name, "*Model_Space") || ovik::base::iequals_ascii(b.name, "*Paper_Space");
}

}  // namespace

bool entity_has_dxf_writer(const EntityType&) {
  // No entity kind has a DXF writer in this build yet.
  return false;
}

std::string entity_dxf_name(const EntityType& entity) {
  if (const auto* e = std::get_if<ExtendedEntity>(&entity.record()); e && !e->dxf_name.empty()) return e->dxf_name;
  if (const auto* u = std::get_if<UnknownEntity>(&entity.record()); u && !u->name.empty()) return u->name;
  return std::string(entity.type_name());
}

WriteResult write_entity(DxfWriterContext&, const CadDocument&, const EntityType& entity) {
  return std::unexpected(CodecError(codec_error::NotImplemented{"DXF output of " + entity_dxf_name(entity) +
                                                                " is not available in this build"}));
}

WriteResult write_blocks_section(DxfWriterContext& ctx, const CadDocument& doc) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "BLOCKS"));
  for (const BlockRecord& b : doc.block_records.records()) {
    const bool paper = is_paper_space_block_name(b.name);
    DXF_TRY(write_block_frame_start(ctx, doc, b, paper));
    if (!entities_go_to_entities_section(b)) DXF_TRY(write_owned_entities(ctx, doc, b));
    DXF_TRY(write_block_frame_end(ctx, doc, b, paper));
  }
  return w.write_string(0, "ENDSEC");
}

WriteResult write_entities_section(DxfWriterContext& ctx, const CadDocument& doc) {
  DxfGroupWriter& w = ctx.writer;
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "ENTITIES"));
  if (const BlockRecord* model = doc.block_records.get("*Model_Space")) DXF_TRY(write_owned_entities(ctx, doc, *model));
  if (const BlockRecord* paper = doc.block_records.get("*Paper_Space")) {
    ctx.paper_space = true;
    const auto r = write_owned_entities(ctx, doc, *paper);
    ctx.paper_space = false;
    if (!r) return r;
  }
  return w.write_string(0, "ENDSEC");
}

}  // namespace dravelin
