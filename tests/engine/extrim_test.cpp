// EXTRIM: the cutting edge and its sides, the stretches found on the chosen side, the pass and
// its report, the tool's argument errors and the command.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <numbers>
#include <string>

#include "engine/cmd/modify/extrim.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/session/output.hpp"
#include "modify_test_util.hpp"
#include "session_test_util.hpp"

namespace extrim_tests {

using namespace ovik::engine;
using namespace modify_test;
using nlohmann::json;
using ovik::geom::Vec2;

constexpr double kPi = std::numbers::pi;

doc::Handle add_circle(Session& s, double x, double y, double r, std::string_view layer = "0") {
  return add(s, doc::make_kind(doc::Circle{{x, y, 0}, r}), layer);
}

json act(Session& s, const json& args) {
  auto r = execute_action(s, "extrim", args);
  EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error().to_string());
  return r ? *r : json();
}

std::string error_of(Session& s, const json& args) {
  auto r = execute_action(s, "extrim", args);
  if (r) return "no error";
  if (const auto* bad = r.error().get_if<CommandError::InvalidParams>()) return bad->message;
  return r.error().to_string();
}

ExtrimEdge edge_of(const Session& s, doc::Handle h) {
  CommandResult<ExtrimEdge> e = build_extrim_edge(s, h);
  EXPECT_TRUE(e) << (e ? "" : e.error().to_string());
  return e ? *e : ExtrimEdge{};
}

// ---- the edge and its sides -----------------------------------------------------------------

TEST(ExtrimEdge, SidesOfLinesCirclesAndArcs) {
  Session s = engine_test::session_with_drawing();
  const ExtrimEdge line = edge_of(s, add_line(s, 0, 0, 10, 0));
  EXPECT_NEAR(line.tolerance, 1e-4, 1e-12);
  EXPECT_EQ(extrim_side_of_point(line, {5, 1}), TrimSide::Left);
  EXPECT_EQ(extrim_side_of_point(line, {5, -1}), TrimSide::Right);
  EXPECT_EQ(extrim_side_of_point(line, {12, 0}), TrimSide::Right);  // on the line's extension
  EXPECT_EQ(extrim_side_of_point(line, {5, 5e-5}), std::nullopt);   // within the tolerance
  EXPECT_EQ(extrim_side_of_point(line, {NAN, 1}), std::nullopt);

  const ExtrimEdge circle = edge_of(s, add_circle(s, 0, 0, 5));
  EXPECT_TRUE(circle.closed);
  const auto inside = extrim_side_of_point(circle, {1, 1});
  const auto outside = extrim_side_of_point(circle, {9, 0});
  ASSERT_TRUE(inside && outside);
  EXPECT_NE(*inside, *outside);
  EXPECT_EQ(extrim_side_of_point(circle, {5, 0}), std::nullopt);

  // An open arc: inside its whole circle is the centre's side, even far past its ends.
  const ExtrimEdge arc = edge_of(s, add(s, doc::make_kind(doc::Arc{{0, 0, 0}, 5, 0, kPi / 2})));
  EXPECT_TRUE(std::holds_alternative<edge_shapes::Arc>(arc.shape));
  const auto centre_side = extrim_side_of_point(arc, {-1, -1});
  ASSERT_TRUE(centre_side);
  EXPECT_EQ(extrim_side_of_point(arc, {-4, -0.5}), centre_side);
  EXPECT_NE(extrim_side_of_point(arc, {-6, -6}), centre_side);
}

TEST(ExtrimEdge, Refusals) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle dot = add_line(s, 1, 1, 1, 1);
  const doc::Handle point = add(s, doc::make_kind(doc::Point{{0, 0, 0}}));
  const doc::Handle frozen = add_line(s, 0, 0, 1, 0, "cold");
  doc::layer_mut_by_name(drawing_mut(s).layers, "cold")->frozen = true;
  const doc::Handle in_layout = add(s, doc::make_kind(doc::Line{{0, 0, 0}, {2, 2, 0}}), "0", doc::SpaceRef::paper("Layout1"));
  const auto message = [&](doc::Handle h) {
    auto e = build_extrim_edge(s, h);
    return e ? std::string("no error") : e.error().get_if<CommandError::InvalidParams>()->message;
  };
  EXPECT_EQ(message(dot), "the cutting edge has no length");
  EXPECT_EQ(message(point), "the cutting edge must be a line, arc, circle, ellipse, polyline or spline");
  EXPECT_EQ(message(frozen), "object " + hex(frozen) + " is not a visible object of the current space");
  EXPECT_EQ(message(in_layout), "object " + hex(in_layout) + " is not a visible object of the current space");
  EXPECT_EQ(message(doc::Handle{0x7777}), "no object 7777");
}

