// TRIM and EXTEND as automation actions on a drawing: picks, modes, fences and windows, the
// errors, what pieces inherit, dimensions that follow them, undo, and the edges gathered through
// the spatial index.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/placement.hpp"
#include "engine/cmd/modify/extend_geometry.hpp"
#include "engine/cmd/modify/trim_edges.hpp"
#include "engine/cmd/modify/trim_extend.hpp"
#include "engine/cmd/modify/trim_geometry.hpp"
#include "engine/command/actions.hpp"
#include "engine/document/edit.hpp"
#include "engine/select/extents.hpp"
#include "engine/session/document.hpp"
#include "session_test_util.hpp"

namespace trim_action_test {

using namespace ovik;
using namespace ovik::engine;
using engine_test::session_with_drawing;
using geom::Vec2;
using geom::Vec3;
using nlohmann::json;

std::string outcome(const CommandResult<json>& r) { return r ? r->dump() : r.error().to_string(); }

std::string run(Session& s, std::string_view id, const json& args) { return outcome(execute_action(s, id, args)); }

doc::Handle add(Session& s, doc::EntityKind kind) {
  auto h = session_add_entity(s, std::move(kind));
  EXPECT_TRUE(h);
  return h.value_or(doc::Handle{});
}

doc::Handle add_line(Session& s, Vec3 a, Vec3 b) { return add(s, doc::make_kind(doc::Line{a, b})); }

std::string hex(doc::Handle h) { return doc::handle_hex(h); }

// A copy of the object (a default one when there is none).
doc::Entity entity(const Session& s, doc::Handle h) {
  const std::shared_ptr<const doc::Entity> e = doc::find_entity(*active_drawing(s), h);
  return e ? *e : doc::Entity{};
}

// The line with that handle; a zeroed line, and a failure, when it is not one.
doc::Line line_of(const Session& s, doc::Handle h) {
  const doc::Entity e = entity(s, h);
  if (const auto* l = doc::kind_if<doc::Line>(e.kind); l && e.handle == h) return *l;
  ADD_FAILURE() << "no line " << doc::handle_hex(h);
  return {};
}

std::vector<doc::Entity> model_entities(const Session& s) {
  std::vector<doc::Entity> out;
  for (const doc::Entity& e : active_drawing(s)->model_space) out.push_back(e);
  return out;
}

std::size_t undo_steps(const Session& s) { return s.documents[0].undo.undo_list.size(); }

// (0,0)-(10,0) between the edges x = 3 and x = 7.
struct ThreeLines {
  Session s = session_with_drawing();
  doc::Handle h, left, right;
  ThreeLines() {
    doc::EntityCommon common;
    common.layer = "Parts";
    common.color = colour::Index{3};
    doc::ensure_layer(drawing_make_mut(s.documents[0]), "Parts");
    h = *insert_entity_into_space(s, doc::SpaceRef::model(), common, doc::make_kind(doc::Line{{0, 0, 0}, {10, 0, 0}}));
    left = add_line(s, {3, -5, 0}, {3, 5, 0});
    right = add_line(s, {7, -5, 0}, {7, 5, 0});
  }
};

TEST(TrimAction, APickBetweenTwoEdgesSplitsTheLine) {
  ThreeLines t;
  const std::size_t steps = undo_steps(t.s);
  const auto r = execute_action(t.s, "trim", json{{"handle", hex(t.h)}, {"pick", {5, 0}}});
  ASSERT_TRUE(r) << outcome(r);
  ASSERT_EQ((*r)["handles"].size(), 2u);
  EXPECT_EQ((*r)["handles"][0], hex(t.h));
  const doc::Handle n = *doc::parse_handle_hex((*r)["handles"][1].get<std::string>());
  EXPECT_EQ(line_of(t.s, t.h).a, (Vec3{0, 0, 0}));
  EXPECT_EQ(line_of(t.s, t.h).b, (Vec3{3, 0, 0}));
  EXPECT_EQ(line_of(t.s, n).a, (Vec3{7, 0, 0}));
  EXPECT_EQ(line_of(t.s, n).b, (Vec3{10, 0, 0}));
  EXPECT_EQ(entity(t.s, n).common, entity(t.s, t.h).common);  // layer, colour and the rest
  EXPECT_EQ(entity(t.s, n).common.layer, "Parts");
  EXPECT_EQ(undo_steps(t.s), steps + 1);

  // Picking the two ends away leaves the middle under the same handle.
  ThreeLines u;
  EXPECT_EQ(run(u.s, "trim", json{{"handle", hex(u.h)}, {"pick", {1, 0}}}), json({{"handles", {hex(u.h)}}}).dump());
  EXPECT_EQ(run(u.s, "trim", json{{"handle", hex(u.h)}, {"pick", {9, 0}}}), json({{"handles", {hex(u.h)}}}).dump());
  EXPECT_EQ(line_of(u.s, u.h).a, (Vec3{3, 0, 0}));
  EXPECT_EQ(line_of(u.s, u.h).b, (Vec3{7, 0, 0}));
  EXPECT_EQ(active_drawing(u.s)->model_space.size(), 3u);
}

TEST(TrimAction, ACircleBecomesTheArcAwayFromThePick) {
  Session s = session_with_drawing();
  const doc::Handle c = add(s, doc::make_kind(doc::Circle{{0, 0, 2}, 5.0}));
  add_line(s, {-10, 0, 0}, {10, 0, 0});
  EXPECT_EQ(run(s, "trim", json{{"handle", hex(c)}, {"pick", {0, 5}}}), json({{"handles", {hex(c)}}}).dump());
  const doc::Entity now = entity(s, c);
  const auto* a = doc::kind_if<doc::Arc>(now.kind);
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->start, 3.141592653589793, 1e-12);
  EXPECT_NEAR(a->end, 0.0, 1e-12);
  EXPECT_EQ(a->center.z, 2.0);  // the circle's height stays
}

