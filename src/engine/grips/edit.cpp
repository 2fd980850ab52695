#include "engine/grips/edit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "base/numeric.hpp"
#include "doc/entity/grips.hpp"
#include "doc/entity/transform.hpp"
#include "doc/kinds/all.hpp"
#include "doc/table_layout.hpp"
#include "doc/visit_kind.hpp"
#include "geom/spline_fit.hpp"

namespace ovik::engine {

namespace {

using geom::Affine2;
using geom::Vec2;
using geom::Vec3;

constexpr double kHalfPi = 1.5707963267948966;

struct GripOptionNames {
  std::string_view json;
  std::string_view keyword;
  std::string_view label;
};
constexpr std::array<GripOptionNames, 6> kGripOptionNames{{
    {"addVertex", "Add vertex", "** ADD VERTEX **"},
    {"removeVertex", "Remove vertex", "** REMOVE VERTEX **"},
    {"toArc", "conVert to arc", "** CONVERT TO ARC **"},
    {"toLine", "conVert to line", "** CONVERT TO LINE **"},
    {"lengthen", "Lengthen", "** LENGTHEN **"},
    {"radius", "Radius", "** RADIUS **"},
}};

void translate_kind(doc::EntityKind& k, Vec2 v) { doc::transform_entity_2d(k, Affine2::translation(v)); }

void set_xy(Vec3& p, Vec2 q) {
  p.x = q.x;
  p.y = q.y;
}

Vec2 midpoint_exact(Vec2 a, Vec2 b) { return {base::midpoint(a.x, b.x), base::midpoint(a.y, b.y)}; }

bool grip_bulged(const geom::BulgeVertex& v) { return std::fabs(v.bulge) > 1e-12; }

// 2π less 1e-9: the largest sweep an edited arc may keep.
constexpr double kGripMaxSweep = 6.283185306179586;

double grip_sweep_full(double start, double end) {
  const double w = geom::normalize_angle(end - start);
  return w <= 1e-9 ? geom::kTwoPi : w;
}

bool arc_grip_stretch(doc::Arc& a, std::size_t i, Vec2 p, Vec2 v, doc::EntityKind& whole) {
  const double s = geom::normalize_angle(a.start);
  const double e = geom::normalize_angle(a.end);
  const double w = geom::normalize_angle(e - s);
  const double mid = w <= 1e-9 ? s + geom::kPi : s + w / 2;
  const Vec2 c = a.center.xy();
  const double r = std::fabs(a.radius);
  std::array<Vec2, 3> pts{c + Vec2{std::cos(s), std::sin(s)} * r, c + Vec2{std::cos(mid), std::sin(mid)} * r,
                          c + Vec2{std::cos(e), std::sin(e)} * r};
  if (i >= 3) {
    translate_kind(whole, v);
    return true;
  }
  pts[i] = p;
  const auto arc = geom::arc_through_points(pts[0], pts[1], pts[2]);
  if (!arc) return false;
  a.center = {arc->center.x, arc->center.y, 0.0};
  a.radius = arc->radius;
  a.start = arc->start_angle;
  a.end = arc->end_angle;
  return true;
}

bool ellipse_axis_grip(doc::Ellipse& el, std::size_t i, Vec2 p) {
  const Vec2 c = el.center.xy();
  const Vec2 major = el.major.xy();
  const double m = major.length();
  bool turn = false;
  if (i == 1 || i == 3) {
    const Vec2 l = i == 1 ? p - c : c - p;
    const double g = l.length();
    if (!(g > 1e-9)) return false;
    const double h = el.ratio * m;
    if (g >= h) {
      el.major = {l.x, l.y, 0.0};
      el.ratio = std::clamp(h / g, 1e-9, 1.0);
    } else {
      const Vec2 nm = Vec2{-l.y, l.x} * (h / g);
      el.major = {nm.x, nm.y, 0.0};
      el.ratio = std::clamp(g / h, 1e-9, 1.0);
      turn = true;
    }
  } else {
    const Vec2 u = major / m;
    const Vec2 d = p - c;
    const double h = std::fabs(d.x * u.y - d.y * u.x);
    if (!(h > 1e-9)) return false;
    if (m >= h) {
      el.ratio = std::clamp(h / m, 1e-9, 1.0);
    } else {
      const Vec2 nm = Vec2{-u.y, u.x} * h;
      el.major = {nm.x, nm.y, 0.0};
      el.ratio = std::clamp(m / h, 1e-9, 1.0);
      turn = true;
    }
  }
  if (turn) {
    const double w = geom::normalize_angle(el.end - el.start);
    const bool full = !std::isfinite(el.end - el.start) || w <= 1e-9 || w >= geom::kTwoPi ||
                      std::fabs(w - geom::kTwoPi) <= 1e-9;
    if (!full) {
      el.start = geom::normalize_angle(el.start - kHalfPi);
      el.end = geom::normalize_angle(el.end - kHalfPi);
    }
  }
  return true;
}

// Whether segment k of the polyline (from vertex k to the next) gets a midpoint grip.
bool segment_has_midpoint(std::span<const geom::BulgeVertex> vs, std::size_t k) {
  const geom::BulgeVertex& a = vs[k];
  const geom::BulgeVertex& b = vs[(k + 1) % vs.size()];
  return !((a.p - b.p).length() <= 1e-9 && std::fabs(a.bulge) < 1e-12);
}

bool polyline_grip_stretch(doc::LwPolyline& pl, std::size_t i, Vec2 p, Vec2 v) {
  const auto grip = polyline_grip_at(pl.vertices, pl.closed, i);
  if (!grip) return false;
  const std::size_t n = pl.vertices.size();
  const std::size_t k = grip->vertex;
  if (!grip->midpoint) {
    pl.vertices[k].p = p;
    return true;
  }
  const std::size_t t = (k + 1) % std::max<std::size_t>(n, 1);
  if (grip_bulged(pl.vertices[k])) {
    pl.vertices[k].bulge = bulge_through_points(pl.vertices[k].p, p, pl.vertices[t].p);
  } else {
    pl.vertices[k].p = pl.vertices[k].p + v;
    if (t != k) pl.vertices[t].p = pl.vertices[t].p + v;
  }
  return true;
}

template <class Points>
bool move_vertex_xy(Points& points, std::size_t i, Vec2 p) {
  if (i >= points.size()) return false;
  set_xy(points[i], p);
  return true;
}

bool table_grip_stretch(doc::Table& t, std::size_t i, Vec2 p, Vec2 v, doc::EntityKind& whole) {
  const auto grip = doc::table_grip_kind(t, i);
  if (!grip) return false;
  if (std::holds_alternative<doc::TableGripInsert>(*grip)) {
    translate_kind(whole, v);
    return true;
  }
  if (const auto* part = std::get_if<doc::TableGripPart>(&*grip)) {
    if (!t.breaks) return false;
    auto& offsets = t.breaks->offsets;
    if (offsets.size() < part->part + 1) offsets.resize(part->part + 1, Vec2{});
    offsets[part->part] = offsets[part->part] + v;
    return true;
  }
  if (const auto* col = std::get_if<doc::TableGripColumn>(&*grip)) return doc::set_column_width_by_grip(t, col->number, p.x);
  return doc::set_row_height_by_grip(t, std::get<doc::TableGripRow>(*grip).number, p.y);
}

bool mleader_grip_stretch(doc::MLeader& ml, std::size_t i, Vec2 p, Vec2 v) {
  for (doc::MLeaderRoot& root : ml.roots)
    for (auto& line : root.leaders) {
      if (i < line.size()) {
        set_xy(line[i], p);
        return true;
      }
      i -= line.size();
    }
  if (i >= ml.roots.size()) return false;
  // A landing grip moves the content and the first leader's landing.
  if (ml.text) ml.text->insert = ml.text->insert + Vec3{v.x, v.y, 0.0};
  for (doc::Insert& b : ml.blocks) b.insert = b.insert + Vec3{v.x, v.y, 0.0};
  if (!ml.roots.empty()) ml.roots.front().landing = ml.roots.front().landing + Vec3{v.x, v.y, 0.0};
  return true;
}

bool mpolygon_grip_stretch(doc::MPolygon& mp, std::size_t i, Vec2 p) {
  for (doc::BoundaryLoop& loop : mp.loops) {
    if (i < loop.vertices.size()) {
      loop.vertices[i].p = p;
      return true;
    }
    i -= loop.vertices.size();
  }
  return false;
}

bool insert_grip_stretch(doc::Insert& ins, std::size_t i, Vec2 v, doc::EntityKind& whole) {
  if (i == 0) {
    translate_kind(whole, v);
    return true;
  }
  // Grip i ≥ 1 is attribute i − 1 in the grip list's order.
  if (i - 1 >= ins.attribs.size()) return false;
  doc::Attrib& a = ins.attribs[i - 1];
  const Vec3 d{v.x, v.y, 0.0};
  a.text.insert = a.text.insert + d;
  if (a.text.alignPt) *a.text.alignPt = *a.text.alignPt + d;
  if (a.multiline) a.multiline->mtext.insert = a.multiline->mtext.insert + d;
  return true;
}

bool dimension_grip_stretch(doc::Dimension& dim, std::size_t i, Vec2 p) {
  switch (i) {
    case 0: set_xy(dim.p13, p); break;
    case 1: set_xy(dim.p14, p); break;
    case 2:
      set_xy(dim.defpt, p);
      if (std::holds_alternative<doc::DimDiameter>(dim.kind) || std::holds_alternative<doc::DimRadius>(dim.kind))
        dim.userTextPos = false;
      break;
    case 3:
      set_xy(dim.textMid, p);
      dim.userTextPos = true;
      break;
    default: return false;
  }
  // Its graphics are built again from the new points.
  dim.block.reset();
  return true;
}

bool viewport_grip_stretch(doc::Viewport& vp, std::size_t i, Vec2 p, const std::vector<Vec2>& grips) {
  const Vec2 opposite = grips[(i % 4) ^ 2];
  const double w = std::fabs(p.x - opposite.x);
  const double h = std::fabs(p.y - opposite.y);
  if (!(w > 1e-9) || !(h > 1e-9)) return false;
  vp.width = w;
  vp.height = h;
  const Vec2 c = midpoint_exact(p, opposite);
  set_xy(vp.center, c);
  return true;
}

bool spline_grip_stretch(doc::Spline& s, std::size_t i, Vec2 p) {
  if (!s.fit.empty()) {
    if (i >= s.fit.size()) return false;
    std::vector<Vec2> fit = s.fit;
    fit[i] = p;
    s = geom::fit_spline_with_tangents(s, fit, s.closed);
    return true;
  }
  if (i >= s.control.size()) return false;
  s.control[i] = p;
  return true;
}

bool helix_grip_stretch(doc::Helix& h, std::size_t i, Vec2 p, Vec2 v, doc::EntityKind& whole) {
  const Vec2 c = h.center.xy();
  if (i == 0) {
    translate_kind(whole, v);
    return true;
  }
  const double r = (p - c).length();
  if (i == 1) {
    if (!(r > 1e-9)) return false;
    h.baseRadius = r;
    h.startAngle = geom::vec2_angle(p - c);
    return true;
  }
  h.topRadius = r;
  return true;
}

bool xline_grip_stretch(Vec3& base, Vec3& dir, std::size_t i, Vec2 p, Vec2 v) {
  if (i == 0) {
    base = base + Vec3{v.x, v.y, 0.0};
    return true;
  }
  const Vec2 d = p - base.xy();
  const double len = d.length();
  if (!(len > 1e-9)) return false;
  dir = {d.x / len, d.y / len, 0.0};
  return true;
}

// Applies the kind's rule to `k` (a copy); false for none.
bool grip_rule(doc::EntityKind& k, std::size_t i, Vec2 p, Vec2 v, const std::vector<Vec2>& grips) {
  doc::EntityKind& whole = k;
  return doc::visit_kind(
      [&](auto& x) -> bool {
        using K = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<K, doc::Line>) {
          if (i == 0) set_xy(x.a, p);
          if (i == 1) translate_kind(whole, v);
          if (i == 2) set_xy(x.b, p);
          return true;
        } else if constexpr (std::is_same_v<K, doc::Circle>) {
          if (i == 0) {
            translate_kind(whole, v);
            return true;
          }
          const double r = (p - x.center.xy()).length();
          if (!(r > 1e-9)) return false;
          x.radius = r;
          return true;
        } else if constexpr (std::is_same_v<K, doc::Arc>) {
          return arc_grip_stretch(x, i, p, v, whole);
        } else if constexpr (std::is_same_v<K, doc::Ellipse>) {
          if (!(x.major.xy().length() > 1e-9)) return false;
          if (i == 0) {
            translate_kind(whole, v);
            return true;
          }
          return ellipse_axis_grip(x, i, p);
        } else if constexpr (std::is_same_v<K, doc::LwPolyline>) {
          return polyline_grip_stretch(x, i, p, v);
        } else if constexpr (std::is_same_v<K, doc::Polyline3d>) {
          return move_vertex_xy(x.points, i, p);
        } else if constexpr (std::is_same_v<K, doc::Leader> || std::is_same_v<K, doc::PolyfaceMesh>) {
          return move_vertex_xy(x.vertices, i, p);
        } else if constexpr (std::is_same_v<K, doc::Spline>) {
          return spline_grip_stretch(x, i, p);
        } else if constexpr (std::is_same_v<K, doc::Helix>) {
          return helix_grip_stretch(x, i, p, v, whole);
        } else if constexpr (std::is_same_v<K, doc::Ray> || std::is_same_v<K, doc::XLine>) {
          return xline_grip_stretch(x.base, x.dir, i, p, v);
        } else if constexpr (std::is_same_v<K, doc::Insert>) {
          return insert_grip_stretch(x, i, v, whole);
        } else if constexpr (std::is_same_v<K, doc::Dimension>) {
          return dimension_grip_stretch(x, i, p);
        } else if constexpr (std::is_same_v<K, doc::MLine>) {
          if (i >= x.vertices.size()) return false;
          set_xy(x.vertices[i].p, p);
          return true;
        } else if constexpr (std::is_same_v<K, doc::MLeader>) {
          return mleader_grip_stretch(x, i, p, v);
        } else if constexpr (std::is_same_v<K, doc::MPolygon>) {
          return mpolygon_grip_stretch(x, i, p);
        } else if constexpr (std::is_same_v<K, doc::Solid> || std::is_same_v<K, doc::Trace> ||
                             std::is_same_v<K, doc::Face3d>) {
          if (i >= 4) return false;
          set_xy(x.corners[i], p);
          return true;
        } else if constexpr (std::is_same_v<K, doc::Viewport>) {
          return viewport_grip_stretch(x, i, p, grips);
        } else if constexpr (std::is_same_v<K, doc::Wipeout>) {
          return doc::set_point_list_vertex(x.boundary, i, p.x, p.y);
        } else if constexpr (std::is_same_v<K, doc::Table>) {
          return table_grip_stretch(x, i, p, v, whole);
        } else if constexpr (std::is_same_v<K, doc::Unknown>) {
          return false;
        } else {
          // Point, Text, AttDef, MText, Hatch, Region, Image, PdfUnderlay, Tolerance: every grip
          // moves the whole object.
          translate_kind(whole, v);
          return true;
        }
      },
      k);
}

}  // namespace

