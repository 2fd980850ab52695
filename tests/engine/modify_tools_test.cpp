// The automation tools of the transforming commands: move, copy, rotate, scale and mirror, with
// their argument errors, locked layers, OLE frames, hatch links and groups of copies, and the
// undo steps they leave.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "doc/header.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/kinds/viewport.hpp"
#include "engine/cmd/modify/transform.hpp"
#include "engine/command/actions.hpp"
#include "modify_test_util.hpp"
#include "session_test_util.hpp"

namespace modify_tools_tests {

using namespace ovik::engine;
using namespace modify_test;
using nlohmann::json;

json handles_json(std::initializer_list<doc::Handle> hs) {
  json out = json::array();
  for (doc::Handle h : hs) out.push_back(hex(h));
  return out;
}

TEST(ModifyTools, MoveTakesADeltaOrFromAndTo) {
  struct Case {
    const char* args;
    double dx, dy;
  };
  const Case cases[] = {
      {R"({"delta": [5, 0]})", 5, 0},
      {R"({"from": [1, 1], "to": [4, 5]})", 3, 4},
      {R"({"delta": "2,3"})", 2, 3},
      // A delta that reads as no point gives way to from and to.
      {R"({"delta": "nowhere", "from": [0, 0], "to": [1, 0]})", 1, 0},
      {R"({"delta": [5, 0], "from": [0, 0], "to": [1, 0]})", 5, 0},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    const doc::Handle h = add_line(s, 0, 0, 1, 0);
    json args = json::parse(c.args);
    args["handles"] = handles_json({h});
    auto r = execute_action(s, "move", args);
    ASSERT_TRUE(r) << c.args << ": " << r.error().to_string();
    EXPECT_EQ(*r, json::parse(R"({"moved":1})")) << c.args;
    expect_line(s, h, c.dx, c.dy, 1 + c.dx, c.dy);
  }
}

// Every refused call names what is wrong, changes nothing and records nothing.
TEST(ModifyTools, ArgumentErrorsNameTheArgumentAndChangeNothing) {
  struct Case {
    const char* tool;
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {"move", R"({})", "invalid parameters for `move`: `from` ([x, y]) is required"},
      {"move", R"({"from": [0, 0]})", "invalid parameters for `move`: `to` ([x, y]) is required"},
      {"copy", R"({"count": 2})", "invalid parameters for `copy`: `from` ([x, y]) is required"},
      {"copy", R"({"delta": [1, 0], "count": 2.5})", "invalid parameters for `copy`: `count` must be an integer from 1 to 10000"},
      {"copy", R"({"delta": [1, 0], "count": 2.0})", "invalid parameters for `copy`: `count` must be an integer from 1 to 10000"},
      {"copy", R"({"delta": [1, 0], "count": 0})", "invalid parameters for `copy`: `count` must be an integer from 1 to 10000"},
      {"copy", R"({"delta": [1, 0], "count": -3})", "invalid parameters for `copy`: `count` must be an integer from 1 to 10000"},
      {"copy", R"({"delta": [1, 0], "count": 10001})", "invalid parameters for `copy`: `count` must be an integer from 1 to 10000"},
      {"copy", R"({"delta": [1, 0], "count": 18446744073709551615})",
       "invalid parameters for `copy`: `count` must be an integer from 1 to 10000"},
      {"copy", R"({"delta": [1, 0], "count": "3"})", "invalid parameters for `copy`: `count` must be an integer from 1 to 10000"},
      {"rotate", R"({"angle": 90})", "invalid parameters for `rotate`: `base` ([x, y]) is required"},
      {"rotate", R"({"base": [0, 0]})", "invalid parameters for `rotate`: `angle` (number) is required"},
      {"rotate", R"({"base": [0, 0], "angle": "ninety"})", "invalid parameters for `rotate`: `angle` (number) is required"},
      {"scale", R"({"factor": 2})", "invalid parameters for `scale`: `base` ([x, y]) is required"},
      {"scale", R"({})", "invalid parameters for `scale`: `base` ([x, y]) is required"},
      {"scale", R"({"base": [0, 0]})", "invalid parameters for `scale`: `factor` (number) is required"},
      {"scale", R"({"base": [0, 0], "factor": 0})", "invalid parameters for `scale`: factor must be positive"},
      {"scale", R"({"base": [0, 0], "factor": -1})", "invalid parameters for `scale`: factor must be positive"},
      {"scale", R"({"base": [0, 0, "x"], "factor": 2})", "invalid parameters for `scale`: `base` Z must be a number"},
      {"scale", R"({"base": [0, 0, null], "factor": 2})", "invalid parameters for `scale`: `base` Z must be a number"},
      // A bad factor is reported before a bad Z.
      {"scale", R"({"base": [0, 0, "x"], "factor": -1})", "invalid parameters for `scale`: factor must be positive"},
      {"mirror", R"({"p2": [0, 1]})", "invalid parameters for `mirror`: `p1` ([x, y]) is required"},
      {"mirror", R"({"p1": [0, 0]})", "invalid parameters for `mirror`: `p2` ([x, y]) is required"},
      {"mirror", R"({"p1": [1, 1], "p2": [1, 1]})", "invalid parameters for `mirror`: mirror line points coincide"},
      {"mirror", R"({"p1": [1, 1], "p2": [1, 1.0000000001]})", "invalid parameters for `mirror`: mirror line points coincide"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    const doc::Handle h = add_line(s, 1, 0, 2, 0);
    json args = json::parse(c.args);
    args["handles"] = handles_json({h});
    const auto before = active_slot(s)->drawing;
    const std::size_t steps = undo_steps(s);
    auto r = execute_action(s, c.tool, args);
    ASSERT_FALSE(r) << c.tool << " " << c.args;
    EXPECT_EQ(r.error().to_string(), c.error) << c.tool << " " << c.args;
    EXPECT_EQ(active_slot(s)->drawing, before) << c.tool << " " << c.args;
    EXPECT_EQ(undo_steps(s), steps) << c.tool << " " << c.args;
  }
}

TEST(ModifyTools, CopyCountMakesEachStepFromTheSourcesInOrder) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add_line(s, 0, 0, 1, 0);
  const doc::Handle b = add_line(s, 0, 1, 1, 1);
  const std::uint64_t seed = active_drawing(s)->handle_seed;
  auto r = execute_action(s, "copy", json{{"handles", handles_json({a, b})}, {"delta", {10, 0}}, {"count", 3}});
  ASSERT_TRUE(r) << r.error().to_string();
  const json& made = (*r)["handles"];
  ASSERT_EQ(made.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    const doc::Handle h = handle_of(made[i]);
    EXPECT_EQ(h.value, seed + i);  // fresh handles counted up from the seed
    const double dx = 10.0 * static_cast<double>(i / 2 + 1);
    const double y = i % 2 == 0 ? 0.0 : 1.0;
    expect_line(s, h, dx, y, dx + 1, y);
  }
  EXPECT_EQ(active_drawing(s)->handle_seed, seed + 6);
  expect_line(s, a, 0, 0, 1, 0);
  EXPECT_EQ(undo_steps(s), 1u);
  EXPECT_EQ(active_slot(s)->undo.undo_list.back().label, "Copy");
}

// The count times the objects is refused above ten million before anything is copied.
TEST(ModifyTools, CopyRefusesARunAboveTheObjectLimitBeforeCopying) {
  Session s = engine_test::session_with_drawing();
  json handles = json::array();
  handles.push_back(hex(add_line(s, 0, 0, 1, 0)));
  for (std::uint64_t i = 0; i < 1000; ++i) handles.push_back(hex(doc::Handle{0x10000 + i}));
  const auto before = active_slot(s)->drawing;
  auto r = execute_action(s, "copy", json{{"handles", handles}, {"delta", {1, 0}}, {"count", 10000}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(),
            "invalid parameters for `copy`: The array would create 10010000 objects; the limit is 10000000. Use fewer "
            "items or select fewer objects.");
  EXPECT_EQ(active_slot(s)->drawing, before);
  EXPECT_EQ(engine_test::model_count(s), 1u);
  EXPECT_EQ(undo_steps(s), 0u);
}

TEST(ModifyTools, RotateScaleAndMirrorInPlaceOrAsCopies) {
  struct Case {
    const char* tool;
    const char* args;
    bool copies;              // the result lists new objects and the source stays
    double x0, y0, x1, y1;    // where the line (1,0)-(2,0) or its copy ends up
  };
  const Case cases[] = {
      {"rotate", R"({"base": [0, 0], "angle": 90})", false, 0, 1, 0, 2},
      {"rotate", R"({"base": "0,0", "angle": 90, "copy": true})", true, 0, 1, 0, 2},
      {"rotate", R"({"base": [1, 0], "angle": -90, "copy": "yes"})", false, 1, 0, 1, -1},
      {"scale", R"({"base": [0, 0], "factor": 2})", false, 2, 0, 4, 0},
      {"scale", R"({"base": [2, 0], "factor": 0.5, "copy": true})", true, 1.5, 0, 2, 0},
      {"mirror", R"({"p1": [0, 0], "p2": [0, 1]})", true, -1, 0, -2, 0},
      {"mirror", R"({"p1": [0, 0], "p2": [0, 1], "erase": true})", false, -1, 0, -2, 0},
      {"mirror", R"({"p1": [0, 1], "p2": [1, 2], "erase": "yes"})", true, -1, 2, -1, 3},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    const doc::Handle h = add_line(s, 1, 0, 2, 0);
    json args = json::parse(c.args);
    args["handles"] = handles_json({h});
    auto r = execute_action(s, c.tool, args);
    ASSERT_TRUE(r) << c.tool << " " << c.args << ": " << r.error().to_string();
    const json& listed = (*r)["handles"];
    ASSERT_EQ(listed.size(), 1u) << c.args;
    const doc::Handle out = handle_of(listed[0]);
    EXPECT_EQ(out != h, c.copies) << c.args;
    EXPECT_EQ(engine_test::model_count(s), c.copies ? 2u : 1u) << c.args;
    expect_line(s, out, c.x0, c.y0, c.x1, c.y1);
    if (c.copies) expect_line(s, h, 1, 0, 2, 0);
    EXPECT_EQ(undo_steps(s), 1u) << c.args;
  }
}

// Heights scale about the base's z: ELEVATION when the base has two coordinates.
TEST(ModifyTools, ScaleTakesTheBaseHeightFromElevationOrTheThirdCoordinate) {
  struct Case {
    const char* base;
    double elevation;
    double z;  // of a point at z = 7 after scaling by 2
  };
  const Case cases[] = {{"[0, 0]", 5, 9}, {"[0, 0]", 0, 14}, {"\"0,0\"", 5, 9}, {"[0, 0, 2]", 5, 12}, {"[0, 0, 2.5]", 0, 11.5}};
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    doc::set_header_real(drawing_mut(s).header, "ELEVATION", c.elevation);
    doc::EntityCommon common;
    common.thickness = 1.5;
    const doc::Handle h = *doc::add_entity(drawing_mut(s), doc::SpaceRef::model(), common,
                                           doc::make_kind(doc::Line{{1, 0, 7}, {2, 0, 7}}));
    auto r = execute_action(s, "scale",
                       json::parse(std::string(R"({"factor": 2, "handles": [")") + hex(h) + R"("], "base": )" + c.base + "}"));
    ASSERT_TRUE(r) << c.base << ": " << r.error().to_string();
    const auto e = doc::find_entity(*active_drawing(s), h);
    const doc::Line* l = doc::kind_if<doc::Line>(e->kind);
    EXPECT_DOUBLE_EQ(l->a.z, c.z) << c.base;
    EXPECT_DOUBLE_EQ(l->b.x, 4.0) << c.base;
    EXPECT_DOUBLE_EQ(e->common.thickness, 3.0) << c.base;
  }
}

TEST(ModifyTools, ObjectsOnLockedLayersStayButAreCopied) {
  Session s = engine_test::session_with_drawing();
  lock_layer(s, "Locked");
  const doc::Handle locked = add_line(s, 0, 0, 1, 0, "Locked");
  const doc::Handle free = add_line(s, 0, 1, 1, 1);
  const json both = handles_json({locked, free});

  auto moved = execute_action(s, "move", json{{"handles", both}, {"delta", {5, 0}}});
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, json::parse(R"({"moved":1})"));
  expect_line(s, locked, 0, 0, 1, 0);
  expect_line(s, free, 5, 1, 6, 1);

  auto rotated = execute_action(s, "rotate", json{{"handles", both}, {"base", {0, 0}}, {"angle", 180}});
  ASSERT_TRUE(rotated);
  EXPECT_EQ((*rotated)["handles"], handles_json({free}));

  auto copied = execute_action(s, "copy", json{{"handles", both}, {"delta", {0, 10}}});
  ASSERT_TRUE(copied);
  ASSERT_EQ((*copied)["handles"].size(), 2u);
  const doc::Handle copy_of_locked = handle_of((*copied)["handles"][0]);
  expect_line(s, copy_of_locked, 0, 10, 1, 10);
  EXPECT_EQ(doc::find_entity(*active_drawing(s), copy_of_locked)->common.layer, "Locked");

  auto erased = execute_action(s, "erase", json{{"handles", handles_json({locked})}});
  ASSERT_TRUE(erased);
  EXPECT_EQ(*erased, json::parse(R"({"erased":0})"));
  EXPECT_TRUE(line_of(s, locked));
}

// While a reference is edited in place, objects outside its working set are as locked.
TEST(ModifyTools, ObjectsOutsideAnOpenReferenceEditStay) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle inside = add_line(s, 0, 0, 1, 0);
  const doc::Handle outside = add_line(s, 0, 1, 1, 1);
  doc::RefEditState edit;
  edit.working.push_back(doc::RefEditState::WorkingEntry{std::nullopt, inside});
  drawing_mut(s).ref_edit = edit;
  auto moved = execute_action(s, "move", json{{"handles", handles_json({inside, outside})}, {"delta", {5, 0}}});
  ASSERT_TRUE(moved) << moved.error().to_string();
  EXPECT_EQ(*moved, json::parse(R"({"moved":1})"));
  expect_line(s, outside, 0, 1, 1, 1);
  auto erased = execute_action(s, "erase", json{{"handles", handles_json({inside, outside})}});
  ASSERT_TRUE(erased) << erased.error().to_string();
  EXPECT_EQ(*erased, json::parse(R"({"erased":1})"));
  EXPECT_TRUE(line_of(s, outside));
  EXPECT_FALSE(line_of(s, inside));
}

