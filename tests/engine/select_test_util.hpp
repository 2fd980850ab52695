#pragma once
// Drawings for the selection and spatial-index tests: objects added to model space (or a
// layout) with the usual common properties.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/entity.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/kinds/text.hpp"
#include "doc/placement.hpp"
#include "geom/vec.hpp"

namespace select_test {

using ovik::doc::Drawing;
using ovik::doc::EntityKind;
using ovik::doc::Handle;
using ovik::doc::SpaceRef;
using ovik::geom::Box2;
using ovik::geom::Vec2;
using ovik::geom::Vec3;

inline Handle add_to(Drawing& d, EntityKind kind, const std::string& layer = "0",
                     const SpaceRef& space = SpaceRef::model()) {
  ovik::doc::EntityCommon common;
  common.layer = layer;
  auto h = ovik::doc::add_entity(d, space, std::move(common), std::move(kind));
  return h ? *h : Handle{};
}

inline EntityKind line_kind(Vec2 a, Vec2 b) { return ovik::doc::make_kind(ovik::doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}); }
inline EntityKind circle_kind(Vec2 c, double r) { return ovik::doc::make_kind(ovik::doc::Circle{{c.x, c.y, 0}, r}); }
inline EntityKind point_kind(Vec2 p) { return ovik::doc::make_kind(ovik::doc::Point{{p.x, p.y, 0}, 0.0}); }
inline EntityKind ray_kind(Vec2 base, Vec2 dir) {
  return ovik::doc::make_kind(ovik::doc::Ray{{base.x, base.y, 0}, {dir.x, dir.y, 0}});
}
inline EntityKind xline_kind(Vec2 base, Vec2 dir) {
  return ovik::doc::make_kind(ovik::doc::XLine{{base.x, base.y, 0}, {dir.x, dir.y, 0}});
}
// Corners in stored order; filled as 1, 2, 4, 3.
inline EntityKind solid_kind(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  return ovik::doc::make_kind(ovik::doc::Solid{{Vec3{a.x, a.y, 0}, Vec3{b.x, b.y, 0}, Vec3{c.x, c.y, 0}, Vec3{d.x, d.y, 0}}});
}
inline EntityKind trace_kind(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  return ovik::doc::make_kind(ovik::doc::Trace{{Vec3{a.x, a.y, 0}, Vec3{b.x, b.y, 0}, Vec3{c.x, c.y, 0}, Vec3{d.x, d.y, 0}}});
}
inline ovik::doc::BoundaryLoop square_loop(Vec2 min, Vec2 max) {
  ovik::doc::BoundaryLoop loop;
  for (Vec2 p : {min, Vec2{max.x, min.y}, max, Vec2{min.x, max.y}}) loop.vertices.push_back({p});
  return loop;
}
inline EntityKind polyline_kind(std::vector<Vec2> points, bool closed) {
  ovik::doc::LwPolyline pl;
  for (Vec2 p : points) pl.vertices.push_back({p});
  pl.closed = closed;
  return ovik::doc::make_kind(std::move(pl));
}
// A blank MText: contents of white space only.
inline EntityKind blank_mtext_kind(Vec2 at, double height, double width, std::uint8_t attach, double rotation = 0.0) {
  ovik::doc::MText m;
  m.insert = {at.x, at.y, 0};
  m.height = height;
  m.width = width;
  m.attach = attach;
  m.rotation = rotation;
  m.contents = " \\~ ";
  return ovik::doc::make_kind(std::move(m));
}

// A drawing whose layer "off" is turned off.
inline Drawing drawing_with_off_layer() {
  Drawing d = ovik::doc::new_drawing();
  ovik::doc::ensure_layer(d, "off");
  ovik::doc::find_layer_mut(d, "off")->on = false;
  return d;
}

}  // namespace select_test
