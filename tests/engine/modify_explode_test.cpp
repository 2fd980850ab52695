// EXPLODE: polylines into lines and arcs in the space that held them, on consecutive fresh
// handles; what stays whole, and what says that it cannot be exploded in this build.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "doc/kinds/hatch.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "engine/cmd/modify/explode.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/session/output.hpp"
#include "modify_test_util.hpp"
#include "session_test_util.hpp"

namespace modify_explode_tests {

using namespace ovik::engine;
using namespace modify_test;
using nlohmann::json;

doc::LwPolyline square(bool closed = true) {
  doc::LwPolyline p;
  p.vertices = {{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}};
  p.closed = closed;
  return p;
}

json explode(Session& s, std::vector<doc::Handle> hs) {
  json list = json::array();
  for (doc::Handle h : hs) list.push_back(hex(h));
  auto r = execute_action(s, "explode", json{{"handles", list}});
  EXPECT_TRUE(r) << r.error().to_string();
  return r ? *r : json();
}

TEST(Explode, ClosedPolylineBecomesFourLinesOnConsecutiveHandles) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle before = add_line(s, -1, -1, -2, -2);
  doc::EntityCommon common;
  common.layer = "Walls";
  common.xdata_mut() = {doc::DxfGroup{1001, "APP"}, doc::DxfGroup{1000, "note"}};
  const doc::Handle pline = *doc::add_entity(drawing_mut(s), doc::SpaceRef::model(), common, doc::make_kind(square()));
  const doc::Handle after = add_line(s, 9, 9, 8, 8);
  const std::uint64_t seed = active_drawing(s)->handle_seed;
  set_selection(s, {pline});

  const json r = explode(s, {pline});
  ASSERT_EQ(r["handles"].size(), 4u);
  const double corners[5][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    const doc::Handle h = handle_of(r["handles"][i]);
    EXPECT_EQ(h.value, seed + i);
    expect_line(s, h, corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]);
    const auto e = doc::find_entity(*active_drawing(s), h);
    EXPECT_EQ(e->common.layer, "Walls");
    EXPECT_TRUE(e->common.xdata().empty());
  }
  EXPECT_EQ(active_drawing(s)->handle_seed, seed + 4);
  EXPECT_FALSE(doc::find_entity(*active_drawing(s), pline));
  // The new lines go last in the draw order; the neighbours stay.
  const std::vector<doc::Handle> order = model_handles(s);
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(order[0], before);
  EXPECT_EQ(order[1], after);
  EXPECT_TRUE(active_slot(s)->selection.empty());
  EXPECT_EQ(undo_steps(s), 1u);
}

TEST(Explode, ArcSegmentsAndThreeDimensionalPolylines) {
  Session s = engine_test::session_with_drawing();
  doc::LwPolyline bulged;
  bulged.vertices = {{{0, 0}, 1.0}, {{2, 0}}, {{2, 3}}};
  bulged.elevation = 2.0;
  const doc::Handle p2 = add(s, doc::make_kind(bulged));
  doc::Polyline3d p3;
  p3.points = {{0, 0, 0}, {1, 0, 1}, {1, 0, 1}, {1, 1, 2}};
  p3.closed = true;
  const doc::Handle h3 = add(s, doc::make_kind(p3));
  const json r = explode(s, {p2, h3});
  ASSERT_EQ(r["handles"].size(), 5u);
  // A bulge of 1 is a half circle over the chord (0,0)-(2,0).
  const auto arc = doc::find_entity(*active_drawing(s), handle_of(r["handles"][0]));
  const doc::Arc* a = doc::kind_if<doc::Arc>(arc->kind);
  ASSERT_TRUE(a);
  EXPECT_NEAR(a->center.x, 1.0, 1e-12);
  EXPECT_NEAR(a->center.y, 0.0, 1e-12);
  EXPECT_NEAR(a->center.z, 2.0, 1e-12);
  EXPECT_NEAR(a->radius, 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(a->end - a->start), std::numbers::pi, 1e-12);
  expect_line(s, handle_of(r["handles"][1]), 2, 0, 2, 3);
  EXPECT_EQ(line_of(s, handle_of(r["handles"][1]))->a.z, 2.0);
  // The 3D polyline: its zero-length segment is left out, the closing one is there.
  const std::vector<std::pair<doc::Vec3, doc::Vec3>> lines = {
      {{0, 0, 0}, {1, 0, 1}}, {{1, 0, 1}, {1, 1, 2}}, {{1, 1, 2}, {0, 0, 0}}};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto l = line_of(s, handle_of(r["handles"][2 + i]));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->a, lines[i].first);
    EXPECT_EQ(l->b, lines[i].second);
  }
}

