#pragma once
// The multiline kind.

#include <cstdint>
#include <string>
#include <vector>

#include "doc/entity.hpp"
#include "doc/kinds/mline_style.hpp"

namespace ovik::doc {

enum class MLineJust : std::uint8_t { Top, Zero, Bottom };

// A stretch [start, end] of one element line (an index into the style's elements) not drawn.
struct MLineCut {
  std::uint32_t element = 0;
  double start = 0.0;
  double end = 0.0;
  friend bool operator==(const MLineCut&, const MLineCut&) = default;
};

struct MLineVertex {
  Vec3 p;
  std::vector<MLineCut> cuts;
  friend bool operator==(const MLineVertex&, const MLineVertex&) = default;
};

struct MLine {
  std::string style;
  MLineStyle def;
  double scale = 0.0;
  MLineJust justification = MLineJust::Top;
  bool closed = false;
  bool noStartCaps = false;
  bool noEndCaps = false;
  std::vector<MLineVertex> vertices;
  friend bool operator==(const MLine&, const MLine&) = default;
};

}  // namespace ovik::doc
