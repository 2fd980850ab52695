#include "doc/entity/curves.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "doc/entity/compound_curves.hpp"
#include "doc/entity/helix.hpp"
#include "doc/entity/loops.hpp"
#include "doc/entity/mline.hpp"
#include "doc/entity/queries.hpp"
#include "doc/visit_kind.hpp"

namespace ovik::doc {

using geom::ArcSegment;
using geom::CircularArc;
using geom::LineSegment;

namespace {

void append(std::vector<CurvePrimitive>& out, std::vector<CurvePrimitive> more) {
  if (out.empty()) {
    out = std::move(more);
    return;
  }
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}


prim::InfiniteLine infinite_line(const Vec3& base, const Vec3& dir, bool ray) {
  const Vec2 d = dir.xy();
  const double len = d.length();
  return {base.xy(), len > 1e-9 ? d / len : Vec2{}, ray};
}

struct Builder {
  unsigned depth;
  std::vector<CurvePrimitive>& out;

  void operator()(const Line& k) { out.push_back(line_primitive(k.a.xy(), k.b.xy())); }
  void operator()(const Point& k) { out.push_back(prim::Point{k.p.xy()}); }
  void operator()(const Circle& k) { out.push_back(prim::Circle{k.center.xy(), std::fabs(k.radius)}); }
  void operator()(const Arc& k) {
    const CircularArc arc{k.center.xy(), std::fabs(k.radius), geom::normalize_angle(k.start),
                          geom::normalize_angle(k.end)};
    out.push_back(prim::Segment{ArcSegment{arc, true}});
  }
  void operator()(const Ellipse& k) {
    out.push_back(prim::Ellipse{k.center.xy(), k.major.xy(), k.ratio, k.start, k.end});
  }
  void operator()(const LwPolyline& k) {
    append(out, segments_to_curves(geom::polyline_segments(geom::BulgePolyline{k.vertices, k.closed})));
  }
  void operator()(const Polyline3d& k) {
    append(out, vertices3d_to_segments(k.points));
    if (k.closed && !k.points.empty()) out.push_back(line_primitive(k.points.back().xy(), k.points.front().xy()));
  }
  void operator()(const Spline& k) { out.push_back(prim::Spline{k}); }
  void operator()(const Helix& k) { out.push_back(prim::Spline{helix_to_spline(k)}); }
  void operator()(const Ray& k) { out.push_back(infinite_line(k.base, k.dir, true)); }
  void operator()(const XLine& k) { out.push_back(infinite_line(k.base, k.dir, false)); }
  void operator()(const Text& k) { out.push_back(prim::Point{k.insert.xy()}); }
  void operator()(const MText& k) { out.push_back(prim::Point{k.insert.xy()}); }
  void operator()(const AttDef& k) { out.push_back(prim::Point{k.text.insert.xy()}); }
  void operator()(const Insert& k) { out.push_back(prim::Point{k.insert.xy()}); }
  void operator()(const Dimension& k) { out.push_back(prim::Point{k.defpt.xy()}); }
  void operator()(const MLine& k) { append(out, segments_to_curves(mline_pieces_to_segments(mline_geometry(k)))); }
  void operator()(const Leader& k) { append(out, vertices3d_to_segments(k.vertices)); }
  void operator()(const MLeader& k) { append(out, mleader_curves(k.roots, k.blocks)); }
  void operator()(const Hatch& k) { append(out, loop_curves(k.loops)); }
  void operator()(const MPolygon& k) { append(out, loop_curves(k.loops)); }
  void operator()(const Solid& k) { out.push_back(outline(k.corners)); }
  void operator()(const Trace& k) { out.push_back(outline(k.corners)); }
  void operator()(const Face3d& k) { append(out, edges_to_curves(face_edges(k.corners, k.hidden_edges))); }
  void operator()(const PolyfaceMesh& k) { append(out, face_list_curves(polyface_faces(k))); }
  void operator()(const Region& k) { append(out, segments_to_curves(loops_segments(k.loops))); }
  void operator()(const Viewport& k) {
    const double x0 = k.center.x - k.width / 2, x1 = k.center.x + k.width / 2;
    const double y0 = k.center.y - k.height / 2, y1 = k.center.y + k.height / 2;
    const double lx = std::min(x0, x1), hx = std::max(x0, x1);
    const double ly = std::min(y0, y1), hy = std::max(y0, y1);
    append(out, quad_outline_curves({lx, ly}, {hx, ly}, {hx, hy}, {lx, hy}));
  }
  void operator()(const Image& k) { out.push_back(prim::Point{k.insert.xy()}); }
  void operator()(const PdfUnderlay& k) { append(out, polygon_outline_curves(underlay_outline(k))); }
  void operator()(const Wipeout& k) {
    const auto& b = k.boundary;
    if (b.size() >= 2 && !(b.back() == b.front())) {
      std::vector<Vec2> closed(b);
      closed.push_back(b.front());
      append(out, points_to_segments(closed));
    } else {
      append(out, points_to_segments(b));
    }
  }
  void operator()(const Table& k) { out.push_back(prim::Point{k.insert.xy()}); }
  void operator()(const Tolerance& k) { out.push_back(prim::Point{k.insert.xy()}); }
  void operator()(const Unknown& k) { detail::append_proxy_curves(k.graphics, depth, false, out); }

  // Corners taken 1, 2, 4, 3: the order in which a solid is filled.
  static prim::Polygon outline(const std::array<Vec3, 4>& c) {
    return prim::Polygon{{c[0].xy(), c[1].xy(), c[3].xy(), c[2].xy()}};
  }
};

}  // namespace

namespace detail {

void append_entity_curves(const EntityKind& kind, unsigned depth, std::vector<CurvePrimitive>& out) {
  visit_kind(Builder{depth, out}, kind);
}

void append_proxy_curves(std::span<const Entity> graphics, unsigned depth, bool skip_hatches,
                         std::vector<CurvePrimitive>& out) {
  // Graphics may hold proxies that hold graphics again; a corrupt or hostile file must not
  // recurse without bound.
  if (depth >= kMaxProxyDepth) return;
  for (const auto& g : graphics) {
    if (skip_hatches && kind_if<Hatch>(g.kind)) continue;
    append_entity_curves(g.kind, depth + 1, out);
  }
}

}  // namespace detail

std::vector<CurvePrimitive> entity_curves(const EntityKind& kind) {
  std::vector<CurvePrimitive> out;
  detail::append_entity_curves(kind, 0, out);
  return out;
}

}  // namespace ovik::doc
