#include "doc/extents.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "doc/annoscale.hpp"
#include "doc/dimstyle.hpp"
#include "doc/entity/curves.hpp"
#include "doc/entity/queries.hpp"
#include "doc/entity/reference.hpp"
#include "doc/entity/transform.hpp"
#include "doc/insert_clip.hpp"
#include "doc/kinds/all.hpp"
#include "doc/table_layout.hpp"
#include "doc/tables.hpp"
#include "doc/visibility.hpp"
#include "geom/ellipse.hpp"
#include "geom/point_boxes.hpp"
#include "geom/polyline.hpp"
#include "geom/spline_measure.hpp"

namespace ovik::doc {
namespace {

using geom::Box2;

constexpr double kLargest = std::numeric_limits<double>::max();

// A size, count or sum that overflowed becomes the largest finite value of its sign, so that the
// boxes built on it stay finite; NaN stays NaN (and its points are then left out).
double saturate(double v) noexcept { return std::isinf(v) ? std::copysign(kLargest, v) : v; }

std::size_t char_count(std::string_view text) noexcept {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    (void)base::decode_utf8(text, pos);
    ++count;
  }
  return count;
}

std::array<Vec2, 4> box_corners(const Box2& b) noexcept {
  return {b.min, Vec2{b.max.x, b.min.y}, b.max, Vec2{b.min.x, b.max.y}};
}

// The rectangle x0..x1, y0..y1 turned by the rotation about the origin and moved to `at`.
Box2 placed_rect_box(Vec2 at, double x0, double x1, double y0, double y1, double rotation) noexcept {
  geom::Affine2 m;
  m.a = std::cos(rotation);
  m.b = std::sin(rotation);
  m.c = -m.b;
  m.d = m.a;
  m.e = at.x;
  m.f = at.y;
  return geom::box_of_points4(geom::transform_points4({Vec2{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, m));
}

// The box moved by the offset; a corner that leaves the finite range is dropped.
Box2 moved_box(const Box2& b, Vec2 offset) noexcept {
  if (!b.is_valid()) return {};
  Box2 out;
  out.add(b.min + offset);
  out.add(b.max + offset);
  return out;
}

// The box grown by g on every side, each coordinate kept finite.
Box2 grown_box(const Box2& b, double g) noexcept {
  if (!b.is_valid() || !(g > 0.0)) return b;
  g = saturate(g);
  Box2 out;
  out.min = {saturate(b.min.x - g), saturate(b.min.y - g)};
  out.max = {saturate(b.max.x + g), saturate(b.max.y + g)};
  return out;
}

// One computation's fixed arguments.
struct Measure {
  const Drawing& d;
  ExtentsCache& cache;
  bool off_layers;

  // A nested entity on a layer other than "0" that the drawing has, frozen or (unless off
  // layers count) off.
  bool hidden_by_layer(std::string_view layer) const {
    if (layer == "0") return false;
    const Layer* l = find_layer(d.layers, layer);
    return l && (l->frozen || (!l->on && !off_layers));
  }

  Box2 kind(const EntityKind& k, const EntityCommon& common, unsigned depth) const;
  Box2 insert(const Insert& r, unsigned depth) const;
  Box2 dimension(const Dimension& dim, unsigned depth) const;
  Box2 mleader(const MLeader& ml, unsigned depth) const;
  Box2 proxy(const EntityKind& k, const Unknown& u, unsigned depth) const;
};

// ---- exact geometry -------------------------------------------------------------------------

Box2 curve_box(const CurvePrimitive& c) {
  struct V {
    Box2 operator()(const prim::Segment& s) const { return geom::segment_extents(s.segment); }
    Box2 operator()(const prim::Circle& s) const {
      Box2 b;
      if (!std::isfinite(s.radius)) return b;
      const double r = std::fabs(s.radius);
      b.add({s.center.x - r, s.center.y - r});
      b.add({s.center.x + r, s.center.y + r});
      return b;
    }
    Box2 operator()(const prim::Ellipse& s) const {
      return geom::ellipse_extents(geom::EllipticArc{s.center, s.major, s.ratio, s.start, s.end});
    }
    Box2 operator()(const prim::Spline& s) const { return geom::spline_extents(s.spline); }
    Box2 operator()(const prim::Point& s) const { return geom::box_of_point(s.p); }
    Box2 operator()(const prim::InfiniteLine&) const { return {}; }
    Box2 operator()(const prim::Polygon& s) const { return geom::box_of_points(s.points); }
  };
  return std::visit(V{}, c);
}

Box2 curves_box(const EntityKind& k) {
  Box2 box;
  for (const auto& c : entity_curves(k)) box.unite(curve_box(c));
  return box;
}

// Half of a vertex width that counts: positive and finite.
double half_width(double w) noexcept { return w > 0.0 && std::isfinite(w) ? w / 2.0 : 0.0; }

// The outline of one widened arc segment, grown by its chord tolerance.
Box2 wide_arc_box(const geom::ArcSegment& seg, double w0, double w1) {
  const Vec2 c = seg.arc.center;
  const double r = seg.arc.radius;
  const double t = (r + std::max(w0, w1)) * 1e-4;
  std::vector<Vec2> points;
  geom::flatten_arc(seg.arc, t, points);
  const std::size_t m = points.size();
  const double divisor = m <= 1 ? 1.0 : static_cast<double>(m - 1);
  Box2 out;
  for (std::size_t k = 0; k < m; ++k) {
    double param = static_cast<double>(k) / divisor;
    if (!seg.ccw) param = 1.0 - param;
    const double w = w0 + (w1 - w0) * param;
    const Vec2 d = points[k] - c;
    const double len = d.length();
    const Vec2 u = len > 1e-9 ? d / len : Vec2{};
    out.add(c + u * (r + w));
    out.add(c + u * (r - w));
  }
  return grown_box(out, t);
}

Box2 polyline_box(const LwPolyline& pl) {
  Box2 box = geom::polyline_extents(geom::BulgePolyline{pl.vertices, pl.closed});
  const auto& v = pl.vertices;
  const std::size_t n = v.size();
  const std::size_t pieces = n == 0 ? 0 : (pl.closed ? n : n - 1);
  const bool constant = pl.const_width > 0.0 && std::isfinite(pl.const_width);
  for (std::size_t i = 0; i < pieces; ++i) {
    const double w0 = constant ? pl.const_width / 2.0 : half_width(v[i].start_width);
    const double w1 = constant ? pl.const_width / 2.0 : half_width(v[i].end_width);
    if (w0 == 0.0 && w1 == 0.0) continue;
    const Vec2 p0 = v[i].p;
    const Vec2 p1 = v[i + 1 == n ? 0 : i + 1].p;
    if (const auto arc = geom::bulge_arc(p0, p1, v[i].bulge)) {
      box.unite(wide_arc_box(*arc, w0, w1));
      continue;
    }
    const Vec2 d = p1 - p0;
    const double len = d.length();
    if (!(len > 1e-9)) continue;
    const Vec2 normal = Vec2{-d.y, d.x} / len;
    box.add(p0 + normal * w0);
    box.add(p0 - normal * w0);
    box.add(p1 + normal * w1);
    box.add(p1 - normal * w1);
  }
  return box;
}

Box2 image_box(const Image& im) {
  const Vec2 p = im.insert.xy();
  const Vec2 u = im.u.xy() * im.size.x;
  const Vec2 v = im.v.xy() * im.size.y;
  return geom::box_of_points4({p, p + u, p + v, p + u + v});
}

// The grid of a table that is shown in one piece: it grows right and down from its insertion
// point; a sum that is not a number leaves its axis at the insertion point.
Box2 table_box(const Table& t) {
  if (table_breaks_in_force(t)) return table_break_extents(t);
  double w = 0.0, h = 0.0;
  for (const double x : t.colWidths) w += x;
  for (const double y : t.rowHeights) h += y;
  const Vec2 at = t.insert.xy();
  const double x1 = std::isnan(w) ? at.x : saturate(at.x + saturate(w));
  const double y1 = std::isnan(h) ? at.y : saturate(at.y - saturate(h));
  Box2 box;
  box.add(at);
  box.add({x1, y1});
  return box;
}

// ---- texts ------------------------------------------------------------------------------

Box2 text_box(const Text& t, std::size_t chars, double rotation) {
  const bool aligned_or_fit = t.halign == HAlign::Aligned || t.halign == HAlign::Fit;
  const bool left_baseline = t.halign == HAlign::Left && t.valign == VAlign::Baseline;
  const Vec2 at = (left_baseline || aligned_or_fit || !t.alignPt) ? t.insert.xy() : t.alignPt->xy();
  const double h = t.height;
  const double w = saturate(std::fmax(std::fabs(t.widthFactor), 0.01) * 0.9 * h *
                            static_cast<double>(std::max<std::size_t>(chars, 1)));
  double dx = 0.0;
  if (t.halign == HAlign::Center || t.halign == HAlign::Middle) dx = -w / 2.0;
  else if (t.halign == HAlign::Right) dx = -w;
  double dy = 0.0;
  if (t.halign == HAlign::Middle) {
    dy = -h / 2.0;
  } else {
    switch (t.valign) {
      case VAlign::Baseline: dy = 0.0; break;
      case VAlign::Bottom: dy = h / 3.0; break;
      case VAlign::Middle: dy = -h / 2.0; break;
      case VAlign::Top: dy = -h; break;
    }
  }
  return placed_rect_box(at, dx, saturate(dx + w), dy, saturate(dy + h), rotation);
}

Box2 mtext_box(const MText& m, double rotation) {
  std::size_t lines = 0, widest = 0;
  std::string_view rest = m.contents;
  while (true) {
    const std::size_t cut = rest.find("\\P");
    ++lines;
    widest = std::max(widest, char_count(rest.substr(0, cut)));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 2);
  }
  const double h = m.height;
  const double r = m.width;
  double height = saturate(static_cast<double>(lines) * h * 1.66);
  const double estimated = saturate(0.8 * h * static_cast<double>(widest));
  double width = r > 0.0 && (r < estimated || std::isnan(estimated)) ? r : estimated;
  if (r > 0.0 && m.columns) {
    const double count = std::max<double>(m.columns->count, 1.0);
    width = saturate(saturate(count * r) + (count - 1.0) * std::fmax(m.columns->gutter, 0.0));
    double tallest = m.columns->height;
    for (const double x : m.columns->heights) tallest = std::fmax(tallest, x);
    if (tallest > 0.0) height = saturate(tallest);
  }
  double dx = 0.0, top = 0.0;
  switch (m.attach) {
    case 2: case 5: case 8: dx = -width / 2.0; break;
    case 3: case 6: case 9: dx = -width; break;
    default: break;
  }
  if (m.attach >= 4 && m.attach <= 6) top = height / 2.0;
  else if (m.attach >= 7 && m.attach <= 9) top = height;
  return placed_rect_box(m.insert.xy(), dx, saturate(dx + width), saturate(top - height), top, rotation);
}

// ---- dimensions ---------------------------------------------------------------------------

std::optional<double> finite_header_real(const Drawing& d, std::string_view name) {
  const HeaderValue* v = header_var(d.header, name);
  if (!v) return std::nullopt;
  const auto r = header_value_as_real(*v);
  return r && std::isfinite(*r) ? r : std::nullopt;
}

// A dimension override read as a number: a flag as 1 or 0, a text trimmed and read as a finite
// real.
std::optional<double> override_number(const DimOverrideValue& v) {
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* x = std::get_if<double>(&v)) return *x;
  const auto r = base::parse_real_text(base::trim(std::get<std::string>(v)));
  return r && std::isfinite(*r) ? r : std::nullopt;
}

// The text height and scale of the style with the dimension's own overrides: of the keys naming
// one field the last in byte order counts, and it is ignored when it is out of range (a height
// must be above 0, a scale not below 0).
void apply_size_overrides(const Dimension& dim, double& text_height, double& scale) {
  const DimOverrideValue* height = nullptr;
  const DimOverrideValue* overall = nullptr;
  for (const auto& [key, value] : dim.overrides) {
    const auto field = dimvar_style_field(key);
    if (field == "textHeight") height = &value;
    else if (field == "scale") overall = &value;
  }
  if (height)
    if (const auto v = override_number(*height); v && *v > 0.0) text_height = *v;
  if (overall)
    if (const auto v = override_number(*overall); v && *v >= 0.0) scale = *v;
}

// How far a dimension's box reaches beyond its definition points, before the factor 2.5.
double dimension_margin(const Drawing& d, const Dimension& dim) {
  const std::optional<double> dimscale = finite_header_real(d, "DIMSCALE");
  const DimStyle* style = find_dim_style(d.dim_styles, dim.style);
  if (!style) return dimscale ? 0.18 * std::max(*dimscale, 1e-9) : 0.18;
  double text_height = style->textHeight;
  double scale = style->scale;
  apply_size_overrides(dim, text_height, scale);
  double overall = 1.0;
  if (scale > 0.0 && std::isfinite(scale)) overall = scale;
  else if (dimscale && *dimscale > 0.0) overall = *dimscale;
  return text_height * overall;
}

Box2 dimension_points_box(const Dimension& dim) {
  Box2 box;
  const auto add = [&box](const Vec3& p) { box.add(p.xy()); };
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, DimOrdinate>) {
          add(dim.p13);
          add(dim.p14);
        } else if constexpr (std::is_same_v<K, DimDiameter> || std::is_same_v<K, DimRadius>) {
          add(dim.defpt);
          add(dim.p15);
        } else {
          add(dim.defpt);
          add(dim.p13);
          add(dim.p14);
          if constexpr (std::is_same_v<K, DimAngular> || std::is_same_v<K, DimAngular3P>) add(dim.p15);
          if constexpr (std::is_same_v<K, DimAngular>) add(dim.p16);
        }
      },
      dim.kind);
  if (dim.userTextPos) add(dim.textMid);
  return box;
}