TEST(TrimAction, PiecesKeepWhatTheGeometryCannotKnow) {
  Session s = session_with_drawing();
  const doc::Handle h = add_line(s, {0, 0, 0}, {10, 0, 10});
  add_line(s, {3, -5, 0}, {3, 5, 0});
  add_line(s, {7, -5, 0}, {7, 5, 0});
  const auto r = execute_action(s, "trim", json{{"handle", hex(h)}, {"pick", {5, 0}}});
  ASSERT_TRUE(r) << outcome(r);
  const doc::Handle n = *doc::parse_handle_hex((*r)["handles"][1].get<std::string>());
  EXPECT_EQ(line_of(s, h).b, (Vec3{3, 0, 3}));
  EXPECT_EQ(line_of(s, n).a, (Vec3{7, 0, 7}));
  EXPECT_EQ(line_of(s, n).b, (Vec3{10, 0, 10}));

  doc::LwPolyline p;
  p.vertices = {{{0, 20}, 0, 0, 0}, {{10, 20}, 0, 0, 0}};
  p.const_width = 0.5;
  p.elevation = 4.0;
  p.plinegen = true;
  const doc::Handle ph = add(s, doc::make_kind(p));
  add_line(s, {5, 15, 0}, {5, 25, 0});
  ASSERT_EQ(run(s, "trim", json{{"handle", hex(ph)}, {"pick", {8, 20}}}), json({{"handles", {hex(ph)}}}).dump());
  const doc::Entity now = entity(s, ph);
  const auto* q = doc::kind_if<doc::LwPolyline>(now.kind);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->vertices.size(), 2u);
  EXPECT_EQ(q->const_width, 0.5);
  EXPECT_EQ(q->elevation, 4.0);
  EXPECT_TRUE(q->plinegen);
}

