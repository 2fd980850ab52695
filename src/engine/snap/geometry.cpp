#include "engine/snap/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "base/numeric.hpp"
#include "doc/entity/nested_grips.hpp"
#include "doc/kinds/all.hpp"
#include "doc/visibility.hpp"
#include "engine/select/area.hpp"
#include "engine/select/extents.hpp"
#include "engine/select/selectable.hpp"
#include "geom/ellipse.hpp"
#include "geom/ellipse_search.hpp"
#include "geom/spline_measure.hpp"

namespace ovik::engine {

namespace {

using geom::Affine2;
using geom::Box2;
using geom::Vec2;
namespace prim = doc::prim;

constexpr double kSnapFullTurnLimit = 6.283185307180586;  // 2π + 1e-12
constexpr std::array<double, 4> kQuadrantAngles{0.0, 1.5707963267948966, 3.141592653589793, 4.71238898038469};

struct GatherContext {
  SnapGeometry out;
  double r = 0.0;
  Box2 aperture;
  std::uint32_t modes = 0;
  std::size_t budget = kSnapBlockVisitBudget;
  // Curves all objects may still yield, and points the geometric centres may still flatten: a
  // crafted block of huge objects referenced many times cannot make one pick take long.
  std::size_t curve_budget = kSnapCurveBudget;
  std::size_t flatten_budget = geom::kDefaultFlattenBudget;
  const doc::Drawing* drawing = nullptr;
  std::span<const std::string> excluded;

  Vec2 cursor;