TEST(ModifyTools, OleFramesAreOnlyMovedCopiedOrScaledUniformly) {
  const std::string ole =
      "An OLE object can only be moved, copied or scaled uniformly; other transforms (rotation, mirroring, "
      "non-uniform scale, alignment) are not supported.";
  struct Case {
    const char* tool;
    const char* args;
    bool refused;
  };
  const Case cases[] = {
      {"move", R"({"delta": [1, 0]})", false},
      {"copy", R"({"delta": [1, 0], "count": 2})", false},
      {"scale", R"({"base": [0, 0], "factor": 2})", false},
      {"scale", R"({"base": [0, 0], "factor": 2, "copy": true})", false},
      {"rotate", R"({"base": [0, 0], "angle": 30})", true},
      {"rotate", R"({"base": [0, 0], "angle": 30, "copy": true})", true},
      {"mirror", R"({"p1": [0, 0], "p2": [0, 1]})", true},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    const doc::Handle line = add_line(s, 0, 0, 1, 0);
    const doc::Handle frame = add(s, doc::make_kind(doc::Unknown{"ole2frame", {}, {}}));
    json args = json::parse(c.args);
    args["handles"] = handles_json({line, frame});
    const auto before = active_slot(s)->drawing;
    auto r = execute_action(s, c.tool, args);
    EXPECT_EQ(!r, c.refused) << c.tool << " " << c.args;
    if (!r) {
      EXPECT_EQ(r.error().to_string(), ole) << c.args;
      EXPECT_EQ(active_slot(s)->drawing, before) << c.args;
    }
  }
  // In place, a frame on a locked layer is not moved, so it does not refuse the rotation.
  Session s = engine_test::session_with_drawing();
  lock_layer(s, "Locked");
  const doc::Handle line = add_line(s, 1, 0, 2, 0);
  const doc::Handle frame = add(s, doc::make_kind(doc::Unknown{"OLE2FRAME", {}, {}}), "Locked");
  auto r = execute_action(s, "rotate", json{{"handles", handles_json({line, frame})}, {"base", {0, 0}}, {"angle", 90}});
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ((*r)["handles"], handles_json({line}));
  auto copied = execute_action(s, "rotate", json{{"handles", handles_json({frame})}, {"base", {0, 0}}, {"angle", 90},
                                                 {"copy", true}});
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().to_string(), ole);
}

