// The stretches EXTRIM removes: found on flattened runs against a grid over the edge's segments,
// so that long edges and many objects stay fast.

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/kinds/curves.hpp"
#include "engine/cmd/modify/extrim.hpp"
#include "engine/cmd/modify/trim_geometry.hpp"
#include "engine/cmd/modify/trim_outline.hpp"
#include "engine/document/edit.hpp"
#include "engine/select/area.hpp"
#include "engine/select/outline.hpp"

namespace ovik::engine {

using geom::Vec2;

namespace {

constexpr std::size_t kMaxGridCells = 128;

double extent(double lo, double hi) {
  const double w = hi - lo;
  if (std::isinf(w) && std::isfinite(lo) && std::isfinite(hi)) return std::numeric_limits<double>::max();
  return w < 1e-12 || std::isnan(w) ? 1e-12 : w;
}

std::size_t cell_index(double value, std::size_t n) {
  if (!(value > 0.0)) return 0;
  if (value >= static_cast<double>(n - 1)) return n - 1;
  return static_cast<std::size_t>(value);
}

bool grid_boxes_meet(const geom::Box2& a, const geom::Box2& b) {
  return a.is_valid() && b.is_valid() && a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

std::vector<double> cumulative_lengths(std::span<const Vec2> run) {
  std::vector<double> out;
  out.reserve(run.size());
  for (std::size_t k = 0; k < run.size(); ++k) out.push_back(k == 0 ? 0.0 : out.back() + run[k].distance(run[k - 1]));
  return out;
}

bool is_trimmable_kind(const doc::EntityKind& kind) {
  return doc::kind_if<doc::Line>(kind) || doc::kind_if<doc::Circle>(kind) || doc::kind_if<doc::Arc>(kind) ||
         doc::kind_if<doc::Ellipse>(kind) || doc::kind_if<doc::LwPolyline>(kind) || doc::kind_if<doc::Spline>(kind);
}

double part_length(std::span<const Vec2> part) {
  double sum = 0.0;
  for (std::size_t i = 1; i < part.size(); ++i) sum += part[i].distance(part[i - 1]);
  return sum;
}

// The point halfway along the part.
Vec2 halfway(std::span<const Vec2> part) {
  double remaining = part_length(part) / 2.0;
  for (std::size_t i = 1; i < part.size(); ++i) {
    const double len = part[i].distance(part[i - 1]);
    if (len > 0.0 && len >= remaining) return part[i - 1] + (part[i] - part[i - 1]) * (remaining / len);
    remaining -= len;
  }
  return part.back();
}

}  // namespace

std::vector<std::size_t> grid_cells_of_box(const SegmentGrid& grid, const geom::Box2& box) {
  const double w = grid.box.is_valid() ? extent(grid.box.min.x, grid.box.max.x) : 1e-12;
  const double h = grid.box.is_valid() ? extent(grid.box.min.y, grid.box.max.y) : 1e-12;
  const double n = static_cast<double>(grid.n);
  const std::size_t c0 = cell_index((box.min.x - grid.box.min.x) / w * n, grid.n);
  const std::size_t c1 = cell_index((box.max.x - grid.box.min.x) / w * n, grid.n);
  const std::size_t r0 = cell_index((box.min.y - grid.box.min.y) / h * n, grid.n);
  const std::size_t r1 = cell_index((box.max.y - grid.box.min.y) / h * n, grid.n);
  std::vector<std::size_t> out;
  for (std::size_t r = r0; r <= r1; ++r)
    for (std::size_t c = c0; c <= c1; ++c) out.push_back(r * grid.n + c);
  return out;
}

SegmentGrid build_segment_grid(std::span<const Vec2> run) {
  SegmentGrid grid;
  for (std::size_t i = 0; i + 1 < run.size(); ++i) {
    grid.segments.emplace_back(run[i], run[i + 1]);
    grid.boxes.push_back(geom::Box2::of(run[i], run[i + 1]));
  }
  for (Vec2 p : run) grid.box.add(p);
  const std::size_t m = grid.segments.size();
  grid.n = std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(m)))), 1,
                                   kMaxGridCells);
  grid.cells.assign(grid.n * grid.n, {});
  for (std::size_t i = 0; i < m; ++i) {
    if (!grid.boxes[i].is_valid()) continue;
    for (std::size_t cell : grid_cells_of_box(grid, grid.boxes[i])) grid.cells[cell].push_back(static_cast<std::uint32_t>(i));
  }
  return grid;
}