  bool wants(std::uint32_t mode) const noexcept { return (modes & mode) != 0; }
  void add(std::uint32_t mode, Vec2 p) { out.candidates.push_back({mode, p, std::nullopt}); }
  void add_centre(Vec2 c, std::optional<Vec2> reach) { out.candidates.push_back({kSnapCenter, c, reach}); }
};

Vec2 snap_geom_on_circle(Vec2 c, double r, double angle) noexcept {
  return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

Vec2 snap_geom_midpoint(Vec2 a, Vec2 b) noexcept { return {base::midpoint(a.x, b.x), base::midpoint(a.y, b.y)}; }

geom::EllipticArc snap_geom_elliptic(const prim::Ellipse& e) {
  return geom::EllipticArc{e.center, e.major, e.ratio, e.start, e.end};
}

Vec2 snap_geom_ellipse_point(const prim::Ellipse& e, double t) noexcept {
  const Vec2 minor = Vec2{-e.major.y, e.major.x} * e.ratio;
  return e.center + e.major * std::cos(t) + minor * std::sin(t);
}

bool snap_geom_proper_arc(double sweep) noexcept {
  return sweep > 1e-9 && sweep < geom::kTwoPi && std::fabs(sweep - geom::kTwoPi) > 1e-9;
}

// Start and end of a valid spline at its domain ends; its first control point otherwise.
std::pair<Vec2, Vec2> snap_geom_spline_ends(const geom::Spline& s) {
  if (geom::spline_is_valid(s)) {
    const double lo = s.knots[s.degree];
    const double hi = s.knots[s.control.size()];
    return {geom::spline_point_clamped(s, lo, lo, hi), geom::spline_point_clamped(s, hi, lo, hi)};
  }
  const Vec2 first = s.control.empty() ? Vec2{} : s.control.front();
  return {first, first};
}

// Adds the snap points of one curve of an object of kind `kind`, then the curve itself.
void curve_snap_points(GatherContext& ctx, doc::KindIndex kind, SnapCurve curve) {
  if (const auto* seg = std::get_if<prim::Segment>(&curve)) {
    if (const auto* line = std::get_if<geom::LineSegment>(&seg->segment)) {
      if (ctx.wants(kSnapEndpoint)) {
        ctx.add(kSnapEndpoint, line->start);
        ctx.add(kSnapEndpoint, line->end);
      }
      if (ctx.wants(kSnapMidpoint)) ctx.add(kSnapMidpoint, snap_geom_midpoint(line->start, line->end));
    } else {
      const auto& as = std::get<geom::ArcSegment>(seg->segment);
      const geom::CircularArc& a = as.arc;
      const double sweep = snap_sweep(a.start_angle, a.end_angle);
      if (ctx.wants(kSnapEndpoint)) {
        const Vec2 p0 = snap_geom_on_circle(a.center, a.radius, a.start_angle);
        const Vec2 p1 = snap_geom_on_circle(a.center, a.radius, a.end_angle);
        ctx.add(kSnapEndpoint, as.ccw ? p0 : p1);
        ctx.add(kSnapEndpoint, as.ccw ? p1 : p0);
      }
      if (ctx.wants(kSnapMidpoint)) {
        const double mid = sweep <= 1e-9 ? a.start_angle + geom::kPi : a.start_angle + sweep / 2;
        ctx.add(kSnapMidpoint, snap_geom_on_circle(a.center, a.radius, mid));
      }
      if (ctx.wants(kSnapCenter)) {
        const geom::CircularArc norm{a.center, std::fabs(a.radius), geom::normalize_angle(a.start_angle),
                                     geom::normalize_angle(a.end_angle)};
        ctx.add_centre(a.center, geom::nearest_point_on_arc(norm, ctx.cursor));
      }
      if (ctx.wants(kSnapQuadrant)) {
        for (const double q : kQuadrantAngles)
          if (angle_on_sweep(q, a.start_angle, sweep)) ctx.add(kSnapQuadrant, snap_geom_on_circle(a.center, a.radius, q));
      }
    }
  } else if (const auto* c = std::get_if<prim::Circle>(&curve)) {
    if (ctx.wants(kSnapCenter)) ctx.add_centre(c->center, geom::circle_point_toward(geom::Circle2{c->center, std::fabs(c->radius)}, ctx.cursor));
    if (ctx.wants(kSnapQuadrant)) {
      for (const double q : kQuadrantAngles) ctx.add(kSnapQuadrant, snap_geom_on_circle(c->center, c->radius, q));
    }
  } else if (const auto* e = std::get_if<prim::Ellipse>(&curve)) {
    const double sweep = snap_sweep(e->start, e->end);
    if (ctx.wants(kSnapEndpoint) && snap_geom_proper_arc(sweep)) {
      ctx.add(kSnapEndpoint, snap_geom_ellipse_point(*e, e->start));
      ctx.add(kSnapEndpoint, snap_geom_ellipse_point(*e, e->end));
    }
    if (ctx.wants(kSnapMidpoint)) {
      if (const auto m = ellipse_midpoint(*e)) ctx.add(kSnapMidpoint, *m);
    }
    if (ctx.wants(kSnapCenter)) ctx.add_centre(e->center, geom::ellipse_nearest_point(snap_geom_elliptic(*e), ctx.cursor));
    if (ctx.wants(kSnapQuadrant)) {
      for (const double q : kQuadrantAngles)
        if (angle_on_sweep(q, e->start, sweep)) ctx.add(kSnapQuadrant, snap_geom_ellipse_point(*e, q));
    }
  } else if (const auto* s = std::get_if<prim::Spline>(&curve)) {
    if (ctx.wants(kSnapEndpoint) && !s->spline.closed) {
      const auto [first, last] = snap_geom_spline_ends(s->spline);
      ctx.add(kSnapEndpoint, first);
      ctx.add(kSnapEndpoint, last);
    }
    if (ctx.wants(kSnapMidpoint)) {
      if (const auto m = spline_midpoint(s->spline)) ctx.add(kSnapMidpoint, *m);
    }
  } else if (const auto* p = std::get_if<prim::Point>(&curve)) {
    if (ctx.wants(kSnapNode) && kind == doc::KindIndex::Point) ctx.add(kSnapNode, p->p);
  } else if (const auto* l = std::get_if<prim::InfiniteLine>(&curve)) {
    if (ctx.wants(kSnapEndpoint) && kind == doc::KindIndex::Ray) ctx.add(kSnapEndpoint, l->base);
  }
  ctx.out.curves.push_back(std::move(curve));
}

// The centroid of a closed run of points; none when its area is (nearly) zero.
std::optional<Vec2> snap_geom_centroid(std::span<const Vec2> pts) {
  if (pts.size() < 3) return std::nullopt;
  double a2 = 0.0;
  Vec2 sum{};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Vec2 p = pts[i];
    const Vec2 q = pts[(i + 1) % pts.size()];
    const double cross = p.x * q.y - p.y * q.x;
    a2 += cross;
    sum = sum + (p + q) * cross;
  }
  if (!(std::fabs(a2) >= 1e-12)) return std::nullopt;
  return sum / (3.0 * a2);
}

void entity_snap_geometry(GatherContext& ctx, const doc::Entity& e, const Affine2* t) {
  const doc::KindIndex kind = doc::kind_index(e.kind);
  if (kind == doc::KindIndex::Hatch && !ctx.wants(kSnapHatch)) return;
  auto place = [&](Vec2 p) { return t ? t->apply(p) : p; };
  if (ctx.wants(kSnapEndpoint)) {
    if (const auto* sd = doc::kind_if<doc::Solid>(e.kind)) {
      for (const geom::Vec3& c : sd->corners) ctx.add(kSnapEndpoint, place(c.xy()));
    } else if (const auto* tr = doc::kind_if<doc::Trace>(e.kind)) {
      for (const geom::Vec3& c : tr->corners) ctx.add(kSnapEndpoint, place(c.xy()));
    }
  }
  std::vector<SnapCurve> curves = doc::entity_curves(e.kind);
  if (t) {
    // Objects of blocks: their curves are counted, and the descent ends once they are used up.
    if (curves.size() > ctx.curve_budget) {
      ctx.curve_budget = 0;
      ctx.budget = 0;
      return;
    }
    ctx.curve_budget -= curves.size();
  }
  for (SnapCurve& c : curves) {
    if (!t) {
      curve_snap_points(ctx, kind, std::move(c));
      continue;
    }
    SnapCurve mapped = map_snap_curve(c, *t);
    if (snap_curve_meets_box(mapped, ctx.aperture, ctx.r)) curve_snap_points(ctx, kind, std::move(mapped));
  }
  if (ctx.wants(kSnapGeometricCenter)) {
    std::vector<Vec2> pts;
    if (const auto* pl = doc::kind_if<doc::LwPolyline>(e.kind); pl && pl->closed) {
      pts = geom::flatten_polyline({pl->vertices, true}, ctx.r / 10, ctx.flatten_budget);
      if (pts.size() >= 2 && pts.back() == pts.front()) pts.pop_back();
    } else if (const auto* sp = doc::kind_if<doc::Spline>(e.kind); sp && sp->closed) {
      pts = geom::flatten_spline(*sp, 0.001);
    }
    if (const auto c = snap_geom_centroid(pts)) ctx.add(kSnapGeometricCenter, place(*c));
  }
}

// Whether an object of a block is shown with the reference.
bool block_object_shows(const GatherContext& ctx, const doc::Entity& e) {
  if (!e.common.visible) return false;
  if (e.common.layer == "0") return true;
  if (const doc::Layer* l = doc::drawing_find_layer(*ctx.drawing, e.common.layer); l && (!l->on || l->frozen))
    return false;
  if (doc::is_hidden_handle(*ctx.drawing, e.handle)) return false;
  return !is_on_excluded_layer(ctx.excluded, e);
}

// A reference standing for a dimension's block: the block at its base point moved by the
// dimension's insertion offset.
doc::Insert snap_geom_dimension_reference(const doc::Block& block, const doc::Dimension& dim) {
  doc::Insert ref;
  ref.block = block.name;
  ref.insert = block.base + dim.insertionPoint;
  return ref;
}

void block_snap_geometry(GatherContext& ctx, const doc::Insert& ref, const Affine2& outer, unsigned depth) {
  if (depth >= kSnapBlockDepthLimit) return;
  const doc::Block* block = doc::drawing_find_block(*ctx.drawing, ref.block);
  if (!block || block->entities.size() == 0) return;
  const std::uint32_t cols = std::clamp<std::uint32_t>(ref.cols, 1, 10000);
  const std::uint32_t rows = std::clamp<std::uint32_t>(ref.rows, 1, 10000);
  const Vec2 base = block->base.xy();
  const double cr = std::cos(ref.rotation), sr = std::sin(ref.rotation);
  for (std::uint32_t j = 0; j < rows; ++j) {
    for (std::uint32_t i = 0; i < cols; ++i) {
      if (ctx.budget == 0) return;
      --ctx.budget;
      // M(p) = insertion + Rot(rotation)(S(p − base) + (i·column spacing, j·row spacing)).
      const double sx = ref.scale.x, sy = ref.scale.y;
      const Vec2 off{i * ref.colSpacing - sx * base.x, j * ref.rowSpacing - sy * base.y};
      const Affine2 m{cr * sx, sr * sx, -sr * sy, cr * sy, ref.insert.x + cr * off.x - sr * off.y,
                      ref.insert.y + sr * off.x + cr * off.y};
      const Affine2 cell = geom::affine_mul(m, outer);
      for (const doc::Entity& e : block->entities) {
        if (ctx.budget == 0) return;
        --ctx.budget;
        if (!block_object_shows(ctx, e)) continue;
        if (doc::kind_if<doc::AttDef>(e.kind)) continue;
        if (const auto* inner = doc::kind_if<doc::Insert>(e.kind)) {
          block_snap_geometry(ctx, *inner, cell, depth + 1);
        } else if (const auto* dim = doc::kind_if<doc::Dimension>(e.kind)) {
          const doc::Block* db = dim->block ? doc::drawing_find_block(*ctx.drawing, *dim->block) : nullptr;
          if (db) {
            block_snap_geometry(ctx, snap_geom_dimension_reference(*db, *dim), cell, depth + 1);
          } else {
            entity_snap_geometry(ctx, e, &cell);
          }
        } else if (const auto* proxy = doc::kind_if<doc::Unknown>(e.kind)) {
          entity_snap_geometry(ctx, e, &cell);
          for (const doc::Entity& g : proxy->graphics)
            if (const auto* gi = doc::kind_if<doc::Insert>(g.kind)) block_snap_geometry(ctx, *gi, cell, depth + 1);
        } else {
          entity_snap_geometry(ctx, e, &cell);
        }
      }
    }
  }
}

Vec2 snap_geom_text_point(const doc::Text& t) { return doc::text_justification_point(t); }

void insertion_points(GatherContext& ctx, const doc::Entity& e) {
  if (const auto* t = doc::kind_if<doc::Text>(e.kind)) {
    ctx.add(kSnapInsertion, snap_geom_text_point(*t));
  } else if (const auto* ad = doc::kind_if<doc::AttDef>(e.kind)) {
    ctx.add(kSnapInsertion, snap_geom_text_point(ad->text));
  } else if (const auto* mt = doc::kind_if<doc::MText>(e.kind)) {
    ctx.add(kSnapInsertion, mt->insert.xy());
  } else if (const auto* ins = doc::kind_if<doc::Insert>(e.kind)) {
    ctx.add(kSnapInsertion, ins->insert.xy());
    for (const doc::Attrib& a : ins->attribs)
      if (!a.invisible) ctx.add(kSnapInsertion, snap_geom_text_point(a.text));
  } else if (const auto* ml = doc::kind_if<doc::MLeader>(e.kind)) {
    if (ml->text) ctx.add(kSnapInsertion, ml->text->insert.xy());
    for (const doc::Insert& b : ml->blocks) ctx.add(kSnapInsertion, b.insert.xy());
  } else if (const auto* tol = doc::kind_if<doc::Tolerance>(e.kind)) {
    ctx.add(kSnapInsertion, tol->insert.xy());
  }
}

void dimension_snap_geometry(GatherContext& ctx, const doc::Dimension& dim) {
  if (dim.block) {
    if (const doc::Block* b = doc::drawing_find_block(*ctx.drawing, *dim.block)) {
      block_snap_geometry(ctx, snap_geom_dimension_reference(*b, dim), Affine2::identity(), 0);
    }
  }
  // Without its block a dimension's graphics would come from rendering, which the engine does
  // not reach; its definition points still snap as nodes.
  if (!ctx.wants(kSnapNode)) return;
  auto node = [&](const geom::Vec3& p) { ctx.add(kSnapNode, p.xy()); };
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, doc::DimAngular>) {
          for (const auto* p : {&dim.defpt, &dim.p13, &dim.p14, &dim.p15, &dim.p16}) node(*p);
        } else if constexpr (std::is_same_v<K, doc::DimAngular3P>) {
          for (const auto* p : {&dim.defpt, &dim.p13, &dim.p14, &dim.p15}) node(*p);
        } else if constexpr (std::is_same_v<K, doc::DimDiameter> || std::is_same_v<K, doc::DimRadius>) {
          node(dim.defpt);
          node(dim.p15);
        } else if constexpr (std::is_same_v<K, doc::DimOrdinate>) {
          node(dim.p13);
          node(dim.p14);
        } else {
          node(dim.defpt);
          node(dim.p13);
          node(dim.p14);
        }
      },
      dim.kind);
}

