#pragma once
// The 2D bounding box of one entity and of a whole space (model space or one layout), as zoom
// to extents, plotting, the drawing summary, the saved header extents and the inquiry commands
// use it.
//
// Geometry that is exact (lines, arcs, splines, polylines with their widths) is measured
// exactly; texts, multiline texts, attributes and dimensions by fixed estimates that need no
// font, so extents are cheap and headless. Block references are measured through their block
// definitions, nested at most 16 deep, each block's contents measured once per depth through a
// cache that lives for one computation.
//
// A space counts its visible entities, skipping those on frozen layers (a layer that is only
// off still counts) and those hidden for the session. At the top level an annotative entity is
// measured as it is displayed at the current annotation scale, or not at all when it is hidden
// there. Inside blocks and proxy graphics an entity on a frozen layer never counts, one on a
// layer that is off only when the caller asks for off layers, and one on layer "0" or on a layer
// the drawing does not have always counts. Boxes are combined by taking the smaller minima and
// the larger maxima; invalid boxes (empty, or holding a NaN) are skipped, and no coordinate that
// is not finite ever enters a box.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/entity/attribs.hpp"
#include "doc/placement.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {

struct BoundaryLoop;
struct MLeaderRoot;

// A constant attribute definition of a block as references show it: its tag and its box in
// block coordinates.
struct ConstantAttribExtents {
  std::string tag;
  geom::Box2 box;
};

// What a block definition contributes to a reference at one nesting depth.
struct BlockExtents {
  // The block's entities, attribute definitions left out.
  geom::Box2 contents;
  // The displayed constant attribute definitions, in store order.
  std::vector<ConstantAttribExtents> constant_attribs;
  // The block's attribute definitions, which give a reference's attribute its layer.
  AttDefsByTag attdefs;
};

// Orders (block name, depth) keys, and finds them by a name view without a copy.
struct ExtentsKeyLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const noexcept {
    const std::string_view x = a.first, y = b.first;
    return x < y || (x == y && a.second < b.second);
  }
};

// The block contents measured during one top-level measurement, by (block name, nesting depth).
// Entries are added, never changed or removed; each top-level call starts with an empty cache.
using ExtentsCache = std::map<std::pair<std::string, unsigned>, BlockExtents, ExtentsKeyLess>;

// Block references and proxy graphics nested this deep are not entered.
inline constexpr unsigned kMaxExtentsDepth = 16;
// Rows and columns of a reference counted at most.
inline constexpr std::uint32_t kMaxExtentsGridCount = 10000;

// The box of one entity at a nesting depth. At depth 0 the annotative display rule applies
// first. With `include_off_layers`, nested entities on layers that are off still count.
geom::Box2 entity_extents(const Drawing& d, const Entity& e, unsigned depth, bool include_off_layers,
                          ExtentsCache& cache);
// entity_extents with a fresh cache and without off layers.
geom::Box2 entity_extents_plain(const Drawing& d, const Entity& e, unsigned depth);

// The box of the entity by its kind, without the annotative display rule.
geom::Box2 entity_extents_by_kind(const Drawing& d, const Entity& e, unsigned depth, ExtentsCache& cache,
                                  bool include_off_layers);

// The cached contribution of a block at a depth, measured and entered on first request; its
// entities are measured one level deeper.
const BlockExtents& block_contents_extents(const Drawing& d, const Block& block, unsigned depth, ExtentsCache& cache,
                                           bool include_off_layers);

// The box of every counted entity of model space or of a layout (exact, case-sensitive name);
// empty for an unknown layout or a space with nothing to measure. Runs of the space's chunks are
// measured on all cores, each with its own cache.
geom::Box2 space_extents(const Drawing& d, const SpaceRef& space);

// A single-line text of `chars` characters without a font: 0.9 × height (times the width
// factor, at least 0.01) per character, at least one character, placed by its justification
// and turned by its rotation.
geom::Box2 text_extents_estimate(const Text& text, std::size_t chars);
// A multiline text without a font: one line per "\P" piece, each 1.66 × height high, the widest
// 0.8 × height per character (or the reference width when that is narrower, or the columns),
// placed by its attachment and turned by its rotation.
geom::Box2 mtext_extents_estimate(const MText& text);
// Empty, or only Unicode white space once every "\~" (a non-breaking space) reads as a space.
bool is_blank_text(std::string_view text);

// The extended data of the application AcadAnnoPO (any ASCII case) holds a non-zero integer:
// the annotation keeps its own position and is measured unturned.
bool annopo_xdata_value(const EntityCommon& common);

// The box of every vertex of every loop, bulges ignored.
geom::Box2 box_of_loop_vertices(std::span<const BoundaryLoop> loops);
// The box of every point of every leader line of every root, and of every root's landing.
geom::Box2 box_of_mleader_points(std::span<const MLeaderRoot> roots);

// "OLE2FRAME", ignoring ASCII case.
bool is_ole2frame(std::string_view dxf_type);

// The factor of the current annotation scale (CANNOSCALE, trimmed; "1:1" when unset), 1 when the
// scale is not in the drawing's list; and whether annotative objects show at every scale
// (ANNOALLVISIBLE not 0).
double current_anno_factor(const Drawing& d);
bool annotations_all_visible(const Drawing& d);

// The corners (x10, y20) and (x11, y21) of an OLE frame kept as a record: the first group of
// each code outside 102 application blocks, trimmed and read as a finite number.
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
