#pragma once
// The kind of records kept without modelling.

#include <string>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

// A record of a type kept without modelling; `graphics` are the entities decoded from its
// proxy graphics, used to show, select and measure it.
struct Unknown {
  std::string dxf_type;
  std::vector<DxfGroup> tags;
  std::vector<Entity> graphics;
  bool operator==(const Unknown&) const;
};

inline bool Unknown::operator==(const Unknown& o) const {
  return dxf_type == o.dxf_type && tags == o.tags && graphics == o.graphics;
}

}  // namespace ovik::doc
