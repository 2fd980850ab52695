#pragma once
// The parameters an associative array's block carries (the block's `array`), their validity,
// where each item goes, and the reverse step that reads the source and replaced block names
// back from the items an array block holds.

#include <cstdint>
#include <optional>
#include <span>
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

struct Entity;

// Arrays never hold more items than this.
inline constexpr std::uint64_t kMaxArrayItems = 10'000'000;

// Where one item goes: the array's base point moves to `offset` and the item turns by
// `rotation` (radians); i is the column (or item around the centre), j the row.
struct ItemTransform {
  geom::Vec3 offset;
  double rotation = 0.0;
  std::uint32_t i = 0;
  std::uint32_t j = 0;
  std::uint32_t level = 0;
  friend bool operator==(const ItemTransform&, const ItemTransform&) = default;
};

// Counts non-zero with a product of at most kMaxArrayItems, a source name that is not blank,
// finite spacings, angles and centre, and at most kMaxArrayItems replaced items.
bool array_params_valid(const ArrayParams& params);

// Every item, level by level, row by row, column (or item) by column; none when the parameters
// are not valid.
std::optional<std::vector<ItemTransform>> array_item_transforms(const ArrayParams& params);

// Reads the block names back from the array block's entities (in store order, one per item):
// false when their number is not the item count, the parameters are not valid, or two items
// that are not replaced reference different blocks (ASCII case ignored). Otherwise `source`
// becomes the block of the first such item as spelled there, each replaced item's block the one
// its position references, and the result is true. On false the parameters may be partly
// refreshed.
bool array_sync_from_items(ArrayParams& params, std::span<const Entity* const> items);

}  // namespace ovik::doc
