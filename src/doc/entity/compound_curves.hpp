#pragma once
// Builders of curve primitives for the kinds made of many pieces: vertex lists, boundary loops,
// four-corner faces, polyface meshes, multileaders, multilines and proxy graphics. Each returns
// a new list; degenerate input gives fewer primitives, never an error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "doc/entity/curves.hpp"
#include "doc/entity/mline.hpp"
#include "doc/entity/queries.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/leader.hpp"

namespace ovik::doc {

// One visible edge of a four-corner face.
struct FaceEdge {
  Vec3 start;
  Vec3 end;
  friend bool operator==(const FaceEdge&, const FaceEdge&) = default;
};

// A line for each consecutive pair of points; fewer than two points give nothing.
// One straight segment from a to b.
CurvePrimitive line_primitive(Vec2 a, Vec2 b);

std::vector<CurvePrimitive> points_to_segments(std::span<const Vec2> points);
// The same over 3D vertices, z dropped.
std::vector<CurvePrimitive> vertices3d_to_segments(std::span<const Vec3> vertices);
std::vector<CurvePrimitive> segments_to_curves(std::vector<geom::PolylineSegment> segments);
std::vector<CurvePrimitive> edges_to_curves(std::vector<FaceEdge> edges);
// c0-c1, c1-c2, c2-c3, c3-c0.
std::vector<CurvePrimitive> quad_outline_curves(Vec2 c0, Vec2 c1, Vec2 c2, Vec2 c3);
// Every point to the next and the last back to the first (one point: one zero-length line).
std::vector<CurvePrimitive> polygon_outline_curves(std::span<const Vec2> points);

// The visible edges first .. last − 1 (within 0..4) of a face, in edge order: an edge is left
// out when its hidden bit is set or its two corners are equal in x, y and z.
std::vector<FaceEdge> face_edges(const std::array<Vec3, 4>& corners, std::uint8_t hidden_edges,
                                 std::size_t first = 0, std::size_t last = 4);
inline std::vector<FaceEdge> face_edges(const ResolvedPolyfaceFace& face) {
  return face_edges(face.corners, face.hidden_edges);
}
// The visible edges of every face as lines, face after face.
std::vector<CurvePrimitive> face_list_curves(std::vector<ResolvedPolyfaceFace> faces);

// The pieces of every loop, closed, loop after loop.
std::vector<CurvePrimitive> loop_curves(std::span<const BoundaryLoop> loops);
// The leader-line segments root by root, then one point per block's insertion point.
std::vector<CurvePrimitive> mleader_curves(std::span<const MLeaderRoot> roots, std::span<const Insert> blocks);
// Each element piece as a line, followed by the cap and joint segments.
std::vector<geom::PolylineSegment> mline_pieces_to_segments(MLineGeometry geometry);
// The primitives of every graphics entity of a proxy that is not a hatch, in order.
std::vector<CurvePrimitive> proxy_graphics_curves(std::span<const Entity> graphics);

}  // namespace ovik::doc
