#pragma once
// A model space of 1,000,000 mixed objects (lines, circles, arcs, closed polylines with an arc,
// points and solids of 0.5 to 20 units) spread over a square, built once per process and
// shared by the selection and snap benchmarks.

#include <random>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/placement.hpp"

namespace bench_drawing {

using ovik::doc::Drawing;
using ovik::doc::SpaceRef;
using ovik::geom::Vec2;

inline constexpr std::size_t kMixedObjects = 1'000'000;
// The objects are spread over a square of this side.
inline constexpr double kMixedSide = 20000.0;

inline ovik::doc::EntityKind mixed_kind(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> at(0.0, kMixedSide);
  std::uniform_real_distribution<double> size(0.5, 20.0);
  const Vec2 p{at(rng), at(rng)};
  const double s = size(rng);
  using namespace ovik::doc;
  switch (rng() % 8) {
    case 0:
    case 1:
    case 2: return make_kind(Line{{p.x, p.y, 0}, {p.x + s, p.y + s / 2, 0}});
    case 3: return make_kind(Circle{{p.x, p.y, 0}, s / 2});
    case 4: return make_kind(Arc{{p.x, p.y, 0}, s / 2, 0.5, 2.5});
    case 5: {
      LwPolyline pl;
      pl.vertices = {{p}, {p + Vec2{s, 0}, 0.4}, {p + Vec2{s, s}}, {p + Vec2{0, s}}};
      pl.closed = true;
      return make_kind(std::move(pl));
    }
    case 6: return make_kind(Point{{p.x, p.y, 0}, 0.0});
    default: {
      Solid sd;
      sd.corners = {Vec3{p.x, p.y, 0}, Vec3{p.x + s, p.y, 0}, Vec3{p.x, p.y + s, 0}, Vec3{p.x + s, p.y + s, 0}};
      return make_kind(sd);
    }
  }
}

// Built once: a drawing of 1,000,000 objects in model space.
inline Drawing& mixed_drawing() {
  static Drawing d = [] {
    Drawing out = ovik::doc::new_drawing();
    std::mt19937_64 rng(1234);
    for (std::size_t i = 0; i < kMixedObjects; ++i)
      (void)ovik::doc::add_entity(out, SpaceRef::model(), ovik::doc::EntityCommon{}, mixed_kind(rng));
    return out;
  }();
  return d;
}

}  // namespace bench_drawing
