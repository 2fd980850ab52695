// Attributes: the properties they are drawn with, the multiline text they show and how it
// follows a transform, their lookup by tag, and plain text turned into multiline contents.

#include <gtest/gtest.h>

#include <string>

#include "doc/entity/attribs.hpp"
#include "doc/entity/transform.hpp"

using namespace ovik::doc;
namespace colour = ovik::colour;

namespace {

EntityCommon owner_common() {
  EntityCommon c = entity_common_default();
  c.layer = "0";
  c.linetype = "DASHED";
  c.color = colour::Index{3};
  c.lineweight = LineweightMm100{50};
  c.thickness = 2;
  c.extrusion = {0, 0, -1};
  c.transparency = TransparencyPercent{40};
  return c;
}

Attrib multiline_attrib() {
  Attrib a;
  a.tag = "T";
  a.text.value = "plain";
  MText m;
  m.insert = {1, 2, 0};
  m.height = 2;
  m.contents = "{\\fArial;plain}";
  a.multiline = AttribMultiline{m, "plain"};
  return a;
}

}  // namespace

TEST(AttribCommon, OverridesOnlyWhatTheAttributeSets) {
  const EntityCommon owner = owner_common();
  EXPECT_EQ(attrib_common(AttribProps{}, owner), owner);

  AttribProps colour_only;
  colour_only.color = colour::Index{1};
  const EntityCommon c = attrib_common(colour_only, owner);
  EXPECT_EQ(c.color, Color(colour::Index{1}));
  EXPECT_EQ(c.layer, owner.layer);
  EXPECT_EQ(c.linetype, owner.linetype);
  EXPECT_EQ(c.lineweight, owner.lineweight);

  AttribProps all;
  all.layer = "Notes";
  all.linetype = "ByBlock";  // taken as it stands
  all.lineweight = LineweightByLayer{};
  const EntityCommon l = attrib_common(all, owner);
  EXPECT_EQ(l.layer, "Notes");
  EXPECT_EQ(l.linetype, "ByBlock");
  EXPECT_EQ(l.lineweight, Lineweight(LineweightByLayer{}));
  EXPECT_EQ(l.thickness, 2);
  EXPECT_EQ(l.extrusion, (Vec3{0, 0, -1}));
  EXPECT_EQ(l.transparency, Transparency(TransparencyPercent{40}));

  EXPECT_TRUE(attrib_props_is_empty(AttribProps{}));
  AttribProps weight_only;
  weight_only.lineweight = LineweightDefault{};
  EXPECT_FALSE(attrib_props_is_empty(weight_only));
}

TEST(AttribMultilineText, StoredBodyUntilTheValueChanges) {
  Attrib a = multiline_attrib();
  EXPECT_EQ(effective_attrib_multiline(a)->contents, "{\\fArial;plain}");
  a.text.value = "a{b\r\nc";
  EXPECT_EQ(effective_attrib_multiline(a)->contents, "a\\{b\\Pc");
  EXPECT_EQ(effective_attrib_multiline(a)->height, 2);
  a.multiline.reset();
  EXPECT_FALSE(effective_attrib_multiline(a));

  EXPECT_EQ(mtext_escape("a{b}\r\nc\\d"), "a\\{b\\}\\Pc\\\\d");
  EXPECT_EQ(mtext_escape(""), "");
}

TEST(AttribMultilineText, FollowsATransform) {
  const Attrib a = multiline_attrib();
  const auto moved = transform_attrib_multiline(*a.multiline, ovik::geom::Affine2::translation({10, -1}));
  EXPECT_EQ(moved.mtext.insert, (Vec3{11, 1, 0}));
  EXPECT_EQ(moved.readAs, "plain");
  EXPECT_EQ(moved.mtext.contents, a.multiline->mtext.contents);

  Attrib b = a;
  transform_attrib_multiline_in_place(b, ovik::geom::Affine2{2, 0, 0, 2, 0, 0});
  EXPECT_EQ(b.multiline->mtext.insert, (Vec3{2, 4, 0}));
  EXPECT_EQ(b.multiline->mtext.height, 4);
  EXPECT_EQ(b.text, a.text);  // the single-line text is the caller's
  Attrib single;
  transform_attrib_multiline_in_place(single, ovik::geom::Affine2{2, 0, 0, 2, 0, 0});
  EXPECT_FALSE(single.multiline);
}

TEST(AttributesByTag, FirstOfEachTagIgnoringCase) {
  Insert r;
  for (const char* tag : {"NAME", "name", "Part", "NAMES"}) {
    Attrib a;
    a.tag = tag;
    r.attribs.push_back(a);
  }
  const AttribsByTag by_tag = attributes_by_tag(r);
  ASSERT_EQ(by_tag.size(), 3u);
  EXPECT_EQ(by_tag.at("name"), &r.attribs[0]);
  EXPECT_EQ(by_tag.at("PART"), &r.attribs[2]);
  // A prefix sorts first.
  EXPECT_EQ(by_tag.begin()->first, "NAME");
  EXPECT_EQ(std::next(by_tag.begin())->first, "NAMES");
}