TEST(TrimAction, ModesAndExplainedFailures) {
  {
    Session s = session_with_drawing();
    const doc::Handle h = add_line(s, {0, 0, 0}, {10, 0, 0});
    const auto before = model_entities(s);
    const std::size_t steps = undo_steps(s);
    // Standard mode (the default) never erases.
    EXPECT_EQ(run(s, "trim", json{{"handle", hex(h)}, {"pick", {5, 0}}}),
              "No usable cutting-edge intersection in the interior of the object to trim.");
    EXPECT_EQ(model_entities(s), before);
    EXPECT_EQ(undo_steps(s), steps);
    // Quick mode erases what reaches no edge.
    EXPECT_EQ(run(s, "trim", json{{"handle", hex(h)}, {"pick", {5, 0}}, {"mode", "QUICK"}}), R"({"handles":[]})");
    EXPECT_TRUE(active_drawing(s)->model_space.empty());
  }
  {
    Session s = session_with_drawing();
    const doc::Handle h = add_line(s, {0, 0, 0}, {10, 0, 0});
    add_line(s, {5, -5, 0}, {5, 5, 0});
    const char* at_cut =
        "The `pick` point is at a cutting intersection; pick a portion of the object away from that intersection.";
    EXPECT_EQ(run(s, "trim", json{{"handle", hex(h)}, {"pick", {5, 0}}}), at_cut);
    // Quick mode erases only what misses every edge: a pick on the cut is no such miss.
    EXPECT_EQ(run(s, "trim", json{{"handle", hex(h)}, {"pick", {5, 0}}, {"mode", "quick"}}), at_cut);
    EXPECT_EQ(run(s, "trim", json{{"handle", hex(h)}, {"pick", {5.0000001, 1}}}),
              "The `pick` point is off the line and projects onto a cutting intersection; pick away from that "
              "intersection.");
  }
  {
    // A closed polyline cut at one place reaches an edge: Quick mode keeps it.
    Session s = session_with_drawing();
    doc::LwPolyline sq;
    sq.vertices = {{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}, {{10, 10}, 0, 0, 0}, {{0, 10}, 0, 0, 0}};
    sq.closed = true;
    const doc::Handle h = add(s, doc::make_kind(sq));
    const doc::Handle edge = add_line(s, {5, -1, 0}, {5, 5, 0});
    EXPECT_EQ(run(s, "trim", json{{"handle", hex(h)}, {"pick", {0, 5}}, {"mode", "quick"}, {"edges", {hex(edge)}}}),
              "Curve must intersect cutting edges at least twice.");
    EXPECT_EQ(active_drawing(s)->model_space.size(), 2u);
  }
}

TEST(TrimAction, ArgumentErrors) {
  ThreeLines t;
  const auto before = model_entities(t.s);
  const std::string h = hex(t.h);
  const struct {
    json args;
    const char* message;
  } rows[] = {
      {{{"handle", h}, {"pick", {5, 0}}, {"mode", "fast"}}, R"(`mode` must be "quick" or "standard")"},
      {{{"handle", h}, {"pick", {5, 0}}, {"mode", 1}}, R"(`mode` must be "quick" or "standard")"},
      {{{"handle", h}, {"pick", {5, 0}}, {"edgeMode", 2}}, R"(`edgeMode` must be "extend" or "none")"},
      {{{"fence", {{5, -1}}}}, "`fence` needs two or more points [[x,y], ...]"},
      {{{"fence", "5,-1"}}, "`fence` needs two or more points [[x,y], ...]"},
      {{{"crossing", {{5, -1}, {1, 1}, {2, 2}}}}, "`crossing` needs two corners [[x,y], [x,y]]"},
      {{{"pick", {5, 0}}}, "`handle` is required"},
      {{{"handle", h}}, "`pick` ([x, y]) is required: select the portion of the object to trim away"},
      {{{"handle", h}, {"pick", "nowhere"}}, "`pick` ([x, y]) is required: select the portion of the object to trim away"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args.dump());
    EXPECT_EQ(run(t.s, "trim", r.args), std::string("invalid parameters for `trim`: ") + r.message);
  }
  json too_long = json::array();
  for (int i = 0; i < 10001; ++i) too_long.push_back({i, 0});
  EXPECT_EQ(run(t.s, "trim", json{{"fence", too_long}}),
            "invalid parameters for `trim`: `fence` needs two or more points [[x,y], ...]");
  EXPECT_EQ(run(t.s, "extend", json{{"handle", h}}),
            "invalid parameters for `extend`: `pick` ([x, y]) is required: point toward the boundary to extend to, "
            "selecting the nearer end");
  EXPECT_EQ(model_entities(t.s), before);
  // Letter case, blanks, hyphens and underscores do not matter in edgeMode; false switches it off.
  for (const json& mode : {json("No-Extend"), json(" none "), json("EXTEND"), json("no_extend"), json(false), json(nullptr)})
    EXPECT_EQ(run(t.s, "trim", json{{"handle", h}, {"pick", {-1, 0}}, {"edgeMode", mode}}).find("edgeMode"),
              std::string::npos)
        << mode.dump();
}