doc::Hatch hatch_bounded_by(std::vector<doc::Handle> sources) {
  doc::Hatch h;
  h.pattern = "ANSI31";
  h.scale = 1.0;
  h.angle = 0.5;
  h.associative = true;
  doc::BoundaryLoop loop;
  loop.outer = true;
  loop.vertices = {{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}};
  loop.sources = std::move(sources);
  h.loops.push_back(std::move(loop));
  return h;
}

const doc::Hatch& hatch_at(const Session& s, doc::Handle h) {
  const auto e = doc::find_entity(*active_drawing(s), h);
  EXPECT_TRUE(e);
  static doc::Hatch none;
  const doc::Hatch* hatch = e ? doc::kind_if<doc::Hatch>(e->kind) : nullptr;
  return hatch ? *hatch : none;
}

// A copied hatch follows the copies of its boundary objects; copied without them it keeps no
// link to the source's boundaries (the associative upkeep would pull it back onto them).
TEST(ModifyTools, CopiedHatchesLinkOnlyToCopiedBoundaries) {
  struct Case {
    const char* tool;
    const char* args;
  };
  const Case cases[] = {
      {"copy", R"({"delta": [10, 0]})"},
      {"rotate", R"({"base": [0, 0], "angle": 90, "copy": true})"},
      {"mirror", R"({"p1": [0, 0], "p2": [0, 1]})"},
      {"scale", R"({"base": [0, 0], "factor": 2, "copy": true})"},
  };
  for (const Case& c : cases) {
    for (const bool with_boundary : {true, false}) {
      SCOPED_TRACE(std::string(c.tool) + (with_boundary ? " with its boundary" : " alone"));
      Session s = engine_test::session_with_drawing();
      doc::LwPolyline square;
      square.vertices = {{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}};
      square.closed = true;
      const doc::Handle boundary = add(s, doc::make_kind(square));
      const doc::Handle hatch = add(s, doc::make_kind(hatch_bounded_by({boundary})));
      json args = json::parse(c.args);
      args["handles"] = with_boundary ? handles_json({boundary, hatch}) : handles_json({hatch});
      auto r = execute_action(s, c.tool, args);
      ASSERT_TRUE(r) << r.error().to_string();
      const json& made = (*r)["handles"];
      ASSERT_EQ(made.size(), with_boundary ? 2u : 1u);
      const doc::Hatch& copy = hatch_at(s, handle_of(made.back()));
      ASSERT_EQ(copy.loops.size(), 1u);
      if (with_boundary) {
        EXPECT_EQ(copy.loops[0].sources, std::vector<doc::Handle>{handle_of(made[0])});
        EXPECT_TRUE(copy.associative);
      } else {
        EXPECT_TRUE(copy.loops[0].sources.empty());
        EXPECT_FALSE(copy.associative);
      }
      // The source keeps its link.
      EXPECT_EQ(hatch_at(s, hatch).loops[0].sources, std::vector<doc::Handle>{boundary});
    }
  }
}

