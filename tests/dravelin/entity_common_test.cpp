// The common entity data, its DXF numbers, the type names and the accessors.

#include <gtest/gtest.h>

#include "dravelin/src/entities/entity_type.hpp"

namespace {

using namespace dravelin;

TEST(EntityCommon, DefaultsOfEveryNewRecord) {
  const CadEntityCommon c = default_codec_entity_common();
  EXPECT_EQ(c.layer, "0");
  EXPECT_TRUE(c.line_type.empty());
  EXPECT_EQ(c.line_type_scale, 1.0);
  EXPECT_EQ(c.color, CadColor::by_layer());
  EXPECT_EQ(c.line_weight, LineWeight::by_layer());
  EXPECT_EQ(c.transparency, Transparency::by_layer());
  EXPECT_EQ(c.handle, 0u);
  EXPECT_FALSE(c.raw_record);
  // Every constructor starts from it.
  EXPECT_EQ(new_text_entity().common, c);
  EXPECT_EQ(new_insert("B", {}).common, c);
  EXPECT_EQ(new_unknown_entity("X").common, c);
  EXPECT_EQ(new_polyface_mesh().common, c);
}

TEST(EntityCommon, DxfNumbersOfColourWeightAndTransparency) {
  EXPECT_EQ(dxf_color_number(CadColor::by_layer()), 256);
  EXPECT_EQ(dxf_color_number(CadColor::by_entity()), 257);
  EXPECT_EQ(dxf_color_number(CadColor::by_block()), 0);
  EXPECT_EQ(dxf_color_number(CadColor::index(7)), 7);
  EXPECT_EQ(dxf_color_number(CadColor::rgb(1, 2, 3)), std::nullopt);
  EXPECT_EQ(dxf_true_color(CadColor::rgb(1, 0, 0)), 65536);
  EXPECT_EQ(dxf_true_color(CadColor::rgb(0, 0, 255)), 255);
  EXPECT_EQ(dxf_true_color(CadColor::rgb(255, 255, 255)), 0xFFFFFF);

  const struct {
    std::int16_t dxf;
    LineWeight weight;
  } weights[] = {{-1, LineWeight::by_layer()},
                 {-2, LineWeight::by_block()},
                 {-3, LineWeight::standard()},
                 {25, LineWeight::hundredths(25)}};
  for (const auto& w : weights) {
    EXPECT_EQ(line_weight_from_dxf(w.dxf), w.weight) << w.dxf;
    EXPECT_EQ(dxf_line_weight(w.weight), w.dxf);
  }

  EXPECT_EQ(dxf_transparency(Transparency::level(0)), 0x2000000 + 255);
  EXPECT_EQ(dxf_transparency(Transparency::level(255)), 0x2000000);
  EXPECT_EQ(dxf_transparency(Transparency::by_block()), 0x1000000);
  EXPECT_EQ(dxf_transparency(Transparency::by_layer()), std::nullopt);
  EXPECT_EQ(transparency_from_dxf(0x2000000 + 155), Transparency::level(100));
  EXPECT_EQ(transparency_from_dxf(0x1000000), Transparency::by_block());
  EXPECT_EQ(transparency_from_dxf(0x1000042), Transparency::by_block());
  EXPECT_EQ(transparency_from_dxf(0x4000000), Transparency::by_layer());
  EXPECT_EQ(transparency_from_dxf(0), Transparency::by_layer());
}

TEST(EntityCommon, AttributeOwnInvisibleFlagOutlivesTheCommonOne) {
  Attribute hidden = new_attribute_entity("TAG", "v");
  hidden.invisible = true;
  EntityType e = hidden;
  e.set_invisible(false);
  EXPECT_TRUE(e.is_invisible());
  EXPECT_FALSE(e.common().invisible);

  EntityType shown = new_attribute_entity("TAG", "v");
  EXPECT_FALSE(shown.is_invisible());
  shown.set_invisible(true);
  EXPECT_TRUE(shown.is_invisible());

  AttributeDefinition def = new_attribute_definition("T", "Prompt?", "d");
  def.invisible = true;
  EXPECT_TRUE(EntityType(def).is_invisible());
  EXPECT_EQ(def.height, 2.5);
  EXPECT_EQ(def.prompt, "Prompt?");
  EXPECT_EQ(def.line_count, 1);
}

TEST(EntityCommon, AccessorsChangeOnlyTheirField) {
  LineEntity line;
  line.common.raw_record = std::make_shared<const RawRecordCache>();
  EntityType e = line;
  e.set_layer("Walls");
  e.set_color(CadColor::index(3));
  e.set_line_weight(LineWeight::hundredths(50));
  e.set_transparency(Transparency::level(10));
  e.set_handle(0x2A);
  EXPECT_EQ(e.layer(), "Walls");
  EXPECT_EQ(e.color(), CadColor::index(3));
  EXPECT_EQ(e.line_weight(), LineWeight::hundredths(50));
  EXPECT_EQ(e.transparency(), Transparency::level(10));
  EXPECT_EQ(e.handle(), 0x2Au);
  // Setters leave the raw record to the document's change access.
  EXPECT_TRUE(e.common().raw_record);
}

TEST(EntityCommon, TypeNames) {
  Insert array = new_insert("B", {});
  array.column_count = 2;
  Insert rows = new_insert("B", {});
  rows.row_count = 3;
  Insert multiple = new_insert("B", {});
  multiple.is_multiple = true;
  Insert zero = new_insert("B", {});
  zero.column_count = 0;
  zero.row_count = 0;
  Insert view_rep = new_insert("B", {});
  view_rep.view_rep_handle = 0x40;
  Solid trace = new_solid_from_three_corners({}, {1, 0, 0}, {0, 1, 0});
  trace.is_trace = true;

  const struct {
    EntityType entity;
    std::string_view type_name;
    std::string_view class_name;
  } cases[] = {
      {PointEntity{}, "POINT", "POINT"},
      {new_polyline_2d(), "POLYLINE", "POLYLINE"},
      {new_polygon_mesh(), "POLYLINE", "POLYLINE"},
      {new_polyface_mesh(), "POLYLINE", "POLYLINE"},
      {SimplePolyline3D{}, "POLYLINE", "POLYLINE"},
      {LwPolyline{}, "LWPOLYLINE", "LWPOLYLINE"},
      {new_mtext_entity(), "MTEXT", "MTEXT"},
      {new_insert("B", {}), "INSERT", "INSERT"},
      {array, "MINSERT", "MINSERT"},
      {rows, "MINSERT", "MINSERT"},
      {multiple, "MINSERT", "MINSERT"},
      {zero, "INSERT", "INSERT"},
      {view_rep, "INSERT", "ACDBVIEWREPBLOCKREFERENCE"},
      {trace, "SOLID", "SOLID"},
      {new_3dface({}, {}, {}, {}), "3DFACE", "3DFACE"},
      {new_block_entity("B", {}), "BLOCK", "BLOCK"},
      {BlockEnd{}, "ENDBLK", "ENDBLK"},
      {SequenceEnd{}, "SEQEND", "SEQEND"},
      {new_unknown_entity("ACME_THING"), "UNKNOWN", "UNKNOWN"},
      {new_attribute_definition("T", "P", "V"), "ATTDEF", "ATTDEF"},
      {Hatch{.common = {}, .is_mpolygon = true}, "HATCH", "MPOLYGON"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.entity.type_name(), c.type_name) << c.type_name;
    EXPECT_EQ(entity_class_name(c.entity), c.class_name) << c.type_name;
  }
}

TEST(EntityCommon, UnknownKeepsClassTypeNumbersAboveTheSignedRange) {
  UnknownEntity u = new_unknown_entity("DWG_TYPE_65508");
  u.dwg_object_type = 0xFFE4;
  EXPECT_EQ(u.dwg_object_type, 65508);
  EXPECT_EQ(u.dwg_version, 255);
  EXPECT_FALSE(u.raw_data);
  EXPECT_FALSE(u.dxf_groups);
}

}  // namespace
