// PLINE: the arc-segment dialogue of its options, and the command itself with widths, arcs,
// Undo and Close, kept in the drawing as one polyline and one undo step.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "doc/header.hpp"
#include "draw_test_util.hpp"
#include "engine/cmd/draw/pline.hpp"
#include "engine/cmd/draw/pline_arc.hpp"
#include "engine/command/actions.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/state.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace {

using namespace ovik::engine;
using draw_test::model_kinds;
using ovik::doc::LwPolyline;
using ovik::geom::kPi;
using ovik::geom::Vec2;

// Feeds the inputs to the dialogue from its first step, S = (0, 0), D = (1, 0); the outcome of
// the last input.
CommandResult<PlineArcOutcome> run_dialogue(const Session& s, PlineArcStep step, std::vector<CommandInput> inputs) {
  CommandResult<PlineArcOutcome> out = PlineArcOutcome{step};
  for (const CommandInput& in : inputs) {
    const PlineArcStep at = std::get<PlineArcStep>(*out);
    out = pline_arc_input(at, {0, 0}, {1, 0}, s, in);
    if (!out) return out;
    if (!std::holds_alternative<PlineArcStep>(*out)) return out;
  }
  return out;
}

CommandInput pt(double x, double y) { return CommandInput::point({x, y}); }
CommandInput txt(const char* t) { return CommandInput::text(t); }
CommandInput kw(const char* k) { return CommandInput::keyword(k); }

TEST(PlineArcInput, OptionDialoguesGiveOneSegment) {
  const Session s = engine_test::session_with_drawing();
  const double q = std::tan(kPi / 8);
  struct Case {
    const char* what;
    const char* keyword;
    bool arc_mode;
    std::vector<CommandInput> inputs;
    Vec2 end;
    double bulge;
  };
  const Case cases[] = {
      {"angle 90 then an end point", "Angle", true, {txt("90"), pt(1, 0)}, {1, 0}, q},
      {"angle -90 then an end point", "Angle", true, {txt("-90"), pt(1, 0)}, {1, 0}, -q},
      {"angle 180, radius 1, default chord", "Angle", true,
       {txt("180"), kw("Radius"), txt("1"), CommandInput::enter()}, {0, 2}, 1.0},
      {"angle 90 then a centre", "Angle", true, {txt("90"), kw("CEnter"), pt(0, 1)}, {1, 1}, q},
      {"centre then chord 2", "CEnter", true, {pt(1, 0), kw("Length"), txt("2")}, {2, 0}, 1.0},
      {"centre then angle 90", "CEnter", true, {pt(1, 0), kw("Angle"), txt("90")}, {1, -1}, q},
      {"centre then an end", "CEnter", true, {pt(1, 0), pt(1, 1)}, {1, 1}, std::tan(3 * kPi / 8)},
      {"direction up then an end", "Direction", true, {pt(0, 5), pt(2, 0)}, {2, 0}, -1.0},
      {"radius -1 to a point 1 away", "Radius", true, {txt("-1"), pt(1, 0)}, {1, 0}, std::tan(5 * kPi / 12)},
      {"radius 1 then angle 90", "Radius", true, {txt("1"), kw("Angle"), txt("90"), txt("0")},
       {std::sqrt(2.0), 0}, q},
      {"second point", "Second pt", true, {pt(1, 1), pt(2, 0)}, {2, 0}, -1.0},
      {"length 5", "Length", false, {txt("5")}, {5, 0}, 0.0},
  };
  for (const Case& c : cases) {
    const auto first = pline_arc_keyword_step(c.keyword, c.arc_mode);
    ASSERT_TRUE(first) << c.what;
    const auto out = run_dialogue(s, *first, c.inputs);
    ASSERT_TRUE(out) << c.what << ": " << out.error().to_string();
    const auto* seg = std::get_if<BulgeStep>(&*out);
    ASSERT_NE(seg, nullptr) << c.what;
    EXPECT_NEAR(seg->end.x, c.end.x, 1e-9) << c.what;
    EXPECT_NEAR(seg->end.y, c.end.y, 1e-9) << c.what;
    EXPECT_NEAR(seg->bulge, c.bulge, 1e-9) << c.what;
  }
  EXPECT_FALSE(pline_arc_keyword_step("Length", true));
  EXPECT_FALSE(pline_arc_keyword_step("Angle", false));
  EXPECT_FALSE(pline_arc_keyword_step("Undo", true));
}

