// Line-type expansion: spans of the centred and fitted layouts, cuts of paths, and dashed
// entities in display lists and pictures.
#include <gtest/gtest.h>

#include <numbers>

#include "doc/header.hpp"
#include "render/build.hpp"
#include "render/export_png.hpp"
#include "render/linetype.hpp"
#include "render_test_util.hpp"

namespace {

using namespace ovik;
using render::DashMode;
using render::DashSpan;
using Spans = std::vector<DashSpan>;

void expect_spans(const std::optional<Spans>& got, const Spans& want) {
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR((*got)[i].start, want[i].start, 1e-9) << i;
    EXPECT_NEAR((*got)[i].end, want[i].end, 1e-9) << i;
  }
}

TEST(LinetypeSpans, CentredAndFittedLayouts) {
  struct Case {
    const char* name;
    double length;
    std::vector<double> values;
    DashMode mode;
    double phase;
    Spans want;
  } cases[] = {
      {"dash gap on 2.0", 2.0, {0.5, -0.25}, DashMode::Centered, 0, {{0, 0.5}, {0.75, 1.25}, {1.5, 2.0}}},
      {"dash gap on 2.2", 2.2, {0.5, -0.25}, DashMode::Centered, 0, {{0, 0.6}, {0.85, 1.35}, {1.6, 2.2}}},
      {"dots", 1.2, {0, -0.5}, DashMode::Centered, 0, {{0, 0}, {0.6, 0.6}, {1.2, 1.2}}},
      {"fitted on a circle", 10, {2, -1}, DashMode::Fitted, 0,
       {{0, 20.0 / 9}, {10.0 / 3, 10.0 / 3 + 20.0 / 9}, {20.0 / 3, 20.0 / 3 + 20.0 / 9}}},
      {"fitted with a phase", 10, {2, -1}, DashMode::Fitted, 10.0 / 3 + 1,
       {{1, 1 + 20.0 / 9}, {1 + 10.0 / 3, 1 + 10.0 / 3 + 20.0 / 9}, {1 + 20.0 / 3, 1 + 20.0 / 3 + 20.0 / 9}}},
      {"starting with a gap", 10, {-0.5, 1.0}, DashMode::Centered, 0,
       {{0, 0.25}, {0.25, 1.25}, {1.75, 2.75}, {3.25, 4.25}, {4.75, 5.75}, {6.25, 7.25}, {7.75, 8.75}, {8.75, 9.25}}},
      // The leading gap is longer than what is left at the ends: the pattern is shifted.
      {"gap first, long gap", 4, {-1, 1}, DashMode::Centered, 0, {{1.5, 2.5}, {3.5, 4}}},
      {"gap first, dot", 2.6, {-0.5, 0, -0.5}, DashMode::Centered, 0, {{0, 0.05}, {0.05, 0.05}, {1.05, 1.05}, {1.55, 1.65}}},
      {"gaps only", 5, {-1, -1}, DashMode::Centered, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_spans(render::dash_spans(c.length, c.values, c.mode, c.phase, 0), c.want);
  }
  // Drawn unbroken: shorter than one pattern, no pattern length, too many passes, not finite.
  const std::vector<double> unit{0.5, -0.5};
  EXPECT_FALSE(render::dash_spans(0.9, unit, DashMode::Centered, 0, 0));
  EXPECT_FALSE(render::dash_spans(5, std::vector<double>{0, 0}, DashMode::Centered, 0, 0));
  EXPECT_FALSE(render::dash_spans(3e6, unit, DashMode::Centered, 0, 0));
  EXPECT_FALSE(render::dash_spans(INFINITY, unit, DashMode::Centered, 0, 0));
  EXPECT_FALSE(render::dash_spans(60000, unit, DashMode::Centered, 0, 0.1));
  EXPECT_TRUE(render::dash_spans(60000, unit, DashMode::Centered, 0, 0));
}

TEST(LinetypeSpans, ScalesAndLengths) {
  const doc::Linetype dashed = render::linetype_from_dashes("DASHED", "__ __", std::vector<double>{0.5, -0.25});
  EXPECT_EQ(dashed.pattern.size(), 2u);
  EXPECT_EQ(render::pattern_length(dashed), 0.75);
  // A scale of 0, negative or not finite counts as 1.
  for (double s : {0.0, -2.0, double(NAN), double(INFINITY), 1.0})
    expect_spans(render::dash_length(2.0, dashed, s, 0, DashMode::Centered, 0), {{0, 0.5}, {0.75, 1.25}, {1.5, 2.0}});
  expect_spans(render::dash_length(4.0, dashed, 2.0, 0, DashMode::Centered, 0), {{0, 1}, {1.5, 2.5}, {3, 4}});
  EXPECT_FALSE(render::dash_length(0, dashed, 1, 0, DashMode::Centered, 0));
  EXPECT_FALSE(render::dash_length(2, dashed, 1, 1.0, DashMode::Centered, 0));  // shorter than the minimum
  EXPECT_FALSE(render::dash_length(2, doc::Linetype{}, 1, 0, DashMode::Centered, 0));
}

TEST(LinetypeCuts, CutsFollowThePath) {
  const doc::Linetype dashed = render::linetype_from_dashes("D", "", std::vector<double>{0.5, -0.25});
  // An L-shaped path 2.0 long with a zero-length segment at its corner.
  const std::vector<geom::Vec2> path{{0, 0}, {1, 0}, {1, 0}, {1, 1}};
  const auto cuts = render::dash_polyline_centered(path, dashed, 1, 0);
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_EQ(cuts[0], (std::vector<geom::Vec2>{{0, 0}, {0.5, 0}}));
  // The middle dash turns the corner: it keeps the corner points.
  ASSERT_EQ(cuts[1].size(), 4u);
  EXPECT_NEAR(cuts[1][0].x, 0.75, 1e-12);
  EXPECT_EQ(cuts[1][1], (geom::Vec2{1, 0}));
  EXPECT_NEAR(cuts[1][3].y, 0.25, 1e-12);
  EXPECT_NEAR(cuts[2][0].y, 0.5, 1e-12);
  EXPECT_EQ(cuts[2].back(), (geom::Vec2{1, 1}));

  // Dots are one-point cuts; unbroken paths come back whole; gaps only give nothing.
  const doc::Linetype dots = render::linetype_from_dashes("DOT", "", std::vector<double>{0, -0.5});
  const auto d = render::dash_polyline_centered(std::vector<geom::Vec2>{{0, 0}, {1.2, 0}}, dots, 1, 0);
  ASSERT_EQ(d.size(), 3u);
  for (const auto& p : d) EXPECT_EQ(p.size(), 1u);
  const std::vector<geom::Vec2> short_path{{0, 0}, {0.5, 0}};
  EXPECT_EQ(render::dash_polyline_centered(short_path, dashed, 1, 0), (std::vector<std::vector<geom::Vec2>>{short_path}));
  const doc::Linetype gaps = render::linetype_from_dashes("G", "", std::vector<double>{-1});
  EXPECT_TRUE(render::dash_polyline_centered(std::vector<geom::Vec2>{{0, 0}, {5, 0}}, gaps, 1, 0).empty());

  const auto [p, j] = render::point_at_distance(path, std::vector<double>{0, 1, 1, 2}, 1.5);
  EXPECT_EQ(p, (geom::Vec2{1, 0.5}));
  EXPECT_EQ(j, 3u);
}

// A drawing with a LINE 20 long in a dash-gap line type of total length 2.
doc::Drawing dashed_line_drawing(double ltscale, double entity_scale) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(render::linetype_from_dashes("DASH2", "", std::vector<double>{1, -1}));
  doc::set_header_real(d.header, "LTSCALE", ltscale);
  doc::Entity e = doc::entity_from_kind(doc::make_kind(doc::Line{{0, 0, 0}, {20, 0, 0}}), doc::Handle{0x100});
  e.common.linetype = "dash2";
  e.common.ltscale = entity_scale;
  (void)doc::store_insert(d.model_space, std::move(e));
  return d;
}

