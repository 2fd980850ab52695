#pragma once
// Every kind's definition, for code that handles all of them (the visitor, the JSON and DXF
// forms). Code that uses a few kinds includes their family headers instead.

#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/kinds/table.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/kinds/viewport.hpp"

namespace ovik::doc::detail {
// A family header missing above shows here, at the kind it defines.
#define OVIK_KIND(T, I, INPLACE, DISPLAY, JSON, DXF) \
  static_assert(sizeof(T) > 0, "doc/kinds/all.hpp misses the header of kind " #I);
#include "doc/kinds.def"
}  // namespace ovik::doc::detail