TEST(PlineArcInput, RefusalsKeepTheStep) {
  const Session s = engine_test::session_with_drawing();
  struct Case {
    const char* what;
    PlineArcStep step;
    CommandInput input;
    const char* message;
  };
  const Case cases[] = {
      {"chord longer than the diameter", {8, {1, 0}}, txt("3"), "Invalid arc for these values."},
      {"radius below half the chord", {12, {0.4, 0}}, pt(1, 0), "Invalid arc for these values."},
      {"included angle 360", {0, {}}, txt("360"), "The included angle must be between 0 and 360 degrees."},
      {"included angle text", {0, {}}, txt("abc"), "Requires an angle."},
      {"point at an angle step", {0, {}}, pt(1, 1), "Invalid arc for these values."},
      {"centre on the start", {5, {}}, pt(0, 0), "Invalid arc for these values."},
      {"keyword at a radius step", {3, {1, 0}}, kw("Angle"), "Requires a positive radius."},
      {"zero radius", {11, {}}, txt("0"), "Requires a nonzero radius."},
      {"negative line length", {16, {}}, txt("-2"), "Requires a positive length."},
      {"direction on the start", {9, {}}, pt(0, 0), "Requires a direction."},
      {"text at an end step", {1, {kPi / 2, 0}}, txt("hi"), "Point or option keyword required."},
  };
  for (const Case& c : cases) {
    const auto out = pline_arc_input(c.step, {0, 0}, {1, 0}, s, c.input);
    ASSERT_FALSE(out) << c.what;
    EXPECT_EQ(out.error().to_string(), c.message) << c.what;
  }
  // Enter leaves everywhere but at the chord direction, where it takes the default.
  const auto leave = pline_arc_input({0, {}}, {0, 0}, {1, 0}, s, CommandInput::enter());
  ASSERT_TRUE(leave);
  EXPECT_TRUE(std::holds_alternative<PlineArcLeave>(*leave));
  const Prompt chord = pline_arc_prompt({4, {kPi, 1}}, {0, 0}, {1, 0}, s);
  EXPECT_EQ(chord.message, "Specify direction of chord for arc");
  EXPECT_EQ(chord.default_text, "90");
}

struct PlineRun {
  Session s = engine_test::session_with_drawing();
  explicit PlineRun(const char* script) { (void)run_script(s, script); }
  std::vector<LwPolyline> plines() const { return model_kinds<LwPolyline>(s); }
  std::size_t undo_depth() const { return s.documents[0].undo.undo_list.size(); }
};

TEST(PlineCommand, ArcSegmentsAndClose) {
  PlineRun run("pline 0,0 10,0 a 10,10 l 0,10 c");
  const auto plines = run.plines();
  ASSERT_EQ(plines.size(), 1u);
  const LwPolyline& p = plines[0];
  EXPECT_TRUE(p.closed);
  ASSERT_EQ(p.vertices.size(), 4u);
  const Vec2 want[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const double bulges[] = {0, 1, 0, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(p.vertices[i].p.x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(p.vertices[i].p.y, want[i].y, 1e-9) << i;
    EXPECT_NEAR(p.vertices[i].bulge, bulges[i], 1e-12) << i;
  }
  EXPECT_FALSE(run.s.command->active_command);
  ASSERT_EQ(run.undo_depth(), 1u);
  EXPECT_EQ(run.s.documents[0].undo.undo_list.back().label, "Polyline");

  // Close in arc mode closes with the arc tangent to the last segment.
  PlineRun arc_close("pline 0,0 10,0 10,10 a cl");
  const auto closed = arc_close.plines();
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_TRUE(closed[0].closed);
  EXPECT_NEAR(closed[0].vertices[2].bulge, std::tan(3 * kPi / 8), 1e-12);

  // Straight behind the last segment no arc leaves tangentially: refused, the command stays.
  PlineRun behind("pline 0,0 10,0 a cl -5,0");
  EXPECT_TRUE(engine_test::printed(behind.s, "Invalid arc for these values."));
  ASSERT_TRUE(behind.s.command->active_command);
  EXPECT_EQ(behind.plines()[0].vertices.size(), 2u);
  EXPECT_FALSE(behind.plines()[0].closed);
}

TEST(PlineCommand, WidthsAndHalfWidths) {
  PlineRun taper("pline 0,0 w 1 0 10,0 20,0\n\n");
  EXPECT_TRUE(engine_test::printed(taper.s, "Current line-width is 0.0000"));
  auto p = taper.plines();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].const_width, 0.0);
  EXPECT_EQ(p[0].vertices[0].start_width, 1.0);
  EXPECT_EQ(p[0].vertices[0].end_width, 0.0);
  EXPECT_EQ(p[0].vertices[1].start_width, 0.0);
  EXPECT_EQ(ovik::doc::header_real(active_drawing(taper.s)->header, "PLINEWID", -1.0), 0.0);

  // A uniform width is the polyline's constant width; the vertices carry none.
  PlineRun uniform("pline 0,0 h 0.5  10,0 20,0 30,0\n\n");
  p = uniform.plines();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].const_width, 1.0);
  for (const auto& v : p[0].vertices) EXPECT_EQ(v.start_width + v.end_width, 0.0);
  EXPECT_EQ(ovik::doc::header_real(active_drawing(uniform.s)->header, "PLINEWID", -1.0), 1.0);

  // PLINEWID starts the widths; a later width change turns the form to per-vertex widths.
  PlineRun wide("");
  ovik::doc::set_header_real(drawing_make_mut(wide.s.documents[0]).header, "PLINEWID", 0.25);
  (void)run_script(wide.s, "pline 0,0 10,0 20,0 w 2  30,0\n\n");
  EXPECT_TRUE(engine_test::printed(wide.s, "Current line-width is 0.2500"));
  p = wide.plines();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].const_width, 0.0);
  const double starts[] = {0.25, 0.25, 2.0, 0.0};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p[0].vertices[i].start_width, starts[i]) << i;

  PlineRun refused("pline 0,0 w x");
  EXPECT_TRUE(engine_test::printed(refused.s, "Requires a distance."));
}

