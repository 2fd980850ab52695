#include "doc/extents.hpp"

#include <cmath>

#include "base/real_text.hpp"
#include "base/strings.hpp"
#include "doc/annoscale.hpp"
#include "doc/entity/curves.hpp"
#include "doc/entity/transform.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/tables.hpp"
#include "doc/visibility.hpp"
#include "geom/ellipse.hpp"
#include "geom/polyline.hpp"
#include "geom/spline_measure.hpp"

namespace ovik::doc {
namespace {

// ---- the box of one entity's kind data ---------------------------------------------------
//
// Measured on the entity's curves: exact for the geometric kinds; annotation kinds give their
// reference points, infinite lines nothing; an OLE frame kept as a record gives its corners.
// Block references are not entered and text is not sized here.

geom::Box2 extents_curve_box(const CurvePrimitive& c) {
  struct V {
    geom::Box2 operator()(const prim::Segment& s) const { return geom::segment_extents(s.segment); }
    geom::Box2 operator()(const prim::Circle& s) const {
      geom::Box2 b;
      if (!std::isfinite(s.radius)) return b;
      const double r = std::fabs(s.radius);
      b.add({s.center.x - r, s.center.y - r});
      b.add({s.center.x + r, s.center.y + r});
      return b;
    }
    geom::Box2 operator()(const prim::Ellipse& s) const {
      return geom::ellipse_extents(geom::EllipticArc{s.center, s.major, s.ratio, s.start, s.end});
    }
    geom::Box2 operator()(const prim::Spline& s) const { return geom::spline_extents(s.spline); }
    geom::Box2 operator()(const prim::Point& s) const {
      geom::Box2 b;
      b.add(s.p);
      return b;
    }
    geom::Box2 operator()(const prim::InfiniteLine&) const { return {}; }
    geom::Box2 operator()(const prim::Polygon& s) const {
      geom::Box2 b;
      for (const auto p : s.points) b.add(p);
      return b;
    }
  };
  return std::visit(V{}, c);
}

geom::Box2 extents_kind_box(const EntityKind& kind) {
  geom::Box2 box;
  if (const auto* u = kind_if<Unknown>(kind); u && is_ole2frame(u->dxf_type)) {
    if (const auto corners = ole_frame_corners(u->tags)) {
      box.add((*corners)[0]);
      box.add((*corners)[1]);
    }
  }
  for (const auto& c : entity_curves(kind)) box.unite(extents_curve_box(c));
  return box;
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
  (void)include_off_layers;
  (void)cache;
  if (depth == 0) {
    if (const auto f = extents_anno_factor(d, e)) {
      if (std::isnan(*f)) return {};
      const Vec2 off = extents_anno_offset(e.common, *f);
      if (off.x != 0.0 || off.y != 0.0 || std::isnan(off.x) || std::isnan(off.y)) {
        EntityKind shown = e.kind;
        transform_entity_2d(shown, geom::Affine2::translation(off));
        return extents_kind_box(shown);
      }
    }
  }
  return extents_kind_box(e.kind);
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
  // how the entities are grouped, so the box is that of one pass bit for bit.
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
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    (void)base::decode_utf8(text, pos);
    ++count;
  }
  return {static_cast<double>(count) * 0.9 * height, count};
}

}  // namespace ovik::doc