// ---- the kinds ----------------------------------------------------------------------------

Box2 Measure::insert(const Insert& r, unsigned depth) const {
  if (depth >= kMaxExtentsDepth) return {};
  Box2 box;
  const Block* block = drawing_find_block(d, r.block);
  const BlockExtents* contents = block ? &block_contents_extents(d, *block, depth, cache, off_layers) : nullptr;
  if (block) {
    Box2 inner = contents->contents;
    for (const ConstantAttribExtents& c : contents->constant_attribs) {
      const bool carried = std::ranges::any_of(r.attribs, [&](const Attrib& a) { return names_equal_ignore_case(a.tag, c.tag); });
      if (!carried) inner.unite(c.box);
    }
    const geom::Affine2 m = block_ref_transform(r, block->base.xy());
    if (inner.is_valid()) box = geom::box_of_points4(geom::transform_points4(box_corners(inner), m));
    if (r.clip && r.clip->enabled && !r.clip->inverted && box.is_valid()) {
      const std::vector<Vec2> polygon = clip_boundary_points(*r.clip);
      if (polygon.size() > 2) box = geom::box_of_transformed_points(polygon, m);
    }
  }
  if ((r.cols >= 2 || r.rows >= 2) && box.is_valid()) {
    const auto steps = [](std::uint32_t count) {
      return count == 0 ? 0.0 : static_cast<double>(std::min(count, kMaxExtentsGridCount) - 1);
    };
    const double along = saturate(steps(r.cols) * r.colSpacing);
    const double across = saturate(steps(r.rows) * r.rowSpacing);
    const double c = std::cos(r.rotation), s = std::sin(r.rotation);
    const Vec2 col{along * c, along * s};
    const Vec2 row{-across * s, across * c};
    const Box2 one = box;
    box.unite(moved_box(one, col));
    box.unite(moved_box(one, row));
    box.unite(moved_box(one, col + row));
  }
  for (const Attrib& a : r.attribs) {
    if (a.invisible) continue;
    std::string_view layer = "0";
    if (a.props.layer) {
      layer = *a.props.layer;
    } else if (contents) {
      if (const auto def = contents->attdefs.find(a.tag); def != contents->attdefs.end()) layer = def->second->common.layer;
    }
    if (hidden_by_layer(layer)) continue;
    if (const auto m = effective_attrib_multiline(a)) box.unite(mtext_box(*m, m->rotation));
    else box.unite(text_box(a.text, char_count(a.text.value), a.text.rotation));
  }
  return box;
}

