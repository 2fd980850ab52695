#include "io/dxf_write/insert_records.hpp"

#include "io/dxf_read/reference_readers.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/mtext_records.hpp"
#include "io/dxf_write/text_records.hpp"

namespace ovik::io {
namespace {

// A reference in a tilted plane keeps it. One seen from below was brought into the world XY
// plane when it was read, and one made in the program is held in world coordinates: neither
// carries an extrusion.
std::optional<geom::Vec3> insert_plane(const geom::Vec3& extrusion) {
  if (is_mirrored_insert(extrusion)) return std::nullopt;
  return tilted_extrusion(extrusion);
}

}  // namespace

bool attribute_plane_kept(const geom::Vec3& reference, const geom::Vec3& attribute) {
  const auto written = insert_plane(reference);
  // A text along Z (either side) is read into the world XY plane.
  const auto read = attribute.x == 0.0 && attribute.y == 0.0 ? std::nullopt : tilted_extrusion(attribute);
  if (!written || !read) return !written && !read;
  return (*written - *read).length() <= 1e-9;
}

AttributeProperties resolve_attrib_properties(const doc::Entity& reference, const doc::AttDefsByTag& definitions,
                                              const doc::Attrib& attribute) {
  AttributeProperties out;
  const auto it = definitions.find(attribute.tag);
  out.base = it != definitions.end() ? it->second->common : doc::entity_common_default();
  out.effective = doc::attrib_common(attribute.props, out.base);
  if (out.effective.layer == "0") out.effective.layer = reference.common.layer;
  return out;
}

void write_insert_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Insert& ins,
                         std::string_view owner, bool paper_space, const DxfWriteContext& ctx) {
  const bool array = ins.cols >= 2 || ins.rows >= 2;
  write_text_group(w, 0, "INSERT");
  write_entity_head(w, e, owner, paper_space, array ? "AcDbMInsertBlock" : "AcDbBlockReference", nullptr);
  if (!ins.attribs.empty()) write_int_group(w, 66, 1);
  write_text_group(w, 2, ins.block);
  write_point_groups(w, 10, ins.insert);
  write_real_group(w, 41, ins.scale.x);
  write_real_group(w, 42, ins.scale.y);
  write_real_group(w, 43, ins.scale.z);
  write_real_group(w, 50, degrees(ins.rotation));
  if (array) {
    write_int_group(w, 70, ins.cols);
    write_int_group(w, 71, ins.rows);
    write_real_group(w, 44, ins.colSpacing);
    write_real_group(w, 45, ins.rowSpacing);
  }
  const auto plane = insert_plane(e.common.extrusion);
  if (plane) write_point_groups(w, 210, *plane);
  if (ins.attribs.empty()) return;

  const doc::Block* block = d.blocks.find(ins.block);
  const doc::AttDefsByTag definitions = block ? doc::block_attdefs(block->entities) : doc::AttDefsByTag{};
  for (std::size_t position = 0; position < ins.attribs.size(); ++position) {
    const doc::Attrib& a = ins.attribs[position];
    const std::uint64_t h = allocate_handle(w);
    write_text_group(w, 0, "ATTRIB");
    write_handle_group(w, 5, h);
    write_handle_group(w, 330, e.handle.value);
    write_text_group(w, 100, "AcDbEntity");
    const AttributeProperties props = resolve_attrib_properties(e, definitions, a);
    const EntityProperties base = entity_properties_of(props.base);
    write_entity_properties(w, entity_properties_of(props.effective), &base);
    if (!props.base.visible) write_int_group(w, 60, 1);
    write_text_group(w, 100, "AcDbText");
    // Attributes lie in their reference's plane.
    const TextBodyAttribute attribute{&a, false, ctx.target};
    write_text_body(w, a.text, &attribute, plane, e.handle, position);
    if (ctx.target >= 2) write_attribute_mtext(w, a, false, plane);
  }
  const std::uint64_t end = allocate_handle(w);
  write_text_group(w, 0, "SEQEND");
  write_handle_group(w, 5, end);
  write_handle_group(w, 330, e.handle.value);
  write_text_group(w, 100, "AcDbEntity");
  write_text_group(w, 8, e.common.layer);
}

}  // namespace ovik::io