TEST(ModifyTools, MirrorKeepsThePatternAngleAndRotateTurnsIt) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle h = add(s, doc::make_kind(hatch_bounded_by({})));
  ASSERT_TRUE(execute_action(s, "mirror", json{{"handles", handles_json({h})}, {"p1", {0, 0}}, {"p2", {1, 1}}, {"erase", true}}));
  EXPECT_DOUBLE_EQ(hatch_at(s, h).angle, 0.5);
  EXPECT_NEAR(hatch_at(s, h).loops[0].vertices[1].p.y, 4.0, 1e-12);
  ASSERT_TRUE(execute_action(s, "rotate", json{{"handles", handles_json({h})}, {"base", {0, 0}}, {"angle", 90}}));
  EXPECT_NE(hatch_at(s, h).angle, 0.5);
}

TEST(ModifyTools, CopyingWholeGroupsMakesAnonymousGroupsOfTheCopies) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add_line(s, 0, 0, 1, 0);
  const doc::Handle b = add_line(s, 0, 1, 1, 1);
  const doc::Handle c = add_line(s, 0, 2, 1, 2);
  const doc::Handle d = add_line(s, 0, 3, 1, 3);
  drawing_mut(s).groups = {doc::Group{"Doors", "front doors", {c, a, b}, true}, doc::Group{"*A1", "", {d}, false}};

  // Two of the three members: no group.
  auto some = execute_action(s, "copy", json{{"handles", handles_json({a, b})}, {"delta", {5, 0}}});
  ASSERT_TRUE(some);
  EXPECT_EQ(active_drawing(s)->groups.size(), 2u);

  auto all = execute_action(s, "copy", json{{"handles", handles_json({a, b, c, d})}, {"delta", {10, 0}}});
  ASSERT_TRUE(all);
  const json& made = (*all)["handles"];
  const auto& groups = active_drawing(s)->groups;
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[2], (doc::Group{"*A2", "front doors", {handle_of(made[2]), handle_of(made[0]), handle_of(made[1])}, true}));
  EXPECT_EQ(groups[3], (doc::Group{"*A3", "", {handle_of(made[3])}, false}));

  // Moving makes no group.
  ASSERT_TRUE(execute_action(s, "move", json{{"handles", handles_json({a, b, c})}, {"delta", {0, 1}}}));
  EXPECT_EQ(active_drawing(s)->groups.size(), 4u);
  // Nor does copying nothing, even without a document.
  Session none = new_session();
  const std::vector<std::pair<doc::Handle, doc::Handle>> no_pairs;
  auto names = duplicate_copied_groups(none, no_pairs);
  ASSERT_TRUE(names);
  EXPECT_TRUE(names->empty());
}