TEST(TrimAction, LockedLayersAndMissingObjects) {
  ThreeLines t;
  doc::find_layer_mut(drawing_make_mut(t.s.documents[0]), "Parts")->locked = true;
  ASSERT_TRUE(entity_is_locked(t.s, t.h));
  const auto before = model_entities(t.s);
  EXPECT_EQ(run(t.s, "trim", json{{"handle", hex(t.h)}, {"pick", {5, 0}}}), "The object is on a locked layer.");
  EXPECT_EQ(run(t.s, "trim", json{{"handle", hex(t.h)}, {"pick", {5, 0}}, {"mode", "quick"}}),
            "The object is on a locked layer.");
  EXPECT_EQ(run(t.s, "extend", json{{"handle", hex(t.h)}, {"pick", {9, 0}}}), "The object is on a locked layer.");
  EXPECT_EQ(model_entities(t.s), before);
  EXPECT_EQ(run(t.s, "trim", json{{"handle", "FFFF"}, {"pick", {5, 0}}}), "no such object");
}

TEST(ExtendAction, ToTheNearestBoundary) {
  Session s = session_with_drawing();
  const doc::Handle h = add_line(s, {0, 0, 1}, {4, 0, 1});
  add_line(s, {10, -5, 0}, {10, 5, 0});
  const std::size_t steps = undo_steps(s);
  EXPECT_EQ(run(s, "extend", json{{"handle", hex(h)}, {"pick", {3.5, 0}}}), "null");
  EXPECT_EQ(line_of(s, h).a, (Vec3{0, 0, 1}));
  EXPECT_EQ(line_of(s, h).b, (Vec3{10, 0, 1}));  // the line keeps its height
  EXPECT_EQ(undo_steps(s), steps + 1);
  // Picked at the end away from the boundary: nothing ahead of that end, but there is beyond
  // the other.
  const doc::Handle other = add_line(s, {2, 2, 0}, {4, 2, 0});
  EXPECT_EQ(run(s, "extend", json{{"handle", hex(other)}, {"pick", {2.5, 2}}}),
            "The `pick` point selects an end with no boundary ahead; choose `pick` toward the boundary to extend to.");
  const doc::Handle lone = add_line(s, {0, 20, 0}, {4, 20, 0});
  EXPECT_EQ(run(s, "extend", json{{"handle", hex(lone)}, {"pick", {3.5, 20}}}),
            "No usable boundary intersection was found for either end of the object to extend.");
  // An empty edge list gives no boundary at all.
  const doc::Handle short_line = add_line(s, {0, -3, 0}, {4, -3, 0});
  EXPECT_EQ(run(s, "extend", json{{"handle", hex(short_line)}, {"pick", {3.5, -3}}, {"edges", json::array()}}),
            "No usable boundary intersection was found for either end of the object to extend.");
  EXPECT_EQ(run(s, "extend", json{{"handle", hex(short_line)}, {"pick", {3.5, -3}}}), "null");
}

TEST(TrimAction, ImpliedEdgeExtension) {
  Session s = session_with_drawing();
  const doc::Handle h = add_line(s, {0, 0, 0}, {10, 0, 0});
  add_line(s, {5, 2, 0}, {5, 6, 0});  // stops short of the line
  EXPECT_EQ(run(s, "trim", json{{"handle", hex(h)}, {"pick", {8, 0}}, {"edgeMode", "extend"}}),
            json({{"handles", {hex(h)}}}).dump());
  EXPECT_EQ(line_of(s, h).b, (Vec3{5, 0, 0}));
}