Box2 Measure::dimension(const Dimension& dim, unsigned depth) const {
  Box2 box = grown_box(dimension_points_box(dim), 2.5 * dimension_margin(d, dim));
  if (dim.block && depth < kMaxExtentsDepth) {
    if (const Block* block = drawing_find_block(d, *dim.block)) {
      const Box2& inner = block_contents_extents(d, *block, depth, cache, off_layers).contents;
      const Vec2 at = dim.insertionPoint.xy();
      box.unite(at.x == 0.0 && at.y == 0.0 ? inner : moved_box(inner, at));
    }
  }
  return box;
}

Box2 Measure::mleader(const MLeader& ml, unsigned depth) const {
  Box2 box = box_of_mleader_points(ml.roots);
  if (ml.text) {
    box.add(ml.text->insert.xy());
    if (!is_blank_text(ml.text->contents)) box.unite(mtext_box(*ml.text, ml.text->rotation));
  }
  for (const Insert& content : ml.blocks) box.unite(insert(content, depth));
  return box;
}

Box2 Measure::proxy(const EntityKind& k, const Unknown& u, unsigned depth) const {
  if (!u.graphics.empty()) {
    if (depth >= kMaxExtentsDepth) return {};
    Box2 box;
    for (const Entity& g : u.graphics) {
      if (kind_if<AttDef>(g.kind) || !g.common.visible || hidden_by_layer(g.common.layer)) continue;
      box.unite(kind(g.kind, g.common, depth + 1));
    }
    return box;
  }
  if (is_ole2frame(u.dxf_type)) {
    const auto outline = ole_frame_outline(u.tags);
    return outline ? geom::box_of_points5(*outline) : Box2{};
  }
  return curves_box(k);
}

