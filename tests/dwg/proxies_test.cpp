// Proxy records renumbered to the places of their classes before the DXF is written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "dravelin/src/conversion/application_proxies.hpp"

namespace dravelin {
namespace {

DxfClass object_class(std::string name, std::int16_t number) {
  DxfClass c = new_object_class(name, "AcDb" + name);
  c.class_number = number;
  return c;
}

void add_proxy(CadDocument& doc, Handle handle, std::optional<std::int32_t> class_id) {
  ProxyObject p;
  p.common.handle = handle;
  p.application_class_id = class_id;
  doc.objects.insert_or_assign(handle, ObjectType(std::move(p)));
}

std::optional<std::int32_t> class_of(const CadDocument& doc, Handle handle) {
  const auto it = doc.objects.find(handle);
  if (it == doc.objects.end()) return -1;  // gone
  return it->second.get_if<ProxyObject>()->application_class_id;
}

TEST(ApplicationProxies, ProxyObjectsTakeTheirClassPlace) {
  CadDocument doc;
  doc.classes = DxfClassCollection{};  // a new document lists the standard classes
  doc.classes.push(object_class("FIRST", 510));
  doc.classes.push(object_class("SECOND", 520));
  doc.classes.push(object_class("THIRD", 600));
  doc.classes.push(object_class("TWIN_A", 700));
  doc.classes.push(object_class("TWIN_B", 700));
  add_proxy(doc, 0x2A, 600);
  add_proxy(doc, 0x2B, 510);
  add_proxy(doc, 0x2C, 700);
  add_proxy(doc, 0x2D, 999);
  add_proxy(doc, 0x2E, std::nullopt);
  const auto notes = prepare_application_proxies(doc);
  EXPECT_EQ(class_of(doc, 0x2A), 502);
  EXPECT_EQ(class_of(doc, 0x2B), 500);
  EXPECT_EQ(class_of(doc, 0x2C), -1);
  EXPECT_EQ(class_of(doc, 0x2D), -1);
  EXPECT_EQ(class_of(doc, 0x2E), std::nullopt);  // names no class: kept as read
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], "DWG: partial read; application proxy records left out (entities: 0, objects: 2)");
  const std::vector<std::string> rest(notes.begin() + 1, notes.end());
  EXPECT_THAT(rest, testing::UnorderedElementsAre(
                        "DWG: proxy object 0x2C left out: proxy names missing or ambiguous application class 700",
                        "DWG: proxy object 0x2D left out: proxy names missing or ambiguous application class 999"));
}

TEST(ApplicationProxies, OldOrUnknownReleasesAreLeftAlone) {
  for (CadVersion v : {CadVersion::AC1009, CadVersion::UNKNOWN}) {
    CadDocument doc;
    doc.version = CadVersion::AC1032;
    doc.output_version = v;
    add_proxy(doc, 0x2A, 999);
    EXPECT_TRUE(prepare_application_proxies(doc).empty());
    EXPECT_EQ(class_of(doc, 0x2A), 999);
  }
}

TEST(ApplicationProxies, TenLeftOutGiveSixNotesAndASummary) {
  CadDocument doc;
  for (Handle h = 0x100; h < 0x10A; ++h) add_proxy(doc, h, 4242);
  const auto notes = prepare_application_proxies(doc);
  ASSERT_EQ(notes.size(), 7u);
  EXPECT_EQ(notes[0], "DWG: partial read; application proxy records left out (entities: 0, objects: 10)");
  for (Handle h = 0x100; h < 0x10A; ++h) EXPECT_FALSE(doc.objects.contains(h));
}

TEST(ApplicationProxies, ClassNumbersAndMaps) {
  EXPECT_EQ(application_class_number(0), 500);
  EXPECT_EQ(application_class_number(32'267), 32'767);
  EXPECT_FALSE(application_class_number(32'268));

  DxfClassCollection classes;
  for (int i = 0; i < 32'269; ++i) classes.push(object_class("C" + std::to_string(i), static_cast<std::int16_t>(i % 30000)));
  const ClassMaps maps = build_class_maps(classes);
  // Numbers 0 to 2,268 were given twice; 29,999 once, at place 29,999.
  EXPECT_FALSE(maps.by_number.at(5).unique);
  EXPECT_TRUE(maps.by_number.at(29'999).unique);
  EXPECT_EQ(maps.by_number.at(29'999).new_number, 29'999 + 500);
  // The class at place 32,268 has no number of its own.
  EXPECT_FALSE(maps.by_key.at(ClassKey{"C32268", "AcDbC32268", false}).unique);
  EXPECT_TRUE(maps.by_key.at(ClassKey{"C32267", "AcDbC32267", false}).unique);
  EXPECT_FALSE(maps.by_key.contains(ClassKey{"C1", "AcDbC1", true}));  // the entity flag is part of the key
}

TEST(ApplicationProxies, LeftOutNotesAreCapped) {
  std::vector<std::string> notes;
  note_left_out_proxy(notes, "entity", 0xABC, std::string(300, 'm'));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "DWG: proxy entity 0xABC left out: " + std::string(256, 'm'));
  for (int i = 0; i < 10; ++i) note_left_out_proxy(notes, "object", 1, "x");
  EXPECT_EQ(notes.size(), 6u);
}

}  // namespace
}  // namespace dravelin