std::string_view grip_option_json_name(GripOption o) noexcept { return kGripOptionNames[static_cast<int>(o)].json; }
std::string_view grip_option_keyword(GripOption o) noexcept { return kGripOptionNames[static_cast<int>(o)].keyword; }
std::string_view grip_option_label(GripOption o) noexcept { return kGripOptionNames[static_cast<int>(o)].label; }

std::optional<GripOption> grip_option_from_json_name(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kGripOptionNames.size(); ++i)
    if (kGripOptionNames[i].json == name) return static_cast<GripOption>(i);
  return std::nullopt;
}

std::string_view grip_mode_label(GripMode m) noexcept {
  constexpr std::array<std::string_view, 5> labels{"** STRETCH **", "** MOVE **", "** ROTATE **", "** SCALE **",
                                                   "** MIRROR **"};
  return labels[static_cast<int>(m)];
}

double bulge_through_points(Vec2 start, Vec2 through, Vec2 end) {
  const auto arc = geom::arc_through_points(start, through, end);
  if (!arc) return 0.0;
  const double w = grip_sweep_full(arc->start_angle, arc->end_angle);
  const Vec2 arc_start = arc->center + Vec2{std::cos(arc->start_angle), std::sin(arc->start_angle)} * arc->radius;
  const double tol = std::max(arc->radius, 1.0) * 1e-6;
  const bool starts_here = std::isfinite(tol) && (arc_start - start).length() <= tol;
  return starts_here ? std::tan(w / 4) : std::tan(-w / 4);
}