bool snap_geom_unbounded(const doc::Entity& e) {
  const auto k = doc::kind_index(e.kind);
  return k == doc::KindIndex::Ray || k == doc::KindIndex::XLine;
}

bool snap_geom_boxes_meet(const Box2& a, const Box2& b) noexcept {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

}  // namespace

Vec2 snap_line_foot(Vec2 s, Vec2 e, Vec2 q, bool clamp) noexcept {
  const Vec2 d = e - s;
  const double len2 = d.dot(d);
  double t = len2 <= 1e-18 ? 0.0 : (q - s).dot(d) / len2;
  if (clamp) t = std::clamp(t, 0.0, 1.0);
  return s + d * t;
}

std::optional<Vec2> snap_unit_towards(Vec2 from, Vec2 to) noexcept {
  const Vec2 v = to - from;
  const double len = v.length();
  if (!(len > 1e-9)) return std::nullopt;
  return v / len;
}

geom::CircularArc snap_full_if_closed(geom::CircularArc a) noexcept {
  if (std::fabs(a.end_angle - a.start_angle) < 1e-15) {
    a.start_angle = 0.0;
    a.end_angle = 6.283185307178586;  // 2π − 1e-12
  }
  return a;
}

double snap_sweep(double first, double second) noexcept { return geom::normalize_angle(second - first); }

