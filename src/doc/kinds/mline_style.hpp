#pragma once
// A multiline style: the record of the drawing's style table, which every multiline also
// carries as its own copy.

#include <optional>
#include <string>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

struct MLineElement {
  double offset = 0.0;
  Color color = colour::ByLayer{};
  std::string linetype = "ByLayer";
  friend bool operator==(const MLineElement&, const MLineElement&) = default;
};

struct MLineCap {
  bool line = false;
  bool outerArc = false;
  bool innerArcs = false;
  double angle = 0.0;
  friend bool operator==(const MLineCap&, const MLineCap&) = default;
};

struct MLineStyle {
  std::string name;
  std::string description;
  std::vector<MLineElement> elements;
  MLineCap startCaps;
  MLineCap endCaps;
  bool joints = false;
  std::optional<Color> fill;
  friend bool operator==(const MLineStyle&, const MLineStyle&) = default;
};

}  // namespace ovik::doc