std::vector<double> run_crossing_positions(std::span<const Vec2> run, std::span<const double> lengths,
                                           const SegmentGrid& grid) {
  std::vector<double> out;
  if (!grid.box.is_valid() || run.size() < 2) return out;
  std::vector<std::uint32_t> seen;
  for (std::size_t k = 0; k + 1 < run.size(); ++k) {
    const geom::Box2 box = geom::Box2::of(run[k], run[k + 1]);
    if (!grid_boxes_meet(box, grid.box)) continue;
    seen.clear();
    for (std::size_t cell : grid_cells_of_box(grid, box)) {
      for (std::uint32_t i : grid.cells[cell]) {
        if (std::find(seen.begin(), seen.end(), i) != seen.end()) continue;
        seen.push_back(i);
        if (!grid_boxes_meet(grid.boxes[i], box)) continue;
        const auto [c, d] = grid.segments[i];
        const std::optional<SegmentCrossing> x = cross_finite_segments(run[k], run[k + 1], c, d);
        if (!x) continue;
        const Vec2 q = run[k] + (run[k + 1] - run[k]) * x->t;
        out.push_back(lengths[k] + q.distance(run[k]));
      }
    }
  }
  std::sort(out.begin(), out.end());
  const double close = (lengths.empty() ? 0.0 : lengths.back()) * 1e-9;
  std::vector<double> kept;
  for (double p : out)
    if (kept.empty() || p - kept.back() > close) kept.push_back(p);
  return kept;
}

std::vector<Vec2> sub_run_between(std::span<const Vec2> run, std::span<const double> lengths, double a, double b) {
  std::vector<Vec2> out;
  if (run.size() < 2 || lengths.size() != run.size()) return out;
  // The segment holding a distance: the last k with lengths[k] <= distance, within the run.
  const auto segment_of = [&](double at) {
    const auto it = std::upper_bound(lengths.begin(), lengths.end(), at);
    std::size_t k = it == lengths.begin() ? 0 : static_cast<std::size_t>(it - lengths.begin()) - 1;
    return std::min(k, run.size() - 2);
  };
  const auto point_at = [&](std::size_t k, double at) {
    const double len = lengths[k + 1] - lengths[k];
    const double t = len > 0.0 ? std::clamp((at - lengths[k]) / len, 0.0, 1.0) : 0.0;
    return run[k] + (run[k + 1] - run[k]) * t;
  };
  const std::size_t ka = segment_of(a);
  const std::size_t kb = std::max(segment_of(b), ka);
  out.push_back(point_at(ka, a));
  for (std::size_t k = ka; k < kb; ++k) out.push_back(run[k + 1]);
  out.push_back(point_at(kb, b));
  return out;
}

