// Hatches: boundary loops, island styles, pattern families, solid and gradient fills, and a
// golden picture of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "doc/header.hpp"
#include "render/build.hpp"
#include "render/export_png.hpp"
#include "render/hatch.hpp"
#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace {

using namespace ovik;
using geom::Vec2;

doc::BoundaryLoop square_loop(double x, double y, double side, bool clockwise = false) {
  doc::BoundaryLoop l;
  std::vector<Vec2> pts{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
  if (clockwise) std::reverse(pts.begin(), pts.end());
  for (Vec2 p : pts) l.vertices.push_back({p, 0, 0, 0});
  return l;
}

doc::Hatch hatch_of(std::vector<doc::BoundaryLoop> loops, std::string pattern = "SOLID") {
  doc::Hatch h;
  h.loops = std::move(loops);
  h.pattern = std::move(pattern);
  h.solid = h.pattern == "SOLID";
  h.scale = 1;
  return h;
}

TEST(HatchLoops, RepeatsDegeneratesAndIslands) {
  // The same square twice, the second clockwise from another corner: one loop.
  doc::BoundaryLoop a = square_loop(0, 0, 10), b = square_loop(0, 0, 10, true);
  std::rotate(b.vertices.begin(), b.vertices.begin() + 2, b.vertices.end());
  b.vertices[0].start_width = 3;  // widths play no part
  EXPECT_EQ(render::hatch_boundary_loops(hatch_of({a, b}), 0.01).size(), 1u);
  // Near repeats: 5e-5 apart is the same loop, 2e-4 apart another.
  doc::BoundaryLoop near = square_loop(5e-5, 0, 10), far = square_loop(2e-4, 0, 10);
  EXPECT_EQ(render::hatch_boundary_loops(hatch_of({a, near}), 0.01).size(), 1u);
  EXPECT_EQ(render::hatch_boundary_loops(hatch_of({a, far}), 0.01).size(), 2u);
  // A segment gives no loop.
  doc::BoundaryLoop seg;
  seg.vertices = {{{0, 0}, 0, 0, 0}, {{5, 0}, 0, 0, 0}};
  EXPECT_TRUE(render::hatch_boundary_loops(hatch_of({seg}), 0.01).empty());
  // Nested squares: style 0 keeps three, 1 the outer two, 2 the outermost.
  const std::vector<doc::BoundaryLoop> nested{square_loop(0, 0, 30), square_loop(5, 5, 20), square_loop(10, 10, 10)};
  for (auto [style, count] : {std::pair{0, 3u}, {1, 2u}, {2, 1u}, {7, 3u}}) {
    doc::Hatch h = hatch_of(nested);
    h.style = std::uint8_t(style);
    const auto loops = render::hatch_boundary_loops(h, 0.01);
    ASSERT_EQ(loops.size(), count) << style;
    EXPECT_EQ(loops[0][0], (Vec2{0, 0}));
  }
  // A loop whose points all coincide has no usable edge and is kept.
  doc::BoundaryLoop dot;
  dot.vertices = {{{1, 1}, 0, 0, 0}, {{1, 1}, 0.5, 0, 0}, {{1, 1}, 0, 0, 0}};
  doc::Hatch h = hatch_of({square_loop(0, 0, 30), dot});
  h.style = 2;
  (void)render::hatch_boundary_loops(h, 0.01);  // no crash; arcs of no chord are lines
}

TEST(HatchPatterns, FamiliesAndFallbacks) {
  doc::Drawing d = doc::new_drawing();
  doc::Hatch h = hatch_of({square_loop(0, 0, 10)}, "ANSI31");
  const auto ansi = render::hatch_pattern_lines(d, h);
  ASSERT_FALSE(ansi.empty());
  h.pattern = "NO_SUCH_PATTERN";
  EXPECT_EQ(render::hatch_pattern_lines(d, h), ansi);
  h.patternLines.resize(2000, doc::PatternLine{45, {0, 0}, {0, 1}, {}});
  EXPECT_EQ(render::hatch_pattern_lines(d, h).size(), 1024u);
}

struct Drawn {
  std::size_t fills = 0, strokes = 0, dots = 0;
};
Drawn drawn(const render::DisplayList& l) {
  Drawn n;
  for (const auto& it : l.items) {
    n.fills += it.kind == render::ItemKind::Fill;
    n.strokes += it.kind == render::ItemKind::Stroke;
    n.dots += it.kind == render::ItemKind::Dot;
  }
  return n;
}

render::DisplayList hatch_list(const doc::Hatch& h, bool fills = true) {
  doc::Drawing d = doc::new_drawing();
  render_test::Adder a{d};
  a.add(h, colour::Index{3});
  render::RenderOptions o;
  o.show_fills = fills;
  return render::build_display_list(d, o, false, render::BuildMode::Sequential);
}

TEST(HatchItems, SolidPatternAndFillsOff) {
  const doc::Hatch solid = hatch_of({square_loop(0, 0, 10)});
  const render::DisplayList s = hatch_list(solid);
  ASSERT_EQ(s.items.size(), 1u);
  EXPECT_EQ(s.items[0].kind, render::ItemKind::Fill);
  EXPECT_EQ(s.items[0].green, 255);
  EXPECT_TRUE(s.undrawn.empty());
  EXPECT_TRUE(hatch_list(solid, false).items.empty());
  doc::Hatch lower = solid;
  lower.solid = false;
  lower.pattern = "solid";
  EXPECT_EQ(hatch_list(lower).items.size(), 1u);

  // ANSI31 (an unknown name too): 45° lines cut to the square, in the same place with fills off.
  doc::Hatch lines = hatch_of({square_loop(0, 0, 10)}, "ANSI31");
  lines.background = colour::Index{5};
  const render::DisplayList p = hatch_list(lines);
  const Drawn n = drawn(p);
  EXPECT_EQ(n.fills, 1u);  // the background, first
  EXPECT_EQ(p.items[0].blue, 255);
  EXPECT_GT(n.strokes, 50u);
  for (const auto& it : p.items) {
    if (it.kind != render::ItemKind::Stroke) continue;
    const Vec2 a = p.stroke_points[it.first], b = p.stroke_points[it.first + 1];
    EXPECT_NEAR(std::abs(b.y - a.y), std::abs(b.x - a.x), 1e-9);
    for (Vec2 q : {a, b}) EXPECT_TRUE(q.x >= -1e-9 && q.x <= 10 + 1e-9 && q.y >= -1e-9 && q.y <= 10 + 1e-9);
  }
  const render::DisplayList off = hatch_list(lines, false);
  EXPECT_EQ(drawn(off).fills, 0u);
  EXPECT_EQ(drawn(off).strokes, n.strokes);
  doc::Hatch unknown = lines;
  unknown.pattern = "NOPE";
  EXPECT_EQ(drawn(hatch_list(unknown)).strokes, n.strokes);

  // A family with no spacing, or only gaps, draws nothing; dots are dots.
  doc::Hatch own = hatch_of({square_loop(0, 0, 10)}, "USER");
  own.patternLines = {{0, {0, 0}, {0, 0}, {}}, {0, {0, 0}, {0, 1}, {-1, -1}}};
  EXPECT_TRUE(hatch_list(own).items.empty());
  own.patternLines = {{0, {0, 0.5}, {0, 1}, {0, -1}}};
  const Drawn dots = drawn(hatch_list(own));
  EXPECT_EQ(dots.strokes, 0u);
  EXPECT_EQ(dots.dots, 10u * 10u);
}

TEST(HatchItems, DashedFamiliesAndStagger) {
  doc::Hatch h = hatch_of({square_loop(0, 0, 10)}, "USER");
  // Horizontal dashes 1 on, 1 off; every line shifted by 0.5 along itself.
  h.patternLines = {{0, {0, 0.5}, {0.5, 1}, {1, -1}}};
  const render::DisplayList l = hatch_list(h);
  ASSERT_FALSE(l.items.empty());
  const render::DisplayItem& first = l.items[0];
  EXPECT_NEAR(l.stroke_points[first.first].x, 0, 1e-9);
  EXPECT_NEAR(l.stroke_points[first.first + 1].x, 1, 1e-9);
  // The second line (y = 1.5) starts half a dash later; the last dash is cut at the boundary.
  std::vector<std::pair<double, double>> second;
  for (const auto& it : l.items) {
    const Vec2 a = l.stroke_points[it.first];
    if (std::abs(a.y - 1.5) < 1e-9) second.emplace_back(a.x, l.stroke_points[it.first + 1].x);
  }
  ASSERT_EQ(second.size(), 5u);
  EXPECT_NEAR(second[0].first, 0.5, 1e-9);
  EXPECT_NEAR(second[0].second, 1.5, 1e-9);
  EXPECT_NEAR(second[4].first, 8.5, 1e-9);
  EXPECT_NEAR(second[4].second, 9.5, 1e-9);
}

TEST(HatchItems, Gradients) {
  doc::Hatch h = hatch_of({square_loop(0, 0, 64)}, "SOLID");
  h.gradient = doc::Gradient{"CYLINDER", colour::True{{0, 0, 0}}, colour::True{{255, 255, 255}}, 0, true};
  const render::DisplayList cyl = hatch_list(h);
  EXPECT_GE(cyl.items.size(), 2u);
  EXPECT_LE(cyl.items.size(), 65u);
  // The first fill is the middle colour over the whole area.
  EXPECT_EQ(cyl.items[0].red, 128);
  // The colour at a point: the last fill whose triangles hold it.
  const auto colour_at = [](const render::DisplayList& l, Vec2 p) {
    int found = -1;
    for (const auto& it : l.items)
      for (std::uint32_t i = 0; i + 2 < it.count; i += 3) {
        const Vec2 a = l.fill_points[it.first + i], b = l.fill_points[it.first + i + 1], c = l.fill_points[it.first + i + 2];
        const double d1 = (b - a).cross(p - a), d2 = (c - b).cross(p - b), d3 = (a - c).cross(p - c);
        if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) found = it.red;
      }
    return found;
  };
  EXPECT_GT(colour_at(cyl, {32.3, 10.1}), 240);  // colour2 on the centre line
  EXPECT_LT(colour_at(cyl, {0.4, 10.1}), 15);    // colour1 at the sides
  EXPECT_LT(colour_at(cyl, {63.6, 10.1}), 15);
  h.gradient->name = "INVCYLINDER";
  const render::DisplayList inv = hatch_list(h);
  EXPECT_LT(colour_at(inv, {32.3, 10.1}), 15);
  EXPECT_GT(colour_at(inv, {0.4, 10.1}), 240);
  // Linear, not centred: the middle colour at 30 % of the extent.
  h.gradient->name = "linear";
  h.gradient->centered = false;
  EXPECT_NEAR(colour_at(hatch_list(h), {64 * 0.3 + 0.2, 10.1}), 128, 6);
  // Equal colours: 65 fills of one colour at most; fills off: nothing.
  h.gradient->color2 = h.gradient->color1;
  for (const auto& it : hatch_list(h).items) EXPECT_EQ(it.red, 0);
  EXPECT_TRUE(hatch_list(h, false).items.empty());
  // A degenerate boundary: the base fill only (here: nothing to fill at all).
  doc::Hatch flat = hatch_of({square_loop(0, 0, 0)});
  flat.gradient = h.gradient;
  EXPECT_LE(hatch_list(flat).items.size(), 1u);
}