TEST(ExtrimEdge, ClosedCurvesAndRunMerging) {
  Session s = engine_test::session_with_drawing();
  const auto closed = [&](doc::EntityKind k) { return curve_is_closed(doc::Entity{.kind = std::move(k)}); };
  EXPECT_TRUE(closed(doc::make_kind(doc::Circle{{0, 0, 0}, 1})));
  EXPECT_TRUE(closed(doc::make_kind(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, 2 * kPi})));
  EXPECT_FALSE(closed(doc::make_kind(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0, kPi})));
  EXPECT_FALSE(closed(doc::make_kind(doc::Line{})));
  const auto merged = merge_point_runs({{{0, 0}}, {{0, 0}, {1, 0}}, {{1, 0.05}, {2, 0}}, {{5, 5}, {6, 6}}}, 0.1);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0], (std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}}));
}

// ---- the search ----------------------------------------------------------------------------------

TEST(ExtrimSearch, StretchesOnTheChosenSide) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle edge = add_line(s, 0, 0, 20, 0);
  const doc::Handle once = add_line(s, 1, -3, 1, 3);            // one stretch, from the crossing up
  const doc::Handle touching = add_line(s, 3, 0, 3, 3);         // ends on the edge: no cut
  const doc::Handle ring = add_circle(s, 7, 0, 2);              // crossed twice
  const doc::Handle single = add_circle(s, 20, 0, 2);           // around the edge's end: crossed once
  const doc::Handle poke = add_line(s, 16, -3, 16, 5e-5);       // pokes through by less than I
  const doc::Handle zig = add(s, doc::make_kind(doc::LwPolyline{{{{14, -1}}, {{14, 1}}, {{14.5, 1}}, {{14.5, -1}}}}));
  const ExtrimEdge e = edge_of(s, edge);
  CommandResult<TrimSearch> found = find_trim_pieces(*active_drawing(s), doc::SpaceRef::model(), e, TrimSide::Left);
  ASSERT_TRUE(found);
  const auto pieces_of = [&](doc::Handle h) -> const TrimCandidate* {
    for (const TrimCandidate& c : found->candidates)
      if (c.handle == h) return &c;
    return nullptr;
  };
  ASSERT_TRUE(pieces_of(once));
  ASSERT_EQ(pieces_of(once)->pieces.size(), 1u);
  EXPECT_NEAR(pieces_of(once)->pieces[0].point.x, 1, 1e-9);
  EXPECT_NEAR(pieces_of(once)->pieces[0].point.y, 1.5, 1e-6);
  EXPECT_FALSE(pieces_of(touching));
  ASSERT_TRUE(pieces_of(ring));
  ASSERT_EQ(pieces_of(ring)->pieces.size(), 1u);
  EXPECT_GT(pieces_of(ring)->pieces[0].point.y, 1.9);
  EXPECT_FALSE(pieces_of(single));
  EXPECT_NE(std::find(found->uncut.begin(), found->uncut.end(), single), found->uncut.end());
  EXPECT_FALSE(pieces_of(poke));
  // The polyline goes up, across and down: one stretch above, seen by two witnesses.
  ASSERT_TRUE(pieces_of(zig));
  EXPECT_EQ(pieces_of(zig)->pieces.size(), 1u);
}