// Runs of ink along the picture's middle row.
int ink_runs(const std::string& png) {
  const auto img = render_test::read_png(png);
  if (!img) return -1;
  int runs = 0;
  bool in = false;
  for (std::uint32_t x = 0; x < img->width; ++x) {
    const bool ink = render_test::inked(*img, x, img->height / 2);
    runs += ink && !in;
    in = ink;
  }
  return runs;
}

TEST(LinetypePictures, DashesFollowTheScales) {
  struct Case {
    double ltscale, entity_scale;
    std::size_t cuts;
  } cases[] = {{1, 1, 11}, {2, 1, 6}, {1, 2, 6}, {0.5, 2, 11}, {1, 0, 11}, {30, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ltscale << " × " << c.entity_scale);
    const doc::Drawing d = dashed_line_drawing(c.ltscale, c.entity_scale);
    const render::DisplayList l = render::build_display_list(d, render::export_render_options());
    EXPECT_EQ(l.items.size(), c.cuts);
    const auto png = render::export_drawing_png(d, 960, 320, render::ExportWindow{-1, -5, 21, 5});
    ASSERT_TRUE(png);
    EXPECT_EQ(ink_runs(png->bytes), int(c.cuts));
  }
  // With line types off the line is one stroke.
  render::RenderOptions plain = render::export_render_options();
  plain.show_linetypes = false;
  EXPECT_EQ(render::build_display_list(dashed_line_drawing(1, 1), plain).items.size(), 1u);
}

TEST(LinetypePictures, CirclesAreFittedAndPolylinesDashedBySegment) {
  doc::Drawing d = doc::new_drawing();
  d.linetypes.push_back(render::linetype_from_dashes("DASH2", "", std::vector<double>{2, -1}));
  std::uint64_t next = 0x100;
  const auto add = [&](auto kind) {
    doc::Entity e = doc::entity_from_kind(doc::make_kind(std::move(kind)), doc::Handle{next++});
    e.common.linetype = "DASH2";
    const doc::Handle h = e.handle;
    (void)doc::store_insert(d.model_space, std::move(e));
    return h;
  };
  const doc::Handle c = add(doc::Circle{{0, 0, 0}, 10 / (2 * std::numbers::pi)});
  doc::LwPolyline open;
  open.vertices = {{{0, 0}, 0, 0, 0}, {{4, 0}, 0, 0, 0}, {{4, 4}, 0, 0, 0}};
  const doc::Handle p = add(open);
  doc::LwPolyline gen = open;
  gen.plinegen = true;
  const doc::Handle g = add(gen);
  render::RenderOptions o;
  o.tolerance = 1e-4;
  const render::DisplayList l = render::build_display_list(d, o, false, render::BuildMode::Sequential);
  std::map<std::uint64_t, int> items;
  for (const render::DisplayItem& it : l.items) ++items[it.source];
  EXPECT_EQ(items[c.value], 3);  // three stretched dashes round the circle
  EXPECT_EQ(items[p.value], 4);  // each segment 4 long: two end dashes of 1.5
  EXPECT_EQ(items[g.value], 3);  // one 8-long path
}

}  // namespace
