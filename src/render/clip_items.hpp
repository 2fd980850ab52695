#pragma once
// Clipping finished display items on their way from a sub-list into the main list: against a
// rectangle, the inside of a clip polygon, or its outside (an inverted clip). Clipped block
// references draw their contents into a sub-list and merge it through here; the merge keeps the
// sub-list's layers, plot-style treatments and glyph records in step with the items the clip
// makes.

#include <variant>

#include "render/clip.hpp"
#include "render/clip_polygon.hpp"
#include "render/display_list.hpp"

namespace ovik::render {

// What lies inside the polygon is kept.
struct KeepInside {
  const BandedPolygon* polygon = nullptr;
};
// What lies outside the polygon is kept.
struct KeepOutside {
  const BandedPolygon* polygon = nullptr;
};
using ClipRegion = std::variant<ClipBounds, KeepInside, KeepOutside>;

// Appends the clipped parts of one item of `source` (zero or more items, in order) to the
// builder's list. Points were charged when the source was drawn: none are charged again.
void clip_display_item(DisplayListBuilder& b, const DisplayList& source, const DisplayItem& item, const ClipRegion& clip);

// Merges a sub-list through a clip: its warnings, then every item clipped in order, what comes
// out of an item carrying that item's layer and plot-style treatment; a glyph outline that comes
// through whole keeps its glyph record, re-indexed. The caller takes over the sub-list's
// nested-entity count and truncated flag.
void merge_clipped_sublist(DisplayListBuilder& b, const DisplayList& sub, const ClipRegion& clip);
// The same merge without layers, styles and glyph records.
void merge_clipped_items(DisplayListBuilder& b, const DisplayList& sub, const ClipRegion& clip);

}  // namespace ovik::render
