// Drawings from untrusted files: values that are not finite, huge or tiny must leave every
// routine bounded, and the list free of points that are not finite.
#include <gtest/gtest.h>

#include <limits>

#include "render/build.hpp"
#include "render/linetype.hpp"
#include "render_test_util.hpp"

namespace {

using namespace ovik;
using geom::Vec2;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

doc::BoundaryLoop loop_of(std::vector<Vec2> pts) {
  doc::BoundaryLoop l;
  for (Vec2 p : pts) l.vertices.push_back({p, 0, 0, 0});
  return l;
}

TEST(HostileValues, HatchesWidthsTextsAndLinetypes) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(render::linetype_from_dashes("TINY", "", std::vector<double>{1e-300, -1e-300}));
  d.linetypes.push_back(render::linetype_from_dashes("NAN", "", std::vector<double>{kNaN, -1}));
  render_test::Adder a{d};
  const auto square = loop_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  for (double scale : {kNaN, kInf, -1.0, 1e-300, 1e300}) {
    doc::Hatch h;
    h.pattern = "ANSI31";
    h.scale = scale;
    h.angle = scale;
    h.origin = {scale, scale};
    h.loops = {square, loop_of({{kNaN, 0}, {kInf, 1}, {0, -kInf}}), loop_of({{1e300, 1e300}, {-1e300, 1e300}, {0, -1e300}})};
    h.patternLines = {{scale, {scale, 0}, {scale, 1e-8}, {scale, -scale}}, {0, {0, 0}, {0, 0.5}, {1e-300, -1e-300}}};
    a.add(h);
    doc::Hatch g = h;
    g.gradient = doc::Gradient{"SPHERICAL", colour::Index{1}, colour::Index{5}, scale, true};
    a.add(g);
    doc::LwPolyline p;
    p.vertices = {{{0, 0}, scale, scale, scale}, {{scale, 1}, kNaN, 1, kInf}, {{5, 5}, 1e300, 0, 0}};
    p.const_width = scale;
    a.add(p);
    doc::Text t;
    t.value = "%%u\\U+FFFF%%999\xFF\xFE" + std::string(50, 'x');
    t.height = scale;
    t.rotation = scale;
    t.widthFactor = scale;
    t.oblique = scale;
    t.insert = {scale, 0, 0};
    t.alignPt = geom::Vec3{scale, scale, 0};
    t.halign = doc::HAlign::Fit;
    a.add(t);
    doc::Point pt{{0, 0, 0}, scale};
    a.add(pt);
  }
  for (const char* lt : {"TINY", "NAN"}) {
    doc::Entity e = doc::entity_from_kind(doc::make_kind(doc::Line{{0, 0, 0}, {1e6, 0, 0}}), doc::Handle{0x900});
    e.common.linetype = lt;
    e.common.ltscale = 1e-300;
    (void)doc::store_insert(d.model_space, std::move(e));
  }
  render::RenderOptions o;
  o.window = render::RenderOptions::Window{-20, -20, 20, 20};
  const render::DisplayList l = render::build_display_list(d, o, false, render::BuildMode::Sequential);
  EXPECT_LE(l.stroke_points.size() + l.fill_points.size(), render::kDefaultPointBudget);
  EXPECT_TRUE(l.bounds_valid());
  EXPECT_TRUE(std::isfinite(l.bounds_min.x) && std::isfinite(l.bounds_max.y));
}

TEST(HostileValues, ClippedReferencesAndMultileaders) {
  doc::Drawing d = doc::new_drawing();
  doc::Block blk;
  blk.name = "B";
  (void)doc::store_insert(blk.entities,
                          doc::entity_from_kind(doc::make_kind(doc::Line{{-10, 5, 0}, {20, 5, 0}}), doc::Handle{0x900}));
  (void)doc::store_insert(blk.entities, doc::entity_from_kind(doc::make_kind(doc::Circle{{5, 5, 0}, 4}), doc::Handle{0x901}));
  d.blocks.insert(std::move(blk));
  render_test::Adder a{d};
  for (double v : {kNaN, kInf, -1.0, 1e-300, 1e300}) {
    for (const std::vector<Vec2>& boundary : std::vector<std::vector<Vec2>>{
             {{0, 0}, {10, 10}}, {{0, 0}, {v, 0}, {v, v}}, {{-1e300, -1e300}, {1e300, 1e300}}, {{0, 0}, {1e-300, 1e-300}}}) {
      doc::Insert r;
      r.block = "B";
      r.insert = {v, 0, 0};
      r.scale = {v, 1, 1};
      r.rotation = v;
      r.cols = 2;
      r.colSpacing = v;
      r.clip = doc::InsertClip{boundary, true, v < 0};
      a.add(r);
      r.scale = {1, 1, 1};
      r.rotation = 0;
      r.insert = {0, 0, 0};
      r.colSpacing = 0;
      a.add(r);
    }
    doc::MLeader m;
    doc::MLeaderRoot root;
    root.landing = {v, v, 0};
    root.dogleg = v;
    root.leaders = {{{v, 0, 0}, {0, v, 0}}, {{1, 1, 0}}, {}};
    m.roots.push_back(root);
    m.arrowSize = v;
    m.arrow = "B";
    a.add(m);
    m.arrow.reset();
    a.add(m);
  }
  for (bool plotting : {false, true}) {
    const render::DisplayList l = render::build_display_list(d, render::RenderOptions{}, plotting, render::BuildMode::Sequential);
    EXPECT_TRUE(l.bounds_valid());
    EXPECT_TRUE(std::isfinite(l.bounds_min.x) && std::isfinite(l.bounds_max.y));
    for (const Vec2& p : l.fill_points) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

}  // namespace
