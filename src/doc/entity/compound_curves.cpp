#include "doc/entity/compound_curves.hpp"

#include <iterator>
#include <utility>

#include "doc/entity/loops.hpp"

namespace ovik::doc {

using geom::LineSegment;
using geom::PolylineSegment;

namespace {


}  // namespace

CurvePrimitive line_primitive(Vec2 a, Vec2 b) { return prim::Segment{LineSegment{a, b}}; }

std::vector<CurvePrimitive> points_to_segments(std::span<const Vec2> points) {
  std::vector<CurvePrimitive> out;
  if (points.size() < 2) return out;
  out.reserve(points.size() - 1);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) out.push_back(line_primitive(points[i], points[i + 1]));
  return out;
}

std::vector<CurvePrimitive> vertices3d_to_segments(std::span<const Vec3> vertices) {
  std::vector<CurvePrimitive> out;
  if (vertices.size() < 2) return out;
  out.reserve(vertices.size() - 1);
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) out.push_back(line_primitive(vertices[i].xy(), vertices[i + 1].xy()));
  return out;
}

std::vector<CurvePrimitive> segments_to_curves(std::vector<PolylineSegment> segments) {
  std::vector<CurvePrimitive> out;
  out.reserve(segments.size());
  for (auto& s : segments) out.push_back(prim::Segment{std::move(s)});
  return out;
}

std::vector<CurvePrimitive> edges_to_curves(std::vector<FaceEdge> edges) {
  std::vector<CurvePrimitive> out;
  out.reserve(edges.size());
  for (const auto& e : edges) out.push_back(line_primitive(e.start.xy(), e.end.xy()));
  return out;
}

std::vector<CurvePrimitive> quad_outline_curves(Vec2 c0, Vec2 c1, Vec2 c2, Vec2 c3) {
  return {line_primitive(c0, c1), line_primitive(c1, c2), line_primitive(c2, c3), line_primitive(c3, c0)};
}

std::vector<CurvePrimitive> polygon_outline_curves(std::span<const Vec2> points) {
  std::vector<CurvePrimitive> out;
  const std::size_t n = points.size();
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back(line_primitive(points[i], points[(i + 1) % n]));
  return out;
}

std::vector<FaceEdge> face_edges(const std::array<Vec3, 4>& corners, std::uint8_t hidden_edges, std::size_t first,
                                 std::size_t last) {
  std::vector<FaceEdge> out;
  if (last > 4) last = 4;
  for (std::size_t i = first; i < last; ++i) {
    if (hidden_edges & (1u << i)) continue;
    const Vec3 a = corners[i];
    const Vec3 b = corners[(i + 1) % 4];
    // Exact comparison: a NaN coordinate never compares equal, so such an edge stays.
    if (a.x == b.x && a.y == b.y && a.z == b.z) continue;
    out.push_back({a, b});
  }
  return out;
}

std::vector<CurvePrimitive> face_list_curves(std::vector<ResolvedPolyfaceFace> faces) {
  std::vector<CurvePrimitive> out;
  for (const auto& f : faces) {
    for (const auto& e : face_edges(f)) out.push_back(line_primitive(e.start.xy(), e.end.xy()));
  }
  return out;
}

std::vector<CurvePrimitive> loop_curves(std::span<const BoundaryLoop> loops) {
  std::vector<CurvePrimitive> out;
  for (const auto& l : loops) {
    for (auto& s : geom::polyline_segments(geom::BulgePolyline{l.vertices, true})) out.push_back(prim::Segment{s});
  }
  return out;
}

std::vector<CurvePrimitive> mleader_curves(std::span<const MLeaderRoot> roots, std::span<const Insert> blocks) {
  std::vector<CurvePrimitive> out;
  for (const auto& root : roots) {
    for (const auto& leader : root.leaders) {
      auto segs = vertices3d_to_segments(leader);
      out.insert(out.end(), std::make_move_iterator(segs.begin()), std::make_move_iterator(segs.end()));
    }
  }
  for (const auto& b : blocks) out.push_back(prim::Point{b.insert.xy()});
  return out;
}

std::vector<PolylineSegment> mline_pieces_to_segments(MLineGeometry geometry) {
  std::vector<PolylineSegment> out;
  out.reserve(geometry.pieces.size() + geometry.segments.size());
  for (const auto& p : geometry.pieces) out.push_back(LineSegment{p.start, p.end});
  for (auto& s : geometry.segments) out.push_back(std::move(s));
  return out;
}

std::vector<CurvePrimitive> proxy_graphics_curves(std::span<const Entity> graphics) {
  std::vector<CurvePrimitive> out;
  detail::append_proxy_curves(graphics, 0, true, out);
  return out;
}

}  // namespace ovik::doc
