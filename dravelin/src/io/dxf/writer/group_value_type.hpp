#pragma once
// The value type a DXF group code carries. The binary group writer takes its value widths from
// it, and its decision to turn a text into a number.

#include <cstdint>
#include <optional>

namespace dravelin {

enum class GroupValueType : std::uint8_t {
  Text,
  Flag,    // one byte in binary DXF
  Int8,    // written as 16 bits in binary DXF
  Int16,
  Int32,
  Int64,
  Double,
  Binary,
  Handle,
};

// None for a code that carries no value, negative codes included.
std::optional<GroupValueType> group_value_type(std::int32_t code) noexcept;

}  // namespace dravelin
