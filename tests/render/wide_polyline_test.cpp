// Polylines with widths: bands, tapers, corner wedges, dashed bands, and their items in
// display lists and pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "doc/header.hpp"
#include "render/build.hpp"
#include "render/export_png.hpp"
#include "render/linetype.hpp"
#include "render/wide_polyline.hpp"
#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace {

using namespace ovik;
using geom::Vec2;

doc::LwPolyline pline(std::vector<Vec2> pts, double width, bool closed = false) {
  doc::LwPolyline p;
  for (Vec2 q : pts) p.vertices.push_back({q, 0, 0, 0});
  p.const_width = width;
  p.closed = closed;
  return p;
}

double band_area(const std::vector<Vec2>& tris) {
  double a = 0;
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) a += std::abs((tris[i + 1] - tris[i]).cross(tris[i + 2] - tris[i])) / 2;
  return a;
}

TEST(WidePolyline, BandsAndTapers) {
  // A straight band 20 long and 4 wide: two triangles covering 80.
  const auto band = render::wide_polyline_triangles(pline({{0, 0}, {20, 0}}, 4), 0.01);
  ASSERT_EQ(band.size(), 6u);
  EXPECT_NEAR(band_area(band), 80, 1e-9);
  // A taper from 0 to 2: one quad from a point to a width of 2.
  doc::LwPolyline taper = pline({{0, 0}, {10, 0}}, 0);
  taper.vertices[0].end_width = 2;
  const auto t = render::wide_polyline_triangles(taper, 0.01);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_NEAR(band_area(t), 10, 1e-9);
  EXPECT_EQ(t[0], (Vec2{0, 0}));
  EXPECT_EQ(t[5], (Vec2{10, 1}));
  // Widths come from each segment's start vertex, also past a zero-length segment.
  doc::LwPolyline skip = pline({{0, 0}, {0, 0}, {10, 0}}, 0);
  skip.vertices[1].start_width = skip.vertices[1].end_width = 2;
  EXPECT_NEAR(band_area(render::wide_polyline_triangles(skip, 0.01)), 20, 1e-9);
  EXPECT_TRUE(render::polyline_has_width(skip));
  EXPECT_FALSE(render::polyline_has_width(pline({{0, 0}, {1, 0}}, 0)));
}