TEST(PlineCommand, UndoAndCloseEdgeCases) {
  // Undo after the second point takes the polyline out; the next point adds a new one.
  PlineRun undo("pline 0,0 10,0 u");
  EXPECT_TRUE(undo.plines().empty());
  ASSERT_TRUE(undo.s.command->active_command);
  const ovik::doc::Handle first_seed{active_drawing(undo.s)->handle_seed};
  (void)run_script(undo.s, "5,5\n\n");
  const auto again = undo.plines();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].vertices[1].p, (Vec2{5, 5}));
  EXPECT_GE(active_drawing(undo.s)->handle_seed, first_seed.value);
  EXPECT_EQ(undo.undo_depth(), 1u);

  // Undo back over an arc segment turns arc mode on again: the next point is a tangent arc.
  PlineRun arc_again("pline 0,0 10,0 a 10,10 l 0,10 u 20,20\n\n");
  const auto tangent = arc_again.plines();
  ASSERT_EQ(tangent.size(), 1u);
  ASSERT_EQ(tangent[0].vertices.size(), 4u);
  EXPECT_NE(tangent[0].vertices[2].bulge, 0.0);

  PlineRun two("pline 0,0 10,0 c");
  ASSERT_EQ(two.plines().size(), 1u);
  EXPECT_TRUE(two.plines()[0].closed);
  EXPECT_EQ(two.plines()[0].vertices.size(), 2u);

  PlineRun single("pline 0,0 a cl");
  EXPECT_TRUE(single.plines().empty());
  EXPECT_FALSE(single.s.command->active_command);
  EXPECT_EQ(single.undo_depth(), 0u);

  PlineRun no_vertex("pline l");
  EXPECT_TRUE(engine_test::printed(no_vertex.s, "Point or option keyword required."));
}

TEST(PlineCommand, OptionsAtTheCommandLine) {
  PlineRun angle("pline 0,0 a a 90 1,0\n\n");
  auto p = angle.plines();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].vertices[0].bulge, std::tan(kPi / 8), 1e-12);
  EXPECT_NEAR(p[0].vertices[1].p.x, 1.0, 1e-12);

  // Length goes on along the last segment's direction.
  PlineRun length("pline 0,0 3,4 l 5\n\n");
  p = length.plines();
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].vertices.size(), 3u);
  EXPECT_NEAR(p[0].vertices[2].p.x, 6.0, 1e-12);
  EXPECT_NEAR(p[0].vertices[2].p.y, 8.0, 1e-12);
}

// The polyline stays one object while it grows: every vertex updates it in place under the
// same handle, and the command is one undo step whose snapshot does not see the changes.
TEST(PlineCommand, UpdatedInPlaceAndUndoneAsOneStep) {
  Session s = engine_test::session_with_drawing();
  (void)run_script(s, "pline 0,0 1,0");
  const auto handle_of = [&] { return active_drawing(s)->model_space.begin()->handle; };
  ASSERT_EQ(engine_test::model_count(s), 1u);
  const ovik::doc::Handle h = handle_of();
  for (int i = 2; i < 50; ++i) (void)run_script(s, std::to_string(i) + "," + std::to_string(i % 2));
  ASSERT_EQ(engine_test::model_count(s), 1u);
  EXPECT_EQ(handle_of(), h);
  (void)run_script(s, "\n");
  EXPECT_EQ(model_kinds<LwPolyline>(s)[0].vertices.size(), 50u);
  ASSERT_EQ(s.documents[0].undo.undo_list.size(), 1u);
  EXPECT_EQ(s.documents[0].undo.undo_list.back().drawing->model_space.size(), 0u);
  (void)run_script(s, "u");
  EXPECT_EQ(engine_test::model_count(s), 0u);
  EXPECT_TRUE(s.documents[0].undo.undo_list.empty());
}

}  // namespace