std::optional<PolylineGrip> polyline_grip_at(std::span<const geom::BulgeVertex> vs, bool closed, std::size_t index) {
  const std::size_t n = vs.size();
  const std::size_t segments = n == 0 ? 0 : (closed ? n : n - 1);
  std::vector<std::size_t> qualifying;
  for (std::size_t k = 0; k < segments; ++k)
    if (segment_has_midpoint(vs, k)) qualifying.push_back(k);
  std::size_t number = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (number++ == index) return PolylineGrip{k, false};
    if (k < qualifying.size() && number++ == index) return PolylineGrip{qualifying[k], true};
  }
  return std::nullopt;
}

std::optional<doc::EntityKind> grip_stretch_entity(const doc::EntityKind& kind, std::size_t index, Vec2 target) {
  if (!target.is_finite()) return std::nullopt;
  const std::vector<Vec2> grips = doc::entity_grip_points(kind);
  if (index >= grips.size()) return std::nullopt;
  const Vec2 v = target - grips[index];
  doc::EntityKind out = kind;
  if (!grip_rule(out, index, target, v, grips)) return std::nullopt;
  return out;
}

std::vector<GripOption> grip_options(const doc::EntityKind& kind, std::size_t index) {
  if (const auto* pl = doc::kind_if<doc::LwPolyline>(kind)) {
    const auto grip = polyline_grip_at(pl->vertices, pl->closed, index);
    if (!grip) return {};
    if (!grip->midpoint) {
      if (pl->vertices.size() >= 3) return {GripOption::AddVertex, GripOption::RemoveVertex};
      return {GripOption::AddVertex};
    }
    if (grip_bulged(pl->vertices[grip->vertex])) return {GripOption::AddVertex, GripOption::ToLine};
    return {GripOption::AddVertex, GripOption::ToArc};
  }
  if (doc::kind_if<doc::Arc>(kind)) {
    if (index == 0 || index == 2) return {GripOption::Lengthen};
    if (index == 1) return {GripOption::Radius};
    return {};
  }
  if (doc::kind_if<doc::Line>(kind) && (index == 0 || index == 2)) return {GripOption::Lengthen};
  return {};
}

