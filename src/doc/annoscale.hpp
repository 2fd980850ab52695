#pragma once
// The built-in annotation scale lists that new drawings, the DXF reader and the scale-list reset
// start from, and the lookups in a drawing's list. (`AnnoScale` and `AnnoOffset` are part of
// the entity model.)

#include <string>
#include <string_view>
#include <vector>

#include "doc/entity.hpp"

namespace ovik::doc {

// The metric list: 17 ratio scales, 1:1 ... 1:100, then 2:1 ... 100:1.
std::vector<AnnoScale> default_anno_scales();
// The imperial list: the 17 ratio scales, then 16 architectural scales (drawing units 12).
std::vector<AnnoScale> imperial_anno_scales();

struct Drawing;

// The first entry whose name equals `name` trimmed of white space, ignoring ASCII case (stored
// names are compared as they are); null when none does.
const AnnoScale* find_anno_scale(const std::vector<AnnoScale>& scales, std::string_view name);

// The current annotation scale: the entry named by CANNOSCALE ("1:1" when it is missing or not
// text) when its paper and drawing units and their quotient are positive and finite, else a
// record "1:1" of one paper unit to one drawing unit.
AnnoScale current_anno_scale(const Drawing& d);

// Texts, multiline texts, block references, dimensions, multileaders and hatches: the kinds that
// can carry annotation scales.
bool kind_can_be_annotative(KindIndex kind) noexcept;

// Makes an object annotative at a scale, or not at all. On: a text, multiline text, block
// reference, dimension, multileader or hatch that lists no scale gets a copy of this one; an
// object that lists scales keeps its list, and other kinds are left alone. Off: every scale is
// removed (annotation offsets stay).
void set_entity_annotative(Entity& entity, bool on, const AnnoScale& scale);

}  // namespace ovik::doc