Box2 Measure::kind(const EntityKind& k, const EntityCommon& common, unsigned depth) const {
  switch (k.index()) {
    case KindIndex::LwPolyline: return polyline_box(*kind_if<LwPolyline>(k));
    case KindIndex::Text: {
      const Text& t = *kind_if<Text>(k);
      if (is_blank_text(t.value)) return {};
      return text_box(t, char_count(t.value), annopo_xdata_value(common) ? 0.0 : t.rotation);
    }
    case KindIndex::MText: {
      const MText& m = *kind_if<MText>(k);
      if (is_blank_text(m.contents)) return {};
      return mtext_box(m, annopo_xdata_value(common) ? 0.0 : m.rotation);
    }
    case KindIndex::AttDef: {
      const AttDef& a = *kind_if<AttDef>(k);
      return text_box(a.text, char_count(a.tag), a.text.rotation);
    }
    case KindIndex::Insert: return insert(*kind_if<Insert>(k), depth);
    case KindIndex::Dimension: return dimension(*kind_if<Dimension>(k), depth);
    case KindIndex::MLeader: return mleader(*kind_if<MLeader>(k), depth);
    case KindIndex::Image: return image_box(*kind_if<Image>(k));
    case KindIndex::Table: return table_box(*kind_if<Table>(k));
    case KindIndex::Unknown: return proxy(k, *kind_if<Unknown>(k), depth);
    default: return curves_box(k);
  }
}