std::optional<doc::EntityKind> grip_option_entity(const doc::EntityKind& kind, std::size_t index, GripOption option,
                                                  std::optional<Vec2> point, std::optional<double> value) {
  const auto offered = grip_options(kind, index);
  if (std::find(offered.begin(), offered.end(), option) == offered.end()) return std::nullopt;
  if ((point && !point->is_finite()) || (value && !std::isfinite(*value))) return std::nullopt;
  doc::EntityKind out = kind;
  if (auto* pl = doc::kind_if<doc::LwPolyline>(out)) {
    const PolylineGrip grip = *polyline_grip_at(pl->vertices, pl->closed, index);
    const std::size_t k = grip.vertex;
    auto& vs = pl->vertices;
    switch (option) {
      case GripOption::AddVertex: {
        if (!point || k >= vs.size()) return std::nullopt;
        vs[k].bulge = 0.0;
        geom::BulgeVertex added{*point, 0.0, vs[k].start_width, vs[k].end_width};
        vs.insert(vs.begin() + static_cast<std::ptrdiff_t>(k + 1), added);
        return out;
      }
      case GripOption::RemoveVertex: {
        vs.erase(vs.begin() + static_cast<std::ptrdiff_t>(k));
        if (k > 0) {
          vs[k - 1].bulge = 0.0;
        } else if (pl->closed && !vs.empty()) {
          vs.back().bulge = 0.0;
        }
        return out;
      }
      case GripOption::ToArc: {
        if (!point) return std::nullopt;
        const double b = bulge_through_points(vs[k].p, *point, vs[(k + 1) % vs.size()].p);
        if (!std::isfinite(b) || std::fabs(b) < 1e-12) return std::nullopt;
        vs[k].bulge = b;
        return out;
      }
      case GripOption::ToLine: vs[k].bulge = 0.0; return out;
      default: return std::nullopt;
    }
  }
  if (auto* a = doc::kind_if<doc::Arc>(out)) {
    const Vec2 c = a->center.xy();
    if (option == GripOption::Radius) {
      const double r = value ? *value : point ? (*point - c).length() : std::nan("");
      if (!(r > 1e-9) || !std::isfinite(r)) return std::nullopt;
      a->radius = r;
      return out;
    }
    const bool end_grip = index == 2;
    double angle;
    if (value) {
      if (!(a->radius > 1e-9)) return std::nullopt;
      angle = end_grip ? a->end + *value / a->radius : a->start - *value / a->radius;
    } else if (point) {
      if (!((*point - c).length() > 1e-9)) return std::nullopt;
      angle = std::atan2(point->y - c.y, point->x - c.x);
    } else {
      return std::nullopt;
    }
    (end_grip ? a->end : a->start) = geom::normalize_angle(angle);
    double sweep = geom::normalize_angle(a->end - a->start);
    if (sweep <= 1e-9) sweep = geom::kTwoPi;
    if (!(sweep > 1e-9 && sweep < kGripMaxSweep)) return std::nullopt;
    return out;
  }
  if (auto* l = doc::kind_if<doc::Line>(out)) {
    Vec3& moving = index == 0 ? l->a : l->b;
    const Vec2 fixed = (index == 0 ? l->b : l->a).xy();
    const Vec2 d = moving.xy() - fixed;
    const double len = d.length();
    if (!(len > 1e-9)) return std::nullopt;
    const Vec2 u = d / len;
    double length;
    if (value) {
      length = len + *value;
    } else if (point) {
      length = (*point - fixed).dot(u);
    } else {
      return std::nullopt;
    }
    if (!(length > 1e-9) || !std::isfinite(length)) return std::nullopt;
    set_xy(moving, fixed + u * length);
    return out;
  }
  return std::nullopt;
}

std::optional<Affine2> grip_mode_transform(GripMode mode, Vec2 b, Vec2 p) {
  switch (mode) {
    case GripMode::Stretch: return std::nullopt;
    case GripMode::Move: return Affine2::translation(p - b);
    case GripMode::Rotate: return geom::rotation_about(b, geom::vec2_angle(p - b));
    case GripMode::Scale: {
      const double d = (b - p).length();
      if (!(d > 1e-9) || !std::isfinite(d)) return std::nullopt;
      return geom::scale_about(b, d);
    }
    case GripMode::Mirror: {
      const Vec2 dv = p - b;
      const double len = dv.length();
      if (!(len > 1e-9)) return std::nullopt;
      const Vec2 u = dv / len;
      const double c2 = u.x * u.x - u.y * u.y;
      const double s2 = 2 * u.x * u.y;
      // x' = c2·x + s2·y + e, y' = s2·x − c2·y + f, with b fixed.
      return Affine2{c2, s2, s2, -c2, b.x - (c2 * b.x + s2 * b.y), b.y - (s2 * b.x - c2 * b.y)};
    }
  }
  return std::nullopt;
}

}  // namespace ovik::engine
