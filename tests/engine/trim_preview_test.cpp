// What TRIM and EXTEND show before they act: outline segments and fence crossings, the rubber
// bands of fences and windows, and the highlights of a pick, a fence or a window.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "doc/header.hpp"
#include "engine/cmd/modify/trim_extend.hpp"
#include "engine/cmd/modify/trim_machine.hpp"
#include "engine/cmd/modify/trim_outline.hpp"
#include "engine/document/view.hpp"
#include "modify_test_util.hpp"
#include "session_test_util.hpp"

namespace trim_preview_tests {

using namespace ovik::engine;
using namespace modify_test;
using ovik::geom::Vec2;

// ---- outline sequences ------------------------------------------------------------------------

std::vector<BoundedSegment> all_segments(std::span<const PointRun> runs) {
  std::vector<BoundedSegment> out;
  OutlineSegments seq(runs);
  while (auto s = seq.next()) out.push_back(*s);
  return out;
}

std::vector<Vec2> all_crossings(std::span<const PointRun> runs, Vec2 c, Vec2 d, std::span<const Vec2> known, double tol) {
  std::vector<Vec2> out;
  FenceCrossings seq(runs, c, d, known, tol);
  while (auto p = seq.next()) out.push_back(*p);
  return out;
}

TEST(TrimOutline, SegmentsStayWithinTheirRuns) {
  const std::vector<PointRun> runs{{{0, 0}}, {{0, 0}, {1, 0}}, {{5, 5}, {6, 7}}};
  const std::vector<BoundedSegment> segs = all_segments(runs);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[1].start, (Vec2{5, 5}));
  EXPECT_EQ(segs[1].box.min, (Vec2{5, 5}));
  EXPECT_EQ(segs[1].box.max, (Vec2{6, 7}));
  EXPECT_EQ(segs[1].run_last, (Vec2{6, 7}));
  // A segment of two unmeasurable points has an empty box.
  const std::vector<PointRun> bad{{{NAN, 0}, {INFINITY, 1}}};
  EXPECT_FALSE(all_segments(bad).at(0).box.is_valid());
}

TEST(TrimOutline, FenceCrossings) {
  const std::vector<PointRun> runs{{{0, 0}, {10, 0}}};
  // A listed point half a unit away hides the crossing within a tolerance of 1, not of 0.25.
  const std::vector<Vec2> known{{5.5, 0}};
  EXPECT_TRUE(all_crossings(runs, {5, -1}, {5, 1}, known, 1.0).empty());
  EXPECT_EQ(all_crossings(runs, {5, -1}, {5, 1}, known, 0.25), (std::vector<Vec2>{{5, 0}}));
  EXPECT_EQ(all_crossings(runs, {5, -1}, {5, 1}, known, -1.0).size(), 1u);
  // Parallel, overlapping or not: nothing.
  EXPECT_TRUE(all_crossings(runs, {2, 0}, {8, 0}, {}, 0.0).empty());
  EXPECT_TRUE(all_crossings(runs, {2, 1}, {8, 1}, {}, 0.0).empty());
  // At the fence's end, and just beyond it.
  EXPECT_EQ(all_crossings(runs, {5, -1}, {5, 0}, {}, 0.0).size(), 1u);
  EXPECT_TRUE(all_crossings(runs, {5, -1}, {5, -2e-9}, {}, 0.0).empty());
}

TEST(TrimOutline, JoinPointRuns) {
  const auto joined = join_point_runs({{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{5, 5}, {6, 6}}});
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined[0], (std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}}));
}

// ---- the machine's previews --------------------------------------------------------------------

struct Bars {
  Session s = engine_test::session_with_drawing();
  doc::Handle line = add_line(s, 0, 0, 10, 0);
  doc::Handle left = add_line(s, 3, -5, 3, 5);
  doc::Handle right = add_line(s, 7, -5, 7, 5);
};

std::vector<Vec2> vertices(const TransientItem& item) {
  std::vector<Vec2> out;
  if (const auto* p = doc::kind_if<doc::LwPolyline>(item))
    for (const auto& v : p->vertices) out.push_back(v.p);
  return out;
}

