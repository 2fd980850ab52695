#pragma once
// Selection extents: the box that area selection, picking, object snap and the spatial index
// test first. It is an object's extents as displayed, widened by the frame of its blank text:
// an MText whose contents are blank (white space or "\~" only), or a multileader whose text is
// blank, shows nothing, so it is given the rectangle its text would take, one text height tall.

#include <array>
#include <optional>
#include <string_view>

#include "doc/drawing.hpp"
#include "doc/extents.hpp"
#include "doc/entity_fwd.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

// The extents of an object as displayed (the empty box when it has none), measured with a
// block-extents cache that lives for one query. This is the one place where selection asks for
// extents.
geom::Box2 displayed_extents(const doc::Drawing& d, const doc::Entity& e);

// A box is empty unless min <= max on both axes (so a box with a NaN is empty too).
inline bool box_is_empty(const geom::Box2& b) noexcept { return !b.is_valid(); }
// Both boxes non-empty and overlapping, touching included.
bool boxes_meet(const geom::Box2& a, const geom::Box2& b) noexcept;
// Grown by `by` on every side; the empty box stays empty.
geom::Box2 box_widened(const geom::Box2& b, double by) noexcept;

// The rectangle blank text would occupy: ranges in the frame's own axes, relative to the
// origin (the insertion point), turned by `rotation` (radians).
struct BlankTextFrame {
  geom::Vec2 origin;
  double rotation = 0.0;
  double min_x = 0.0;
  double max_x = 0.0;
  double min_y = 0.0;
  double max_y = 0.0;
  friend bool operator==(const BlankTextFrame&, const BlankTextFrame&) = default;
};

// Empty, or only Unicode white space once every "\~" reads as a space: the drawing's rule.
using doc::is_blank_text;

// The frame of a blank MText or of a multileader with blank text content; none for everything
// else, and when the height is not positive and finite or the insertion point or rotation is
// not finite.
std::optional<BlankTextFrame> blank_text_frame(const doc::Drawing& d, const doc::Entity& e);

// The frame's corners in drawing coordinates: (min x, max y), (max x, max y), (max x, min y),
// (min x, min y).
std::array<geom::Vec2, 4> blank_text_frame_corners(const BlankTextFrame& f);
// Whether p, taken into the frame's axes, lies within its ranges (boundaries included).
bool blank_text_frame_contains(const BlankTextFrame& f, geom::Vec2 p);

// The object's extents `extents` united with the box of its blank-text frame's finite corners.
geom::Box2 selection_extents(const doc::Drawing& d, const doc::Entity& e, const geom::Box2& extents);
// The stored box when the spatial index supplied one, else `displayed_extents` followed by
// `selection_extents`.
geom::Box2 cached_selection_extents(const doc::Drawing& d, const doc::Entity& e, const geom::Box2* stored);

// For object snap: true when a blank MText or multileader with blank text does not reach the
// aperture box with its extents widened by `radius` (and, with `check_anchors`, no anchor point
// lies within `radius` of the cursor). False for every other object.
bool blank_text_misses_aperture(const doc::Drawing& d, const doc::Entity& e, const geom::Box2& aperture,
                                geom::Vec2 cursor, double radius, bool check_anchors);

}  // namespace ovik::engine