// ---- annotative display ----------------------------------------------------------------

bool extents_annotative_kind(const EntityKind& k) {
  switch (k.index()) {
    case KindIndex::Text:
    case KindIndex::MText:
    case KindIndex::Insert:
    case KindIndex::Dimension:
    case KindIndex::MLeader:
    case KindIndex::Hatch: return true;
    default: return false;
  }
}

// The display factor of an annotative entity, none for an entity that is not annotative, or
// NaN when it is hidden at the current scale.
std::optional<double> extents_anno_factor(const Drawing& d, const Entity& e) {
  if (e.common.annoScales().empty() || !extents_annotative_kind(e.kind)) return std::nullopt;
  if (const auto space = entity_space(d, e.handle); space && !space->is_model()) return 1.0;
  const double c = current_anno_factor(d);
  for (const auto& s : e.common.annoScales())
    if (anno_factor_matches(s, c)) return c;
  if (!annotations_all_visible(d)) return std::nan("");
  return anno_factor(e.common.annoScales().front());
}

// The displacement recorded for the scale in use at factor f.
Vec2 extents_anno_offset(const EntityCommon& c, double f) {
  if (!(std::isfinite(f) && f > 0.0)) f = 1.0;
  const AnnoScale* chosen = anno_scale_with_factor(c, f);
  return anno_offset_at(c, (chosen ? chosen : &c.annoScales().front())->name);
}

}  // namespace

