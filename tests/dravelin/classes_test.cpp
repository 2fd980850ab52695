#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "dravelin/src/classes/dxf_class.hpp"
#include "dravelin_test_util.hpp"

using namespace dravelin;
using namespace dravelin_test;

namespace {

DxfClass numbered(std::string name, std::int16_t number) {
  DxfClass c = new_object_class(std::move(name), "AcDbSomething");
  c.class_number = number;
  return c;
}

std::vector<std::pair<std::string, std::int16_t>> listing(const DxfClassCollection& classes) {
  std::vector<std::pair<std::string, std::int16_t>> out;
  for (const DxfClass& c : classes) out.emplace_back(c.dxf_name, c.class_number);
  return out;
}

}  // namespace

TEST(DxfClassCollection, NewClassesHaveTheirDefaults) {
  const DxfClass object = new_object_class("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault");
  EXPECT_EQ(object.application_name, "Drawing object classes");
  EXPECT_EQ(object.item_class_id, 0x1F3);
  EXPECT_EQ(object.class_number, 0);
  EXPECT_FALSE(object.is_an_entity || object.was_a_proxy);
  const DxfClass entity = new_entity_class("IMAGE", "AcDbRasterImage");
  EXPECT_TRUE(entity.is_an_entity);
  EXPECT_EQ(entity.item_class_id, 0x1F2);
}

TEST(DxfClassCollection, AddNumbersPositionallyOrPastTheLargest) {
  DxfClassCollection classes;
  classes.add(numbered("A", 0));
  classes.add(numbered("B", 0));
  classes.add(numbered("C", 0));
  classes.add(numbered("D", 0));
  EXPECT_EQ(listing(classes), (std::vector<std::pair<std::string, std::int16_t>>{
                                  {"A", 500}, {"B", 501}, {"C", 502}, {"D", 503}}));

  // The positional number is free: it is taken.
  DxfClassCollection gap;
  gap.push(numbered("A", 500));
  gap.push(numbered("B", 503));
  gap.add(numbered("C", 0));
  EXPECT_EQ(gap.get("C")->class_number, 502);

  // It is taken: one past the largest.
  DxfClassCollection taken;
  taken.push(numbered("A", 500));
  taken.push(numbered("B", 502));
  taken.add(numbered("C", -4));
  EXPECT_EQ(taken.get("C")->class_number, 503);

  // A number of its own stays, even when another class has it.
  taken.add(numbered("D", 600));
  taken.add(numbered("E", 600));
  EXPECT_EQ(taken.get("D")->class_number, 600);
  EXPECT_EQ(taken.get("E")->class_number, 600);
}

TEST(DxfClassCollection, AddOfAStoredNameOnlyUpdatesTheInstanceCount) {
  DxfClassCollection classes;
  classes.add(new_object_class("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"));
  classes.add(new_object_class("XRECORD", "AcDbXrecord"));
  DxfClass again = new_entity_class("acdbdictionarywdflt", "Other");
  again.instance_count = 12;
  classes.add(again);
  ASSERT_EQ(classes.size(), 2u);
  const DxfClass* stored = classes.get("AcDbDictionaryWdflt");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->instance_count, 12);
  EXPECT_EQ(stored->class_name, "AcDbDictionaryWithDefault");
  EXPECT_EQ(stored->class_number, 500);
  EXPECT_FALSE(stored->is_an_entity);
}

// Class numbers are 16-bit: past 32,767 a class stays unnumbered instead of wrapping.
TEST(DxfClassCollection, NumbersNeverWrapToNegative) {
  DxfClassCollection classes;
  for (int i = 0; i < 32769; ++i) classes.add(numbered("C" + std::to_string(i), 0));
  std::int16_t last_number = 0;
  for (const DxfClass& c : classes) {
    EXPECT_GE(c.class_number, 0) << c.dxf_name;
    if (c.class_number != 0) last_number = c.class_number;
  }
  EXPECT_EQ(last_number, 32767);
  EXPECT_EQ(classes.get("C32267")->class_number, 32767);
  EXPECT_EQ(classes.get("C32268")->class_number, 0);
}

TEST(DxfClassCollection, PushLetsALaterRecordTakeOverTheName) {
  DxfClassCollection classes;
  classes.push(numbered("MESH", 500));
  classes.push(numbered("mesh", 501));
  EXPECT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes.get("Mesh")->class_number, 501);
}

TEST(DxfClassCollection, RetainStandardClassesRenumbers) {
  DxfClassCollection classes;
  for (const char* n : {"MESH", "ACAD_EVALUATION_GRAPH", "XRECORD"}) classes.add(numbered(n, 0));
  classes.retain_standard_classes();
  EXPECT_EQ(listing(classes), (std::vector<std::pair<std::string, std::int16_t>>{{"MESH", 500}, {"XRECORD", 501}}));
  EXPECT_TRUE(classes.contains("xrecord"));
  EXPECT_FALSE(classes.contains("ACAD_EVALUATION_GRAPH"));
  EXPECT_EQ(standard_class_names().size(), 38u);
}

TEST(DxfClassCollection, CloneClassByNameAnswersOnce) {
  DxfClassCollection classes;
  classes.add(new_entity_class("IMAGE", "AcDbRasterImage"));
  std::unordered_set<std::string> seen;
  const auto first = clone_class_by_name(seen, classes, "image");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->class_name, "AcDbRasterImage");
  EXPECT_FALSE(clone_class_by_name(seen, classes, "IMAGE").has_value());
  EXPECT_FALSE(clone_class_by_name(seen, classes, "MISSING").has_value());
}

TEST(DxfClassCollection, PrepareForDwgKeepsStandardAndUsedClasses) {
  CadDocument doc = document_at(49);
  doc.classes.add(new_entity_class("IMAGE", "AcDbRasterImage"));
  doc.classes.add(new_object_class("ACAD_EVALUATION_GRAPH", "AcDbEvalGraph"));
  doc.classes.add(new_object_class("SUN", "AcDbSun"));
  doc.classes.add(new_object_class("FIELD", "AcDbField"));
  doc.classes.add(new_object_class("FIELDLIST", "AcDbFieldList"));
  doc.classes.add(new_object_class("XRECORD", "AcDbXrecord"));
  doc.classes.add(new_entity_class("HELIX", "AcDbHelix"));
  add(doc, RasterImage{});
  add(doc, RasterImage{});
  BlockBegin begin;  // block markers do not count
  add(doc, begin);
  StubObject sun;
  sun.common.handle = 900;
  sun.kind = 8;
  doc.objects.emplace(900, sun);

  CadDocument older = doc;
  older.version = CadVersion::AC1015;
  prepare_classes_for_dwg(older);
  EXPECT_EQ(listing(older.classes), (std::vector<std::pair<std::string, std::int16_t>>{
                                        {"IMAGE", 500}, {"XRECORD", 501}, {"SUN", 502}}));

  doc.version = CadVersion::AC1018;
  prepare_classes_for_dwg(doc);
  EXPECT_EQ(listing(doc.classes),
            (std::vector<std::pair<std::string, std::int16_t>>{
                {"IMAGE", 500}, {"XRECORD", 501}, {"SUN", 502}, {"FIELD", 503}, {"FIELDLIST", 504}}));
}