CommandResult<TrimSearch> find_trim_pieces(const doc::Drawing& drawing, const doc::SpaceRef& space,
                                           const ExtrimEdge& edge, TrimSide side) {
  const double tol = edge.tolerance;
  const std::vector<Vec2> fence = offset_point_run(edge.points, side == TrimSide::Left ? tol : -tol, edge.closed);
  const SegmentGrid fence_grid = build_segment_grid(fence);
  const SegmentGrid edge_grid = build_segment_grid(edge.points);
  TrimSearch out;
  std::size_t stretches = 0;
  EditLockTest locks(drawing);
  for (doc::Handle handle : select_fence(drawing, space, {}, fence)) {
    if (handle == edge.handle) continue;
    const std::shared_ptr<const doc::Entity> e = doc::find_entity(drawing, handle);
    if (!e) continue;
    if (!is_trimmable_kind(e->kind)) {
      ++out.other;
      continue;
    }
    if (locks.locked(*e)) {
      ++out.locked;
      continue;
    }
    const std::vector<std::vector<Vec2>> runs =
        merge_point_runs(entity_outline_points(drawing, *e, tol / 20.0), tol / 20.0);
    const bool closed_single = curve_is_closed(*e) && runs.size() == 1;
    TrimCandidate candidate{handle, {}};
    for (const std::vector<Vec2>& run : runs) {
      const std::vector<double> lengths = cumulative_lengths(run);
      const double total = lengths.empty() ? 0.0 : lengths.back();
      const double close = total * 1e-9;
      std::vector<double> cuts = run_crossing_positions(run, lengths, edge_grid);
      if (closed_single) {
        for (double& c : cuts)
          if (c >= total - close) c = 0.0;
        std::sort(cuts.begin(), cuts.end());
        std::vector<double> kept;
        for (double c : cuts)
          if (kept.empty() || c - kept.back() > close) kept.push_back(c);
        cuts = std::move(kept);
      } else {
        std::erase_if(cuts, [&](double c) { return !(c > close && c < total - close); });
      }
      const std::vector<double> witnesses = run_crossing_positions(run, lengths, fence_grid);
      if (cuts.empty() || witnesses.empty()) continue;
      if (closed_single && cuts.size() == 1) {
        if (std::find(out.uncut.begin(), out.uncut.end(), handle) == out.uncut.end()) out.uncut.push_back(handle);
        continue;
      }
      std::vector<std::pair<std::optional<std::size_t>, std::optional<std::size_t>>> made;
      for (double w : witnesses) {
        const std::size_t e_below = static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), w) - cuts.begin());
        std::optional<std::size_t> lower = e_below > 0 ? std::optional(e_below - 1) : std::nullopt;
        std::optional<std::size_t> upper = e_below < cuts.size() ? std::optional(e_below) : std::nullopt;
        if (closed_single) {
          if (!lower) lower = cuts.size() - 1;
          if (!upper) upper = 0;
        }
        const std::pair key{lower, upper};
        if (std::find(made.begin(), made.end(), key) != made.end()) continue;
        made.push_back(key);
        TrimPiece piece;
        if (lower && upper) {
          const double h = cuts[*lower];
          const double t = cuts[*upper];
          if (closed_single && t <= h) {
            piece.parts.push_back(sub_run_between(run, lengths, h, total));
            piece.parts.push_back(sub_run_between(run, lengths, 0.0, t));
          } else {
            piece.parts.push_back(sub_run_between(run, lengths, h, t));
          }
        } else if (lower) {
          piece.parts.push_back(sub_run_between(run, lengths, cuts[*lower], total));
        } else {
          piece.parts.push_back(sub_run_between(run, lengths, 0.0, cuts[*upper]));
        }
        if (std::any_of(piece.parts.begin(), piece.parts.end(), [](const auto& p) { return p.empty(); })) continue;
        std::size_t longest = 0;
        for (std::size_t i = 1; i < piece.parts.size(); ++i)
          if (part_length(piece.parts[i]) >= part_length(piece.parts[longest])) longest = i;
        piece.point = halfway(piece.parts[longest]);
        candidate.pieces.push_back(std::move(piece));
      }
    }
    if (!candidate.pieces.empty()) {
      stretches += candidate.pieces.size();
      out.candidates.push_back(std::move(candidate));
    }
    if (out.candidates.size() > kMaxExtrimObjects)
      return std::unexpected(invalid_params_string(
          "extrim", fmt::format("more than {} objects cross the cutting edge; trim a smaller area", kMaxExtrimObjects)));
    if (stretches > kMaxExtrimStretches)
      return std::unexpected(invalid_params_string(
          "extrim", fmt::format("more than {} stretches would be trimmed; trim a smaller area", kMaxExtrimStretches)));
  }
  return out;
}

}  // namespace ovik::engine
