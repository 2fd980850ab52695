#pragma once
// The parameters an associative array's block carries (the block's `array`). Held here as data;
// placement and validation belong to the array code.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "geom/vec.hpp"

namespace ovik::doc {

struct RectArray {
  std::uint32_t cols = 0;
  std::uint32_t rows = 0;
  double colSpacing = 0.0;
  double rowSpacing = 0.0;
  double axisAngle = 0.0;  // radians
  double rowElevation = 0.0;
  friend bool operator==(const RectArray&, const RectArray&) = default;
};

struct PolarArray {
  geom::Vec2 center;
  std::uint32_t items = 0;
  double fill = 0.0;  // degrees; the sign gives the direction
  bool rotate = false;
  std::uint32_t rows = 0;
  double rowSpacing = 0.0;
  double rowElevation = 0.0;
  friend bool operator==(const PolarArray&, const PolarArray&) = default;
};

using ArrayKind = std::variant<RectArray, PolarArray>;

// An item whose block was replaced: column (or item) index, row index, level, and the block.
struct ReplacedItem {
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  std::uint32_t level = 0;
  std::string block;
  friend bool operator==(const ReplacedItem&, const ReplacedItem&) = default;
};

struct ArrayParams {
  std::string source;
  ArrayKind kind;
  std::uint32_t levels = 0;
  double levelSpacing = 0.0;
  std::vector<ReplacedItem> replaced;
  friend bool operator==(const ArrayParams&, const ArrayParams&) = default;
};

}  // namespace ovik::doc