TEST(TrimAction, FencesAndWindows) {
  {
    ThreeLines t;
    const std::size_t steps = undo_steps(t.s);
    EXPECT_EQ(run(t.s, "trim", json{{"fence", {{5, -1}, {5, 1}}}}), R"({"trimmed":1})");
    EXPECT_EQ(undo_steps(t.s), steps + 1);
    EXPECT_EQ(line_of(t.s, t.h).b, (Vec3{3, 0, 0}));
    EXPECT_EQ(active_drawing(t.s)->model_space.size(), 4u);
    EXPECT_EQ(run(t.s, "trim", json{{"fence", {{50, -1}, {50, 1}}}}), "No objects found.");
  }
  {
    // A fence crossing the line twice: the second crossing is cut on the piece the first one left
    // nearest to it. (The fence also crosses the edges x = 7 and x = 8, which nothing cuts.)
    ThreeLines t;
    const doc::Handle eight = add_line(t.s, {8, -5, 0}, {8, 5, 0});
    const json edges = {hex(t.left), hex(t.right), hex(eight)};
    EXPECT_EQ(run(t.s, "trim", json{{"fence", {{5, -1}, {5, 1}, {9, 1}, {9, -1}}}, {"edges", edges}}), R"({"trimmed":2})");
    EXPECT_EQ(line_of(t.s, t.h).b, (Vec3{3, 0, 0}));
    ASSERT_EQ(active_drawing(t.s)->model_space.size(), 5u);
    doc::Entity piece;
    for (const doc::Entity& e : active_drawing(t.s)->model_space) piece = e;  // the newest
    ASSERT_NE(doc::kind_if<doc::Line>(piece.kind), nullptr);
    EXPECT_EQ(doc::kind_if<doc::Line>(piece.kind)->a, (Vec3{7, 0, 0}));
    EXPECT_EQ(doc::kind_if<doc::Line>(piece.kind)->b, (Vec3{8, 0, 0}));
  }
  {
    // A window that holds the middle of the line picks it there.
    ThreeLines t;
    EXPECT_EQ(run(t.s, "trim", json{{"crossing", {{4, -1}, {6, 1}}}}), R"({"trimmed":1})");
    EXPECT_EQ(active_drawing(t.s)->model_space.size(), 4u);
    EXPECT_EQ(run(t.s, "trim", json{{"crossing", {{40, 40}, {60, 60}}}}), "No objects found.");
  }
  {
    // EXTEND over a fence crossing the line twice extends it once.
    Session s = session_with_drawing();
    const doc::Handle h = add_line(s, {0, 0, 0}, {4, 0, 0});
    add_line(s, {10, -5, 0}, {10, 5, 0});
    EXPECT_EQ(run(s, "extend", json{{"fence", {{3, -1}, {3, 1}, {3.5, 1}, {3.5, -1}}}}), R"({"extended":1})");
    EXPECT_EQ(line_of(s, h).b, (Vec3{10, 0, 0}));
  }
}

// A fence over a space big enough for the spatial index: later cuts see the pieces of earlier
// ones, not the objects as they were before the fence.
TEST(TrimAction, AFenceSeesThePiecesItMade) {
  Session s = session_with_drawing();
  std::vector<doc::Handle> verticals;
  for (int i = 0; i < 300; ++i) verticals.push_back(add_line(s, {i + 0.5, -5, 0}, {i + 0.5, 5, 0}));
  json edges = {hex(add_line(s, {-1, -2, 0}, {301, -2, 0})), hex(add_line(s, {-1, 2, 0}, {301, 2, 0}))};
  for (doc::Handle v : verticals) edges.push_back(hex(v));
  const doc::Handle h = add_line(s, {-1, 0, 0}, {301, 0, 0});  // not an edge
  // The first leg cuts the middle out of every vertical line; the second crosses the horizontal
  // line at x = 155.9, where the verticals no longer reach, so it cannot be cut there.
  EXPECT_EQ(run(s, "trim", json{{"fence", {{-0.7, 0.5}, {301, 0.5}, {10.8, -0.5}}}, {"edges", edges}}),
            R"({"trimmed":300})");
  EXPECT_EQ(line_of(s, h).a, (Vec3{-1, 0, 0}));
  EXPECT_EQ(line_of(s, h).b, (Vec3{301, 0, 0}));
  EXPECT_EQ(line_of(s, verticals[7]).b, (Vec3{7.5, -2, 0}));
  EXPECT_EQ(active_drawing(s)->model_space.size(), 603u);
}

