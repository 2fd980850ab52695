#include <gtest/gtest.h>

#include "doc/entity.hpp"
#include "doc/visit_kind.hpp"

using namespace ovik::doc;

TEST(EntityCommon, Defaults) {
  const EntityCommon c = entity_common_default();
  EXPECT_EQ(c.layer, "0");
  EXPECT_EQ(c.linetype, "ByLayer");
  EXPECT_EQ(c.plotStyle, "ByLayer");
  EXPECT_EQ(c.ltscale, 1.0);
  EXPECT_EQ(c.thickness, 0.0);
  EXPECT_EQ(c.extrusion, (Vec3{0, 0, 1}));
  EXPECT_TRUE(std::holds_alternative<ovik::colour::ByLayer>(c.color));
  EXPECT_TRUE(std::holds_alternative<LineweightByLayer>(c.lineweight));
  EXPECT_TRUE(std::holds_alternative<TransparencyByLayer>(c.transparency));
  EXPECT_TRUE(c.visible);
  EXPECT_TRUE(c.annoScales().empty() && c.annoOffsets().empty() && c.xdata().empty());
}

TEST(EntityCommon, LineweightAndTransparencyTexts) {
  EXPECT_EQ(lineweight_name(LineweightMm100{211}), "2.11 mm");
  EXPECT_EQ(lineweight_name(LineweightMm100{25}), "0.25 mm");
  EXPECT_EQ(lineweight_name(LineweightMm100{0}), "0.00 mm");
  EXPECT_EQ(lineweight_name(LineweightDefault{}), "Default");
  EXPECT_EQ(lineweight_dxf_code(LineweightMm100{500}), 211);
  EXPECT_EQ(lineweight_dxf_code(LineweightByLayer{}), -1);
  EXPECT_EQ(lineweight_dxf_code(LineweightByBlock{}), -2);
  EXPECT_EQ(lineweight_dxf_code(LineweightDefault{}), -3);
  EXPECT_EQ(transparency_text(TransparencyPercent{0}), "0");
  EXPECT_EQ(transparency_text(TransparencyPercent{90}), "90");
  EXPECT_EQ(transparency_text(TransparencyPercent{100}), "100");
  EXPECT_EQ(transparency_text(TransparencyByBlock{}), "ByBlock");
}

TEST(EntityKind, NamesFollowTheKindOrder) {
  EXPECT_EQ(kind_display_name(make_kind(Line{})), "Line");
  EXPECT_EQ(kind_json_tag(make_kind(LwPolyline{})), "lwPolyline");
  EXPECT_EQ(kind_dxf_type(make_kind(PolyfaceMesh{})), "POLYLINE");
  EXPECT_EQ(kind_display_name(make_kind(Insert{})), "Block Reference");
  EXPECT_EQ(kind_dxf_type(make_kind(Table{})), "ACAD_TABLE");
  EXPECT_EQ(kind_display_name(make_kind(Attrib{})), "Attribute Definition");
  Unknown u;
  u.dxf_type = "OLE2FRAME";
  EXPECT_EQ(kind_dxf_type(make_kind(u)), "OLE2FRAME");
  EXPECT_EQ(kind_display_name(make_kind(u)), "Proxy");
  EXPECT_EQ(kind_display_name(KindIndex::Tolerance), "Tolerance");
}

TEST(EntityKind, BoxedKindsCopyDeeplyAndCompareByValue) {
  Text t;
  t.value = "hello";
  Entity a = entity_from_kind(make_kind(t), Handle{0x1F});
  Entity b = a;
  ASSERT_NE(kind_if<Text>(b.kind), nullptr);
  kind_if<Text>(b.kind)->value = "changed";
  EXPECT_EQ(kind_if<Text>(a.kind)->value, "hello");
  EXPECT_NE(a, b);
  kind_if<Text>(b.kind)->value = "hello";
  EXPECT_EQ(a, b);
  EXPECT_EQ(kind_if<Line>(a.kind), nullptr);
  EXPECT_EQ(visit_kind([](const auto& k) { return sizeof(k) > 0; }, a.kind), true);
}

TEST(EntityKind, UnknownNestsEntities) {
  Unknown u;
  u.graphics.push_back(entity_from_kind(make_kind(Line{{0, 0, 0}, {1, 1, 0}})));
  Entity e = entity_from_kind(make_kind(u));
  Entity copy = e;
  EXPECT_EQ(copy, e);
  kind_if<Line>(kind_if<Unknown>(copy.kind)->graphics[0].kind)->b.x = 2;
  EXPECT_NE(copy, e);
}

TEST(EntityKind, StaysSmall) {
  // Large kinds are boxed so an entity of any kind costs one small record.
  EXPECT_LE(sizeof(EntityKind), 64u);
}

TEST(EntityCommon, RareFieldsAreHeldOnlyOnceSetAndCompareByValue) {
  const Entity plain = entity_from_kind(make_kind(Line{{0, 0, 0}, {1, 0, 0}}), Handle{1});
  // Reading an absent list makes nothing.
  EXPECT_TRUE(plain.common.annoScales().empty() && plain.common.xdata().empty() && plain.raw_groups().empty());
  EXPECT_EQ(plain.common.extras.get(), nullptr);
  EXPECT_EQ(plain.raw.get(), nullptr);

  // Made present but left empty, they still equal absent ones.
  Entity touched = plain;
  touched.common.annoOffsets_mut();
  touched.raw_groups_mut();
  ASSERT_NE(touched.common.extras.get(), nullptr);
  EXPECT_EQ(touched, plain);

  Entity a = plain;
  a.common.xdata_mut() = {{1001, "APP"}, {1000, "note"}};
  a.common.annoScales_mut() = {anno_scale_new("1:2", 1, 2)};
  a.raw_groups_mut() = {{"APP", 1001}};
  EXPECT_NE(a, plain);

  // Copies are deep: changing one leaves the other as it was.
  Entity b = a;
  EXPECT_EQ(b, a);
  EXPECT_NE(b.common.extras.get(), a.common.extras.get());
  b.common.xdata_mut()[1].value = "changed";
  b.raw_groups_mut().clear();
  EXPECT_EQ(a.common.xdata()[1].value, "note");
  EXPECT_EQ(a.raw_groups().size(), 1u);
  EXPECT_NE(b, a);
  b = a;
  EXPECT_EQ(b, a);
  const Entity moved = std::move(b);
  EXPECT_EQ(moved, a);
  EntityCommon reset = a.common;
  reset = EntityCommon{};
  EXPECT_EQ(reset, EntityCommon{});
}

TEST(Entity, StaysSmall) {
  // Names are one pointer each and the rarely used lists sit behind one pointer, so a line with
  // default properties is one small record with nothing of its own on the heap.
  EXPECT_LE(sizeof(EntityCommon), 96u);
  EXPECT_LE(sizeof(Entity), 176u);
}

TEST(Handle, Texts) {
  EXPECT_EQ(handle_hex(Handle{0x1A2}), "1A2");
  EXPECT_EQ(handle_hex(Handle{0}), "0");
  EXPECT_EQ(handle_debug(Handle{256}), "Handle(256)");
}
