#include "engine/cmd/inquiry/measure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "doc/entity.hpp"
#include "doc/entity/compound_curves.hpp"
#include "doc/entity/queries.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/kinds/text.hpp"

namespace ovik::engine {
namespace {

struct Nearest {
  double distance = 0.0;  // in the XY plane
  double z = 0.0;
};

// The point of the segment a→b whose XY projection is nearest to p.
Nearest nearest_on_segment(geom::Vec2 p, geom::Vec3 a, geom::Vec3 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = 0.0;
  if (length2 != 0.0) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  if (!(t >= 0.0)) t = 0.0;  // NaN
  const double x = a.x + dx * t, y = a.y + dy * t;
  return {std::hypot(p.x - x, p.y - y), a.z + (b.z - a.z) * t};
}

// The first segment strictly nearer than every later one wins.
std::optional<double> nearest_of_segments(geom::Vec2 p, std::span<const std::pair<geom::Vec3, geom::Vec3>> segments) {
  std::optional<Nearest> best;
  for (const auto& [a, b] : segments) {
    const Nearest n = nearest_on_segment(p, a, b);
    if (!best || n.distance < best->distance) best = n;
  }
  if (!best) return std::nullopt;
  return best->z;
}

// The even-odd test of the ray from p towards +x against the edge u→r.
bool edge_crosses_ray(geom::Vec2 p, geom::Vec3 u, geom::Vec3 r) {
  if ((p.y < r.y) == (p.y < u.y)) return false;
  return p.x < u.x + (p.y - u.y) * (r.x - u.x) / (r.y - u.y);
}

}  // namespace

std::optional<double> triangle_z_at(double x, double y, geom::Vec3 p0, geom::Vec3 p1, geom::Vec3 p2) {
  const geom::Vec3 n = (p1 - p0).cross(p2 - p0);
  const double tol = (n.length() + 1.0) * 1e-12;
  if (!(std::fabs(n.z) >= tol)) return std::nullopt;
  const geom::Vec2 p{x, y};
  const int crossings = int(edge_crosses_ray(p, p0, p2)) + int(edge_crosses_ray(p, p1, p0)) + int(edge_crosses_ray(p, p2, p1));
  if (crossings % 2 == 0) return std::nullopt;
  return p0.z - ((y - p0.y) * n.y + (x - p0.x) * n.x) / n.z;
}

std::optional<double> polyline3d_z_at(geom::Vec2 p, std::span<const geom::Vec3> vertices, bool closed) {
  std::vector<std::pair<geom::Vec3, geom::Vec3>> segments;
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) segments.emplace_back(vertices[i], vertices[i + 1]);
  if (closed && !vertices.empty()) segments.emplace_back(vertices.back(), vertices.front());
  if (segments.empty()) {
    if (vertices.size() == 1) return vertices.front().z;
    return std::nullopt;
  }
  return nearest_of_segments(p, segments);
}

std::optional<double> entity_z_at(const doc::Entity& e, double x, double y) {
  const geom::Vec2 p{x, y};
  if (const auto* l = doc::kind_if<doc::Line>(e.kind)) return nearest_on_segment(p, l->a, l->b).z;
  if (const auto* pt = doc::kind_if<doc::Point>(e.kind)) return pt->p.z;
  if (const auto* c = doc::kind_if<doc::Circle>(e.kind)) return c->center.z;
  if (const auto* a = doc::kind_if<doc::Arc>(e.kind)) return a->center.z;
  if (const auto* t = doc::kind_if<doc::Text>(e.kind)) return t->insert.z;
  if (const auto* d = doc::kind_if<doc::AttDef>(e.kind)) return d->text.insert.z;
  if (const auto* i = doc::kind_if<doc::Insert>(e.kind)) return i->insert.z;
  if (const auto* m = doc::kind_if<doc::MText>(e.kind)) return m->insert.z;
  if (const auto* pl = doc::kind_if<doc::LwPolyline>(e.kind)) {
    const geom::Vec3 ex = e.common.extrusion;
    if (!(std::fabs(ex.x) < 1e-9 && std::fabs(ex.y) < 1e-9)) return std::nullopt;
    if (ex.z == 0.0) return std::nullopt;
    return ex.z < 0.0 ? -pl->elevation : pl->elevation;
  }
  if (const auto* p3 = doc::kind_if<doc::Polyline3d>(e.kind)) return polyline3d_z_at(p, p3->points, p3->closed);
  if (const auto* f = doc::kind_if<doc::Face3d>(e.kind)) {
    const auto& c = f->corners;
    if (auto z = triangle_z_at(x, y, c[0], c[1], c[2])) return z;
    const bool fourth = !(c[3].x == c[2].x && c[3].y == c[2].y && c[3].z == c[2].z);
    if (fourth)
      if (auto z = triangle_z_at(x, y, c[0], c[2], c[3])) return z;
    return polyline3d_z_at(p, c, true);
  }
  if (const auto* mesh = doc::kind_if<doc::PolyfaceMesh>(e.kind)) {
    std::vector<std::pair<geom::Vec3, geom::Vec3>> segments;
    for (const doc::ResolvedPolyfaceFace& face : doc::polyface_faces(*mesh))
      for (const doc::FaceEdge& edge : doc::face_edges(face)) segments.emplace_back(edge.start, edge.end);
    return nearest_of_segments(p, segments);
  }
  return std::nullopt;
}

}  // namespace ovik::engine
