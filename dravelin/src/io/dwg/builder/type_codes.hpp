#pragma once
// The codec's one numbering of record kinds: a DWG file numbers the built-in kinds below 500 and
// everything else by class number, whose meaning only the class's DXF name gives. Known classes
// get a type code of their own here; the record readers dispatch on it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace dravelin {

// The type code of a class DXF name (compared upper-cased, nothing trimmed), or none.
std::optional<std::uint16_t> class_name_to_type_code(std::string_view dxf_name);

// The dynamic-block parameter and grip entities a class name can stand for.
enum class DynamicBlockEntityKind : std::uint8_t {
  alignment_parameter,
  base_point_parameter,
  flip_parameter,
  linear_parameter,
  point_parameter,
  rotation_parameter,
  visibility_parameter,
  xy_parameter,
  flip_grip,
  linear_grip,
  polar_grip,
  rotation_grip,
  visibility_grip,
  xy_grip,
};

// The kind of a dynamic-block entity class name (ASCII case ignored), or none.
std::optional<DynamicBlockEntityKind> dynblock_entity_kind_from_name(std::string_view class_name);

// Whether the type code is one of an entity: codes 1-41, 43-47, 74, 77, 78, 498 and the class
// entity codes 0xFFE4 and up.
bool is_entity_type_code(std::uint16_t type_code) noexcept;

}  // namespace dravelin
