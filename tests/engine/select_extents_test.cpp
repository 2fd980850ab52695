#include "engine/select/extents.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "doc/kinds/leader.hpp"
#include "select_test_util.hpp"
#include "test_util.hpp"

using namespace select_test;
using ovik::engine::blank_text_frame;
using ovik::engine::blank_text_frame_corners;
using ovik::engine::blank_text_misses_aperture;
using ovik::engine::BlankTextFrame;
using ovik::engine::is_blank_text;
using ovik::engine::selection_extents;

namespace {

ovik::doc::Entity frame_test_entity(EntityKind kind) { return ovik::doc::entity_from_kind(std::move(kind), Handle{7}); }

}  // namespace

TEST(BlankText, WhiteSpaceAndNonBreakingCodesOnly) {
  const struct {
    const char* text;
    bool blank;
  } cases[] = {
      {"", true},
      {" ", true},
      {"\\~ \\~", true},
      {"\t\r\n\u00a0\u3000\u2029", true},
      {"\\~x", false},
      {"x", false},
      {"\\\\~", false},  // the first backslash starts the cut; a lone backslash remains
      {"\\", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_blank_text(c.text), c.blank) << c.text;
}

TEST(BlankText, FramePlacementByAttachmentAndRotation) {
  const Drawing d = ovik::doc::new_drawing();
  struct Case {
    std::uint8_t attach;
    double width;
    BlankTextFrame want;
  };
  const Case cases[] = {
      {1, 0, {{10, 10}, 0, 0, 2.5, -2.5, 0}},   // width 0 takes the height
      {5, 4, {{10, 10}, 0, -2, 2, -1.25, 1.25}},
      {9, 4, {{10, 10}, 0, -4, 0, 0, 2.5}},
      {0, 4, {{10, 10}, 0, 0, 4, -2.5, 0}},     // outside 1 to 9: top left
  };
  for (const auto& c : cases) {
    const auto f = blank_text_frame(d, frame_test_entity(blank_mtext_kind({10, 10}, 2.5, c.width, c.attach)));
    ASSERT_TRUE(f) << int(c.attach);
    EXPECT_EQ(*f, c.want) << int(c.attach);
  }
  // Selection extents of the first case: (10, 7.5) to (12.5, 10).
  const auto e = frame_test_entity(blank_mtext_kind({10, 10}, 2.5, 0, 1));
  const Box2 box = selection_extents(d, e, Box2::empty());
  EXPECT_EQ(box.min, (Vec2{10, 7.5}));
  EXPECT_EQ(box.max, (Vec2{12.5, 10}));
  // United with extents that are not empty.
  const Box2 wide = selection_extents(d, e, Box2::of({0, 0}, {11, 8}));
  EXPECT_EQ(wide.min, (Vec2{0, 0}));
  EXPECT_EQ(wide.max, (Vec2{12.5, 10}));

  // A quarter turn lays the frame's x range along the drawing's y axis.
  const auto turned = blank_text_frame(d, frame_test_entity(blank_mtext_kind({0, 0}, 1, 3, 7, ovik::geom::kPi / 2)));
  ASSERT_TRUE(turned);
  const auto corners = blank_text_frame_corners(*turned);
  Box2 cb;
  for (Vec2 p : corners) cb.add(p);
  EXPECT_NEAR(cb.min.x, -1, 1e-12);
  EXPECT_NEAR(cb.max.x, 0, 1e-12);
  EXPECT_NEAR(cb.min.y, 0, 1e-12);
  EXPECT_NEAR(cb.max.y, 3, 1e-12);
}

TEST(BlankText, NoFrame) {
  const Drawing d = ovik::doc::new_drawing();
  EXPECT_FALSE(blank_text_frame(d, frame_test_entity(blank_mtext_kind({0, 0}, 0, 1, 1))));
  EXPECT_FALSE(blank_text_frame(d, frame_test_entity(blank_mtext_kind({kNaN, 0}, 1, 1, 1))));
  EXPECT_FALSE(blank_text_frame(d, frame_test_entity(blank_mtext_kind({0, 0}, kInf, 1, 1))));
  EXPECT_FALSE(blank_text_frame(d, frame_test_entity(blank_mtext_kind({0, 0}, 1, 1, 1, kNaN))));
  ovik::doc::MText written;
  written.height = 1;
  written.contents = "a";
  EXPECT_FALSE(blank_text_frame(d, frame_test_entity(ovik::doc::make_kind(written))));
  EXPECT_FALSE(blank_text_frame(d, frame_test_entity(line_kind({0, 0}, {1, 1}))));
  ovik::doc::MLeader no_text;
  EXPECT_FALSE(blank_text_frame(d, frame_test_entity(ovik::doc::make_kind(no_text))));
}

TEST(BlankText, MultileaderContentAndAnnotativePosition) {
  const Drawing d = ovik::doc::new_drawing();
  ovik::doc::MLeader leader;
  leader.text = *ovik::doc::kind_if<ovik::doc::MText>(blank_mtext_kind({5, 5}, 2, 2, 1, 1.0));
  const auto f = blank_text_frame(d, frame_test_entity(ovik::doc::make_kind(leader)));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->rotation, 1.0);  // the annotative-position data concerns MText only

  auto placed = frame_test_entity(blank_mtext_kind({5, 5}, 2, 2, 1, 1.0));
  placed.common.xdata_mut() = {{1001, "AcadAnnoPO"}, {1070, "1"}};
  const auto g = blank_text_frame(d, placed);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->rotation, 0.0);
  placed.common.xdata_mut() = {{1001, "Other"}, {1070, "1"}};
  EXPECT_EQ(blank_text_frame(d, placed)->rotation, 1.0);
}

TEST(BlankText, ObjectSnapSkipsFramesAwayFromTheAperture) {
  const Drawing d = ovik::doc::new_drawing();
  const auto blank = frame_test_entity(blank_mtext_kind({10, 10}, 2.5, 0, 1));
  const Box2 far = Box2::of({50, 50}, {51, 51});
  EXPECT_TRUE(blank_text_misses_aperture(d, blank, far, {50.5, 50.5}, 0.5, false));
  EXPECT_TRUE(blank_text_misses_aperture(d, blank, Box2::empty(), {10, 10}, 0.5, false));
  // An anchor within the radius keeps the object.
  EXPECT_FALSE(blank_text_misses_aperture(d, blank, far, {10.2, 10}, 0.5, true));
  // Written text and other objects are never skipped.
  ovik::doc::MText written;
  written.height = 1;
  written.contents = "a";
  EXPECT_FALSE(blank_text_misses_aperture(d, frame_test_entity(ovik::doc::make_kind(written)), far, {50, 50}, 0.5, false));
  EXPECT_FALSE(blank_text_misses_aperture(d, frame_test_entity(line_kind({0, 0}, {1, 1})), far, {50, 50}, 0.5, false));
}
