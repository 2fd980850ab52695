#pragma once
// The built-in annotation scale lists that new drawings, the DXF reader and the scale-list reset
// start from. (`AnnoScale` and `AnnoOffset` are part of the entity model.)

#include <string>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

// The metric list: 17 ratio scales, 1:1 ... 1:100, then 2:1 ... 100:1.
std::vector<AnnoScale> default_anno_scales();
// The imperial list: the 17 ratio scales, then 16 architectural scales (drawing units 12).
std::vector<AnnoScale> imperial_anno_scales();

}  // namespace ovik::doc
