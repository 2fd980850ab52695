#include "doc/array_params.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "base/strings.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/names.hpp"

namespace ovik::doc {
namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;

struct Counts {
  std::uint32_t first = 0;  // columns, or items around the centre
  std::uint32_t rows = 0;
};

Counts in_plane_counts(const ArrayParams& p) {
  if (const auto* r = std::get_if<RectArray>(&p.kind)) return {r->cols, r->rows};
  const auto& polar = std::get<PolarArray>(p.kind);
  return {polar.items, polar.rows};
}

// The product of the counts, or the largest value when it overflows.
std::uint64_t item_count(const ArrayParams& p) {
  const Counts c = in_plane_counts(p);
  const std::uint64_t plane = std::uint64_t{c.first} * c.rows;  // two 32-bit factors fit
  if (p.levels != 0 && plane > std::numeric_limits<std::uint64_t>::max() / p.levels)
    return std::numeric_limits<std::uint64_t>::max();
  return plane * p.levels;
}

bool finite(double v) noexcept { return std::isfinite(v); }

}  // namespace

bool array_params_valid(const ArrayParams& p) {
  const Counts c = in_plane_counts(p);
  if (c.first == 0 || c.rows == 0 || p.levels == 0 || item_count(p) > kMaxArrayItems) return false;
  if (base::trim(p.source).empty()) return false;
  if (const auto* r = std::get_if<RectArray>(&p.kind)) {
    if (!finite(r->colSpacing) || !finite(r->rowSpacing) || !finite(r->axisAngle) || !finite(r->rowElevation))
      return false;
  } else {
    const auto& polar = std::get<PolarArray>(p.kind);
    if (!polar.center.is_finite() || !finite(polar.fill) || !finite(polar.rowSpacing) || !finite(polar.rowElevation))
      return false;
  }
  return finite(p.levelSpacing) && p.replaced.size() <= kMaxArrayItems;
}

std::optional<std::vector<ItemTransform>> array_item_transforms(const ArrayParams& p) {
  if (!array_params_valid(p)) return std::nullopt;
  std::vector<ItemTransform> out;
  out.reserve(item_count(p));
  if (const auto* r = std::get_if<RectArray>(&p.kind)) {
    const double c = std::cos(r->axisAngle), s = std::sin(r->axisAngle);
    for (std::uint32_t level = 0; level < p.levels; ++level)
      for (std::uint32_t j = 0; j < r->rows; ++j)
        for (std::uint32_t i = 0; i < r->cols; ++i) {
          const double u = i * r->colSpacing, v = j * r->rowSpacing;
          out.push_back({{c * u - s * v, s * u + c * v, level * p.levelSpacing + j * r->rowElevation}, 0.0, i, j, level});
        }
    return out;
  }
  const auto& polar = std::get<PolarArray>(p.kind);
  const double fill = polar.fill * kDegree;
  const double step = std::fabs(std::fabs(fill) - kTwoPi) < 1e-9
                          ? fill / polar.items
                          : fill / std::max<std::uint32_t>(polar.items - 1, 1);
  const Vec2 to_base = -polar.center;
  const double len = to_base.length();
  const Vec2 dir = len > 1e-9 ? to_base / len : Vec2{1.0, 0.0};
  for (std::uint32_t level = 0; level < p.levels; ++level)
    for (std::uint32_t j = 0; j < polar.rows; ++j)
      for (std::uint32_t i = 0; i < polar.items; ++i) {
        const double a = i * step;
        const Vec2 q = -polar.center + dir * (j * polar.rowSpacing);
        const double ca = std::cos(a), sa = std::sin(a);
        const Vec2 at = polar.center + Vec2{q.x * ca - q.y * sa, q.x * sa + q.y * ca};
        out.push_back({{at.x, at.y, level * p.levelSpacing + j * polar.rowElevation}, polar.rotate ? a : 0.0, i, j, level});
      }
  return out;
}

bool array_sync_from_items(ArrayParams& p, std::span<const Entity* const> items) {
  const std::uint64_t n = item_count(p);
  // Only up to n + 1 entities are looked at: one more than the count already fails.
  if (n == std::numeric_limits<std::uint64_t>::max() || items.size() != n) return false;
  const auto transforms = array_item_transforms(p);
  if (!transforms) return false;

  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::size_t> replaced_at;
  for (std::size_t k = 0; k < p.replaced.size(); ++k) {
    const ReplacedItem& r = p.replaced[k];
    replaced_at.insert_or_assign({r.i, r.j, r.level}, k);
  }

  const std::string* first = nullptr;
  const std::size_t count = std::min<std::size_t>(items.size(), transforms->size());
  for (std::size_t k = 0; k < count; ++k) {
    const Insert* ref = items[k] ? kind_if<Insert>(items[k]->kind) : nullptr;
    if (!ref) continue;
    const ItemTransform& t = (*transforms)[k];
    if (const auto it = replaced_at.find({t.i, t.j, t.level}); it != replaced_at.end()) {
      p.replaced.at(it->second).block = ref->block;
      continue;
    }
    if (!first) first = &ref->block;
    else if (!names_equal_ignore_case(*first, ref->block)) return false;
  }
  if (first) p.source = *first;
  return true;
}

}  // namespace ovik::doc