// A viewport moved without its clip boundary takes the boundary along when both lie in the
// same space and the boundary may be edited; the boundary is not listed.
TEST(ModifyTools, ClipBoundariesFollowTheirViewports) {
  struct Case {
    const char* where;  // of the boundary
    bool locked;
    bool with_boundary;
    double boundary_x;  // of the boundary's first vertex afterwards
  };
  const Case cases[] = {
      {"Layout1", false, false, 5}, {"Layout1", true, false, 0}, {"Layout2", false, false, 0},
      {"Model", false, false, 0},   {"Layout1", false, true, 5},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    lock_layer(s, "Locked");
    doc::LwPolyline outline;
    outline.vertices = {{{0, 0}}, {{2, 0}}, {{2, 2}}};
    outline.closed = true;
    const std::string where = c.where;
    const doc::SpaceRef space = where == "Model" ? doc::SpaceRef::model() : doc::SpaceRef::paper(where);
    const doc::Handle boundary = add(s, doc::make_kind(outline), c.locked ? "Locked" : "0", space);
    doc::Viewport vp;
    vp.center = {1, 1, 0};
    vp.width = 2;
    vp.height = 2;
    vp.clip = boundary;
    const doc::Handle viewport = add(s, doc::make_kind(vp), "0", doc::SpaceRef::paper("Layout1"));
    const json handles = c.with_boundary ? handles_json({viewport, boundary}) : handles_json({viewport});
    auto r = execute_action(s, "move", json{{"handles", handles}, {"delta", {5, 0}}});
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_EQ((*r)["moved"], c.with_boundary ? 2 : 1) << c.where;
    const auto moved_vp = doc::find_entity(*active_drawing(s), viewport);
    EXPECT_EQ(doc::kind_if<doc::Viewport>(moved_vp->kind)->center.x, 6.0) << c.where;
    const auto b = doc::find_entity(*active_drawing(s), boundary);
    EXPECT_EQ(doc::kind_if<doc::LwPolyline>(b->kind)->vertices[0].p.x, c.boundary_x)
        << c.where << (c.locked ? " locked" : "");
  }
}

