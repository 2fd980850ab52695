// FILLET and CHAMFER with a 2D polyline: two segments of one polyline (adjacent, separated by
// one, across the closing segment, with a repeated vertex), an end segment with a line (either
// pick order, either end), trimming off, and the refusals.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/command/actions.hpp"
#include "geom/polyline_reverse.hpp"
#include "modify_test_util.hpp"
#include "session_test_util.hpp"

namespace fillet_polyline_tests {

using namespace ovik::engine;
using namespace modify_test;
using nlohmann::json;
using Points = std::vector<std::array<double, 3>>;  // x, y, bulge

doc::Handle add_pline(Session& s, const Points& pts, bool closed = false, std::string_view layer = "0") {
  doc::LwPolyline p;
  for (const auto& [x, y, b] : pts) p.vertices.push_back({{x, y}, b});
  p.closed = closed;
  return add(s, doc::make_kind(p), layer);
}

void expect_vertices(const Session& s, doc::Handle h, const Points& expected, const std::string& what) {
  const auto e = doc::find_entity(*active_drawing(s), h);
  ASSERT_TRUE(e) << what;
  const doc::LwPolyline* p = doc::kind_if<doc::LwPolyline>(e->kind);
  ASSERT_TRUE(p) << what;
  ASSERT_EQ(p->vertices.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(p->vertices[i].p.x, expected[i][0], 1e-9) << what << " vertex " << i;
    EXPECT_NEAR(p->vertices[i].p.y, expected[i][1], 1e-9) << what << " vertex " << i;
    EXPECT_NEAR(p->vertices[i].bulge, expected[i][2], 1e-12) << what << " vertex " << i;
  }
}

const double kQuarter = std::tan(std::numbers::pi / 8);

TEST(FilletPolyline, TwoSegmentsOfOnePolyline) {
  const struct {
    std::string what;
    Points pts;
    bool closed;
    std::array<double, 2> p1, p2;
    json extra;
    Points expected;
  } rows[] = {
      {"adjacent, radius 2", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, {5, 0}, {10, 5}, {{"radius", 2}},
       {{0, 0, 0}, {8, 0, kQuarter}, {10, 2, 0}, {10, 10, 0}}},
      {"picked the other way round", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, {10, 5}, {5, 0}, {{"radius", 2}},
       {{0, 0, 0}, {8, 0, kQuarter}, {10, 2, 0}, {10, 10, 0}}},
      {"radius 0 leaves it", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, {5, 0}, {10, 5}, {{"radius", 0}},
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
      {"separated by one", {{0, 0, 0}, {10, 0, 0}, {12, 2, 0}, {12, 10, 0}}, false, {5, 0}, {12, 6}, {{"radius", 0}},
       {{0, 0, 0}, {12, 0, 0}, {12, 10, 0}}},
      {"a repeated vertex", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, {5, 0}, {10, 5}, {{"radius", 2}},
       {{0, 0, 0}, {8, 0, kQuarter}, {10, 2, 0}, {10, 10, 0}}},
      {"across the closing segment", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, {0, 5}, {5, 0},
       {{"radius", 1}}, {{0, 10, 0}, {0, 1, kQuarter}, {1, 0, 0}, {10, 0, 0}, {10, 10, 0}}},
      {"chamfer along the first pick", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, {10, 5}, {5, 0},
       {{"d1", 1}, {"d2", 2}}, {{0, 0, 0}, {8, 0, 0}, {10, 1, 0}, {10, 10, 0}}},
  };
  for (const auto& r : rows) {
    Session s = engine_test::session_with_drawing();
    const doc::Handle h = add_pline(s, r.pts, r.closed);
    json args = r.extra;
    args["h1"] = hex(h);
    args["h2"] = hex(h);
    args["p1"] = r.p1;
    args["p2"] = r.p2;
    const bool chamfer = args.contains("d1");
    auto out = execute_action(s, chamfer ? "chamfer" : "fillet", args);
    ASSERT_TRUE(out) << r.what << ": " << out.error().to_string();
    EXPECT_EQ((*out)[chamfer ? "line" : "arc"], hex(h)) << r.what;
    expect_vertices(s, h, r.expected, r.what);
  }
}

TEST(FilletPolyline, EndSegmentWithALine) {
  {
    Session s = engine_test::session_with_drawing();
    const doc::Handle p = add_pline(s, {{0, 0, 0}, {10, 0, 0}});
    const doc::Handle l = add_line(s, 12, 2, 12, 10);
    ASSERT_TRUE(execute_action(s, "fillet", {{"h1", hex(p)}, {"h2", hex(l)}, {"p1", {5, 0}}, {"p2", {12, 5}}}));
    expect_vertices(s, p, {{0, 0, 0}, {12, 0, 0}, {12, 10, 0}}, "radius 0");
    EXPECT_FALSE(doc::find_entity(*active_drawing(s), l));
  }
  // Either pick order rounds the same way.
  for (bool line_first : {false, true}) {
    Session s = engine_test::session_with_drawing();
    const doc::Handle p = add_pline(s, {{0, 0, 0}, {10, 0, 0}});
    const doc::Handle l = add_line(s, 12, 2, 12, 10);
    json args = {{"radius", 2}, {"h1", hex(line_first ? l : p)}, {"h2", hex(line_first ? p : l)}};
    args[line_first ? "p1" : "p2"] = {12, 5};
    args[line_first ? "p2" : "p1"] = {5, 0};
    ASSERT_TRUE(execute_action(s, "fillet", args));
    expect_vertices(s, p, {{0, 0, 0}, {10, 0, kQuarter}, {12, 2, 0}, {12, 10, 0}}, "radius 2");
  }
  {
    // The first segment: worked at the polyline's start, the vertices in their first order.
    Session s = engine_test::session_with_drawing();
    const doc::Handle p = add_pline(s, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const doc::Handle l = add_line(s, -5, 2, -5, 10);
    ASSERT_TRUE(execute_action(s, "fillet", {{"h1", hex(p)}, {"h2", hex(l)}, {"p1", {5, 0}}, {"p2", {-5, 5}}}));
    expect_vertices(s, p, {{-5, 10, 0}, {-5, 0, 0}, {10, 0, 0}, {10, 10, 0}}, "at the start");
  }
  {
    // Trim off: an arc with the polyline's layer joins the untouched pair.
    Session s = engine_test::session_with_drawing();
    const doc::Handle p = add_pline(s, {{0, 0, 0}, {10, 0, 0}}, false, "Walls");
    const doc::Handle l = add_line(s, 12, 2, 12, 10);
    auto r = execute_action(s, "fillet", {{"h1", hex(p)}, {"h2", hex(l)}, {"p1", {5, 0}}, {"p2", {12, 5}},
                                          {"radius", 2}, {"trim", false}});
    ASSERT_TRUE(r) << r.error().to_string();
    const auto arc = doc::find_entity(*active_drawing(s), handle_of((*r)["arc"]));
    ASSERT_TRUE(arc);
    EXPECT_EQ(arc->common.layer, "Walls");
    const doc::Arc a = *doc::kind_if<doc::Arc>(arc->kind);
    EXPECT_NEAR(a.center.x, 10, 1e-9);
    EXPECT_NEAR(a.center.y, 2, 1e-9);
    EXPECT_NEAR(a.radius, 2, 1e-9);
    expect_vertices(s, p, {{0, 0, 0}, {10, 0, 0}}, "kept");
    expect_line(s, l, 12, 2, 12, 10);
  }
}

TEST(FilletPolyline, Refusals) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle open = add_pline(s, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {20, 20, 0}});
  const doc::Handle closed = add_pline(s, {{50, 0, 0}, {60, 0, 0}, {60, 10, 0}}, true);
  const doc::Handle bulged = add_pline(s, {{0, 50, 0}, {10, 50, 1}, {10, 60, 0}});
  const doc::Handle line = add_line(s, -5, -5, -5, 30);
  const doc::Handle circle = add(s, doc::make_kind(doc::Circle{{100, 100, 0}, 1}));
  const struct {
    json args;
    std::string message;
  } rows[] = {
      {{{"h1", hex(open)}, {"h2", hex(open)}, {"p1", {5, 0}}, {"p2", {6, 0}}},
       "Select two different segments of the polyline."},
      {{{"h1", hex(open)}, {"h2", hex(open)}, {"p1", {5, 0}}, {"p2", {20, 15}}},
       "The segments must be adjacent or separated by one segment."},
      {{{"h1", hex(open)}, {"h2", hex(open)}, {"p1", {5, 0}}, {"p2", {10, 5}}, {"radius", 20}}, "Radius is too large."},
      {{{"h1", hex(bulged)}, {"h2", hex(bulged)}, {"p1", {5, 50}}, {"p2", {15, 55}}},
       "Fillet and chamfer work on straight polyline segments."},
      {{{"h1", hex(closed)}, {"h2", hex(line)}, {"p1", {55, 0}}, {"p2", {-5, 0}}},
       "A line fillets or chamfers with an end segment of an open polyline."},
      {{{"h1", hex(open)}, {"h2", hex(line)}, {"p1", {10, 5}}, {"p2", {-5, 0}}},
       "A line fillets or chamfers with an end segment of an open polyline."},
      {{{"h1", hex(open)}, {"h2", hex(circle)}, {"p1", {5, 0}}, {"p2", {100, 101}}},
       "A polyline fillets or chamfers with a line, or with another segment of itself."},
      {{{"h1", hex(circle)}, {"h2", hex(open)}, {"p1", {100, 101}}, {"p2", {5, 0}}},
       "A polyline fillets or chamfers with a line, or with another segment of itself."},
  };
  for (const auto& r : rows) {
    auto out = execute_action(s, "fillet", r.args);
    ASSERT_FALSE(out) << r.args.dump();
    EXPECT_EQ(out.error().to_string(), r.message) << r.args.dump();
  }
  EXPECT_EQ(undo_steps(s), 0u);
}

TEST(ReversePolylineVertices, OpenAndClosed) {
  using ovik::geom::BulgeVertex;
  const std::vector<BulgeVertex> v = {{{0, 0}, 0.5, 1, 2}, {{1, 0}, 0, 3, 4}, {{2, 0}, 0.7, 5, 6}};
  const std::vector<BulgeVertex> open = ovik::geom::reverse_polyline_vertices(v, false);
  EXPECT_EQ(open, (std::vector<BulgeVertex>{{{2, 0}, 0, 4, 3}, {{1, 0}, -0.5, 2, 1}, {{0, 0}, 0, 0, 0}}));
  const std::vector<BulgeVertex> closed = ovik::geom::reverse_polyline_vertices(v, true);
  EXPECT_EQ(closed, (std::vector<BulgeVertex>{{{2, 0}, 0, 4, 3}, {{1, 0}, -0.5, 2, 1}, {{0, 0}, -0.7, 6, 5}}));
  EXPECT_EQ(ovik::geom::reverse_polyline_vertices(closed, true), v);
}

}  // namespace fillet_polyline_tests
