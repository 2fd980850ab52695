// Clip boundaries of block references in display lists: the boundary placed in block
// coordinates with each grid cell, inside and inverted clips, the frame XCLIPFRAME asks for,
// boundaries that cannot clip, and attributes clipped with the first cell.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/header.hpp"
#include "render/block_reference.hpp"
#include "render/build.hpp"
#include "render_test_util.hpp"

namespace block_clip_test {

using namespace ovik;
using render::ItemKind;
using render::Vec2;

doc::Line line(Vec2 a, Vec2 b) {
  doc::Line l;
  l.a = {a.x, a.y, 0};
  l.b = {b.x, b.y, 0};
  return l;
}

// Block "B": one line from (-10, 5) to (20, 5) across the clip square (0, 0)-(10, 10).
doc::Drawing drawing_with_block() {
  doc::Drawing d = doc::new_drawing();
  doc::Block blk;
  blk.name = "B";
  (void)doc::store_insert(blk.entities, doc::entity_from_kind(doc::make_kind(line({-10, 5}, {20, 5})), doc::Handle{0x900}));
  d.blocks.insert(std::move(blk));
  return d;
}

doc::Insert clipped_ref(std::vector<Vec2> boundary, bool inverted = false, bool enabled = true) {
  doc::Insert r;
  r.block = "B";
  r.insert = {50, 50, 0};
  r.rotation = std::numbers::pi / 2;
  r.clip = doc::InsertClip{std::move(boundary), enabled, inverted};
  return r;
}

std::vector<Vec2> points(const render::DisplayList& l, const render::DisplayItem& it) {
  const auto& v = l.points_of(it);
  return {v.begin() + it.first, v.begin() + it.first + it.count};
}

void expect_points(const std::vector<Vec2>& got, const std::vector<Vec2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

render::DisplayList build(const doc::Drawing& d, bool plotting = false) {
  return render::build_display_list(d, render::RenderOptions{}, plotting, render::BuildMode::Sequential);
}

// Turned a quarter about (50, 50): block (x, y) lands at (50 - y, 50 + x).
const std::vector<Vec2> kFrame = {{50, 50}, {50, 60}, {40, 60}, {40, 50}, {50, 50}};

TEST(BlockClips, InsideAndInvertedClipsTurnWithTheReference) {
  struct Case {
    const char* name;
    std::vector<Vec2> boundary;
    bool inverted;
    std::vector<std::vector<Vec2>> strokes;  // the clipped content, then the frame
  } cases[] = {
      {"two points span a rectangle", {{10, 10}, {0, 0}}, false, {{{45, 50}, {45, 60}}, kFrame}},
      {"a polygon of four points", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false, {{{45, 50}, {45, 60}}, kFrame}},
      {"inverted: only the outside shows",
       {{10, 10}, {0, 0}},
       true,
       {{{45, 40}, {45, 50}}, {{45, 60}, {45, 70}}, kFrame}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = drawing_with_block();
    render_test::Adder{d}.add(clipped_ref(c.boundary, c.inverted), colour::Index{1});
    const render::DisplayList l = build(d);
    ASSERT_EQ(l.items.size(), c.strokes.size());
    for (std::size_t i = 0; i < c.strokes.size(); ++i) {
      EXPECT_EQ(l.items[i].kind, ItemKind::Stroke);
      expect_points(points(l, l.items[i]), c.strokes[i]);
    }
    // The frame is drawn in the reference's colour.
    EXPECT_EQ(l.items.back().red, 255);
    EXPECT_EQ(l.items.back().green, 0);
    EXPECT_EQ(l.nested_entity_count, 2u);
  }
}

TEST(BlockClips, BoundariesThatCannotClipDrawTheWholeBlockWithoutFrame) {
  std::vector<Vec2> long_ring;
  for (int i = 0; i < 4097; ++i) {
    const double a = 2.0 * std::numbers::pi * i / 4097.0;
    long_ring.push_back({5 + 5 * std::cos(a), 5 + 5 * std::sin(a)});
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    doc::Insert ref;
  } cases[] = {
      {"switched off", clipped_ref({{0, 0}, {10, 10}}, false, false)},
      {"4097 points", clipped_ref(long_ring)},
      {"a NaN coordinate", clipped_ref({{0, 0}, {10, 0}, {nan, 10}})},
      {"one point", clipped_ref({{0, 0}})},
      {"collinear points", clipped_ref({{0, 0}, {5, 5}, {10, 10}})},
      {"a flat rectangle", clipped_ref({{0, 0}, {10, 0}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = drawing_with_block();
    doc::set_header_int(d.header, "XCLIPFRAME", 1);
    render_test::Adder{d}.add(c.ref);
    const render::DisplayList l = build(d);
    ASSERT_EQ(l.items.size(), 1u);
    expect_points(points(l, l.items[0]), {{45, 40}, {45, 70}});
  }
}

TEST(BlockClips, XclipframeDecidesTheFrame) {
  struct Case {
    const char* name;
    std::optional<doc::HeaderValue> value;
    bool plotting;
    bool frame;
  } cases[] = {
      {"absent, picture", std::nullopt, false, true},
      {"absent, plot", std::nullopt, true, false},
      {"0 never", std::int64_t{0}, false, false},
      {"1 always, picture", std::int64_t{1}, false, true},
      {"1 always, plot", std::int64_t{1}, true, true},
      {"2, picture", std::int64_t{2}, false, true},
      {"2, plot", std::int64_t{2}, true, false},
      {"not a number counts as 2", std::string("yes"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = drawing_with_block();
    if (c.value) doc::set_header_var(d.header, "XCLIPFRAME", *c.value);
    render_test::Adder{d}.add(clipped_ref({{0, 0}, {10, 10}}));
    const render::DisplayList l = build(d, c.plotting);
    EXPECT_EQ(l.items.size(), c.frame ? 2u : 1u);
  }
}

TEST(BlockClips, EveryGridCellIsClippedAndFramed) {
  doc::Drawing d = drawing_with_block();
  doc::Insert r = clipped_ref({{0, 0}, {10, 10}});
  r.rotation = 0;
  r.insert = {0, 0, 0};
  r.cols = 3;
  r.colSpacing = 100;
  render_test::Adder{d}.add(r);
  const render::DisplayList l = build(d);
  ASSERT_EQ(l.items.size(), 6u);
  for (int cell = 0; cell < 3; ++cell) {
    SCOPED_TRACE(cell);
    const double x = 100.0 * cell;
    expect_points(points(l, l.items[2 * cell]), {{x, 5}, {x + 10, 5}});
    expect_points(points(l, l.items[2 * cell + 1]), {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}, {x, 0}});
  }
}

TEST(BlockClips, AttributesAreClippedWithTheFirstCell) {
  // One attribute inside the first cell's boundary, one outside it but inside the second cell's.
  struct Case {
    const char* name;
    bool enabled;
    std::size_t drawn;  // attributes that show
  } cases[] = {{"clipped", true, 1}, {"unclipped", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d = drawing_with_block();
    doc::Insert r = clipped_ref({{0, 0}, {10, 10}}, false, c.enabled);
    r.rotation = 0;
    r.insert = {0, 0, 0};
    r.cols = 2;
    r.rows = 2;
    r.colSpacing = 100;
    r.rowSpacing = 100;
    for (double x : {2.0, 102.0}) {
      doc::Attrib a;
      a.tag = "T" + std::to_string(static_cast<int>(x));
      a.text.value = "I";
      a.text.insert = {x, 2, 0};
      a.text.height = 5;
      r.attribs.push_back(a);
    }
    render_test::Adder{d}.add(r);
    const render::DisplayList l = build(d);
    // The attributes' glyph strokes, told from the block's lines (at y 5 and 105) and the frames.
    std::size_t near_first = 0, near_second = 0;
    for (const render::DisplayItem& it : l.items) {
      const std::vector<Vec2> pts = points(l, it);
      if (pts.size() == 5 || std::ranges::all_of(pts, [](Vec2 p) { return p.y == 5.0 || p.y == 105.0; })) continue;
      const auto within = [&](double x0) {
        return std::ranges::all_of(pts, [&](Vec2 p) { return p.x >= x0 && p.x <= x0 + 10 && p.y >= 0 && p.y <= 10; });
      };
      if (within(0)) ++near_first;
      else if (within(100)) ++near_second;
      else ADD_FAILURE() << "an item away from both attributes at " << pts[0].x << ", " << pts[0].y << " (" << pts.size() << ")";
    }
    EXPECT_GT(near_first, 0u);
    EXPECT_EQ(near_second > 0, c.drawn == 2);
  }
}

}  // namespace block_clip_test