bool angle_on_sweep(double angle, double first, double sweep) noexcept {
  const double limit = sweep <= 1e-9 ? kSnapFullTurnLimit : sweep + 1e-12;
  const double d = geom::normalize_angle(angle - first);
  return d <= limit || geom::kTwoPi - d < 1e-12;
}

SnapCurve map_snap_curve(const SnapCurve& curve, const Affine2& t) {
  const double s1 = std::hypot(t.a, t.b);
  const double s2 = std::hypot(t.c, t.d);
  const double m = std::max(s1, s2);
  const bool similarity = std::fabs(s1 - s2) <= m * 1e-9 && s1 > 0 && std::fabs(t.a * t.c + t.b * t.d) <= m * m * 1e-9;
  const bool mirrors = t.determinant() < 0;
  return std::visit(
      [&](const auto& c) -> SnapCurve {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, prim::Segment>) {
          if (const auto* line = std::get_if<geom::LineSegment>(&c.segment)) {
            return prim::Segment{geom::LineSegment{t.apply(line->start), t.apply(line->end)}};
          }
          const auto& as = std::get<geom::ArcSegment>(c.segment);
          const geom::CircularArc& a = as.arc;
          if (similarity) {
            const Vec2 centre = t.apply(a.center);
            const Vec2 p0 = t.apply(snap_geom_on_circle(a.center, a.radius, a.start_angle));
            const Vec2 p1 = t.apply(snap_geom_on_circle(a.center, a.radius, a.end_angle));
            double first = geom::vec2_angle(p0 - centre);
            double second = geom::vec2_angle(p1 - centre);
            if (mirrors) std::swap(first, second);
            return prim::Segment{geom::ArcSegment{geom::CircularArc{centre, a.radius * s1, first, second},
                                                  mirrors ? !as.ccw : as.ccw}};
          }
          const geom::EllipticArc e = geom::transform_ellipse_affine(
              geom::EllipticArc{a.center, {a.radius, 0.0}, 1.0, a.start_angle, a.end_angle}, t);
          return prim::Ellipse{e.center, e.major_axis, e.ratio, e.start_param, e.end_param};
        } else if constexpr (std::is_same_v<C, prim::Circle>) {
          if (similarity) return prim::Circle{t.apply(c.center), c.radius * s1};
          const geom::EllipticArc e =
              geom::transform_ellipse_affine(geom::EllipticArc{c.center, {c.radius, 0.0}, 1.0, 0.0, geom::kTwoPi}, t);
          return prim::Ellipse{e.center, e.major_axis, e.ratio, e.start_param, e.end_param};
        } else if constexpr (std::is_same_v<C, prim::Ellipse>) {
          const geom::EllipticArc e = geom::transform_ellipse_affine(snap_geom_elliptic(c), t);
          return prim::Ellipse{e.center, e.major_axis, e.ratio, e.start_param, e.end_param};
        } else if constexpr (std::is_same_v<C, prim::Spline>) {
          prim::Spline out = c;
          for (Vec2& p : out.spline.control) p = t.apply(p);
          for (Vec2& p : out.spline.fit) p = t.apply(p);
          return out;
        } else if constexpr (std::is_same_v<C, prim::Point>) {
          return prim::Point{t.apply(c.p)};
        } else if constexpr (std::is_same_v<C, prim::InfiniteLine>) {
          const Vec2 d = t.apply_vector(c.dir);
          const double len = d.length();
          return prim::InfiniteLine{t.apply(c.base), len > 1e-9 ? d / len : Vec2{}, c.ray};
        } else {
          prim::Polygon out = c;
          for (Vec2& p : out.points) p = t.apply(p);
          return out;
        }
      },
      curve);
}