// A pure move of an annotative object whose scales include the current one moves only its
// position for that scale; any other transform, or another current scale, moves the geometry.
TEST(ModifyTools, AnnotativeObjectsMoveTheirCurrentScalePosition) {
  struct Case {
    const char* current;
    const char* tool;
    const char* args;
    bool offset_only;
  };
  const Case cases[] = {
      {"1:2", "move", R"({"delta": [3, 4]})", true},
      {"1:4", "move", R"({"delta": [3, 4]})", false},
      {"1:2", "copy", R"({"delta": [3, 4]})", false},
      {"1:2", "rotate", R"({"base": [0, 0], "angle": 90})", false},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    doc::Drawing& d = drawing_mut(s);
    d.anno_scales = {doc::AnnoScale{"1:1", 1, 1}, doc::AnnoScale{"1:2", 1, 2}, doc::AnnoScale{"1:4", 1, 4}};
    doc::set_header_text(d.header, "CANNOSCALE", c.current);
    doc::EntityCommon common;
    common.annoScales_mut() = {doc::AnnoScale{"1:1", 1, 1}, doc::AnnoScale{"1:2", 1, 2}};
    common.annoOffsets_mut() = {doc::AnnoOffset{"1:2", {1, 1}}};
    const doc::Handle h =
        *doc::add_entity(d, doc::SpaceRef::model(), common, doc::make_kind(doc::Line{{1, 0, 0}, {2, 0, 0}}));
    json args = json::parse(c.args);
    args["handles"] = handles_json({h});
    auto r = execute_action(s, c.tool, args);
    ASSERT_TRUE(r) << r.error().to_string();
    const auto e = doc::find_entity(*active_drawing(s), h);
    if (c.offset_only) {
      expect_line(s, h, 1, 0, 2, 0);
      EXPECT_EQ(e->common.annoOffsets(), (std::vector<doc::AnnoOffset>{{"1:2", {4, 5}}})) << c.current;
    } else if (std::string(c.tool) == "copy") {
      const doc::Handle copy = handle_of((*r)["handles"][0]);
      expect_line(s, copy, 4, 4, 5, 4);
      EXPECT_EQ(doc::find_entity(*active_drawing(s), copy)->common.annoOffsets(), common.annoOffsets());
    } else if (std::string(c.tool) == "move") {
      expect_line(s, h, 4, 4, 5, 4);
      EXPECT_EQ(e->common.annoOffsets(), common.annoOffsets()) << c.current;
    } else {
      // The offsets turn with the object.
      ASSERT_EQ(e->common.annoOffsets().size(), 1u);
      EXPECT_NEAR(e->common.annoOffsets()[0].offset.x, -1, 1e-12);
      EXPECT_NEAR(e->common.annoOffsets()[0].offset.y, 1, 1e-12);
    }
  }
}