void expect_run(const TransientItem& item, Vec2 from, Vec2 to) {
  const std::vector<Vec2> v = vertices(item);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v.front().x, from.x, 1e-9);
  EXPECT_NEAR(v.front().y, from.y, 1e-9);
  EXPECT_NEAR(v.back().x, to.x, 1e-9);
  EXPECT_NEAR(v.back().y, to.y, 1e-9);
}

TEST(TrimPreview, RubberBands) {
  Bars t;
  TrimExtendMachine m(false);
  ASSERT_TRUE(m.machine_start(t.s));
  EXPECT_TRUE(m.machine_preview(t.s, {1, 1}).empty());
  // Standard mode: an empty pick is the window's first corner.
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::keyword("mOde")));
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::keyword("Standard")));
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::enter()));
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::point({1, -1})));
  const std::vector<TransientItem> rect = m.machine_preview(t.s, {4, 2});
  ASSERT_EQ(rect.size(), 1u);
  const auto* p = doc::kind_if<doc::LwPolyline>(rect[0]);
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->closed);
  EXPECT_EQ(vertices(rect[0]), (std::vector<Vec2>{{1, -1}, {4, -1}, {4, 2}, {1, 2}}));
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::enter()));
  // A fence: one line per leg, the last to the cursor.
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::keyword("Fence")));
  EXPECT_TRUE(m.machine_preview(t.s, {1, 1}).empty());
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::point({0, 1})));
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::point({1, 1})));
  const std::vector<TransientItem> legs = m.machine_preview(t.s, {2, 2});
  ASSERT_EQ(legs.size(), 2u);
  const auto* last = doc::kind_if<doc::Line>(legs[1]);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->b, (ovik::geom::Vec3{2, 2, 0}));
}

TEST(TrimPreview, HoverShowsWhatAPickRemovesAndCachesTheEdges) {
  Bars t;
  TrimExtendMachine m(false);
  ASSERT_TRUE(m.machine_start(t.s));
  const auto first = m.hover_preview(t.s, t.line, {1, 0});
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 1u);
  expect_run((*first)[0], {0, 0}, {3, 0});
  const auto middle = m.hover_preview(t.s, t.line, {5, 0});
  ASSERT_TRUE(middle);
  expect_run((*middle)[0], {3, 0}, {7, 0});
  EXPECT_EQ(m.hover_edge_gatherings(), 1u);
  // Another object, then the first again after an input: gathered afresh each time.
  ASSERT_TRUE(m.hover_preview(t.s, t.left, {3, 4}));
  EXPECT_EQ(m.hover_edge_gatherings(), 2u);
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::keyword("Project")));
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::enter()));
  ASSERT_TRUE(m.hover_preview(t.s, t.line, {1, 0}));
  ASSERT_TRUE(m.hover_preview(t.s, t.line, {9, 0}));
  EXPECT_EQ(m.hover_edge_gatherings(), 3u);
  // Computing previews changed nothing.
  expect_line(t.s, t.line, 0, 0, 10, 0);
  // Outside the pick prompt: none.
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::keyword("Fence")));
  EXPECT_FALSE(m.hover_preview(t.s, t.line, {1, 0}));
}

TEST(TrimPreview, HoverOfAnObjectReachingNoEdge) {
  for (const bool quick : {true, false}) {
    Session s = engine_test::session_with_drawing();
    add_line(s, 0, 0, 10, 0);
    const doc::Handle far = add_line(s, 20, 0, 30, 0);
    if (!quick) doc::set_header_int(drawing_mut(s).header, "TRIMEXTENDMODE", 0);
    TrimExtendMachine m(false);
    ASSERT_TRUE(m.machine_start(s));
    if (!quick) ASSERT_TRUE(m.machine_on_input(s, CommandInput::enter()));
    const auto shown = m.hover_preview(s, far, {25, 0});
    if (quick) {
      // The pick would erase it: the whole object is shown.
      ASSERT_TRUE(shown);
      ASSERT_EQ(shown->size(), 1u);
      EXPECT_TRUE(doc::kind_if<doc::Line>((*shown)[0]));
    } else {
      EXPECT_FALSE(shown);
    }
  }
}

