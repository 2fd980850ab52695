#pragma once
// Readers of the symbol-table records (layer, text style, application id, VX entry, block
// header) into decoded records with plain handles, for the builder to turn into table records.
// None fails: damage stays recorded in the record reader.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dravelin/src/io/dwg/merged_reader.hpp"

namespace dravelin {

struct XrefFlags {
  bool referenced = false;
  bool resolved = false;
  bool dependent = false;
  friend bool operator==(const XrefFlags&, const XrefFlags&) = default;
};

struct DecodedLayer {
  std::string name;
  bool xref_dependent = false;
  bool frozen = false;
  bool off = false;
  bool frozen_in_new_viewports = false;
  bool locked = false;
  bool plotted = true;
  std::int16_t line_weight = 0;
  CmcColor color;
  std::uint64_t xref_block = 0;
  std::optional<std::uint64_t> plot_style;
  std::optional<std::uint64_t> material;
  std::uint64_t line_type = 0;
  std::optional<std::uint64_t> extra_handle;
};

struct DecodedTextStyle {
  std::string name;
  bool xref_dependent = false;
  bool vertical = false;
  bool is_shape_file = false;
  double fixed_height = 0.0;
  double width_factor = 1.0;
  double oblique_angle = 0.0;
  std::uint8_t generation_flags = 0;
  double last_height = 0.0;
  std::string font_name;
  std::string big_font_name;
  std::uint64_t xref_block = 0;
};

struct DecodedAppId {
  std::string name;
  std::uint8_t flag_byte = 0;
  std::uint64_t xref_block = 0;
};

struct DecodedVx {
  std::string name;
  XrefFlags xref;
  bool on = false;
  std::uint64_t xref_block = 0;
  std::uint64_t viewport = 0;
  std::uint64_t previous = 0;
};

struct DecodedBlockHeader {
  std::string name;
  bool anonymous = false;
  bool has_attributes = false;
  bool is_xref = false;
  bool is_xref_overlay = false;
  std::optional<bool> loaded;
  std::optional<std::int32_t> owned_count;
  DwgPoint3 base_point;
  std::string xref_path;
  std::optional<std::string> description;
  std::optional<std::int32_t> preview_size;
  std::vector<std::uint8_t> preview;
  std::optional<std::int16_t> insert_units;
  std::optional<bool> explodable;
  std::optional<std::uint8_t> block_scaling;
  std::uint64_t null_handle = 0;
  std::uint64_t block_entity = 0;
  std::optional<std::uint64_t> first_entity;
  std::optional<std::uint64_t> last_entity;
  std::vector<std::uint64_t> owned_entities;
  std::uint64_t endblk_entity = 0;
  std::vector<std::uint64_t> insert_handles;
  std::optional<std::uint64_t> layout;
};

using DecodedTableRecord = std::variant<DecodedLayer, DecodedTextStyle, DecodedAppId, DecodedVx, DecodedBlockHeader>;

XrefFlags read_table_xref_flags(DwgMergedReader& reader, DwgVersionClass version_class);
DecodedLayer read_dwg_layer_record(DwgMergedReader& reader, DwgVersionClass version_class, CadVersion version);
DecodedTextStyle read_dwg_style_record(DwgMergedReader& reader, DwgVersionClass version_class);
DecodedAppId read_dwg_appid_record(DwgMergedReader& reader, DwgVersionClass version_class);
DecodedVx read_dwg_vx_record(DwgMergedReader& reader);
DecodedBlockHeader read_dwg_block_header_record(DwgMergedReader& reader, DwgVersionClass version_class);

}  // namespace dravelin
