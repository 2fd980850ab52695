#include "dravelin/src/io/dwg/object_dispatch.hpp"

#include <limits>

#include "dravelin/src/classes/object_names.hpp"
#include "dravelin/src/io/dwg/header_reader.hpp"
#include "dravelin/src/io/dwg/object_records.hpp"

namespace dravelin {

namespace {

bool fixed_entity_code(std::uint16_t c) {
  return (c >= 1 && c <= 41) || (c >= 43 && c <= 47) || c == 74 || c == 77 || c == 78 || c == 498 || c >= 0xFFE4;
}

// The whole record as the reader holds it, shared by every entity built from it.
std::shared_ptr<const RawRecordCache> record_bytes(const DwgMergedReader& r, CadVersion version) {
  auto raw = std::make_shared<RawRecordCache>();
  raw->data.assign(r.main.buffer()->begin(), r.main.buffer()->end());
  raw->bit_count = static_cast<std::uint64_t>(r.main.length()) * 8;
  raw->handle_stream_bits = r.handle_stream_bits;
  raw->version = version_byte(version);
  return raw;
}

ExtendedData raw_extended_data(const std::vector<EedBlock>& blocks) {
  ExtendedData x;
  for (const EedBlock& b : blocks) x.raw.push_back(RawExtendedData{b.application_handle, Bytes(b.data.begin(), b.data.end())});
  return x;
}

std::string name_of(const std::unordered_map<Handle, std::string>& names, Handle h, std::string fallback) {
  const auto it = names.find(h);
  return it == names.end() ? std::move(fallback) : it->second;
}

}  // namespace

DwgRecordBranch dwg_record_branch(std::uint16_t code, const DwgClassMaps& classes) noexcept {
  const auto s = static_cast<std::int16_t>(code);
  if (s < 500) {
    if (fixed_entity_code(code)) return DwgRecordBranch::entity;
    if (code >= 48 && code <= 71) return DwgRecordBranch::table;
    return DwgRecordBranch::object;
  }
  return classes.entity_class_numbers.contains(code) ? DwgRecordBranch::entity : DwgRecordBranch::object;
}

LineWeight line_weight_of_dwg_index(std::uint8_t index) noexcept {
  const std::int16_t w = line_weight_from_index(index);
  if (w == -1) return LineWeight::by_layer();
  if (w == -2) return LineWeight::by_block();
  if (w == -3) return LineWeight::standard();
  return LineWeight::hundredths(w);
}

CadEntityCommon convert_common_entity_data(const DwgCommonEntityData& d, const DwgRecordBatch& batch,
                                           const DwgHandleNames& names) {
  CadEntityCommon c = default_codec_entity_common();
  c.handle = d.prefix.handle;
  c.entity_mode = d.entity_mode;
  c.owner = d.entity_mode == 1 ? batch.paper_space : d.entity_mode == 2 ? batch.model_space : d.owner;
  if (d.layer != 0) c.layer_handle = d.layer;
  c.layer = name_of(names.layers, d.layer, "0");
  switch (d.line_type_flags) {
    case 0: c.line_type.clear(); break;
    case 1: c.line_type = "ByBlock"; break;
    case 2: c.line_type = "Continuous"; break;
    default: c.line_type = name_of(names.line_types, d.line_type, ""); break;
  }
  if (d.line_type != 0) c.line_type_handle = d.line_type;
  c.line_weight = line_weight_of_dwg_index(d.line_weight);
  c.line_type_scale = d.line_type_scale;
  c.color = d.color;
  c.transparency = d.transparency_kind == 1   ? Transparency{Transparency::Kind::ByBlock, 0}
                   : d.transparency_kind == 2 ? Transparency{Transparency::Kind::Amount, d.transparency_value}
                                              : Transparency::by_layer();
  c.invisible = d.invisible;
  c.shadow_flags = d.shadow_flags;
  c.plot_style_flags = d.plot_style_flags;
  c.material_flags = d.material_flags;
  c.has_ds_data = d.has_ds_binary_data;
  c.reactors = d.reactors;
  c.extended_data = raw_extended_data(d.prefix.extended_data);
  if (d.graphics) c.proxy_graphics = Bytes(d.graphics->begin(), d.graphics->end());
  c.extension_dictionary = d.xdictionary;
  c.color_book_handle = d.color_handle;
  c.visual_style_handles = {d.full_visual_style, d.face_visual_style, d.edge_visual_style};
  c.material_handle = d.material;
  c.plot_style_handle = d.plot_style;
  return c;
}

void read_dwg_object(const DwgReadContext& context, std::uint64_t expected_handle, std::uint16_t type_number,
                     std::uint16_t type_code, DwgMergedReader& reader, DwgRecordBatch& batch,
                     const DwgHandleNames& names, const DwgClassMaps& classes) {
  const DwgRecordBranch branch = dwg_record_branch(type_code, classes);
  if (branch == DwgRecordBranch::table) return;  // the builder reads the table records itself
  const auto dxf_name = classes.dxf_names.find(type_number);

  if (branch == DwgRecordBranch::object) {
    const DwgCommonObjectData common = read_common_object_data(context, reader, type_code);
    if (common.prefix.handle != expected_handle)
      reader.record_first_error("DWG entity handle disagrees with handle map");
    if (reader.first_stream_error()) return;
    if (decode_object_record(context, expected_handle, type_code, reader, common, batch, names, classes, type_number))
      return;
    // The other object kinds are not decoded by this build: the record is kept whole.
    UndecodedObject o;
    o.common.handle = common.prefix.handle;
    o.common.owner = common.owner;
    o.common.extension_dictionary = common.xdictionary;
    o.common.reactors = common.reactors;
    o.common.extended_data = raw_extended_data(common.prefix.extended_data);
    o.type_name = dxf_name != classes.dxf_names.end() && !dxf_name->second.empty() ? dxf_name->second
                                                                                   : undecoded_record_name(type_code);
    const auto raw = record_bytes(reader, context.version);
    o.raw_data = raw->data;
    o.raw_version = raw->version;
    o.raw_handle_stream_bits = static_cast<std::int64_t>(raw->handle_stream_bits);
    batch.objects.emplace_back(common.prefix.handle, ObjectType(std::move(o)));
    return;
  }

  const DwgCommonEntityData common = read_common_entity_data(context, reader, type_code);
  if (common.prefix.handle != expected_handle)
    reader.record_first_error("DWG entity handle disagrees with handle map");
  if (reader.first_stream_error()) return;
  const Handle h = common.prefix.handle;
  if (context.version_class == DwgVersionClass::AC12 || context.version_class == DwgVersionClass::AC15) {
    const Handle next = common.next_entity ? *common.next_entity
                                           : (h == std::numeric_limits<Handle>::max() ? h : h + 1);
    batch.entity_chain.emplace_back(h, next);
  }
  CadEntityCommon converted = convert_common_entity_data(common, batch, names);
  converted.raw_record = record_bytes(reader, context.version);
  if (read_dwg_entity_data(context, type_number, type_code, reader, converted, batch, names, classes)) {
    // A record that failed in its own data is dropped whole, its chain link included.
    if (reader.first_stream_error() && !batch.entity_chain.empty() && batch.entity_chain.back().first == h)
      batch.entity_chain.pop_back();
    return;
  }
  // Kinds without a reader in this build take the generic path: an UNKNOWN entity named by its
  // class (or its type code) that keeps the whole record.
  // A fixed code is named by its DXF record name, so notes say "DIMENSION", not a number.
  UnknownEntity e = new_unknown_entity(dxf_name != classes.dxf_names.end() && !dxf_name->second.empty()
                                           ? dxf_name->second
                                           : undecoded_record_name(type_code, "DWG_TYPE_"));
  e.raw_data = converted.raw_record->data;
  e.raw_bit_count = converted.raw_record->bit_count;
  e.dwg_object_type = type_code;
  e.dwg_version = version_byte(context.version);
  e.common = std::move(converted);
  batch.entities.push_back(std::make_shared<EntityType>(std::move(e)));
}

}  // namespace dravelin
