#pragma once
// The 2D bounding box of one entity and of a whole space (model space or one layout), as zoom
// to extents, plotting, the drawing summary and the inquiry commands use it.
//
// A space counts its visible entities, skipping those on frozen layers (a layer that is only
// off still counts) and those hidden for the session. At the top level an annotative entity is
// measured as it is displayed at the current annotation scale, or not at all when it is hidden
// there. Boxes are combined by taking the smaller minima and the larger maxima; invalid boxes
// (empty, or holding a NaN) are skipped.

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/placement.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

// min x, min y, max x, max y; the empty box is (+inf, +inf, -inf, -inf).

// What a block definition contributes to a reference at one nesting depth.
struct BlockExtents {
  geom::Box2 contents;
};

// The boxes of block contents measured during one top-level measurement, by (block name,
// nesting depth). Each top-level call starts with an empty cache.
using ExtentsCache = std::map<std::pair<std::string, unsigned>, BlockExtents>;

// Block references and proxy graphics nested this deep are not entered.
inline constexpr unsigned kMaxExtentsDepth = 16;

// The box of one entity at a nesting depth. At depth 0 the annotative display rule applies
// first. With `include_off_layers`, nested entities on layers that are off still count.
geom::Box2 entity_extents(const Drawing& d, const Entity& e, unsigned depth, bool include_off_layers,
                        ExtentsCache& cache);
// entity_extents with a fresh cache and without off layers.
geom::Box2 entity_extents_plain(const Drawing& d, const Entity& e, unsigned depth);

// The box of every counted entity of model space or of a layout (exact, case-sensitive name);
// empty for an unknown layout or a space with nothing to measure.
geom::Box2 space_extents(const Drawing& d, const SpaceRef& space);

// "OLE2FRAME", ignoring ASCII case.
bool is_ole2frame(std::string_view dxf_type);

// The corners (x10, y20) and (x11, y21) of an OLE frame kept as a record: the first group of
// each code outside 102 application blocks, trimmed and read as a finite number.
// The factor of the current annotation scale (CANNOSCALE, trimmed; "1:1" when unset), 1 when the
// scale is not in the drawing's list; and whether annotative objects show at every scale
// (ANNOALLVISIBLE not 0).
double current_anno_factor(const Drawing& d);
bool annotations_all_visible(const Drawing& d);

std::optional<std::array<geom::Vec2, 2>> ole_frame_corners(std::span<const DxfGroup> groups);
// The closed rectangle through those corners: (x10,y20), (x11,y20), (x11,y21), (x10,y21),
// (x10,y20).
std::optional<std::array<geom::Vec2, 5>> ole_frame_outline(std::span<const DxfGroup> groups);

struct TextWidthEstimate {
  double width = 0.0;
  std::size_t count = 0;  // Unicode scalar values
  friend bool operator==(const TextWidthEstimate&, const TextWidthEstimate&) = default;
};

// The width of a text measured without a font: 0.9 × height per character.
TextWidthEstimate estimate_text_width(std::string_view text, double height);

}  // namespace ovik::doc