// A run that changes nothing keeps the very same drawing, so no undo step is recorded.
TEST(ModifyTools, RunsThatChangeNothingRecordNoUndoStep) {
  struct Case {
    const char* tool;
    const char* args;
    const char* result;
  };
  const Case cases[] = {
      {"move", R"({"handles": [], "delta": [5, 0]})", R"({"moved":0})"},
      {"move", R"({"handles": ["FFFFF"], "delta": [5, 0]})", R"({"moved":0})"},
      {"move", R"({"delta": [5, 0]})", R"({"moved":0})"},
      {"copy", R"({"handles": [], "delta": [5, 0], "count": 3})", R"({"handles":[]})"},
      {"rotate", R"({"handles": [], "base": [0, 0], "angle": 90})", R"({"handles":[]})"},
      {"scale", R"({"handles": [], "base": [0, 0], "factor": 3})", R"({"handles":[]})"},
      {"mirror", R"({"handles": [], "p1": [0, 0], "p2": [0, 1]})", R"({"handles":[]})"},
      {"erase", R"({"handles": []})", R"({"erased":0})"},
      {"erase", R"({"handles": ["FFFFF"]})", R"({"erased":0})"},
      {"explode", R"({"handles": []})", R"({"handles":[]})"},
      {"oops", R"({})", R"({"restored":0})"},
      // The identity lists the objects and leaves them as they are.
      {"move", R"({"handles": ["100"], "delta": [0, 0]})", R"({"moved":1})"},
      {"rotate", R"({"handles": ["100"], "base": [3, 3], "angle": 0})", R"({"handles":["100"]})"},
      {"scale", R"({"handles": ["100"], "base": [3, 3], "factor": 1})", R"({"handles":["100"]})"},
  };
  for (const Case& c : cases) {
    Session s = engine_test::session_with_drawing();
    ASSERT_EQ(add_line(s, 0, 0, 1, 0).value, 0x100u);
    const auto before = active_slot(s)->drawing;
    auto r = execute_action(s, c.tool, json::parse(c.args));
    ASSERT_TRUE(r) << c.tool << " " << c.args << ": " << r.error().to_string();
    EXPECT_EQ(*r, json::parse(c.result)) << c.tool << " " << c.args;
    EXPECT_EQ(active_slot(s)->drawing, before) << c.tool << " " << c.args;
    EXPECT_EQ(undo_steps(s), 0u) << c.tool << " " << c.args;
  }
}

