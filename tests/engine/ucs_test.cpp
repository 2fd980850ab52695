#include "engine/document/ucs.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"
#include "test_util.hpp"

using namespace ovik::engine;
using ovik::doc::Drawing;
using ovik::doc::SpaceRef;
using ovik::geom::Vec2;
using ovik::geom::Vec3;

namespace {

// A document as the session holds it: a shared drawing, copied on the first edit while a
// snapshot still shares it.
struct UcsTestDoc {
  std::shared_ptr<const Drawing> drawing;
  SpaceRef space = SpaceRef::model();
  int edits = 0;

  explicit UcsTestDoc(Drawing d, SpaceRef s = SpaceRef::model())
      : drawing(std::make_shared<const Drawing>(std::move(d))), space(std::move(s)) {}

  UcsDocument view() {
    return UcsDocument{drawing.get(), space, [this]() -> Drawing& {
                         ++edits;
                         auto copy = std::make_shared<Drawing>(*drawing);
                         Drawing& out = *copy;
                         drawing = std::move(copy);
                         return out;
                       }};
  }
};

Drawing ucs_test_drawing_with_layout(const char* name) {
  Drawing d = ovik::doc::new_drawing();
  d.layouts.push_back(ovik::doc::new_layout(name, 1));
  return d;
}

Ucs ucs_moved_to(double x) { return Ucs{{x, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}; }

void expect_vec3_near(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  EXPECT_NEAR(a.z, b.z, 1e-12);
}

}  // namespace

TEST(UcsRecord, FromAxesChecksAndOrthonormalises) {
  struct Case {
    Vec3 x, y;
    bool ok;
    Vec3 want_x, want_y;
  };
  const Case cases[] = {
      {{2, 0, 0}, {1, 5, 0}, true, {1, 0, 0}, {0, 1, 0}},
      {{2, 0, 0}, {1, -5, 0}, true, {1, 0, 0}, {0, -1, 0}},  // turned over
      {{1, 2, 0}, {3, 6, 0}, false, {}, {}},                 // Y three times X
      {{1e-10, 0, 0}, {0, 1, 0}, false, {}, {}},
      {{1, 0, 0}, {0, 1e-10, 0}, false, {}, {}},
      {{kNaN, 0, 0}, {0, 1, 0}, false, {}, {}},
      {{1, 0, 0}, {0, kInf, 0}, false, {}, {}},
      {{1.5e308, 1.5e308, 0}, {0, 1, 0}, false, {}, {}},  // |X| overflows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x.x << "," << c.x.y << " / " << c.y.x << "," << c.y.y);
    const auto u = ucs_from_axes({1, 2, 3}, c.x, c.y);
    ASSERT_EQ(u.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(u->origin, (Vec3{1, 2, 3}));
    expect_vec3_near(u->x_axis, c.want_x);
    expect_vec3_near(u->y_axis, c.want_y);
  }
  EXPECT_FALSE(ucs_from_axes({kNaN, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  EXPECT_FALSE(is_planar_ucs(*ucs_from_axes({}, {2, 0, 0}, {1, -5, 0})));
}

TEST(UcsRecord, WorldTestAngleAndConversions) {
  EXPECT_TRUE(is_world_ucs(world_ucs()));
  EXPECT_TRUE(is_world_ucs(Ucs{{1e-10, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_FALSE(is_world_ucs(Ucs{{1e-8, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  const Ucs turned{{}, {0, 1, 0}, {-1, 0, 0}};
  EXPECT_TRUE(is_planar_ucs(turned));
  EXPECT_FALSE(is_world_ucs(turned));
  EXPECT_FALSE(is_world_ucs(Ucs{{}, {1, 0, 0}, {0, -1, 0}}));  // Z down

  EXPECT_DOUBLE_EQ(ucs_x_angle(turned), ovik::geom::kPi / 2);
  EXPECT_DOUBLE_EQ(ucs_x_angle(Ucs{{}, {0, -1, 0}, {1, 0, 0}}), 3 * ovik::geom::kPi / 2);
  EXPECT_EQ(ucs_x_angle(world_ucs()), 0.0);

  const Ucs u{{10, 20, 5}, {0, 1, 0}, {-1, 0, 0}};
  expect_vec3_near(ucs_to_world(u, {1, 2, 3}), {8, 21, 8});
  expect_vec3_near(world_to_ucs(u, {8, 21, 8}), {1, 2, 3});
  expect_vec3_near(ucs_direction_to_world(u, {1, 0, 0}), {0, 1, 0});
  expect_vec3_near(world_direction_to_ucs(u, {0, 1, 0}), {1, 0, 0});
  const Vec2 p = ucs_point_to_world_2d(u, {1, 2});
  EXPECT_NEAR(p.x, 8, 1e-12);
  EXPECT_NEAR(p.y, 21, 1e-12);
}

TEST(UcsStorage, ModelSpaceReadsTheHeaderVariables) {
  using ovik::doc::HeaderValue;
  struct Case {
    const char* what;
    std::optional<HeaderValue> org, xdir, ydir;
    std::optional<Ucs> want;
  };
  const Ucs moved{{5, 5, 0}, {1, 0, 0}, {0, 1, 0}};
  const Case cases[] = {
      {"nothing", {}, {}, {}, {}},
      {"origin only", Vec3{5, 5, 0}, {}, {}, moved},
      {"origin and X only", Vec3{5, 5, 0}, Vec3{1, 0, 0}, {}, {}},
      {"Y without X", Vec3{5, 5, 0}, {}, Vec3{0, 1, 0}, {}},
      {"all three", Vec3{1, 1, 0}, Vec3{0, 2, 0}, Vec3{-1, 0, 0}, Ucs{{1, 1, 0}, {0, 1, 0}, {-1, 0, 0}}},
      {"parallel axes", Vec3{1, 1, 0}, Vec3{1, 0, 0}, Vec3{2, 0, 0}, {}},
      {"origin as text", std::string("5,5,0"), {}, {}, {}},
      {"origin not finite", Vec3{kNaN, 0, 0}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing d = ovik::doc::new_drawing();
    if (c.org) ovik::doc::set_header_var(d.header, "UCSORG", *c.org);
    if (c.xdir) ovik::doc::set_header_var(d.header, "UCSXDIR", *c.xdir);
    if (c.ydir) ovik::doc::set_header_var(d.header, "UCSYDIR", *c.ydir);
    EXPECT_EQ(ucs_of_space(d, SpaceRef::model()), c.want);
    EXPECT_EQ(ucs_of_space_or_world(d, SpaceRef::model()), c.want.value_or(world_ucs()));
  }
}

TEST(UcsStorage, StoreInModelSpaceAndLayouts) {
  Drawing d = ucs_test_drawing_with_layout("Sheet");
  store_ucs_of_space(d, SpaceRef::model(), world_ucs(), "");
  // The world UCS is written out in full in model space.
  EXPECT_EQ(ovik::doc::header_point(d.header, "UCSORG"), (Vec3{0, 0, 0}));
  EXPECT_EQ(ovik::doc::header_point(d.header, "UCSXDIR"), (Vec3{1, 0, 0}));
  EXPECT_EQ(ovik::doc::header_point(d.header, "UCSYDIR"), (Vec3{0, 1, 0}));
  EXPECT_EQ(ovik::doc::header_text(d.header, "UCSNAME", "?"), "");

  store_ucs_of_space(d, SpaceRef::model(), ucs_moved_to(3), " Front ");
  NamedUcs m = named_ucs_of_space(d, SpaceRef::model());
  EXPECT_EQ(m.name, "Front");
  EXPECT_EQ(m.origin, (Vec3{3, 0, 0}));

  // Layouts are found ignoring ASCII case here.
  const SpaceRef sheet = SpaceRef::paper("SHEET");
  store_ucs_of_space(d, sheet, ucs_moved_to(7), "");
  EXPECT_EQ(ucs_of_space(d, sheet), ucs_moved_to(7));
  store_ucs_of_space(d, sheet, world_ucs(), "");
  EXPECT_FALSE(ovik::doc::find_layout(d.layouts, "Sheet")->ucs.has_value());
  store_ucs_of_space(d, sheet, world_ucs(), "Plain");
  ASSERT_TRUE(ovik::doc::find_layout(d.layouts, "Sheet")->ucs.has_value());
  EXPECT_EQ(named_ucs_of_space(d, sheet).name, "Plain");

  // A missing layout: nothing stored, no list, reads as the world UCS without a name.
  const SpaceRef gone = SpaceRef::paper("Gone");
  store_ucs_of_space(d, gone, ucs_moved_to(1), "X");
  EXPECT_EQ(ucs_history_of_space(d, gone), nullptr);
  const NamedUcs g = named_ucs_of_space(d, gone);
  EXPECT_EQ(g.name, "");
  EXPECT_EQ(g.origin, (Vec3{0, 0, 0}));
}

TEST(UcsCurrent, ElevenChangesKeepTheTenNewestPrevious) {
  for (const SpaceRef& space : {SpaceRef::model(), SpaceRef::paper("Sheet")}) {
    UcsTestDoc doc(ucs_test_drawing_with_layout("Sheet"), space);
    for (int i = 1; i <= 11; ++i) ASSERT_TRUE(set_current_ucs(doc.view(), ucs_moved_to(i), ""));
    const auto* history = space.is_model() ? &doc.drawing->ucs_history
                                           : &ovik::doc::find_layout(doc.drawing->layouts, "Sheet")->ucs_history;
    ASSERT_EQ(history->size(), 10u);
    // The world UCS current before the first change is gone; the oldest is the UCS of change 1.
    EXPECT_EQ(history->front().origin, (Vec3{1, 0, 0}));
    EXPECT_EQ(history->back().origin, (Vec3{10, 0, 0}));
    EXPECT_EQ(ucs_of_space_or_world(*doc.drawing, space), ucs_moved_to(11));
  }
}

TEST(UcsCurrent, SameUcsUnderTheSameNameChangesNothing) {
  Drawing start = ovik::doc::new_drawing();
  store_ucs_of_space(start, SpaceRef::model(), ucs_moved_to(2), "Front");
  UcsTestDoc doc(std::move(start));
  const auto* before = doc.drawing.get();
  ASSERT_TRUE(set_current_ucs(doc.view(), ucs_moved_to(2), "FRONT"));
  EXPECT_EQ(doc.edits, 0);
  EXPECT_EQ(doc.drawing.get(), before);
  EXPECT_TRUE(doc.drawing->ucs_history.empty());

  // A new name is a change.
  ASSERT_TRUE(set_current_ucs(doc.view(), ucs_moved_to(2), "Side"));
  EXPECT_EQ(doc.edits, 1);
  ASSERT_EQ(doc.drawing->ucs_history.size(), 1u);
  EXPECT_EQ(doc.drawing->ucs_history[0].name, "Front");
}

TEST(UcsCurrent, WithoutADocumentOnlyTheUnnamedWorldUcsSucceeds) {
  const UcsDocument none{};
  EXPECT_TRUE(set_current_ucs(none, world_ucs(), ""));
  auto r = set_current_ucs(none, ucs_moved_to(1), "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "no active document");
  EXPECT_FALSE(set_current_ucs(none, world_ucs(), "Named"));
  EXPECT_FALSE(restore_previous_ucs(none));
}

TEST(UcsCurrent, ALayoutThatIsGoneIsReportedNotStored) {
  UcsTestDoc doc(ucs_test_drawing_with_layout("Sheet"), SpaceRef::paper("Gone"));
  auto r = set_current_ucs(doc.view(), ucs_moved_to(1), "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "no such space Paper(\"Gone\")");
  EXPECT_EQ(doc.edits, 0);
  EXPECT_FALSE(set_current_ucs(doc.view(), world_ucs(), ""));
  EXPECT_FALSE(restore_previous_ucs(doc.view()));
  EXPECT_EQ(doc.edits, 0);
}

TEST(UcsCurrent, RestoreWalksBackAndDropsUnusableEntries) {
  UcsTestDoc doc(ovik::doc::new_drawing());
  EXPECT_FALSE(restore_previous_ucs(doc.view()));
  EXPECT_EQ(doc.edits, 0);  // an empty list takes no copy

  ASSERT_TRUE(set_current_ucs(doc.view(), ucs_moved_to(1), "One"));
  ASSERT_TRUE(set_current_ucs(doc.view(), ucs_moved_to(2), "Two"));
  ASSERT_TRUE(set_current_ucs(doc.view(), ucs_moved_to(3), ""));
  // The newest entry gets parallel axes, as a file might bring them.
  {
    auto copy = std::make_shared<Drawing>(*doc.drawing);
    copy->ucs_history.back().yAxis = copy->ucs_history.back().xAxis;
    doc.drawing = std::move(copy);
  }
  ASSERT_EQ(doc.drawing->ucs_history.size(), 3u);  // world, One, Two(broken)
  ASSERT_TRUE(restore_previous_ucs(doc.view()));
  NamedUcs now = named_ucs_of_space(*doc.drawing, SpaceRef::model());
  EXPECT_EQ(now.name, "One");
  EXPECT_EQ(now.origin, (Vec3{1, 0, 0}));
  // Restoring adds nothing: only the world entry is left.
  ASSERT_EQ(doc.drawing->ucs_history.size(), 1u);
  ASSERT_TRUE(restore_previous_ucs(doc.view()));
  EXPECT_TRUE(is_world_ucs(ucs_of_space_or_world(*doc.drawing, SpaceRef::model())));
  EXPECT_FALSE(restore_previous_ucs(doc.view()));
}

TEST(UcsCurrent, TheSessionsActiveDocumentAndItsSpace) {
  ovik::engine::Session s = engine_test::session_with_drawing();
  const auto* before = ovik::engine::active_slot(s)->drawing.get();
  ASSERT_TRUE(set_current_ucs(s, world_ucs(), ""));  // already current: nothing copied
  EXPECT_EQ(ovik::engine::active_slot(s)->drawing.get(), before);
  ASSERT_TRUE(set_current_ucs(s, ucs_moved_to(4), "Four"));
  const Drawing& d = *ovik::engine::active_drawing(s);
  EXPECT_EQ(named_ucs_of_space(d, SpaceRef::model()).name, "Four");
  ASSERT_EQ(d.ucs_history.size(), 1u);
  EXPECT_TRUE(restore_previous_ucs(s));
  EXPECT_TRUE(is_world_ucs(ucs_of_space_or_world(*ovik::engine::active_drawing(s), SpaceRef::model())));

  ovik::engine::Session empty = ovik::engine::new_session();
  EXPECT_EQ(set_current_ucs(empty, ucs_moved_to(1), "").error().to_string(), "no active document");
  EXPECT_FALSE(restore_previous_ucs(empty));
}