// The lines and arcs go into the space that held the object, whatever space is current.
TEST(Explode, ResultsStayInTheSpaceThatHeldTheObject) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle in_layout = add(s, doc::make_kind(square()), "0", doc::SpaceRef::paper("Layout1"));
  const doc::Handle in_model = add(s, doc::make_kind(square(false)));
  ASSERT_FALSE(active_slot(s)->layout);  // model space is current
  const json r = explode(s, {in_layout, in_model});
  ASSERT_EQ(r["handles"].size(), 7u);
  const doc::EntityStore* paper = doc::space_store(*active_drawing(s), doc::SpaceRef::paper("Layout1"));
  ASSERT_TRUE(paper);
  for (std::size_t i = 0; i < 7; ++i) {
    const doc::Handle h = handle_of(r["handles"][i]);
    EXPECT_EQ(doc::store_contains(*paper, h), i < 4) << i;
    EXPECT_EQ(doc::store_contains(active_drawing(s)->model_space, h), i >= 4) << i;
  }
}

TEST(Explode, WhatStaysWhole) {
  Session s = engine_test::session_with_drawing();
  lock_layer(s, "Locked");
  const doc::Handle locked = add(s, doc::make_kind(square()), "Locked");
  const doc::Handle line = add_line(s, 0, 0, 1, 0);
  doc::Block block;
  block.name = "B";
  drawing_mut(s).blocks.insert(block);
  doc::Insert grid;
  grid.block = "B";
  grid.cols = 3;
  const doc::Handle minsert = add(s, doc::make_kind(grid));
  doc::Insert plain;
  plain.block = "B";
  const doc::Handle ref1 = add(s, doc::make_kind(plain));
  const doc::Handle ref2 = add(s, doc::make_kind(plain));
  doc::Hatch hatch;
  hatch.solid = true;
  const doc::Handle filled = add(s, doc::make_kind(hatch));
  const doc::Handle pline = add(s, doc::make_kind(square()));
  const std::size_t lines_before = s.output->lines.size();

  const json r = explode(s, {locked, line, minsert, ref1, ref2, filled, pline});
  EXPECT_EQ(r["handles"].size(), 4u);
  for (doc::Handle h : {locked, line, minsert, ref1, ref2, filled}) {
    EXPECT_TRUE(doc::find_entity(*active_drawing(s), h)) << hex(h);
  }
  EXPECT_FALSE(doc::find_entity(*active_drawing(s), pline));
  const std::vector<std::string> printed(s.output->lines.begin() + static_cast<std::ptrdiff_t>(lines_before),
                                         s.output->lines.end());
  EXPECT_EQ(printed, (std::vector<std::string>{"The object is minserted.",
                                               "Exploding Block Reference objects is not available in this build.",
                                               "Exploding Hatch objects is not available in this build."}));
}

TEST(Explode, TypedWithAPickFirstSetOrSelecting) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add(s, doc::make_kind(square()));
  set_selection(s, {a});
  ASSERT_TRUE(submit_line(s, "x"));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_EQ(engine_test::model_count(s), 4u);
  const doc::Handle b = add(s, doc::make_kind(square(false)));
  ASSERT_TRUE(submit_line(s, "explode"));
  ASSERT_TRUE(submit_line(s, "l"));
  ASSERT_TRUE(submit_line(s, ""));
  EXPECT_FALSE(s.command->active_command);
  EXPECT_FALSE(doc::find_entity(*active_drawing(s), b));
  EXPECT_EQ(engine_test::model_count(s), 7u);
}

}  // namespace modify_explode_tests
