#include "render/display_list.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "render/triangulate.hpp"
#include "render/points.hpp"

namespace ovik::render {
namespace {

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();


void widen(DisplayList& list, Vec2 p) noexcept {
  if (!finite_point(p)) return;
  list.bounds_min.x = std::min(list.bounds_min.x, p.x);
  list.bounds_min.y = std::min(list.bounds_min.y, p.y);
  list.bounds_max.x = std::max(list.bounds_max.x, p.x);
  list.bounds_max.y = std::max(list.bounds_max.y, p.y);
}

// Whether n more points still have 32-bit indices in the vector.
bool indexable(const std::vector<Vec2>& points, std::size_t n) noexcept {
  return n <= kMax32 && points.size() <= kMax32 - n;
}

DisplayItem item_of(const DisplayListBuilder& b, const RenderFrame& frame, const ColorWord& colour, ItemKind kind) {
  DisplayItem item;
  item.source = frame.source;
  item.kind = kind;
  item.red = colour.red;
  item.green = colour.green;
  item.blue = colour.blue;
  item.foreground = colour.foreground;
  item.transparency = std::min<std::uint8_t>(b.transparency, 90);
  item.screening = 100;
  return item;
}

// Appends the item with its points (already in output coordinates); bounds follow unless
// `bounded` is false.
void append(DisplayListBuilder& b, DisplayItem item, std::span<const Vec2> points, bool bounded = true) {
  std::vector<Vec2>& target = item.kind == ItemKind::Fill || item.kind == ItemKind::Mask ? b.list.fill_points
                                                                                        : b.list.stroke_points;
  item.first = static_cast<std::uint32_t>(target.size());
  item.count = static_cast<std::uint32_t>(points.size());
  target.insert(target.end(), points.begin(), points.end());
  if (bounded)
    for (Vec2 p : points) widen(b.list, p);
  b.list.items.push_back(item);
}

}  // namespace

bool DisplayListBuilder::charge(std::uint64_t n) {
  if (points_used->load(std::memory_order_relaxed) >= point_limit) {
    list.truncated = true;
    return false;
  }
  const std::uint64_t before = points_used->fetch_add(n, std::memory_order_relaxed);
  const std::uint64_t total = before > std::numeric_limits<std::uint64_t>::max() - n
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : before + n;
  if (total > point_limit) {
    list.truncated = true;
    return false;
  }
  return true;
}

void DisplayListBuilder::add_warning(std::string_view text) {
  if (std::find(list.warnings.begin(), list.warnings.end(), text) == list.warnings.end())
    list.warnings.emplace_back(text);
}

void push_stroke(DisplayListBuilder& b, const RenderFrame& frame, std::span<const Vec2> points, const ColorWord& colour,
                 float width_mm) {
  if (points.size() < 2 || !indexable(b.list.stroke_points, points.size())) return;
  if (!b.charge(points.size())) return;
  DisplayItem item = item_of(b, frame, colour, ItemKind::Stroke);
  item.width_mm = b.settings.show_lineweights ? width_mm : 0.0f;
  if (frame.transform.is_identity()) {
    append(b, item, points);
    return;
  }
  std::vector<Vec2> mapped;
  mapped.reserve(points.size());
  for (Vec2 p : points) mapped.push_back(frame.transform.apply(p));
  append(b, item, mapped);
}

void push_triangles(DisplayListBuilder& b, const RenderFrame& frame, std::span<const Vec2> triangles,
                    const ColorWord& colour, ItemKind kind) {
  const std::size_t n = triangles.size() / 3 * 3;
  if (n < 3 || !indexable(b.list.fill_points, n)) return;
  if (!b.charge(n)) return;
  std::vector<Vec2> mapped;
  mapped.reserve(n);
  for (std::size_t i = 0; i < n; ++i) mapped.push_back(frame.transform.apply(triangles[i]));
  append(b, item_of(b, frame, colour, kind), mapped);
}

void push_fill(DisplayListBuilder& b, const RenderFrame& frame, std::span<const std::vector<Vec2>> rings,
               const ColorWord& colour) {
  bool any = false;
  for (const auto& r : rings) any = any || r.size() >= 3;
  if (!any) return;
  const std::vector<Vec2> triangles = triangulate_even_odd(rings);
  push_triangles(b, frame, triangles, colour, ItemKind::Fill);
}

void push_dot(DisplayListBuilder& b, const RenderFrame& frame, Vec2 point, const ColorWord& colour) {
  if (!indexable(b.list.stroke_points, 1) || !b.charge(1)) return;
  const Vec2 p = frame.transform.apply(point);
  append(b, item_of(b, frame, colour, ItemKind::Dot), std::span<const Vec2>(&p, 1));
}

void push_infinite_line(DisplayListBuilder& b, const RenderFrame& frame, Vec2 base, Vec2 direction, bool ray,
                        const ColorWord& colour) {
  if (!indexable(b.list.stroke_points, 2) || !b.charge(2)) return;
  const Vec2 p = frame.transform.apply(base);
  Vec2 d = frame.transform.apply_vector(direction);
  const double len = std::hypot(d.x, d.y);
  d = len >= 1e-9 && std::isfinite(len) ? d / len : Vec2{0.0, 0.0};
  DisplayItem item = item_of(b, frame, colour, ItemKind::InfiniteLine);
  item.one_sided = ray ? 1 : 0;
  const Vec2 pts[2] = {p, d};
  // The direction is a vector, not a place: only the base point widens the bounds.
  append(b, item, std::span<const Vec2>(pts, 1));
  b.list.stroke_points.push_back(d);
  b.list.items.back().count = 2;
}

void push_image(DisplayListBuilder& b, const RenderFrame& frame, DisplayImage image, const ColorWord& colour) {
  if (!image.pixels || b.list.images.size() >= kMax32 || !indexable(b.list.stroke_points, 4) || !b.charge(4)) return;
  const RgbaImage& px = *image.pixels;
  const Transform2& t = frame.transform;
  image.origin = t.apply(image.origin);
  image.u = t.apply_vector(image.u);
  image.v = t.apply_vector(image.v);
  for (auto& ring : image.clip)
    for (Vec2& p : ring) p = t.apply(p);
  image.fade = std::min<std::uint8_t>(image.fade, 100);
  image.opacity = frame.opacity;
  const double w = px.width, h = px.height;
  const Vec2 corners[4] = {image.origin, image.origin + image.u * w, image.origin + image.u * w + image.v * h,
                           image.origin + image.v * h};
  DisplayItem item = item_of(b, frame, colour, ItemKind::Image);
  item.image_index = static_cast<std::uint32_t>(b.list.images.size());
  b.list.images.push_back(std::move(image));
  append(b, item, corners);
}

void push_like(DisplayListBuilder& b, const DisplayItem& templ, ItemKind kind, std::span<const Vec2> points) {
  const std::size_t minimum = kind == ItemKind::Stroke ? 2 : (kind == ItemKind::Fill || kind == ItemKind::Mask ? 3 : 1);
  if (points.size() < minimum) return;
  DisplayItem item = templ;
  item.kind = kind;
  std::vector<Vec2>& target = kind == ItemKind::Fill || kind == ItemKind::Mask ? b.list.fill_points : b.list.stroke_points;
  if (!indexable(target, points.size())) return;
  append(b, item, points, kind != ItemKind::InfiniteLine);
  if (kind == ItemKind::InfiniteLine) widen(b.list, points[0]);
}

void merge_display_list(DisplayList& main, DisplayList&& part) {
  const std::size_t stroke_shift = main.stroke_points.size();
  const std::size_t fill_shift = main.fill_points.size();
  const std::size_t item_shift = main.items.size();
  const std::size_t image_shift = main.images.size();
  if (stroke_shift + part.stroke_points.size() > kMax32 || fill_shift + part.fill_points.size() > kMax32 ||
      item_shift + part.items.size() > kMax32) {
    main.truncated = true;
    return;
  }
  main.items.reserve(item_shift + part.items.size());
  for (DisplayItem item : part.items) {
    const bool fill = item.kind == ItemKind::Fill || item.kind == ItemKind::Mask;
    item.first += static_cast<std::uint32_t>(fill ? fill_shift : stroke_shift);
    if (item.kind == ItemKind::Image) item.image_index += static_cast<std::uint32_t>(image_shift);
    main.items.push_back(item);
  }
  main.stroke_points.insert(main.stroke_points.end(), part.stroke_points.begin(), part.stroke_points.end());
  main.fill_points.insert(main.fill_points.end(), part.fill_points.begin(), part.fill_points.end());
  for (DisplayImage& image : part.images) main.images.push_back(std::move(image));
  main.item_layers.insert(main.item_layers.end(), part.item_layers.begin(), part.item_layers.end());
  for (GlyphRecord g : part.glyphs) {
    if (g.item < 0xFFFFFFFEu) g.item += static_cast<std::uint32_t>(item_shift);
    main.glyphs.push_back(g);
  }
  for (std::string& w : part.warnings) main.warnings.push_back(std::move(w));
  if (!part.item_styles.empty()) {
    main.item_styles.resize(item_shift);
    main.item_styles.insert(main.item_styles.end(), part.item_styles.begin(), part.item_styles.end());
  }
  if (part.bounds_valid()) {
    main.bounds_min.x = std::min(main.bounds_min.x, part.bounds_min.x);
    main.bounds_min.y = std::min(main.bounds_min.y, part.bounds_min.y);
    main.bounds_max.x = std::max(main.bounds_max.x, part.bounds_max.x);
    main.bounds_max.y = std::max(main.bounds_max.y, part.bounds_max.y);
  }
  main.nested_entity_count = part.nested_entity_count > std::numeric_limits<std::uint64_t>::max() - main.nested_entity_count
                                 ? std::numeric_limits<std::uint64_t>::max()
                                 : main.nested_entity_count + part.nested_entity_count;
  main.truncated = main.truncated || part.truncated;
  for (const UndrawnKind& u : part.undrawn) {
    auto it = std::find_if(main.undrawn.begin(), main.undrawn.end(), [&](const UndrawnKind& m) { return m.kind == u.kind; });
    if (it == main.undrawn.end()) main.undrawn.push_back(u);
    else it->count += u.count;
  }
}

std::vector<std::string> distinct_warnings(const DisplayList& list) {
  std::vector<std::string> out;
  for (const std::string& w : list.warnings)
    if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
  return out;
}

std::string undrawn_summary(const DisplayList& list) {
  std::string out;
  for (const UndrawnKind& u : list.undrawn) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{} {}", u.count, u.kind);
  }
  return out;
}

}  // namespace ovik::render