TEST(WidePolyline, CornerWedges) {
  // A right angle with width 1: a miter point √2/2 from the corner.
  const auto right = render::wide_polyline_triangles(pline({{0, 0}, {10, 0}, {10, 10}}, 1), 0.01);
  ASSERT_EQ(right.size(), 12u + 6u);
  EXPECT_EQ(right[12], (Vec2{10, 0}));
  const Vec2 miter = right[14];
  EXPECT_NEAR((miter - Vec2{10, 0}).length(), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(miter.x, 10.5, 1e-9);
  EXPECT_NEAR(miter.y, -0.5, 1e-9);
  // A near reversal: the miter would lie too far out, a bevel of one triangle.
  const auto sharp = render::wide_polyline_triangles(pline({{0, 0}, {10, 0}, {0, 0.1}}, 1), 0.01);
  EXPECT_EQ(sharp.size(), 12u + 3u);
  // Collinear segments: no wedge.
  EXPECT_EQ(render::wide_polyline_triangles(pline({{0, 0}, {5, 0}, {10, 0}}, 1), 0.01).size(), 12u);
  // A closed rectangle has four wedges, an open one three.
  const std::vector<Vec2> rect{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  EXPECT_EQ(render::wide_polyline_triangles(pline(rect, 1, true), 0.01).size(), 4 * 6u + 4 * 6u);
  EXPECT_EQ(render::wide_polyline_triangles(pline(rect, 1, false), 0.01).size(), 3 * 6u + 2 * 6u);
  // An arc segment follows its flattening.
  doc::LwPolyline arc = pline({{0, 0}, {10, 0}}, 1);
  arc.vertices[0].bulge = 1;  // a half circle of radius 5
  EXPECT_NEAR(band_area(render::wide_polyline_triangles(arc, 0.001)), 5 * std::numbers::pi, 0.01);
}

TEST(WidePolyline, DashedBands) {
  const doc::Linetype dashed = render::linetype_from_dashes("D", "", std::vector<double>{1, -1});
  const render::WideBand b = render::render_wide_polyline(pline({{0, 0}, {20, 0}}, 4), 0.01, dashed, 1, 0);
  EXPECT_EQ(b.centre_lines.size(), 11u);
  EXPECT_NEAR(band_area(b.triangles), 10 * 4, 1e-9);  // half the band
  EXPECT_TRUE(b.dots.empty());
  // Dots of the pattern: strokes across a 0.5-wide band, points on a band of no width.
  const doc::Linetype dots = render::linetype_from_dashes("DOT", "", std::vector<double>{0, -1});
  const render::WideBand d = render::render_wide_polyline(pline({{0, 0}, {4, 0}}, 0.5), 0.01, dots, 1, 0);
  ASSERT_EQ(d.dots.size(), 5u);
  EXPECT_EQ(d.dots[1], (std::vector<Vec2>{{1, 0.25}, {1, -0.25}}));
  doc::LwPolyline thin = pline({{0, 0}, {4, 0}}, 0);
  thin.vertices[0].end_width = 1e-300;
  const render::WideBand t = render::render_wide_polyline(thin, 0.01, dots, 1, 0);
  ASSERT_EQ(t.dots.size(), 5u);
  EXPECT_EQ(t.dots[0].size(), 1u);
  // Without line-type generation every segment is a band of its own; with it the segments join
  // into one spine that bends at the corner.
  const doc::Linetype long_dash = render::linetype_from_dashes("L", "", std::vector<double>{5, -1});
  doc::LwPolyline corner = pline({{0, 0}, {2, 0}, {2, 2}}, 0.2);
  EXPECT_EQ(render::render_wide_polyline(corner, 0.01, long_dash, 1, 0).centre_lines.size(), 2u);
  corner.plinegen = true;
  const render::WideBand g = render::render_wide_polyline(corner, 0.01, long_dash, 1, 0);
  ASSERT_EQ(g.centre_lines.size(), 1u);  // a path of 4, shorter than its pattern: unbroken
  EXPECT_EQ(g.centre_lines[0].size(), 4u);  // the joint point twice
  EXPECT_NEAR(render::first_segment_length(corner, 0.01), 2, 1e-12);
}

TEST(WidePolyline, SpineSamples) {
  std::vector<render::SpineRecord> spine{{{0, 0}, {1, 0}, 1, 0}, {{2, 0}, {1, 0}, 3, 2}, {{2, 0}, {0, 1}, 3, 2}};
  const auto s = render::spine_sample(spine, 1);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->position, (Vec2{1, 0}));
  EXPECT_EQ(s->half_width, 2);
  EXPECT_EQ(render::spine_sample(spine, 5)->tangent, (Vec2{0, 1}));
  EXPECT_EQ(render::spine_sample(spine, -1)->position, (Vec2{0, 0}));
  EXPECT_FALSE(render::spine_sample({}, 0));
}

render::DisplayList wide_list(std::optional<std::int64_t> fillmode, const char* linetype) {
  doc::Drawing d = doc::new_drawing();
  if (fillmode) doc::set_header_int(d.header, "FILLMODE", *fillmode);
  d.linetypes.push_back(render::linetype_from_dashes("DASH2", "", std::vector<double>{1, -1}));
  doc::Entity e = doc::entity_from_kind(doc::make_kind(pline({{0, 0}, {20, 0}}, 4)), doc::Handle{0x100});
  e.common.linetype = linetype;
  (void)doc::store_insert(d.model_space, std::move(e));
  return render::build_display_list(d, render::export_render_options());
}

TEST(WidePolyline, DisplayListItems) {
  const render::DisplayList filled = wide_list(std::nullopt, "Continuous");
  ASSERT_EQ(filled.items.size(), 1u);
  EXPECT_EQ(filled.items[0].kind, render::ItemKind::Fill);
  EXPECT_TRUE(filled.undrawn.empty());
  EXPECT_NEAR(filled.bounds_min.y, -2, 1e-12);
  EXPECT_NEAR(filled.bounds_max.y, 2, 1e-12);
  // FILLMODE 0: the centre line only.
  const render::DisplayList thin = wide_list(0, "Continuous");
  ASSERT_EQ(thin.items.size(), 1u);
  EXPECT_EQ(thin.items[0].kind, render::ItemKind::Stroke);
  // Dashed: one fill of every dash.
  const render::DisplayList dashed = wide_list(1, "DASH2");
  ASSERT_EQ(dashed.items.size(), 1u);
  EXPECT_EQ(dashed.items[0].count, 11u * 6u);
  EXPECT_EQ(wide_list(0, "DASH2").items.size(), 11u);
}

TEST(WidePolyline, ThroughTheProgram) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("ovik-wide-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string out = dir + "/w.png";
  const auto r = ovik_test::run_shell(std::string("OVIK_LOCALE=en '") + ovik_test::cli_exe() +
                                      "' run --cmd 'pline {\"vertices\":[[0,0],[20,0]],\"width\":4}' --export '" + out +
                                      "' --window=-5,-10,25,10 2>&1");
  ASSERT_EQ(r.status, 0) << r.output;
  const auto img = render_test::read_png(ovik_test::read_file_bytes(out));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(img);
  // 80 pixels per unit: the band runs from row 640 to row 960 at x = 10.
  const double s = 1600.0 / 20.0;
  const auto x = static_cast<std::uint32_t>(1200 + 0 * s);
  int top = -1, bottom = -1;
  for (std::uint32_t y = 0; y < img->height; ++y)
    if (render_test::inked(*img, x, y) && img->at(x, y)[0] > 200) {
      if (top < 0) top = int(y);
      bottom = int(y);
    }
  EXPECT_NEAR((bottom - top + 1) / s, 4.0, 2.0 / s);
  EXPECT_NEAR((800.0 - top) / s, 2.0, 2.0 / s);
}

}  // namespace