TEST(ModifyTools, ToolsWorkOnTheSelectionByDefaultAndEachRecordsOneStep) {
  Session s = engine_test::session_with_drawing();
  const doc::Handle a = add_line(s, 1, 0, 2, 0);
  const std::pair<const char*, const char*> steps[] = {
      {"move", R"({"delta": [1, 0]})"},           {"rotate", R"({"base": [0, 0], "angle": 90})"},
      {"scale", R"({"base": [0, 0], "factor": 2})"}, {"mirror", R"({"p1": [0, 0], "p2": [1, 0], "erase": true})"},
      {"copy", R"({"delta": [1, 0]})"},           {"erase", R"({})"},
  };
  std::size_t n = 0;
  for (const auto& [tool, args] : steps) {
    set_selection(s, {a});
    auto r = execute_action(s, tool, json::parse(args));
    ASSERT_TRUE(r) << tool << ": " << r.error().to_string();
    EXPECT_EQ(undo_steps(s), ++n) << tool;
  }
  EXPECT_TRUE(active_slot(s)->selection.empty());  // ERASE clears it
  EXPECT_FALSE(line_of(s, a));
  const std::vector<std::string> titles = {"Erase", "Copy", "Mirror", "Scale", "Rotate", "Move"};
  std::vector<std::string> recorded;
  for (auto it = active_slot(s)->undo.undo_list.rbegin(); it != active_slot(s)->undo.undo_list.rend(); ++it) {
    recorded.push_back(it->label);
  }
  EXPECT_EQ(recorded, titles);
}

TEST(ModifyTools, EveryToolNeedsAnOpenDrawing) {
  Session none = new_session();
  for (const char* tool : {"erase", "oops", "move", "copy", "rotate", "scale", "mirror", "explode"}) {
    auto r = execute_action(none, tool, json::object());
    ASSERT_FALSE(r) << tool;
    EXPECT_EQ(r.error().to_string(), std::string("command `") + tool + "` is not available right now: no drawing open");
  }
}

}  // namespace modify_tools_tests
