#pragma once
// The display list: what rendering a space produces and every picture writer reads. Primitives
// (strokes, filled triangles, background masks, dots, infinite lines, placed images) in drawing
// order over two flat point vectors, already in the output space of the rendered space, with
// the side tables writers use: layers, glyph records, per-item plot-style treatments, images and
// the warnings raised while rendering.
//
// A list is filled once by a `DisplayListBuilder` through the push_* operations, then only read.

#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "colour/color.hpp"
#include "geom/vec.hpp"

namespace ovik::fonts {
struct FontFile;
}

namespace ovik::render {

using geom::Vec2;

enum class ItemKind : std::uint8_t {
  Stroke = 0,        // stroke_points, >= 2: open polyline, round ends and joins
  Fill = 1,          // fill_points, triangles (three points each), filled in the item's colour
  Mask = 2,          // fill_points, triangles, filled with the paper colour
  Dot = 3,           // stroke_points, 1
  InfiniteLine = 4,  // stroke_points, 2: base point and unit direction (zero when degenerate)
  Image = 5,         // stroke_points, 4 corners; the picture is images[image_index]
};

// An item's index or count that does not fit: the appending operations refuse.
inline constexpr std::uint32_t kNoLayer = 0xFFFFFFFFu;

struct DisplayItem {
  std::uint64_t source = 0;  // handle of the top-level entity that produced the item
  ItemKind kind = ItemKind::Stroke;
  std::uint8_t one_sided = 0;  // InfiniteLine: 1 for a ray
  std::uint32_t image_index = 0;
  float width_mm = 0.0f;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint8_t transparency = 0;  // percent, at most 90
  std::uint8_t screening = 100;   // percent
  bool foreground = false;        // colour 7: printed black, shown white on a dark screen
  friend bool operator==(const DisplayItem&, const DisplayItem&) = default;
};

// Straight (not premultiplied) 8-bit RGBA pixels, top row first.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  bool premultiplied = false;
  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

struct DisplayImage {
  std::vector<std::vector<Vec2>> clip;  // empty: clipped to its four corners
  std::shared_ptr<const RgbaImage> pixels;
  Vec2 origin;  // outer corner of pixel (0, 0)
  Vec2 u, v;    // one pixel column, one pixel row
  std::uint8_t fade = 0;
  std::uint8_t contrast = 100;
  std::uint8_t opacity = 100;
  friend bool operator==(const DisplayImage&, const DisplayImage&) = default;
};

// One character outline drawn as a Fill item, for writers that keep text as text: the face that
// holds the glyph, and where the glyph's em square lands. Plot builds fill these for glyphs of
// outline fonts; stroke-font text has none.
struct GlyphRecord {
  Vec2 bounds_min, bounds_max;
  std::shared_ptr<const fonts::FontFile> face;
  std::uint32_t face_index = 0;
  std::uint32_t glyph_id = 0;
  std::uint64_t cluster = 0;
  Vec2 origin;
  double matrix[4] = {1.0, 0.0, 0.0, 1.0};
  std::uint32_t layout_value = 0;
  std::uint16_t layout_flags = 0;
  std::uint32_t item = 0xFFFFFFFFu;
  std::uint32_t point_count = 0;
  friend bool operator==(const GlyphRecord&, const GlyphRecord&) = default;
};

// End, join and fill treatment of one item under a plot style; 0 is `object` in each.
struct ItemStyle {
  std::uint8_t end = 0, join = 0, fill = 0;
  friend bool operator==(const ItemStyle&, const ItemStyle&) = default;
};

// A layout's sheet and printable area in paper units.
struct LayoutPaper {
  Vec2 printable_min, printable_max;
  Vec2 sheet;
  double mm_per_unit = 1.0;
  friend bool operator==(const LayoutPaper&, const LayoutPaper&) = default;
};

// Entities of one kind that the build met but cannot draw yet.
struct UndrawnKind {
  std::string kind;  // the DXF record name
  std::uint64_t count = 0;
  friend bool operator==(const UndrawnKind&, const UndrawnKind&) = default;
};

struct DisplayList {
  std::optional<LayoutPaper> paper;
  std::vector<DisplayItem> items;
  std::vector<Vec2> stroke_points;
  std::vector<Vec2> fill_points;
  std::vector<DisplayImage> images;
  std::vector<std::uint32_t> item_layers;
  std::vector<GlyphRecord> glyphs;
  std::vector<std::string> warnings;
  std::vector<ItemStyle> item_styles;
  Vec2 bounds_min{kInf, kInf};
  Vec2 bounds_max{-kInf, -kInf};
  std::uint64_t nested_entity_count = 0;
  bool truncated = false;
  // In kind order; kinds drawn in full never appear.
  std::vector<UndrawnKind> undrawn;

