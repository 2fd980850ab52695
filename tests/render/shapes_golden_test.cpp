// A sheet of line types, point figures and wide polylines against a stored picture, with a small
// tolerance for anti-aliasing. OVIK_UPDATE_GOLDEN=1 writes the stored picture anew (look at it
// before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "doc/header.hpp"
#include "render/export_png.hpp"
#include "render/linetype.hpp"
#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace {

using namespace ovik;
using geom::Vec2;

void shapes_sheet(doc::Drawing& d) {
  d.linetypes.push_back(render::linetype_from_dashes("DASHED", "", std::vector<double>{2, -1}));
  d.linetypes.push_back(render::linetype_from_dashes("DASHDOT", "", std::vector<double>{3, -1, 0, -1}));
  d.linetypes.push_back(render::linetype_from_dashes("DOTS", "", std::vector<double>{0, -1}));
  doc::set_header_int(d.header, "PDMODE", 98);
  doc::set_header_real(d.header, "PDSIZE", 4);
  std::uint64_t next = 0x100;
  const auto add = [&](auto kind, int colour, const char* linetype = "Continuous", double ltscale = 1.0) {
    doc::Entity e = doc::entity_from_kind(doc::make_kind(std::move(kind)), doc::Handle{next++});
    e.common.color = colour::Index{std::uint8_t(colour)};
    e.common.linetype = linetype;
    e.common.ltscale = ltscale;
    (void)doc::store_insert(d.model_space, std::move(e));
  };
  // Row 1: dashed, dash-dot and dotted lines; a dashed line at twice the scale.
  add(doc::Line{{0, 60, 0}, {40, 60, 0}}, 1, "DASHED");
  add(doc::Line{{0, 55, 0}, {40, 55, 0}}, 2, "DASHDOT");
  add(doc::Line{{0, 50, 0}, {40, 50, 0}}, 3, "DOTS");
  add(doc::Line{{0, 45, 0}, {40, 45, 0}}, 4, "DASHED", 2.0);
  // A fitted circle and a dashed closed polyline with line-type generation.
  add(doc::Circle{{60, 52, 0}, 8}, 5, "DASHED");
  doc::LwPolyline rect;
  rect.vertices = {{{80, 45}, 0, 0, 0}, {{100, 45}, 0.4, 0, 0}, {{100, 60}, 0, 0, 0}, {{80, 60}, 0, 0, 0}};
  rect.closed = true;
  rect.plinegen = true;
  add(rect, 6, "DASHDOT");
  // Row 2: point figures.
  for (int i = 0; i < 4; ++i) add(doc::Point{{10.0 + 10 * i, 30, 0}, i * std::numbers::pi / 8}, 7);
  // Row 3: wide polylines: a band with a corner, a taper, a dashed band, an arc band.
  doc::LwPolyline band;
  band.vertices = {{{0, 0}, 0, 0, 0}, {{20, 0}, 0, 0, 0}, {{20, 15}, 0, 0, 0}};
  band.const_width = 3;
  add(band, 1);
  doc::LwPolyline taper;
  taper.vertices = {{{30, 0}, 0, 0, 4}, {{50, 0}, 0, 0, 0}};
  add(taper, 2);
  doc::LwPolyline dashed = band;
  for (auto& v : dashed.vertices) v.p = v.p + Vec2{35, 5};
  dashed.const_width = 2;
  add(dashed, 3, "DASHED");
  doc::LwPolyline arc;
  arc.vertices = {{{75, 0}, 1, 1, 1}, {{95, 0}, 0, 0, 0}};
  add(arc, 5);
}

std::filesystem::path shapes_golden_path() {
  return std::filesystem::path(ovik_test::source_dir()) / "tests/render/data/golden/shapes_sheet.png";
}

TEST(ShapesGolden, SheetMatchesWithinTolerance) {
  doc::Drawing d = doc::new_drawing();
  shapes_sheet(d);
  const auto png = render::export_drawing_png(d, 960, 640, render::ExportWindow{-5, -15, 110, 70});
  ASSERT_TRUE(png);
  EXPECT_TRUE(png->undrawn.empty()) << png->undrawn;
  if (std::getenv("OVIK_UPDATE_GOLDEN")) {
    std::ofstream(shapes_golden_path(), std::ios::binary) << png->bytes;
    GTEST_SKIP() << "wrote " << shapes_golden_path();
  }
  const auto stored = render_test::read_png(ovik_test::read_file_bytes(shapes_golden_path()));
  ASSERT_TRUE(stored) << shapes_golden_path();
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
