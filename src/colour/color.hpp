#pragma once
// The colour of entities, layers and settings: ByLayer, ByBlock, a palette index or a true
// colour. (Operations are added alongside.)

#include <cstdint>
#include <variant>

namespace ovik::colour {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

struct ByLayer { friend constexpr bool operator==(ByLayer, ByLayer) = default; };
struct ByBlock { friend constexpr bool operator==(ByBlock, ByBlock) = default; };
struct Index {
  std::uint8_t value = 0;
  friend constexpr bool operator==(Index, Index) = default;
};
struct True {
  Rgb rgb;
  friend constexpr bool operator==(True, True) = default;
};

// The alternative order is the variant index of the serialized form.
using Color = std::variant<ByLayer, ByBlock, Index, True>;

}  // namespace ovik::colour
