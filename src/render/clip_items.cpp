#include "render/clip_items.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "render/points.hpp"

namespace ovik::render {
namespace {

constexpr std::uint64_t kMaxItemIndex = std::numeric_limits<std::uint32_t>::max();

// The item's points; none when its range runs past its vector.
std::span<const Vec2> item_points(const DisplayList& list, const DisplayItem& item) {
  const std::vector<Vec2>& v = list.points_of(item);
  const std::uint64_t end = std::uint64_t{item.first} + item.count;
  if (end > kMaxItemIndex || end > v.size()) return {};
  return std::span<const Vec2>(v).subspan(item.first, item.count);
}

void push_stroke_runs(DisplayListBuilder& b, const DisplayItem& item, const std::vector<std::vector<Vec2>>& runs) {
  DisplayItem templ = item;
  templ.one_sided = 0;
  templ.image_index = 0;
  for (const std::vector<Vec2>& run : runs) push_like(b, templ, ItemKind::Stroke, run);
}

const ClipBounds* rect_of(const ClipRegion& clip) { return std::get_if<ClipBounds>(&clip); }
const BandedPolygon* polygon_of(const ClipRegion& clip) {
  if (const auto* in = std::get_if<KeepInside>(&clip)) return in->polygon;
  if (const auto* out = std::get_if<KeepOutside>(&clip)) return out->polygon;
  return nullptr;
}

// An image keeps its pixels: the clip outline joins its outlines, and the bounds grow only by
// the part of the picture the clip leaves.
void clip_image(DisplayListBuilder& b, const DisplayList& source, const DisplayItem& item, std::span<const Vec2> pts,
                const ClipRegion& clip) {
  if (item.image_index >= source.images.size() || b.list.images.size() >= kMaxItemIndex) return;
  DisplayImage image = source.images[item.image_index];
  DisplayItem templ = item;
  templ.image_index = static_cast<std::uint32_t>(b.list.images.size());
  if (std::holds_alternative<KeepOutside>(clip)) {
    b.list.images.push_back(std::move(image));
    push_like(b, templ, ItemKind::Image, pts);
    if (b.list.items.empty() || b.list.items.back().image_index != templ.image_index) b.list.images.pop_back();
    return;
  }
  std::vector<Vec2> outline;
  ClipBounds box;
  if (const ClipBounds* r = rect_of(clip)) {
    outline = {{r->x0, r->y0}, {r->x1, r->y0}, {r->x1, r->y1}, {r->x0, r->y1}};
    box = *r;
  } else if (const BandedPolygon* poly = polygon_of(clip)) {
    outline = poly->ring();
    box = {poly->box_min().x, poly->box_min().y, poly->box_max().x, poly->box_max().y};
  } else {
    return;
  }
  constexpr double kInf = std::numeric_limits<double>::infinity();
  ClipBounds image_box{kInf, kInf, -kInf, -kInf};
  for (const Vec2& p : pts) {
    if (!finite_point(p)) continue;
    image_box = {std::min(image_box.x0, p.x), std::min(image_box.y0, p.y), std::max(image_box.x1, p.x),
                 std::max(image_box.y1, p.y)};
  }
  if (!image_box.valid() || !box.valid() || image_box.x1 < box.x0 || box.x1 < image_box.x0 ||
      image_box.y1 < box.y0 || box.y1 < image_box.y0)
    return;
  image.clip.push_back(std::move(outline));
  const Vec2 min_before = b.list.bounds_min, max_before = b.list.bounds_max;
  const std::size_t items_before = b.list.items.size();
  b.list.images.push_back(std::move(image));
  push_like(b, templ, ItemKind::Image, pts);
  if (b.list.items.size() == items_before) {
    b.list.images.pop_back();
    return;
  }
  b.list.bounds_min = min_before;
  b.list.bounds_max = max_before;
  const Vec2 lo{std::max(image_box.x0, box.x0), std::max(image_box.y0, box.y0)};
  const Vec2 hi{std::min(image_box.x1, box.x1), std::min(image_box.y1, box.y1)};
  for (const Vec2& p : {lo, hi}) {
    if (!finite_point(p)) continue;
    b.list.bounds_min = {std::min(b.list.bounds_min.x, p.x), std::min(b.list.bounds_min.y, p.y)};
    b.list.bounds_max = {std::max(b.list.bounds_max.x, p.x), std::max(b.list.bounds_max.y, p.y)};
  }
}

bool same_points(const DisplayList& a, const DisplayItem& ia, const DisplayList& b, const DisplayItem& ib) {
  const std::span<const Vec2> pa = item_points(a, ia), pb = item_points(b, ib);
  if (pa.size() != pb.size() || pa.size() != ia.count) return false;
  for (std::size_t i = 0; i < pa.size(); ++i)
    if (!(pa[i].x == pb[i].x && pa[i].y == pb[i].y)) return false;
  return true;
}

void merge(DisplayListBuilder& b, const DisplayList& sub, const ClipRegion& clip, bool side_tables) {
  for (const std::string& w : sub.warnings) b.list.warnings.push_back(w);
  std::unordered_map<std::uint32_t, const GlyphRecord*> glyphs;
  if (side_tables)
    for (const GlyphRecord& g : sub.glyphs)
      if (g.item < 0xFFFFFFFEu) glyphs[g.item] = &g;
  for (std::size_t i = 0; i < sub.items.size(); ++i) {
    const DisplayItem& item = sub.items[i];
    const std::size_t first_new = b.list.items.size();
    clip_display_item(b, sub, item, clip);
    const std::size_t end = b.list.items.size();
    if (!side_tables || end == first_new) continue;
    if (i < sub.item_layers.size()) {
      for (std::size_t j = first_new; j < end; ++j) {
        b.list.item_layers.resize(j, kNoLayer);
        b.list.item_layers.push_back(sub.item_layers[i]);
      }
    }
    if (i < sub.item_styles.size() && sub.item_styles[i] != ItemStyle{}) {
      for (std::size_t j = first_new; j < end; ++j) {
        b.list.item_styles.resize(j);
        b.list.item_styles.push_back(sub.item_styles[i]);
      }
    }
    if (end - first_new == 1 && first_new < kMaxItemIndex) {
      const auto g = glyphs.find(static_cast<std::uint32_t>(i));
      const DisplayItem& out = b.list.items[first_new];
      if (g != glyphs.end() && out.kind == item.kind && same_points(sub, item, b.list, out) &&
          (out.kind != ItemKind::InfiniteLine || out.one_sided == item.one_sided) &&
          (out.kind != ItemKind::Image || out.image_index == item.image_index)) {
        GlyphRecord copy = *g->second;
        copy.item = static_cast<std::uint32_t>(first_new);
        b.list.glyphs.push_back(std::move(copy));
      }
    }
  }
}

}  // namespace

void clip_display_item(DisplayListBuilder& b, const DisplayList& source, const DisplayItem& item, const ClipRegion& clip) {
  const std::span<const Vec2> pts = item_points(source, item);
  const ClipBounds* rect = rect_of(clip);
  const BandedPolygon* poly = polygon_of(clip);
  const bool inside = std::holds_alternative<KeepInside>(clip);
  if (!rect && !poly) return;
  switch (item.kind) {
    case ItemKind::Stroke:
      if (rect) push_stroke_runs(b, item, clip_polyline_to_rect(pts, *rect));
      else push_stroke_runs(b, item, inside ? polyline_inside_polygon(*poly, pts) : polyline_outside_polygon(*poly, pts));
      return;
    case ItemKind::Fill:
    case ItemKind::Mask: {
      const std::vector<Vec2> tris = rect ? clip_triangles_to_rect(pts, *rect)
                                          : inside ? triangles_inside_polygon(*poly, pts)
                                                   : triangles_outside_polygon(*poly, pts);
      push_like(b, item, item.kind, tris);
      return;
    }
    case ItemKind::Dot: {
      if (pts.empty()) return;
      const bool kept = rect ? rect->contains(pts[0]) : poly->contains(pts[0]) == inside;
      if (kept) push_like(b, item, ItemKind::Dot, pts.first(1));
      return;
    }
    case ItemKind::InfiniteLine: {
      if (pts.size() < 2) return;
      const bool ray = item.one_sided != 0;
      if (rect) {
        if (const auto seg = clip_infinite_line_to_rect(pts[0], pts[1], ray, *rect))
          push_stroke_runs(b, item, {{(*seg)[0], (*seg)[1]}});
      } else if (inside) {
        const ClipBounds box{poly->box_min().x, poly->box_min().y, poly->box_max().x, poly->box_max().y};
        if (const auto seg = clip_infinite_line_to_rect(pts[0], pts[1], ray, box))
          push_stroke_runs(b, item, polyline_inside_polygon(*poly, *seg));
      } else {
        push_stroke_runs(b, item, line_outside_polygon(*poly, pts[0], pts[1], ray));
      }
      return;
    }
    case ItemKind::Image:
      clip_image(b, source, item, pts, clip);
      return;
  }
}

void merge_clipped_sublist(DisplayListBuilder& b, const DisplayList& sub, const ClipRegion& clip) {
  merge(b, sub, clip, true);
}

void merge_clipped_items(DisplayListBuilder& b, const DisplayList& sub, const ClipRegion& clip) {
  merge(b, sub, clip, false);
}

}  // namespace ovik::render