TEST(ExtrimSearch, ClosedPolylineStretchOverItsStart) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle edge = add_line(s, -10, 0, 10, 0);
  // Starts above the edge at (0, 3), runs right and down below it and back: the stretch above
  // passes over the start, longer on its first-listed side.
  doc::LwPolyline p;
  p.vertices = {{{-1, 3}}, {{4, 3}}, {{4, -3}}, {{-4, -3}}, {{-4, 3}}};
  p.closed = true;
  const doc::Handle box = add(s, doc::make_kind(p));
  const ExtrimEdge e = edge_of(s, edge);
  CommandResult<TrimSearch> found = find_trim_pieces(*active_drawing(s), doc::SpaceRef::model(), e, TrimSide::Left);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->candidates.size(), 1u);
  EXPECT_EQ(found->candidates[0].handle, box);
  ASSERT_EQ(found->candidates[0].pieces.size(), 1u);
  const TrimPiece& piece = found->candidates[0].pieces[0];
  ASSERT_EQ(piece.parts.size(), 2u);
  // The longer part is the first one (from (4,0) up, across to (-1,3)): the trim point is on it.
  EXPECT_GT(piece.point.y, 0.0);
  EXPECT_GT(piece.point.x, -1.0);
}

TEST(ExtrimSearch, LimitsRefuseBeforeAnyCut) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle edge = add_line(s, 0, 0, 20002, 0);
  for (int i = 0; i <= static_cast<int>(kMaxExtrimObjects); ++i) add_line(s, i * 2 + 1, -1, i * 2 + 1, 1);
  const auto before = active_slot(s)->drawing;
  EXPECT_EQ(error_of(s, {{"edge", hex(edge)}, {"side", {1, 5}}}),
            "more than 10000 objects cross the cutting edge; trim a smaller area");
  EXPECT_EQ(active_slot(s)->drawing, before);
}

// ---- the pass and the tool ---------------------------------------------------------------------

TEST(ExtrimTool, CircleEdgeCutsTheLineInside) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle circle = add_circle(s, 0, 0, 5);
  const doc::Handle line = add_line(s, -10, 0, 10, 0);
  const json r = act(s, {{"edge", hex(circle)}, {"side", {0, 0}}});
  EXPECT_EQ(r["trimmed"], 1);
  EXPECT_EQ(r["skipped"], (json{{"locked", 0}, {"other", 0}, {"uncut", 0}}));
  EXPECT_EQ(r["message"], "1 object(s) trimmed.");
  ASSERT_EQ(r["handles"].size(), 1u);
  expect_line(s, line, -10, 0, -5, 0);
  expect_line(s, handle_of(r["handles"][0]), 5, 0, 10, 0);
  EXPECT_TRUE(doc::find_entity(*active_drawing(s), circle));
}

TEST(ExtrimTool, SkippedObjectsAreCountedAndNamed) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle edge = add_line(s, 0, 0, 20, 0);
  const doc::Handle locked = add_line(s, 2, -3, 2, 3, "fixed");
  lock_layer(s, "fixed");
  // A 3D polyline is no kind EXTRIM trims.
  add(s, doc::make_kind(doc::Polyline3d{{{6, -3, 0}, {6, 3, 1}}, false}));
  const doc::Handle ring = add_circle(s, 20, 0, 2);  // around the edge's end: crossed once
  const json r = act(s, {{"edge", hex(edge)}, {"side", {5, 5}}});
  EXPECT_EQ(r["trimmed"], 0);
  EXPECT_EQ(r["skipped"], (json{{"locked", 1}, {"other", 1}, {"uncut", 1}}));
  EXPECT_EQ(r["message"],
            "0 object(s) trimmed. 1 on locked layers left as they are. 1 that can't be trimmed (blocks, hatches, "
            "text…) left as they are. 1 could not be cut everywhere the edge crosses them.");
  expect_line(s, locked, 2, -3, 2, 3);
  EXPECT_TRUE(doc::find_entity(*active_drawing(s), ring));
}

TEST(ExtrimTool, LineCrossedTwiceAndPolylinePieces) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle edge = add(s, doc::make_kind(doc::LwPolyline{{{{0, 0}}, {{10, 0}}, {{10, 10}}}}));
  // Crosses both legs; its middle (inside the corner) is on the side of (8, 2).
  const doc::Handle line = add_line(s, 2, -2, 12, 8);
  const json r = act(s, {{"edge", hex(edge)}, {"side", {8, 2}}});
  EXPECT_EQ(r["trimmed"], 1);
  ASSERT_EQ(r["handles"].size(), 1u);
  const auto kept = line_of(s, line);
  const auto other = line_of(s, handle_of(r["handles"][0]));
  ASSERT_TRUE(kept && other);
  EXPECT_NEAR(kept->a.x, 2, 1e-9);
  EXPECT_NEAR(kept->b.x, 4, 1e-9);  // up to its crossing of the bottom leg
  EXPECT_NEAR(kept->b.y, 0, 1e-9);
  EXPECT_NEAR(other->a.x, 10, 1e-9);  // from its crossing of the right leg
  EXPECT_NEAR(other->a.y, 6, 1e-9);
  EXPECT_NEAR(other->b.x, 12, 1e-9);
}

