#pragma once
// Faces: 2D solids, traces, 3D faces, polyface meshes and wipeouts.

#include <array>
#include <cstdint>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

// Corners in the order of the DXF record: filled as 1, 2, 4, 3; a triangle repeats corner 3.
struct Solid {
  std::array<Vec3, 4> corners{};
  friend bool operator==(const Solid&, const Solid&) = default;
};

struct Trace {
  std::array<Vec3, 4> corners{};
  friend bool operator==(const Trace&, const Trace&) = default;
};

struct Face3d {
  std::array<Vec3, 4> corners{};
  std::uint8_t hidden_edges = 0;  // bit i: edge i invisible
  friend bool operator==(const Face3d&, const Face3d&) = default;
};

// Four 1-based vertex numbers; a negative number hides the edge starting at that corner; a
// fourth number of 0 makes a triangle.
using PolyfaceFace = std::array<std::int32_t, 4>;

struct PolyfaceMesh {
  std::vector<Vec3> vertices;
  std::vector<PolyfaceFace> faces;
  friend bool operator==(const PolyfaceMesh&, const PolyfaceMesh&) = default;
};

struct Wipeout {
  std::vector<Vec2> boundary;
  friend bool operator==(const Wipeout&, const Wipeout&) = default;
};

}  // namespace ovik::doc