std::filesystem::path hatch_golden_path() {
  return std::filesystem::path(ovik_test::source_dir()) / "tests/render/data/golden/hatch_sheet.png";
}

TEST(HatchGolden, SheetMatchesWithinTolerance) {
  doc::Drawing d = doc::new_drawing();
  render_test::Adder a{d};
  a.add(hatch_of({square_loop(0, 0, 20)}), colour::Index{1});
  doc::Hatch ansi = hatch_of({square_loop(25, 0, 20)}, "ANSI31");
  ansi.background = colour::Index{250};
  ansi.scale = 10;
  a.add(ansi, colour::Index{2});
  for (int style = 0; style < 3; ++style) {
    doc::Hatch n = hatch_of({square_loop(50 + 25 * style, 0, 20), square_loop(54 + 25 * style, 4, 12),
                             square_loop(58 + 25 * style, 8, 4)});
    n.style = std::uint8_t(style);
    a.add(n, colour::Index{std::uint8_t(3 + style)});
  }
  const char* names[] = {"LINEAR", "CYLINDER", "INVCYLINDER", "SPHERICAL", "HEMISPHERICAL", "CURVED"};
  for (int i = 0; i < 6; ++i) {
    doc::Hatch g = hatch_of({square_loop(i * 21.0, 25, 20)});
    g.gradient = doc::Gradient{names[i], colour::Index{5}, colour::Index{2}, i == 0 ? 0.5 : 0.0, i % 2 == 1};
    a.add(g);
  }
  const auto png = render::export_drawing_png(d, 960, 480, render::ExportWindow{-5, -5, 130, 50});
  ASSERT_TRUE(png);
  EXPECT_TRUE(png->undrawn.empty()) << png->undrawn;
  if (std::getenv("OVIK_UPDATE_GOLDEN")) {
    std::ofstream(hatch_golden_path(), std::ios::binary) << png->bytes;
    GTEST_SKIP() << "wrote " << hatch_golden_path();
  }
  const auto stored = render_test::read_png(ovik_test::read_file_bytes(hatch_golden_path()));
  ASSERT_TRUE(stored) << hatch_golden_path();
  const auto ours = render_test::read_png(png->bytes);
  ASSERT_TRUE(ours);
  ASSERT_EQ(ours->width, stored->width);
  ASSERT_EQ(ours->height, stored->height);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < ours->rgba.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(ours->rgba[i + c] - stored->rgba[i + c]));
    differ += worst > 48;
  }
  EXPECT_LE(differ, ours->rgba.size() / 4 / 500) << differ << " pixels differ";
}

}  // namespace
