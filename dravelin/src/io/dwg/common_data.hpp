#pragma once
// The data every object record starts with after its type: its own handle and extended data,
// then for entities the common entity data and for everything else the common object data.
// None of the readers fails: problems stay recorded in the record reader.

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "dravelin/src/io/dwg/merged_reader.hpp"
#include "dravelin/src/io/dwg/read_context.hpp"

namespace dravelin {

struct EedBlock {
  std::uint64_t application_handle = 0;
  std::vector<std::uint8_t> data;
};

struct RecordHandleAndEed {
  std::vector<EedBlock> extended_data;
  std::uint64_t handle = 0;
  std::uint16_t type_code = 0;
};

struct DwgCommonEntityData {
  std::optional<std::uint64_t> xdictionary;
  std::optional<std::uint64_t> color_handle;
  std::optional<std::uint64_t> previous_entity;
  std::optional<std::uint64_t> next_entity;
  std::optional<std::uint64_t> material;
  std::optional<std::uint64_t> plot_style;
  std::optional<std::uint64_t> full_visual_style;
  std::optional<std::uint64_t> face_visual_style;
  std::optional<std::uint64_t> edge_visual_style;
  RecordHandleAndEed prefix;
  std::vector<std::uint64_t> reactors;
  std::optional<std::vector<std::uint8_t>> graphics;
  std::uint64_t owner = 0;
  double line_type_scale = 1.0;
  std::uint64_t layer = 0;
  std::uint64_t line_type = 0;
  CadColor color = CadColor::by_layer();
  std::uint8_t transparency_kind = 0;
  std::uint8_t transparency_value = 0;
  bool has_graphics = false;
  bool invisible = false;
  bool has_ds_binary_data = false;
  std::uint8_t entity_mode = 0;
  std::uint8_t line_weight = 0;
  std::uint8_t line_type_flags = 0;
  std::uint8_t material_flags = 0;
  std::uint8_t shadow_flags = 0;
  std::uint8_t plot_style_flags = 0;
};

struct DwgCommonObjectData {
  std::optional<std::uint64_t> xdictionary;
  RecordHandleAndEed prefix;
  std::vector<std::uint64_t> reactors;
  std::uint64_t owner = 0;
  bool has_ds_binary_data = false;
};

RecordHandleAndEed read_record_handle_and_eed(const DwgReadContext& context, DwgMergedReader& reader,
                                              std::uint16_t type_code);
DwgCommonEntityData read_common_entity_data(const DwgReadContext& context, DwgMergedReader& reader,
                                            std::uint16_t type_code);
DwgCommonObjectData read_common_object_data(const DwgReadContext& context, DwgMergedReader& reader,
                                            std::uint16_t type_code);

// The record at `offset` of the object data, opened: its framing read and checked, its type
// read, its streams placed.
std::expected<std::pair<std::uint16_t, DwgMergedReader>, CodecError> open_object_record_at(
    const DwgReadContext& context, std::uint64_t offset);

}  // namespace dravelin
