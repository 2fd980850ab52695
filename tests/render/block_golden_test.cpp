// A sheet of block references against a stored picture, with a small tolerance for
// anti-aliasing: placement, grids, ByBlock and layer "0" colours through nesting, a frozen
// reference, inside and inverted clips with their frames, and multileader arrows.
// OVIK_UPDATE_GOLDEN=1 writes the stored picture anew (look at it before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "render/export_png.hpp"
#include "render_test_util.hpp"
#include "test_files.hpp"
#include "test_paths.hpp"

namespace block_golden_test {

using namespace ovik;
using geom::Vec2;

doc::Entity entity(doc::EntityKind kind, colour::Color c, std::string layer = "0") {
  static std::uint64_t next = 0x5000;
  doc::Entity e = doc::entity_from_kind(std::move(kind), doc::Handle{next++});
  e.common.color = c;
  e.common.layer = std::move(layer);
  return e;
}

void add_block(doc::Drawing& d, std::string name, std::vector<doc::Entity> entities) {
  doc::Block blk;
  blk.name = std::move(name);
  for (doc::Entity& e : entities) (void)doc::store_insert(blk.entities, std::move(e));
  d.blocks.insert(std::move(blk));
}

doc::Insert ref(std::string block, Vec2 at, double scale = 1.0, double rotation = 0.0) {
  doc::Insert r;
  r.block = std::move(block);
  r.insert = {at.x, at.y, 0};
  r.scale = {scale, scale, 1};
  r.rotation = rotation;
  return r;
}

void references_sheet(doc::Drawing& d) {
  render_test::add_layer(d, "Roof", colour::Index{3});
  render_test::add_layer(d, "Ice", colour::Index{1}, true, true);
  // "Mark": a line and a circle, drawn ByBlock (line) and ByLayer on layer "0" (circle).
  add_block(d, "Mark", {entity(doc::make_kind(doc::Line{{0, 0, 0}, {6, 0, 0}}), colour::ByBlock{}),
                        entity(doc::make_kind(doc::Circle{{3, 3, 0}, 2}), colour::ByLayer{})});
  // "Outer" holds a reference to "Mark" on layer "0": two levels of nesting.
  add_block(d, "Outer", {entity(doc::make_kind(ref("Mark", {0, 0})), colour::ByLayer{})});
  // "Bar": a long line and a square, for the clips.
  add_block(d, "Bar", {entity(doc::make_kind(doc::Line{{-5, 5, 0}, {25, 5, 0}}), colour::Index{2}),
                       entity(doc::make_kind(doc::Circle{{10, 5, 0}, 4}), colour::Index{6})});
  render_test::Adder a{d};
  // Scaled and turned, in the reference's colour.
  a.add(ref("Mark", {10, 40}, 2.0, std::numbers::pi / 2), colour::Index{1});
  // A 2 × 3 grid turned a quarter: rows along -x, columns along +y.
  doc::Insert grid = ref("Mark", {45, 35});
  grid.rotation = std::numbers::pi / 2;
  grid.rows = 2;
  grid.cols = 3;
  grid.colSpacing = 8;
  grid.rowSpacing = 12;
  a.add(grid, colour::Index{4});
  // Through two levels on layer "Roof": ByLayer on "0" takes green.
  a.add(ref("Outer", {70, 45}, 1.5), colour::ByLayer{}, "Roof");
  // On a frozen layer: nothing.
  a.add(ref("Mark", {90, 45}, 2.0), colour::Index{5}, "Ice");
  // Clipped to the square (0, 0)-(10, 10) of the block, inside and inverted.
  doc::Insert inside = ref("Bar", {5, 5});
  inside.clip = doc::InsertClip{{{0, 0}, {10, 10}}, true, false};
  a.add(inside, colour::Index{7});
  doc::Insert outside = ref("Bar", {45, 5}, 1.0, std::numbers::pi / 12);
  outside.clip = doc::InsertClip{{{0, 0}, {10, 0}, {10, 10}, {5, 14}, {0, 10}}, true, true};
  a.add(outside, colour::Index{7});
  // A multileader whose arrow block the drawing lacks: the default triangle.
  doc::MLeader m;
  doc::MLeaderRoot root;
  root.landing = {100, 20, 0};
  root.dogleg = 5;
  root.leaders = {{{85, 5, 0}}};
  m.roots.push_back(root);
  m.arrow = "MissingArrow";
  m.arrowSize = 4;
  a.add(m, colour::Index{30});
}

std::filesystem::path golden_path() {
  return std::filesystem::path(ovik_test::source_dir()) / "tests/render/data/golden/references_sheet.png";
}

TEST(BlockGolden, SheetMatchesWithinTolerance) {
  doc::Drawing d = doc::new_drawing();
  references_sheet(d);
  const auto png = render::export_drawing_png(d, 600, 400, render::ExportWindow{-5, -5, 115, 75});
  ASSERT_TRUE(png);
  if (std::getenv("OVIK_UPDATE_GOLDEN")) {
    std::ofstream(golden_path(), std::ios::binary) << png->bytes;
    GTEST_SKIP() << "wrote " << golden_path();
  }
  const auto want = render_test::read_png(ovik_test::read_file_bytes(golden_path()));
  const auto got = render_test::read_png(png->bytes);
  ASSERT_TRUE(want) << golden_path();
  ASSERT_TRUE(got);
  ASSERT_EQ(got->width, want->width);
  ASSERT_EQ(got->height, want->height);
  std::size_t off = 0;
  for (std::size_t i = 0; i < got->rgba.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(got->rgba[i + c] - want->rgba[i + c]));
    off += worst > 24;
  }
  EXPECT_LE(off, got->rgba.size() / 4 / 500) << off << " pixels differ";
}

}  // namespace block_golden_test