// ---- public entry points -------------------------------------------------------------------

geom::Box2 text_extents_estimate(const Text& text, std::size_t chars) { return text_box(text, chars, text.rotation); }

geom::Box2 mtext_extents_estimate(const MText& text) { return mtext_box(text, text.rotation); }

bool is_blank_text(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, 2, "\\~") == 0) {
      pos += 2;
      continue;
    }
    if (!base::is_unicode_space(base::decode_utf8(text, pos))) return false;
  }
  return true;
}

bool annopo_xdata_value(const EntityCommon& common) {
  bool in_app = false;
  for (const DxfGroup& g : common.xdata()) {
    if (g.code == 1001) {
      in_app = base::iequals_ascii(base::trim(g.value), "AcadAnnoPO");
      continue;
    }
    if (in_app && g.code == 1070) {
      const auto v = base::parse_int_text(base::trim(g.value));
      return v && *v != 0;
    }
  }
  return false;
}

geom::Box2 box_of_loop_vertices(std::span<const BoundaryLoop> loops) {
  Box2 box;
  for (const BoundaryLoop& loop : loops)
    for (const geom::BulgeVertex& v : loop.vertices) box.add(v.p);
  return box;
}

geom::Box2 box_of_mleader_points(std::span<const MLeaderRoot> roots) {
  Box2 box;
  for (const MLeaderRoot& root : roots)
    for (const auto& line : root.leaders)
      for (const Vec3& p : line) box.add(p.xy());
  for (const MLeaderRoot& root : roots) box.add(root.landing.xy());
  return box;
}

geom::Box2 entity_extents_by_kind(const Drawing& d, const Entity& e, unsigned depth, ExtentsCache& cache,
                                  bool include_off_layers) {
  return Measure{d, cache, include_off_layers}.kind(e.kind, e.common, depth);
}

const BlockExtents& block_contents_extents(const Drawing& d, const Block& block, unsigned depth, ExtentsCache& cache,
                                           bool include_off_layers) {
  if (const auto it = cache.find(std::pair<std::string_view, unsigned>{block.name, depth}); it != cache.end())
    return it->second;
  const Measure measure{d, cache, include_off_layers};
  const std::int64_t attmode = header_int(d.header, "ATTMODE", 1);
  BlockExtents out;
  for (const Entity& e : block.entities) {
    if (const AttDef* def = kind_if<AttDef>(e.kind)) {
      const bool shown = attmode != 0 && def->constant && (!def->invisible || attmode == 2) && e.common.visible &&
                         !measure.hidden_by_layer(e.common.layer);
      if (!shown) continue;
      Box2 box;
      if (!is_blank_text(def->text.value)) {
        const bool unturned = annopo_xdata_value(e.common);
        if (const auto m = effective_attrib_multiline(*def)) box = mtext_box(*m, unturned ? 0.0 : m->rotation);
        else box = text_box(def->text, char_count(def->text.value), unturned ? 0.0 : def->text.rotation);
      }
      out.constant_attribs.push_back({def->tag, box});
      continue;
    }
    if (!e.common.visible || measure.hidden_by_layer(e.common.layer)) continue;
    out.contents.unite(measure.kind(e.kind, e.common, depth + 1));
  }
  out.attdefs = block_attdefs(block.entities);
  return cache.emplace(std::pair<std::string, unsigned>{block.name, depth}, std::move(out)).first->second;
}

// The factor of the current annotation scale (CANNOSCALE, "1:1" when unset), 1 when the scale
// is not in the drawing's list.
double current_anno_factor(const Drawing& d) { return anno_factor(current_anno_scale(d)); }

bool annotations_all_visible(const Drawing& d) {
  const HeaderValue* v = header_var(d.header, "ANNOALLVISIBLE");
  if (!v) return true;
  const auto n = header_value_as_int(*v);
  return !(n && *n == 0);
}