bool snap_curve_meets_box(const SnapCurve& curve, const Box2& box, double margin) {
  if (std::holds_alternative<prim::InfiniteLine>(curve)) return true;
  const Box2 own = std::visit(
      [](const auto& c) -> Box2 {
        using C = std::decay_t<decltype(c)>;
        Box2 b;
        if constexpr (std::is_same_v<C, prim::Segment>) {
          if (const auto* line = std::get_if<geom::LineSegment>(&c.segment)) return Box2::of(line->start, line->end);
          return geom::arc_extents(std::get<geom::ArcSegment>(c.segment).arc);
        } else if constexpr (std::is_same_v<C, prim::Circle>) {
          return Box2::of(c.center - Vec2{c.radius, c.radius}, c.center + Vec2{c.radius, c.radius});
        } else if constexpr (std::is_same_v<C, prim::Ellipse>) {
          return geom::ellipse_extents(snap_geom_elliptic(c));
        } else if constexpr (std::is_same_v<C, prim::Spline>) {
          for (const Vec2& p : c.spline.control) b.add(p);
        } else if constexpr (std::is_same_v<C, prim::Point>) {
          b.add(c.p);
        } else if constexpr (std::is_same_v<C, prim::Polygon>) {
          for (const Vec2& p : c.points) b.add(p);
        }
        return b;
      },
      curve);
  const Box2 widened = box_widened(own, margin);
  if (box_is_empty(widened) || box_is_empty(box)) return false;
  return snap_geom_boxes_meet(widened, box);
}