TEST(TrimPreview, ExtendHoverShowsTheAddedPart) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add_line(s, 0, 0, 4, 0);
  add_line(s, 10, -5, 10, 5);
  TrimExtendMachine m(true);
  ASSERT_TRUE(m.machine_start(s));
  const auto shown = m.hover_preview(s, a, {3.5, 0});
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->size(), 1u);
  expect_run((*shown)[0], {4, 0}, {10, 0});
  expect_line(s, a, 0, 0, 4, 0);
}

TEST(TrimPreview, DragHighlights) {
  Bars t;
  const doc::Handle locked = add_line(t.s, 0, 2, 10, 2, "fixed");
  lock_layer(t.s, "fixed");
  TrimExtendMachine m(false);
  ASSERT_TRUE(m.machine_start(t.s));
  EXPECT_FALSE(m.drag_preview(t.s, {5, 3}));
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::keyword("Fence")));
  ASSERT_TRUE(m.machine_on_input(t.s, CommandInput::point({5, -1})));
  // The fence crosses the line and the locked one: only the line's middle is shown.
  const auto shown = m.drag_preview(t.s, {5, 3});
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->size(), 1u);
  expect_run((*shown)[0], {3, 0}, {7, 0});
  (void)locked;
  EXPECT_EQ(active_drawing(t.s)->model_space.size(), 4u);
}

// A window over more than 64 crossing points shows no highlight, but its rubber band.
TEST(TrimPreview, NoDragHighlightAboveSixtyFourCrossings) {
  for (const int count : {64, 65}) {
    Session s = engine_test::session_with_drawing();
    add_line(s, -1, 0, 100, 0);
    for (int i = 1; i < count; ++i) add_line(s, i, -5, i, 5);
    doc::set_header_int(drawing_mut(s).header, "TRIMEXTENDMODE", 0);
    TrimExtendMachine m(false);
    ASSERT_TRUE(m.machine_start(s));
    ASSERT_TRUE(m.machine_on_input(s, CommandInput::enter()));
    ASSERT_TRUE(m.machine_on_input(s, CommandInput::keyword("Crossing")));
    ASSERT_TRUE(m.machine_on_input(s, CommandInput::point({0.5, -1})));
    const Vec2 cursor{count + 0.5, 1};
    EXPECT_EQ(m.drag_preview(s, cursor).has_value(), count <= 64) << count;
    EXPECT_EQ(m.machine_preview(s, cursor).size(), 1u);
  }
}

// A pixel far finer than a huge circle: its outline is flattened by the circle's size instead.
TEST(TrimPreview, TinyToleranceOverAHugeCircleStaysBounded) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle c = add(s, doc::make_kind(doc::Circle{{0, 0, 0}, 1e6}));
  add_line(s, 0, -2e6, 0, 2e6);
  DocumentSlot& slot = *active_slot(s);
  set_document_view(slot, View{{1e6, 0}, 1e-6, 0});
  TrimExtendMachine m(false);
  ASSERT_TRUE(m.machine_start(s));
  const auto shown = m.hover_preview(s, c, {1e6, 0});
  ASSERT_TRUE(shown);
  std::size_t points = 0;
  for (const TransientItem& item : *shown) points += vertices(item).size();
  EXPECT_GT(points, 2u);
  EXPECT_LT(points, 100'000u);
  // A fence a millionth long across the circle.
  ASSERT_TRUE(m.machine_on_input(s, CommandInput::keyword("Fence")));
  ASSERT_TRUE(m.machine_on_input(s, CommandInput::point({1e6 - 5e-7, 0})));
  (void)m.drag_preview(s, {1e6 + 5e-7, 0});
  const auto [outline, tol] = crossing_outline(*active_drawing(s), *doc::find_entity(*active_drawing(s), c), 1e-9);
  EXPECT_GE(tol, 1e6 * 2 * kCrossingRelativeTolerance);
  EXPECT_LT(outline.at(0).size(), 100'000u);
}

}  // namespace trim_preview_tests
