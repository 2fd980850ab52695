#include "doc/entity/grips.hpp"

#include <cmath>
#include <type_traits>
#include <utility>

#include "base/numeric.hpp"
#include "doc/visit_kind.hpp"
#include "geom/polyline.hpp"
#include "doc/entity/nested_grips.hpp"
#include "doc/entity/loops.hpp"
#include "doc/entity/queries.hpp"
#include "doc/table_layout.hpp"

namespace ovik::doc {

namespace {

using geom::kPi;
using geom::normalize_angle;

constexpr double kFullSweep = 1e-9;

Vec2 midpoint(Vec2 u, Vec2 v) noexcept { return {base::midpoint(u.x, v.x), base::midpoint(u.y, v.y)}; }

Vec2 on_circle(Vec2 center, double radius, double angle) noexcept {
  return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// The angle halfway along a counter-clockwise sweep from `start` to `end`; opposite the start
// when the sweep is a full turn.
double middle_angle(double start, double end) noexcept {
  const double sweep = normalize_angle(end - start);
  return sweep <= kFullSweep ? start + kPi : start + sweep / 2;
}

std::vector<Vec2> xy_of(const std::vector<Vec3>& points) {
  std::vector<Vec2> out;
  for (const Vec3& p : points) out.push_back(p.xy());
  return out;
}

template <std::size_t N>
std::vector<Vec2> xy_of(const std::array<Vec3, N>& points) {
  std::vector<Vec2> out;
  for (const Vec3& p : points) out.push_back(p.xy());
  return out;
}

std::vector<Vec2> arc_grips(const Arc& a) {
  const double alpha = normalize_angle(a.start);
  const double beta = normalize_angle(a.end);
  const Vec2 c = a.center.xy();
  const double r = std::fabs(a.radius);
  return {on_circle(c, r, alpha), on_circle(c, r, middle_angle(alpha, beta)), on_circle(c, r, beta), c};
}

std::vector<Vec2> ellipse_grips(const Ellipse& e) {
  const Vec2 c = e.center.xy();
  const Vec2 m = e.major.xy();
  const Vec2 n = Vec2{-m.y, m.x} * e.ratio;
  return {c, c + m, c + n, c - m, c - n};
}

std::vector<Vec2> helix_grips(const Helix& h) {
  const Vec2 c = h.center.xy();
  const double phi = h.startAngle;
  const double w = h.turns * geom::kTwoPi * (h.ccw ? 1.0 : -1.0);
  return {c, on_circle(c, h.baseRadius, phi), on_circle(c, h.topRadius, phi + w)};
}

std::vector<Vec2> hatch_grips(const Hatch& h) {
  geom::Box2 box;  // takes finite points only
  for (const BoundaryLoop& loop : h.loops) {
    for (const BulgeVertex& v : loop.vertices) box.add(v.p);
  }
  if (!box.is_valid()) return {Vec2{}};
  return {midpoint(box.min, box.max)};
}

std::vector<Vec2> viewport_grips(const Viewport& v) {
  double x0 = v.center.x - v.width / 2, x1 = v.center.x + v.width / 2;
  double y0 = v.center.y - v.height / 2, y1 = v.center.y + v.height / 2;
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Each vertex, followed by the midpoint of the piece of the same index in the polyline's piece
// list. Degenerate pieces are missing from that list, so the pairing follows list entries.
std::vector<Vec2> lwpolyline_grips(const LwPolyline& pl) {
  const std::vector<geom::PolylineSegment> pieces = geom::polyline_segments({pl.vertices, pl.closed});
  std::vector<Vec2> out;
  for (std::size_t i = 0; i < pl.vertices.size(); ++i) {
    out.push_back(pl.vertices[i].p);
    if (i >= pieces.size()) continue;
    if (const auto* line = std::get_if<geom::LineSegment>(&pieces[i])) {
      out.push_back(midpoint(line->start, line->end));
    } else {
      const geom::CircularArc& arc = std::get<geom::ArcSegment>(pieces[i]).arc;
      out.push_back(on_circle(arc.center, arc.radius, middle_angle(arc.start_angle, arc.end_angle)));
    }
  }
  return out;
}

// The centre of the box of the loops, arcs included.
std::vector<Vec2> region_grips(const Region& r) {
  const geom::Box2 box = loops_extents(r.loops);
  if (!box.is_valid()) return {Vec2{}};
  return {midpoint(box.min, box.max)};
}

std::vector<Vec2> wipeout_grips(const Wipeout& w) {
  std::vector<Vec2> out = w.boundary;
  if (out.size() >= 2 && out.back() == out.front()) out.pop_back();
  return out;
}

}  // namespace

std::vector<Vec2> entity_grip_points(const EntityKind& kind) {
  return visit_kind(
      [](const auto& k) -> std::vector<Vec2> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, Line>) {
          return {k.a.xy(), midpoint(k.a.xy(), k.b.xy()), k.b.xy()};
        } else if constexpr (std::is_same_v<K, Point>) {
          return {k.p.xy()};
        } else if constexpr (std::is_same_v<K, Circle>) {
          const Vec2 c = k.center.xy();
          const double r = k.radius;
          return {c, c + Vec2{r, 0}, c + Vec2{0, r}, c - Vec2{r, 0}, c - Vec2{0, r}};
        } else if constexpr (std::is_same_v<K, Arc>) {
          return arc_grips(k);
        } else if constexpr (std::is_same_v<K, Ellipse>) {
          return ellipse_grips(k);
        } else if constexpr (std::is_same_v<K, LwPolyline>) {
          return lwpolyline_grips(k);
        } else if constexpr (std::is_same_v<K, Polyline3d>) {
          return xy_of(k.points);
        } else if constexpr (std::is_same_v<K, Spline>) {
          return k.fit.empty() ? k.control : k.fit;
        } else if constexpr (std::is_same_v<K, Helix>) {
          return helix_grips(k);
        } else if constexpr (std::is_same_v<K, Ray> || std::is_same_v<K, XLine>) {
          return {k.base.xy(), (k.base + k.dir).xy()};
        } else if constexpr (std::is_same_v<K, Text>) {
          return {text_justification_point(k)};
        } else if constexpr (std::is_same_v<K, AttDef>) {
          return {text_justification_point(k.text)};
        } else if constexpr (std::is_same_v<K, MText>) {
          return {k.insert.xy()};
        } else if constexpr (std::is_same_v<K, Insert>) {
          // Every attribute, hidden or locked ones included: the grip list counts them all.
          std::vector<Vec2> out{k.insert.xy()};
          for (const Attrib& a : k.attribs) out.push_back(a.text.insert.xy());
          return out;
        } else if constexpr (std::is_same_v<K, Dimension>) {
          return {k.p13.xy(), k.p14.xy(), k.defpt.xy(), k.textMid.xy()};
        } else if constexpr (std::is_same_v<K, MLine>) {
          std::vector<Vec2> out;
          for (const MLineVertex& v : k.vertices) out.push_back(v.p.xy());
          return out;
        } else if constexpr (std::is_same_v<K, Leader>) {
          return xy_of(k.vertices);
        } else if constexpr (std::is_same_v<K, MLeader>) {
          return mleader_grip_points(k);
        } else if constexpr (std::is_same_v<K, Hatch>) {
          return hatch_grips(k);
        } else if constexpr (std::is_same_v<K, MPolygon>) {
          return mpolygon_grip_points(k);
        } else if constexpr (std::is_same_v<K, Solid> || std::is_same_v<K, Trace> || std::is_same_v<K, Face3d>) {
          return xy_of(k.corners);
        } else if constexpr (std::is_same_v<K, PolyfaceMesh>) {
          return xy_of(k.vertices);
        } else if constexpr (std::is_same_v<K, Region>) {
          return region_grips(k);
        } else if constexpr (std::is_same_v<K, Viewport>) {
          return viewport_grips(k);
        } else if constexpr (std::is_same_v<K, Image>) {
          return {k.insert.xy()};
        } else if constexpr (std::is_same_v<K, PdfUnderlay>) {
          return underlay_grip_points(k);
        } else if constexpr (std::is_same_v<K, Wipeout>) {
          return wipeout_grips(k);
        } else if constexpr (std::is_same_v<K, Table>) {
          return table_grip_points(k);
        } else if constexpr (std::is_same_v<K, Tolerance>) {
          return {k.insert.xy()};
        } else {
          static_assert(std::is_same_v<K, Unknown>, "every kind lists its grips");
          return {};
        }
      },
      kind);
}

bool set_point_list_vertex(std::vector<Vec2>& points, std::size_t index, double x, double y) {
  auto logical_count = [&]() {
    const std::size_t n = points.size();
    return n >= 2 && points.back() == points.front() ? n - 1 : n;
  };
  const std::size_t n = points.size();
  const std::size_t count = logical_count();
  if (index >= count || !std::isfinite(x) || !std::isfinite(y) || index >= n) return false;

  points[index] = {x, y};
  if (count < n) {
    if (index == 0) points.back() = {x, y};
    return true;
  }
  // The move made the last point repeat the first: append the repeat so no vertex is lost.
  if (logical_count() < count) points.push_back(points.front());
  return true;
}

std::vector<Vec2> ClosedPointList::take() && {
  if (borrowed_) return *borrowed_;
  return std::move(owned_);
}

namespace {
bool needs_closing(const std::vector<Vec2>& points) noexcept {
  return points.size() >= 2 && !(points.back() == points.front());
}
}  // namespace

ClosedPointList close_point_list(const std::vector<Vec2>& points) {
  ClosedPointList out;
  if (!needs_closing(points)) {
    out.borrowed_ = &points;
    return out;
  }
  out.owned_ = points;
  out.owned_.push_back(points.front());
  out.appended_ = true;
  return out;
}

ClosedPointList close_point_list(std::vector<Vec2>&& points) {
  ClosedPointList out;
  out.appended_ = needs_closing(points);
  out.owned_ = std::move(points);
  if (out.appended_) out.owned_.push_back(out.owned_.front());
  return out;
}

}  // namespace ovik::doc
