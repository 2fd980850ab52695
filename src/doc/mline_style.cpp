#include "doc/mline_style.hpp"

namespace ovik::doc {

MLineStyle standard_mline_style() {
  MLineStyle s;
  s.name = "STANDARD";
  s.elements = {MLineElement{0.5, colour::ByLayer{}, "ByLayer"}, MLineElement{-0.5, colour::ByLayer{}, "ByLayer"}};
  const MLineCap caps{false, false, false, 1.5707963267948966};
  s.startCaps = caps;
  s.endCaps = caps;
  s.joints = false;
  s.fill = std::nullopt;
  return s;
}

}  // namespace ovik::doc