TEST(ExtrimTool, ArgumentErrors) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle circle = add_circle(s, 0, 0, 5);
  const doc::Handle line = add_line(s, -10, 0, 10, 0);
  const auto before = active_slot(s)->drawing;
  EXPECT_EQ(error_of(s, {{"edge", 26}, {"side", {0, 0}}}), "`edge` must be an object handle (a hex string such as \"1A2\")");
  EXPECT_EQ(error_of(s, {{"edge", "xyz"}, {"side", {0, 0}}}), "`edge` must be an object handle (a hex string such as \"1A2\")");
  EXPECT_EQ(error_of(s, {{"side", {0, 0}}}), "`edge` is required");
  EXPECT_EQ(error_of(s, {{"handles", {hex(circle), hex(line)}}, {"side", {0, 0}}}), "give exactly one cutting edge");
  EXPECT_EQ(error_of(s, {{"edge", hex(circle)}}), "`side` ([x, y]) is required");
  EXPECT_EQ(error_of(s, {{"edge", hex(circle)}, {"side", {5, 0}}}), "pick the side away from the cutting edge");
  EXPECT_EQ(active_slot(s)->drawing, before);
  // `edge` wins over `handles`.
  const json r = act(s, {{"edge", hex(circle)}, {"handles", {hex(line)}}, {"side", {0, 0}}});
  EXPECT_EQ(r["trimmed"], 1);
}

// ---- the command -------------------------------------------------------------------------------

TEST(ExtrimCommand, PickEdgeThenSide) {
  Session s = engine_test::session_with_drawing();
  add_circle(s, 0, 0, 5);
  const doc::Handle line = add_line(s, -10, 0, 10, 0);
  ASSERT_TRUE(run_script(s, "extrim 0,5"));
  ASSERT_TRUE(s.command->active_command);
  ASSERT_TRUE(run_script(s, "5,0"));  // on the edge: asked again
  EXPECT_EQ(s.output->lines.back(), "Pick the side away from the cutting edge.");
  ASSERT_TRUE(run_script(s, "1,1"));
  EXPECT_EQ(s.output->lines.back(), "1 object(s) trimmed.");
  EXPECT_FALSE(s.command->active_command);
  expect_line(s, line, -10, 0, -5, 0);
  EXPECT_TRUE(current_selection(s).empty());
  EXPECT_EQ(undo_steps(s), 1u);
}

TEST(ExtrimCommand, PreselectionAndPreviewCache) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle circle = add_circle(s, 0, 0, 5);
  add_line(s, -10, 0, 10, 0);
  const doc::Handle other = add_line(s, 0, -10, 0, 10);
  {
    set_selection(s, {circle, other});  // two objects: not taken
    ExtrimMachine m;
    ASSERT_TRUE(m.machine_start(s));
    EXPECT_FALSE(m.edge());
  }
  set_selection(s, {circle});
  ExtrimMachine m;
  ASSERT_TRUE(m.machine_start(s));
  ASSERT_TRUE(m.edge());
  EXPECT_EQ(m.machine_prompt(s).message, "Specify the side to trim on");
  const auto inside = m.machine_preview_secondary(s, {1, 1});
  EXPECT_EQ(inside.size(), 2u);  // the middles of both lines
  (void)m.machine_preview_secondary(s, {-1, 2});
  EXPECT_EQ(m.preview_searches(), 1u);
  const auto outside = m.machine_preview_secondary(s, {8, 8});
  EXPECT_EQ(outside.size(), 4u);
  EXPECT_EQ(m.preview_searches(), 2u);
  EXPECT_TRUE(m.machine_preview_secondary(s, {5, 0}).empty());
  // Nothing was changed by the previews.
  EXPECT_EQ(active_drawing(s)->model_space.size(), 3u);
}

}  // namespace extrim_tests