TEST(TrimAction, AFenceOverAHugeCircleStaysCheap) {
  Session s = session_with_drawing();
  const doc::Handle c = add(s, doc::make_kind(doc::Circle{{0, 0, 0}, 1e6}));
  add_line(s, {0, -2e6, 0}, {0, 2e6, 0});
  // A fence a millionth of the circle's size across its rim: the rim is flattened by the
  // circle's size, not by the fence's, and the trim still finds its place.
  const auto r = execute_action(s, "trim", json{{"fence", {{1e6 - 0.5, 0}, {1e6 + 0.5, 0}}}});
  ASSERT_TRUE(r) << outcome(r);
  EXPECT_EQ(*r, json({{"trimmed", 1}}));
  const doc::Entity now = entity(s, c);
  const auto* a = doc::kind_if<doc::Arc>(now.kind);
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->start, 3.141592653589793 / 2, 1e-9);
  EXPECT_NEAR(a->end, 3 * 3.141592653589793 / 2, 1e-9);
}

TEST(TrimAction, DimensionsFollowThePieceThatHoldsTheirPoint) {
  ThreeLines t;
  doc::Dimension dim;
  dim.assoc = {{doc::SnapStart{}, "p13", t.h}, {doc::SnapEnd{}, "p14", t.h}, {doc::SnapStart{}, "p13", t.left}};
  const doc::Handle dh = add(t.s, doc::make_kind(dim));
  const auto r = execute_action(t.s, "trim", json{{"handle", hex(t.h)}, {"pick", {5, 0}}});
  ASSERT_TRUE(r) << outcome(r);
  const doc::Handle n = *doc::parse_handle_hex((*r)["handles"][1].get<std::string>());
  const doc::Entity now = entity(t.s, dh);
  const auto* d = doc::kind_if<doc::Dimension>(now.kind);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->assoc.size(), 3u);
  EXPECT_EQ(d->assoc[0].handle, t.h);  // the start is still the line's
  EXPECT_EQ(d->assoc[1].handle, n);    // the end now lies on the new piece
  EXPECT_EQ(d->assoc[1].point, "p14");
  EXPECT_EQ(d->assoc[2].handle, t.left);
}

TEST(TrimAction, ReplacingByPieces) {
  ThreeLines t;
  const std::uint64_t seed = active_drawing(t.s)->handle_seed;
  auto one = replace_with_pieces(t.s, t.h, {doc::make_kind(doc::Line{{1, 0, 0}, {2, 0, 0}})});
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, std::vector<doc::Handle>{t.h});
  EXPECT_EQ(active_drawing(t.s)->handle_seed, seed);  // no handle used
  auto none = replace_with_pieces(t.s, t.h, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(doc::find_entity(*active_drawing(t.s), t.h), nullptr);
  const auto missing = replace_with_pieces(t.s, doc::Handle{0xFFFF}, {doc::make_kind(doc::Line{})});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "no such object");
}

