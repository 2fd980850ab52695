#include "dravelin/src/io/dwg/view_symbol_constructors.hpp"

namespace dravelin {

DrawingView new_view_border() {
  DrawingView v;
  v.scale = 1.0;
  return v;
}

SectionLine new_section_symbol() {
  SectionLine s;
  s.view_symbol_real = 1.0;
  return s;
}

}  // namespace dravelin