  // min <= max on both axes.
  bool bounds_valid() const noexcept { return bounds_min.x <= bounds_max.x && bounds_min.y <= bounds_max.y; }
  // The points an item's kind reads from.
  const std::vector<Vec2>& points_of(const DisplayItem& item) const noexcept {
    return item.kind == ItemKind::Fill || item.kind == ItemKind::Mask ? fill_points : stroke_points;
  }
  friend bool operator==(const DisplayList&, const DisplayList&) = default;

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();
};

// "3 TEXT, 2 INSERT"; empty when everything was drawn.
std::string undrawn_summary(const DisplayList& list);

// The warnings of the list, each once (runs built in parallel each keep their own copy).
std::vector<std::string> distinct_warnings(const DisplayList& list);

// The colour an appending operation takes: the foreground flag (colour 7), the channels and the
// entity's colour index (1 to 255, 0 for a true colour).
struct ColorWord {
  bool foreground = false;
  std::uint8_t red = 255, green = 255, blue = 255;
  std::uint8_t index = 7;
  friend bool operator==(const ColorWord&, const ColorWord&) = default;
};

// A 2D affine map: x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Transform2 {
  double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;
  Vec2 apply(Vec2 p) const noexcept { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Vec2 apply_vector(Vec2 v) const noexcept { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  bool is_identity() const noexcept { return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0 && e == 0.0 && f == 0.0; }
};

// The request of a render.
struct RenderOptions {
  struct Window {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  };
  std::optional<Window> window;
  double tolerance = 0.001;
  double min_pattern_length = 0.0;
  double point_reference = 0.0;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::uint64_t point_budget = 64'000'000;
  bool show_text_and_shapes = true;
  bool show_linetypes = true;
  bool show_fills = true;
  bool show_lineweights = false;
  bool show_transparency = true;
  bool transparency_floor = false;
};

// Most points one build may take, the default budget.
inline constexpr std::uint64_t kDefaultPointBudget = 64'000'000;
// Most entities drawn from inside block definitions per build.
inline constexpr std::uint64_t kNestedEntityBudget = 2'000'000;

// The sink every render routine appends to. One per build, one per parallel run; runs of one
// build share the point counter and the nested-entity counter.
struct DisplayListBuilder {
  DisplayList list;
  RenderOptions settings;
  std::shared_ptr<std::atomic<std::uint64_t>> points_used = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<std::atomic<std::uint64_t>> nested_shared;  // parallel builds only
  std::uint64_t point_limit = kDefaultPointBudget;
  bool plotting = false;
  std::uint8_t transparency = 0;  // given to the items now being appended
  // Entities met that cannot be drawn yet, by (kind index, DXF record name).
  std::map<std::pair<std::uint8_t, std::string>, std::uint64_t> undrawn_counts;

  // Charges n points against the budget: false (and `truncated`) when they do not fit.
  bool charge(std::uint64_t n);
  // Whether the budget is already used up.
  bool exhausted() const noexcept { return points_used->load(std::memory_order_relaxed) >= point_limit; }
  void add_warning(std::string_view text);
};

// The drawing context an entity is drawn in.
struct RenderFrame {
  std::uint64_t source = 0;
  Transform2 transform;
  unsigned depth = 0;
  std::optional<std::string> block_layer;  // the enclosing reference's layer, for entities on "0"
  // What ByBlock stands for inside the enclosing reference.
  std::string byblock_linetype = "Continuous";
  double linetype_scale = 1.0;
  colour::Color byblock_color = colour::Index{7};
  // In hundredths of a millimetre; the line-weight codes -1 ByLayer, -2 ByBlock, -3 Default.
  std::int16_t byblock_lineweight = -3;
  std::uint8_t byblock_transparency = 0;
  std::uint8_t opacity = 100;
  // Inside a block: the frame of the reference that holds it and its block, so that a block
  // that inserts itself is seen before it is drawn again.
  const RenderFrame* outer = nullptr;
  const void* block = nullptr;
};

// The appending operations. Points are in the entity's coordinates and pass through the frame's
// transform (push_like takes output coordinates). A primitive below its kind's minimum, or whose
// points no longer fit 32-bit indices, appends nothing; an exhausted budget appends nothing and
// sets `truncated`.
void push_stroke(DisplayListBuilder& b, const RenderFrame& frame, std::span<const Vec2> points, const ColorWord& colour,
                 float width_mm);
// A fill of closed rings (even-odd): triangulated here, once; writers get triangles.
void push_fill(DisplayListBuilder& b, const RenderFrame& frame, std::span<const std::vector<Vec2>> rings,
               const ColorWord& colour);
// A fill already given as triangles (three points each; trailing points ignored).
void push_triangles(DisplayListBuilder& b, const RenderFrame& frame, std::span<const Vec2> triangles,
                    const ColorWord& colour, ItemKind kind = ItemKind::Fill);
void push_dot(DisplayListBuilder& b, const RenderFrame& frame, Vec2 point, const ColorWord& colour);
// The direction is normalised (zero when shorter than 1e-9); it is stored as a point but never
// widens the bounds.
void push_infinite_line(DisplayListBuilder& b, const RenderFrame& frame, Vec2 base, Vec2 direction, bool ray,
                        const ColorWord& colour);
void push_image(DisplayListBuilder& b, const RenderFrame& frame, DisplayImage image, const ColorWord& colour);
void push_like(DisplayListBuilder& b, const DisplayItem& templ, ItemKind kind, std::span<const Vec2> points);

// Appends one run's list to the main list: indices shifted, bounds combined, counters added
// with saturation, `truncated` or-ed, item styles padded.
void merge_display_list(DisplayList& main, DisplayList&& part);

}  // namespace ovik::render
