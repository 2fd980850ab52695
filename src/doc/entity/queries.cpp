#include "doc/entity/queries.hpp"

#include <cmath>
#include <cstdlib>

#include "doc/kinds/image.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/table.hpp"

namespace ovik::doc {

namespace {

bool positive_finite(double v) noexcept { return std::isfinite(v) && v > 0.0; }

}  // namespace

std::vector<Vec2> underlay_outline(const PdfUnderlay& underlay) {
  std::vector<Vec2> page;
  const auto& clip = underlay.clip;
  if (clip.size() >= 3) {
    page = clip;
  } else if (clip.size() == 2) {
    // fmin/fmax: a NaN coordinate gives way to the other point's.
    const double x0 = std::fmin(clip[0].x, clip[1].x);
    const double x1 = std::fmax(clip[0].x, clip[1].x);
    const double y0 = std::fmin(clip[0].y, clip[1].y);
    const double y1 = std::fmax(clip[0].y, clip[1].y);
    page = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  } else {
    const double w = underlay.size.x;
    const double h = underlay.size.y;
    page = {{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}};
  }

  const double inv_w = underlay.size.x > 0.0 ? 1.0 / underlay.size.x : 0.0;
  const double inv_h = underlay.size.y > 0.0 ? 1.0 / underlay.size.y : 0.0;
  const Vec2 origin = underlay.insert.xy();
  const Vec2 ax = underlay.u.xy() * inv_w;
  const Vec2 ay = underlay.v.xy() * inv_h;
  for (Vec2& p : page) p = origin + ax * p.x + ay * p.y;
  return page;
}

std::optional<ResolvedPolyfaceFace> polyface_face(std::span<const Vec3> vertices, const PolyfaceFace& face) {
  // Widened before taking the magnitude: the most negative 32-bit index has no 32-bit negation.
  auto position = [&](std::int32_t index) -> std::optional<std::size_t> {
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(index));
    if (magnitude == 0) return std::nullopt;
    const auto pos = static_cast<std::uint64_t>(magnitude - 1);
    if (pos >= vertices.size()) return std::nullopt;
    return static_cast<std::size_t>(pos);
  };

  ResolvedPolyfaceFace out;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto pos = position(face[i]);
    if (!pos) return std::nullopt;
    out.corners[i] = vertices[*pos];
  }
  auto hidden_bit = [](std::int32_t index, unsigned bit) -> std::uint8_t {
    return index < 0 ? static_cast<std::uint8_t>(1u << bit) : std::uint8_t{0};
  };
  std::int32_t fourth_sign = face[3];
  if (face[3] == 0) {
    out.corners[3] = out.corners[2];
    fourth_sign = face[2];
  } else {
    const auto pos = position(face[3]);
    if (!pos) return std::nullopt;
    out.corners[3] = vertices[*pos];
  }
  out.hidden_edges = static_cast<std::uint8_t>(hidden_bit(face[0], 0) | hidden_bit(face[1], 1) |
                                               hidden_bit(face[2], 2) | hidden_bit(fourth_sign, 3));
  return out;
}

std::vector<ResolvedPolyfaceFace> polyface_faces(const PolyfaceMesh& mesh) {
  std::vector<ResolvedPolyfaceFace> out;
  for (const PolyfaceFace& face : mesh.faces) {
    if (auto f = polyface_face(mesh.vertices, face)) out.push_back(*f);
  }
  return out;
}

std::size_t mleader_leader_count(const MLeader& mleader) {
  std::size_t n = 0;
  for (const MLeaderRoot& root : mleader.roots) n += root.leaders.size();
  return n;
}

std::vector<std::vector<Vec3>> mleader_leader_lines(const MLeader& mleader) {
  std::vector<std::vector<Vec3>> out;
  for (const MLeaderRoot& root : mleader.roots) {
    out.insert(out.end(), root.leaders.begin(), root.leaders.end());
  }
  return out;
}

Vec3 mleader_first_landing(const MLeader& mleader) {
  return mleader.roots.empty() ? Vec3{} : mleader.roots.front().landing;
}

double mleader_first_dogleg(const MLeader& mleader) {
  return mleader.roots.empty() ? 0.0 : mleader.roots.front().dogleg;
}

void set_mleader_dogleg(MLeader& mleader, double length) {
  if (mleader.roots.empty()) {
    MLeaderRoot root;
    root.dogleg = length;
    mleader.roots.push_back(std::move(root));
    return;
  }
  mleader.roots.front().dogleg = length;
}

bool table_breaks_in_force(const Table& table) {
  if (!table.breaks || !table.breaks->enabled) return false;
  if (positive_finite(table.breaks->height)) return true;
  for (double h : table.breaks->heights) {
    if (positive_finite(h)) return true;
  }
  return false;
}

}  // namespace ovik::doc
