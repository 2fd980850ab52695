#pragma once
// The kinds without geometry: the record that closes a block definition, the one that closes a
// vertex or attribute sequence, and the fallback that keeps a record the codec does not model.
// Every geometric operation leaves them as they are and their box is the zero box.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

struct BlockEnd {
  CadEntityCommon common;

  friend bool operator==(const BlockEnd&, const BlockEnd&) = default;
};

struct SequenceEnd {
  CadEntityCommon common;

  friend bool operator==(const SequenceEnd&, const SequenceEnd&) = default;
};

// An entity the codec does not model, kept whole so that it can be written out again.
struct UnknownEntity {
  CadEntityCommon common;
  std::string name;  // DXF record name, class DXF name, or "DWG_TYPE_" and the type number
  std::optional<Bytes> raw_data;  // absent when the entity holds no raw record
  std::uint64_t raw_bit_count = 0;
  // The groups the common-data reader did not take, in file order; absent when none was left.
  std::optional<std::vector<std::pair<std::int32_t, std::string>>> dxf_groups;
  std::uint16_t dwg_object_type = 0;  // 0 when not known; class-based types reach 0xFFE4
  std::uint8_t dwg_version = 255;     // CadVersion index; 255 = not known

  friend bool operator==(const UnknownEntity&, const UnknownEntity&) = default;
};

UnknownEntity new_unknown_entity(std::string name);

}  // namespace dravelin