// Gathering edges only from the objects whose boxes meet the object (or the reach ahead of it)
// gives the same trims and extensions as gathering every object.
TEST(TrimEdges, TheSpatialGatherAnswersAsTheFullOne) {
  Session s = session_with_drawing();
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> at(0.0, 1000.0);
  std::uniform_real_distribution<double> len(5.0, 120.0);
  std::uniform_real_distribution<double> turn(0.0, 6.283185307179586);
  std::vector<doc::Handle> lines;
  for (int i = 0; i < 600; ++i) {
    const Vec2 p{at(rng), at(rng)};
    switch (i % 3) {
      case 0: {
        const double a = turn(rng);
        const double l = len(rng);
        lines.push_back(add_line(s, {p.x, p.y, 0}, {p.x + l * std::cos(a), p.y + l * std::sin(a), 0}));
        break;
      }
      case 1:
        add(s, doc::make_kind(doc::Circle{{p.x, p.y, 0}, len(rng) / 3}));
        break;
      default:
        add(s, doc::make_kind(doc::Arc{{p.x, p.y, 0}, len(rng) / 3, turn(rng), turn(rng)}));
    }
  }
  const doc::Drawing& d = *active_drawing(s);
  const CuttingEdges edge_choice;
  int trimmed = 0, extended = 0;
  for (doc::Handle h : lines) {
    const std::shared_ptr<const doc::Entity> e = doc::find_entity(d, h);
    const auto* l = doc::kind_if<doc::Line>(e->kind);
    const Vec2 pick = l->a.xy() * 0.3 + l->b.xy() * 0.7;
    const auto all = collect_cutting_edges_unstaged(s, edge_choice, h);
    const auto near = collect_cutting_edges_unstaged(s, edge_choice, h, displayed_extents(d, *e));
    ASSERT_TRUE(all && near);
    EXPECT_LT(near->size(), all->size());
    const TrimOutcome full = trim_geometry(e->kind, pick, true, *all);
    const TrimOutcome part = trim_geometry(e->kind, pick, true, *near);
    EXPECT_EQ(full.value.index(), part.value.index());
    if (const auto* p = std::get_if<TrimOutcome::Pieces>(&full.value)) {
      EXPECT_EQ(p->kinds, std::get<TrimOutcome::Pieces>(part.value).kinds);
      ++trimmed;
    }
    const auto ahead = collect_cutting_edges_unstaged(s, edge_choice, h, extend_reach_box(e->kind, pick));
    ASSERT_TRUE(ahead);
    const auto grown_full = extend_geometry(e->kind, pick, *all);
    const auto grown_part = extend_geometry(e->kind, pick, *ahead);
    EXPECT_EQ(grown_full.has_value(), grown_part.has_value());
    if (grown_full && grown_part) {
      EXPECT_EQ(*grown_full, *grown_part);
      ++extended;
    }
  }
  // The drawing is dense enough that most lines meet something.
  EXPECT_GT(trimmed, 50);
  EXPECT_GT(extended, 50);
}

TEST(TrimEdges, WhichObjectsAreEdges) {
  Session s = session_with_drawing();
  const doc::Handle h = add_line(s, {0, 0, 0}, {10, 0, 0});
  const doc::Handle ray = add(s, doc::make_kind(doc::Ray{{5, 1, 0}, {0, 1, 0}}));  // points away from the line
  const doc::Handle hidden = add_line(s, {6, -1, 0}, {6, 1, 0});
  drawing_make_mut(s.documents[0]).hidden_handles.insert(hidden);
  // The ray starts above the line and runs away from it: it must not cut behind its base.
  EXPECT_EQ(run(s, "trim", json{{"handle", hex(h)}, {"pick", {8, 0}}}),
            "No usable cutting-edge intersection in the interior of the object to trim.");
  EXPECT_EQ(run(s, "trim", json{{"handle", hex(h)}, {"pick", {8, 0}}, {"edges", {hex(ray), hex(hidden)}}}),
            "No usable cutting-edge intersection in the interior of the object to trim.");
  drawing_make_mut(s.documents[0]).hidden_handles.clear();
  EXPECT_EQ(run(s, "trim", json{{"handle", hex(h)}, {"pick", {8, 0}}, {"edges", {hex(ray), hex(hidden), 7}}}),
            json({{"handles", {hex(h)}}}).dump());
  EXPECT_EQ(line_of(s, h).b, (Vec3{6, 0, 0}));
}

}  // namespace trim_action_test
