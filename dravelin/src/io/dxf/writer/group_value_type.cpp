#include "dravelin/src/io/dxf/writer/group_value_type.hpp"

namespace dravelin {

std::optional<GroupValueType> group_value_type(std::int32_t c) noexcept {
  const auto in = [c](std::int32_t lo, std::int32_t hi) { return c >= lo && c <= hi; };
  if (in(0, 9) || in(100, 109) || in(300, 309) || in(410, 419) || in(430, 439) || in(470, 479) || c == 999 ||
      in(1000, 1003) || in(1006, 1009)) {
    return GroupValueType::Text;
  }
  if (in(290, 299)) return GroupValueType::Flag;
  if (in(280, 289)) return GroupValueType::Int8;
  if (in(60, 79) || in(170, 179) || in(270, 279) || in(370, 389) || in(400, 409) || in(1060, 1070)) {
    return GroupValueType::Int16;
  }
  if (in(90, 99) || in(420, 429) || in(440, 459) || c == 1071) return GroupValueType::Int32;
  if (in(160, 169)) return GroupValueType::Int64;
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) return GroupValueType::Double;
  if (in(310, 319) || c == 1004) return GroupValueType::Binary;
  if (in(320, 369) || in(390, 399) || c == 480 || c == 481 || c == 1005) return GroupValueType::Handle;
  return std::nullopt;
}

}  // namespace dravelin
