#pragma once
// The block reference kind, with the attribute values it carries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/entity.hpp"
#include "doc/kinds/text.hpp"

namespace ovik::doc {

struct InsertClip {
  std::vector<Vec2> points;
  bool enabled = false;
  bool inverted = false;
  friend bool operator==(const InsertClip&, const InsertClip&) = default;
};

struct Insert {
  std::string block;
  Vec3 insert;
  Vec3 scale{1.0, 1.0, 1.0};
  double rotation = 0.0;
  std::vector<Attrib> attribs;
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  double colSpacing = 0.0;
  double rowSpacing = 0.0;
  std::optional<InsertClip> clip;
  friend bool operator==(const Insert&, const Insert&) = default;
};

}  // namespace ovik::doc
