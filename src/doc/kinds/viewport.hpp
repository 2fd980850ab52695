#pragma once
// The viewport kind: a window of a layout onto model space.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

struct Viewport {
  Vec3 center;
  double width = 0.0;
  double height = 0.0;
  Vec2 viewCenter;
  double viewHeight = 0.0;
  std::uint32_t id = 0;
  bool locked = false;
  std::vector<std::string> frozenLayers;
  std::vector<std::pair<std::string, Color>> layerColors;
  std::optional<Handle> clip;
  bool on = false;
  double twist = 0.0;
  std::optional<std::string> annoScale;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

}  // namespace ovik::doc
