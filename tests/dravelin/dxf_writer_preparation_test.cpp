// What the DXF writer prepares before the first section: the records every file needs, the
// active viewport's elevation, the first free handle and the handles it may have to give.

#include <gtest/gtest.h>

#include <string>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/writer_preparation.hpp"
#include "dravelin/src/io/dxf/writer/document_writer.hpp"

using namespace dravelin;

namespace writer_preparation_for_dxf_test {

// A document with empty tables and no objects.
CadDocument bare_document() {
  CadDocument doc;
  doc.layers = {};
  doc.line_types = {};
  doc.text_styles = {};
  doc.dim_styles = {};
  doc.app_ids = {};
  doc.views = {};
  doc.vports = {};
  doc.ucss = {};
  doc.vx_table = {};
  doc.block_records = {};
  doc.objects.clear();
  return doc;
}

TEST(DxfWriterPreparation, MissingRecordsAndBlocksAreAddedOnce) {
  CadDocument doc = bare_document();
  ASSERT_TRUE(required_tables_and_blocks_missing(doc));
  ensure_required_tables_and_blocks(doc);
  EXPECT_FALSE(required_tables_and_blocks_missing(doc));
  for (const char* name : {"0"}) EXPECT_NE(doc.layers.get(name), nullptr);
  for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) EXPECT_NE(doc.line_types.get(name), nullptr) << name;
  EXPECT_NE(doc.text_styles.get("Standard"), nullptr);
  EXPECT_NE(doc.dim_styles.get("Standard"), nullptr);
  EXPECT_NE(doc.app_ids.get("ACAD"), nullptr);
  EXPECT_NE(doc.vports.get("*Active"), nullptr);
  for (const char* name : {"*Model_Space", "*Paper_Space"}) {
    const BlockRecord* b = doc.block_records.get(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_NE(b->handle, 0u);
    EXPECT_NE(b->block_entity_handle, 0u);
    EXPECT_NE(b->end_block_entity_handle, 0u);
  }
  EXPECT_NE(doc.layers.handle, 0u);
  EXPECT_EQ(doc.objects.size(), 1u);  // the root dictionary
  // A second pass changes nothing.
  const auto before = doc.layers.size() + doc.line_types.size() + doc.objects.size();
  ensure_required_tables_and_blocks(doc);
  EXPECT_EQ(doc.layers.size() + doc.line_types.size() + doc.objects.size(), before);
  // The default document needs nothing.
  EXPECT_FALSE(required_tables_and_blocks_missing(CadDocument()));
}

TEST(DxfWriterPreparation, ABareDocumentIsWrittenWithWhatItLacksAndStaysBare) {
  const CadDocument doc = bare_document();
  const auto written = write_dxf_to_bytes({doc, 9, false});
  ASSERT_TRUE(written) << written.error().text();
  const std::string text(written->bytes.begin(), written->bytes.end());
  EXPECT_NE(text.find("  0\r\nBLOCK_RECORD\r\n"), std::string::npos);
  EXPECT_NE(text.find("  2\r\n*Model_Space\r\n"), std::string::npos);
  EXPECT_NE(text.find("  0\r\nDICTIONARY\r\n"), std::string::npos);
  EXPECT_TRUE(doc.layers.empty());
  EXPECT_TRUE(doc.block_records.empty());
  EXPECT_TRUE(doc.objects.empty());
}

TEST(DxfWriterPreparation, ActiveViewportsTakeTheHeaderElevation) {
  CadDocument doc;
  EXPECT_FALSE(active_vport_needs_header_elevation(doc));
  doc.header.ELEVATION = 2.5;
  VPortRecord other("*ACTIVE");
  other.ucs_elevation = 1.0;
  doc.vports.add_unique(other);
  ASSERT_TRUE(active_vport_needs_header_elevation(doc));
  fill_active_vport_from_header(doc);
  std::vector<double> elevations;
  for (const VPortRecord& v : doc.vports.records()) elevations.push_back(v.ucs_elevation);
  EXPECT_EQ(elevations, (std::vector<double>{2.5, 1.0}));
  EXPECT_FALSE(active_vport_needs_header_elevation(doc));
}

TEST(DxfWriterPreparation, FirstFreeHandleCountsEveryHandleInUse) {
  const struct {
    const char* what;
    EntityType entity;
    Handle expected_above;
  } cases[] = {
      {"attribute", [] {
         Insert insert;
         insert.common.handle = 0x100;
         Attribute a;
         a.common.handle = 0x900;
         insert.attributes.push_back(a);
         return EntityType(insert);
       }(), 0x900},
      {"seqend", [] {
         Insert insert;
         insert.common.handle = 0x100;
         insert.seqend_handle = 0x950;
         return EntityType(insert);
       }(), 0x950},
      {"3D vertex", [] {
         Polyline3D p;
         p.common.handle = 0x100;
         p.vertices.resize(1);
         p.vertices[0].handle = 0xA00;
         return EntityType(p);
       }(), 0xA00},
      {"polyface face", [] {
         PolyfaceMesh m;
         m.common.handle = 0x100;
         m.faces.resize(1);
         m.faces[0].common.handle = 0xB00;
         return EntityType(m);
       }(), 0xB00},
      {"mesh vertex", [] {
         PolygonMesh m;
         m.common.handle = 0x100;
         m.vertices.resize(1);
         m.vertices[0].common.handle = 0xC00;
         return EntityType(m);
       }(), 0xC00},
  };
  for (const auto& c : cases) {
    CadDocument doc;
    ASSERT_TRUE(doc.add_entity(c.entity)) << c.what;
    EXPECT_EQ(first_free_handle(doc), c.expected_above + 1) << c.what;
  }
  CadDocument top;
  LayerRecord last("Last");
  last.handle = kLastHandle;
  (void)top.layers.add(last);
  EXPECT_EQ(first_free_handle(top), kLastHandle);
}

TEST(DxfWriterPreparation, HandlesToAllocateByKindAndRelease) {
  const auto count = [](EntityType e, CadVersion v) {
    CadDocument doc;
    EXPECT_TRUE(doc.add_entity(std::move(e)));
    return count_handles_to_allocate(doc, v);
  };
  Polyline2D plain;
  plain.vertices.resize(4);
  Polyline2D fitted = plain;
  fitted.flags = 2;
  SimplePolyline3D simple;
  simple.vertices.resize(3);
  Polyline3D p3;
  p3.vertices.resize(3);
  p3.vertices[0].handle = 0x500;
  Insert with_attributes;
  with_attributes.attributes.resize(2);
  with_attributes.attributes[0].common.handle = 0x600;
  Insert without;
  PolyfaceMesh mesh;
  mesh.vertices.resize(3);
  mesh.faces.resize(1);
  PolyfaceMesh closed_mesh = mesh;
  closed_mesh.seqend_handle = 0x700;
  EXPECT_EQ(count(plain, CadVersion::AC1014), 5u);
  EXPECT_EQ(count(plain, CadVersion::AC1015), 0u);
  EXPECT_EQ(count(fitted, CadVersion::AC1032), 5u);
  EXPECT_EQ(count(simple, CadVersion::AC1032), 4u);
  EXPECT_EQ(count(p3, CadVersion::AC1032), 3u);
  EXPECT_EQ(count(with_attributes, CadVersion::AC1032), 2u);
  EXPECT_EQ(count(without, CadVersion::AC1032), 0u);
  EXPECT_EQ(count(mesh, CadVersion::AC1032), 5u);
  EXPECT_EQ(count(closed_mesh, CadVersion::AC1032), 4u);
}

}  // namespace writer_preparation_for_dxf_test