std::optional<SnapGeometry> gather_snap_geometry(const SnapGatherRequest& request) {
  const doc::Drawing& d = *request.drawing;
  if (!request.space.is_model() && !doc::space_store(d, request.space)) return std::nullopt;
  const double x = request.cursor.x, y = request.cursor.y, r = request.aperture;

  GatherContext ctx;
  ctx.r = r;
  ctx.modes = request.modes;
  ctx.drawing = &d;
  ctx.excluded = request.excluded_layers;
  ctx.cursor = request.cursor;
  const bool comparable = !std::isnan(x) && !std::isnan(y);
  ctx.aperture = comparable ? Box2{{x - r, y - r}, {x + r, y + r}} : Box2{{x, y}, {x, y}};
  const Box2 query = box_is_empty(ctx.aperture) ? ctx.aperture : Box2{{x - 2 * r, y - 2 * r}, {x + 2 * r, y + 2 * r}};

  const std::vector<SelectionCandidate> candidates =
      selection_candidates(d, request.space, request.index, query, true, false);
  if (candidates.empty()) return SnapGeometry{};

  std::size_t processed = 0;
  for (const SelectionCandidate& c : candidates) {
    const doc::Entity& e = *c.entity;
    if (!e.common.visible) continue;
    if (const doc::Layer* l = doc::drawing_find_layer(d, e.common.layer); l && (!l->on || l->frozen)) continue;
    if (doc::is_hidden_handle(d, e.handle)) continue;
    if (is_on_excluded_layer(request.excluded_layers, e)) continue;
    if (request.skip && e.handle == *request.skip) continue;
    if (!snap_geom_unbounded(e)) {
      const geom::Box2* stored = c.stored_box ? &*c.stored_box : nullptr;
      const Box2 ext = box_widened(cached_selection_extents(d, e, stored), r);
      if (box_is_empty(ext) || box_is_empty(ctx.aperture) || !snap_geom_boxes_meet(ext, ctx.aperture)) continue;
      if (blank_text_misses_aperture(d, e, ctx.aperture, request.cursor, r, ctx.wants(kSnapInsertion))) continue;
    }
    if (processed >= kSnapGatherObjectLimit) break;
    ++processed;

    if (ctx.wants(kSnapInsertion)) insertion_points(ctx, e);
    entity_snap_geometry(ctx, e, nullptr);
    if (const auto* ins = doc::kind_if<doc::Insert>(e.kind)) {
      block_snap_geometry(ctx, *ins, Affine2::identity(), 0);
    } else if (const auto* dim = doc::kind_if<doc::Dimension>(e.kind)) {
      dimension_snap_geometry(ctx, *dim);
    } else if (const auto* proxy = doc::kind_if<doc::Unknown>(e.kind)) {
      for (const doc::Entity& g : proxy->graphics)
        if (const auto* gi = doc::kind_if<doc::Insert>(g.kind)) block_snap_geometry(ctx, *gi, Affine2::identity(), 0);
    }
  }
  return std::move(ctx.out);
}

}  // namespace ovik::engine