geom::Box2 entity_extents(const Drawing& d, const Entity& e, unsigned depth, bool include_off_layers,
                          ExtentsCache& cache) {
  if (depth == 0) {
    if (const auto f = extents_anno_factor(d, e)) {
      if (std::isnan(*f)) return {};
      const Vec2 off = extents_anno_offset(e.common, *f);
      if (off.x != 0.0 || off.y != 0.0 || std::isnan(off.x) || std::isnan(off.y)) {
        EntityKind shown = e.kind;
        transform_entity_2d(shown, geom::Affine2::translation(off));
        return Measure{d, cache, include_off_layers}.kind(shown, e.common, depth);
      }
    }
  }
  return entity_extents_by_kind(d, e, depth, cache, include_off_layers);
}

geom::Box2 entity_extents_plain(const Drawing& d, const Entity& e, unsigned depth) {
  ExtentsCache cache;
  return entity_extents(d, e, depth, false, cache);
}

namespace {

// The layer of the entity before this one, for the next with the same name: a space's entities
// mostly come in runs on one layer, and a name is one interned text.
struct LayerMemo {
  const std::string* name = nullptr;
  const Layer* layer = nullptr;
};

// Adds the box of an entity that counts for the extents of its space: visible, not on a frozen
// layer, not hidden.
void unite_counted_extents(const Drawing& d, const Entity& e, ExtentsCache& cache, geom::Box2& total, LayerMemo& memo) {
  if (!e.common.visible) return;
  const std::string* name = &e.common.layer.str();
  if (name != memo.name) memo = LayerMemo{name, find_layer(d.layers, e.common.layer)};
  if (memo.layer && memo.layer->frozen) return;
  if (is_hidden_handle(d, e.handle)) return;
  const geom::Box2 box = entity_extents(d, e, 0, true, cache);
  if (!box.is_valid()) return;
  total.unite(box);
}

}  // namespace

geom::Box2 space_extents(const Drawing& d, const SpaceRef& space) {
  const EntityStore* store = space_store(d, space);
  if (!store) return {};
  // The runs are measured on all cores and united in order; a union of bounds does not depend on
  // how the entities are grouped, so the box is that of one pass bit for bit. Each run keeps its
  // own cache of block contents.
  const std::vector<ChunkRun> runs = store_chunk_runs(*store);
  std::vector<geom::Box2> boxes(runs.size());
  for_each_chunk_run(runs, [&](std::size_t i, ChunkRun run) {
    ExtentsCache cache;
    LayerMemo memo;
    for (const auto& chunk : run)
      for (const auto& e : chunk->entities()) unite_counted_extents(d, *e, cache, boxes[i], memo);
  });
  geom::Box2 total;
  for (const geom::Box2& box : boxes) total.unite(box);
  return total;
}

bool is_ole2frame(std::string_view dxf_type) { return dxf_type.size() == 9 && base::iequals_ascii(dxf_type, "OLE2FRAME"); }

std::optional<std::array<geom::Vec2, 2>> ole_frame_corners(std::span<const DxfGroup> groups) {
  std::optional<double> x10, y20, x11, y21;
  bool in_block = false;
  for (const auto& g : groups) {
    if (g.code == 102) {
      if (in_block) in_block = false;
      else if (g.value.starts_with("{")) in_block = true;
      continue;
    }
    if (in_block) continue;
    std::optional<double>* slot = g.code == 10 ? &x10 : g.code == 20 ? &y20 : g.code == 11 ? &x11 : g.code == 21 ? &y21 : nullptr;
    if (!slot || *slot) continue;
    const auto v = base::parse_real_text(base::trim(g.value));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    *slot = *v;
    if (x10 && y20 && x11 && y21) return std::array<geom::Vec2, 2>{geom::Vec2{*x10, *y20}, geom::Vec2{*x11, *y21}};
  }
  return std::nullopt;
}

std::optional<std::array<geom::Vec2, 5>> ole_frame_outline(std::span<const DxfGroup> groups) {
  const auto c = ole_frame_corners(groups);
  if (!c) return std::nullopt;
  const auto [a, b] = *c;
  return std::array<geom::Vec2, 5>{a, geom::Vec2{b.x, a.y}, b, geom::Vec2{a.x, b.y}, a};
}

TextWidthEstimate estimate_text_width(std::string_view text, double height) {
  const std::size_t count = char_count(text);
  return {static_cast<double>(count) * 0.9 * height, count};
}

}  // namespace ovik::doc
