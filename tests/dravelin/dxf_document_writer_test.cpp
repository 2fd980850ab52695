// The codec's DXF document writer: requests it refuses, releases and encodings, the sections in
// order, the handle seed, size limits, the left-out note and files ezdxf reads and audits clean.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/writer_preparation.hpp"
#include "dravelin/src/io/dxf/writer/document_writer.hpp"
#include "test_files.hpp"

using namespace dravelin;

namespace {

using Group = std::pair<int, std::string>;

std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The groups of a text DXF file.
std::vector<Group> groups_of(const std::string& text) {
  std::vector<Group> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto code_end = text.find("\r\n", at);
    const auto value_end = text.find("\r\n", code_end + 2);
    if (code_end == std::string::npos || value_end == std::string::npos) break;
    out.emplace_back(std::stoi(text.substr(at, code_end - at)), text.substr(code_end + 2, value_end - code_end - 2));
    at = value_end + 2;
  }
  return out;
}

// The value groups of a header variable; empty when it is not written.
std::vector<Group> header_variable(const std::vector<Group>& groups, std::string_view name) {
  std::vector<Group> out;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first == 9 && groups[i].second == name) {
      for (std::size_t k = i + 1; k < groups.size() && groups[k].first != 9 && groups[k].first != 0; ++k) {
        out.push_back(groups[k]);
      }
      break;
    }
  }
  return out;
}

std::string header_value(const std::vector<Group>& groups, std::string_view name) {
  const auto v = header_variable(groups, name);
  return v.empty() ? std::string("<absent>") : v.front().second;
}

std::string write_text(const CadDocument& doc, std::uint8_t version = 255) {
  auto written = write_dxf_to_bytes({doc, version, false});
  EXPECT_TRUE(written) << (written ? "" : written.error().text());
  return written ? as_text(written->bytes) : std::string();
}

// Names of the records of one table, in order.
std::vector<std::string> table_names(const std::vector<Group>& groups, std::string_view table) {
  std::vector<std::string> names;
  bool inside = false;
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i] == Group{0, "TABLE"} && groups[i + 1] == Group{2, std::string(table)}) {
      inside = true;
      ++i;
      continue;
    }
    if (inside && groups[i] == Group{0, "ENDTAB"}) break;
    if (inside && groups[i].first == 0) {
      for (std::size_t k = i + 1; k < groups.size() && groups[k].first != 0; ++k) {
        if (groups[k].first == 2) {
          names.push_back(groups[k].second);
          break;
        }
      }
    }
  }
  return names;
}

// A document with something in every table.
CadDocument rich_document() {
  CadDocument doc;
  doc.header.CLAYER = "Walls";
  doc.header.TEXTSIZE = 3.5;
  doc.header.INSUNITS = 4;
  doc.header.DIMASZ = 2.5;
  doc.header.EXTMIN = {0, 0, 0};
  doc.header.EXTMAX = {100, 50, 0};
  LayerRecord walls("Walls");
  walls.color = CadColor::rgb(255, 128, 0);
  walls.line_type = "Dashed";
  walls.description = "Outer walls";
  walls.transparency = Transparency::level(128);
  walls.handle = 0x200;
  (void)doc.layers.add(walls);
  LayerRecord hidden("Hidden");
  hidden.color = CadColor::index(5);
  hidden.off = true;
  hidden.frozen = true;
  hidden.locked = true;
  hidden.handle = 0x201;
  (void)doc.layers.add(hidden);
  LineTypeRecord dashed("Dashed", "Dashed __ __");
  dashed.pattern_length = 0.75;
  LineTypeElement dash;
  dash.length = 0.5;
  LineTypeElement gap;
  gap.length = -0.25;
  dashed.elements = {dash, gap};
  dashed.handle = 0x202;
  (void)doc.line_types.add(dashed);
  LineTypeRecord with_text("Gas", "Gas line");
  LineTypeElement text;
  text.kind = LineTypeElement::Text{"GAS"};
  text.length = 0.0;
  text.scale = 0.1;
  text.offset_y = -0.05;
  with_text.elements = {dash, text, gap};
  with_text.pattern_length = 0.75;
  with_text.handle = 0x203;
  (void)doc.line_types.add(with_text);
  TextStyleRecord arial("Notes");
  arial.font_file = "arial.ttf";
  arial.true_type_family = "  Arial ";
  arial.oblique_angle = 0.2617993877991494;
  arial.handle = 0x204;
  (void)doc.text_styles.add(arial);
  DimStyleRecord iso("ISO-25");
  iso.DIMASZ = 2.5;
  iso.DIMTXT = 2.5;
  iso.DIMJOGANG = 0.5;
  iso.handle = 0x205;
  (void)doc.dim_styles.add(iso);
  AppIdRecord app("MyApp");
  app.handle = 0x206;
  (void)doc.app_ids.add(app);
  ViewRecord view("Front");
  view.handle = 0x207;
  view.ambient_color = CadColor::rgb(255, 128, 0);
  (void)doc.views.add(view);
  UcsRecord ucs("Tilted");
  ucs.handle = 0x208;
  (void)doc.ucss.add(ucs);
  BlockRecord door("Door");
  door.handle = 0x209;
  door.block_entity_handle = 0x20A;
  door.end_block_entity_handle = 0x20B;
  door.preview = Bytes(300, 0x5A);
  door.insert_units = 4;
  (void)doc.block_records.add(door);
  doc.record_extended_data[0x209] = {{"MyApp", {ExtendedDataValue::text("kept"), ExtendedDataValue::int16(7)}}};
  doc.next_handle_seed();
  return doc;
}

TEST(DxfDocumentWriter, RefusesWhatItCannotWrite) {
  CadDocument doc;
  DxfBufferSink sink;
  auto r = write_dxf_document({doc, 1, true}, sink);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "Unsupported CAD version: \"binary DXF R12 (AC1009); write R12 as ASCII DXF\"");
  r = write_dxf_document({doc, 1, false}, sink);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "Not implemented: release-12 DXF is not available in this build");
  r = write_dxf_document({doc, 0, false}, sink);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), CodecError(codec_error::UnsupportedVersion{"UNKNOWN"}));
  EXPECT_TRUE(sink.bytes().empty());

  // The unknown release in binary form becomes AC1024, as every binary request below AC1021.
  auto binary = write_dxf_to_bytes({doc, 0, true});
  ASSERT_TRUE(binary) << binary.error().text();
  EXPECT_EQ(binary->report.version, CadVersion::AC1024);

  for (const char* name : {"AcDbAssoc2dConstraintGroup", "ASSOC2DCONSTRAINTGROUP", "assoc2dconstraintgroup"}) {
    CadDocument with_group;
    UndecodedObject u;
    u.common.handle = 0x1F;
    u.type_name = name;
    with_group.objects.insert_or_assign(0x1F, ObjectType(u));
    u.common.handle = 0x40;
    with_group.objects.insert_or_assign(0x40, ObjectType(u));
    for (const std::uint8_t version : {255, 4, 9}) {
      DxfBufferSink out;
      const auto refused = write_dxf_document({with_group, version, false}, out);
      ASSERT_FALSE(refused) << name;
      EXPECT_EQ(refused.error().text(), std::string("Not implemented: Cannot export undecoded constraint group ") + name +
                                            " at handle 0x1F to DXF; save as the source DWG version to preserve its payload");
      EXPECT_TRUE(out.bytes().empty());
    }
  }
  // Undecoded objects of other classes are left out, not refused.
  CadDocument other;
  UndecodedObject u;
  u.common.handle = 0x1F;
  u.type_name = "AcDbAssocNetwork";
  other.objects.insert_or_assign(0x1F, ObjectType(u));
  EXPECT_TRUE(write_dxf_to_bytes({other, 255, false}));
}

TEST(DxfDocumentWriter, ReleasesOfTheFileAndItsSections) {
  CadDocument doc;
  const struct {
    std::uint8_t version;
    bool binary;
    CadVersion written;
  } cases[] = {
      {2, false, CadVersion::AC1012}, {3, false, CadVersion::AC1014}, {4, false, CadVersion::AC1015},
      {5, false, CadVersion::AC1018}, {9, false, CadVersion::AC1032}, {4, true, CadVersion::AC1024},
      {6, true, CadVersion::AC1021},  {255, false, CadVersion::AC1032},
  };
  for (const auto& c : cases) {
    const auto written = write_dxf_to_bytes({doc, c.version, c.binary});
    ASSERT_TRUE(written) << int(c.version);
    EXPECT_EQ(written->report.version, c.written) << int(c.version);
    const std::string bytes = as_text(written->bytes);
    if (c.binary) {
      EXPECT_EQ(bytes.substr(0, 22), std::string("AutoCAD Binary DXF\r\n\x1a\0", 22));
      EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\0\0EOF\0", 6));
      EXPECT_NE(bytes.find(std::string(version_name(c.written)) + '\0'), std::string::npos);
      continue;
    }
    EXPECT_TRUE(bytes.ends_with("  0\r\nEOF\r\n"));
    const auto groups = groups_of(bytes);
    EXPECT_EQ(header_value(groups, "$ACADVER"), version_name(c.written));
    std::vector<std::string> sections;
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
      if (groups[i] == Group{0, "SECTION"}) sections.push_back(groups[i + 1].second);
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
    EXPECT_EQ(table_names(groups, "BLOCK_RECORD"), (std::vector<std::string>{"*Model_Space", "*Paper_Space"}));
    // Every line ends CR LF: no bare LF anywhere.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  // A document of release 12 given as its own release is written as AC1012.
  const CadDocument r12 = CadDocument::with_version(CadVersion::AC1009);
  EXPECT_EQ(header_value(groups_of(write_text(r12)), "$ACADVER"), "AC1012");
}

TEST(DxfDocumentWriter, TextIsWrittenInTheDrawingsCodePageBeforeAC1021) {
  const struct {
    const char* code_page;
    std::uint8_t version;
    const char* omega;  // how "Ω" comes out
  } cases[] = {
      {"ANSI_1252", 5, "\\U+03A9"}, {"", 5, "\\U+03A9"}, {"nonsense", 5, "\\U+03A9"},
      {"UTF-8", 5, "\xCE\xA9"},     {"ANSI_1253", 5, "\xD9"}, {"ANSI_1252", 6, "\xCE\xA9"},
  };
  for (const auto& c : cases) {
    CadDocument doc;
    doc.header.DWGCODEPAGE = c.code_page;
    doc.header.CLAYER = "\xCE\xA9";
    const auto groups = groups_of(write_text(doc, c.version));
    EXPECT_EQ(header_value(groups, "$CLAYER"), c.omega) << c.code_page << " " << int(c.version);
    EXPECT_EQ(header_value(groups, "$DWGCODEPAGE"), c.code_page);
  }
}

TEST(DxfDocumentWriter, HandleSeedIsAboveEveryHandleWrittenOrGiven) {
  CadDocument doc;
  LayerRecord no_handle("NoHandle");
  (void)doc.layers.add(no_handle);
  Polyline3D poly;
  poly.common.handle = 0x300;
  poly.vertices.resize(3);
  poly.vertices[1].handle = 0x305;
  ASSERT_TRUE(doc.add_entity(poly));

  // The caller's document keeps its handle of 0; the copy written has the layer numbered.
  CadDocument prepared = doc;
  assign_missing_table_handles(prepared);
  const Handle f = first_free_handle(prepared);
  const auto n = count_handles_to_allocate(prepared, CadVersion::AC1032);
  EXPECT_EQ(n, 3u);  // two vertices without handles and the SEQEND
  EXPECT_GT(f, 0x305u);

  const auto groups = groups_of(write_text(doc));
  EXPECT_EQ(header_variable(groups, "$HANDSEED"), (std::vector<Group>{{5, hex_form(f + n + 1).substr(2)}}));
  EXPECT_EQ(doc.layers.get("NoHandle")->handle, 0u);
  // Every handle written lies below the seed.
  const Handle seed = f + n + 1;
  const auto after_header = std::find(groups.begin(), groups.end(), Group{2, "CLASSES"});
  for (const auto& [code, value] : std::ranges::subrange(after_header, groups.end())) {
    if (code == 5 || code == 105 || code == 330 || code == 350 || code == 360) {
      EXPECT_LT(std::stoull(value, nullptr, 16), seed) << code << " " << value;
    }
  }
  // Two runs give the same bytes.
  EXPECT_EQ(write_text(doc), write_text(doc));
}

TEST(DxfDocumentWriter, ASinkFullInsideEntitiesEndsTheWrite) {
  CadDocument doc;
  const std::string full = write_text(doc);
  const auto at = full.find("ENTITIES\r\n");
  ASSERT_NE(at, std::string::npos);
  DxfSizeLimitedSink sink(at + 12);
  const auto r = write_dxf_document({doc, 255, false}, sink);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "IO error: DXF size limit reached");
  const std::string got = as_text(sink.bytes());
  EXPECT_TRUE(full.starts_with(got));
  EXPECT_EQ(got.find("OBJECTS"), std::string::npos);
  EXPECT_EQ(got.find("EOF"), std::string::npos);
  // The in-memory form gives no bytes on failure, and binary refusals come through the same way.
  DxfSizeLimitedSink tiny(10);
  const auto b = write_dxf_document({doc, 9, true}, tiny);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().text(), "IO error: DXF size limit reached");
}

TEST(DxfDocumentWriter, HeaderSettingsAndTheirRules) {
  const struct {
    std::int16_t stored;
    const char* written;
  } weights[] = {{106, "   106"}, {107, "    -1"}, {211, "   211"}, {212, "    -1"}, {-3, "    -3"}, {-4, "    -1"}};
  for (const auto& c : weights) {
    CadDocument doc;
    doc.header.CELWEIGHT = c.stored;
    EXPECT_EQ(header_value(groups_of(write_text(doc)), "$CELWEIGHT"), c.written) << c.stored;
  }

  CadDocument doc;
  doc.header.SKPOLY = 7;
  doc.header.ANGBASE = std::numbers::pi / 2;
  doc.header.CTABLESTYLE = "STANDARD";
  doc.header.CMLEADERSTYLE = "Standard2";
  doc.header.DIMJOGANG = 2.0;
  doc.header.SHOWHIST = -1;
  doc.header.THREEDDWFPREC = 6.5;
  doc.header.PSOLWIDTH = -2.0;
  doc.header.TDCREATE = 100.5;
  doc.header.CECOLOR = CadColor::rgb(255, 255, 255);
  doc.summary_info.title = "Plan";
  doc.summary_info.custom_properties = {{"Client", ""}, {"", "dropped"}};
  const auto g = groups_of(write_text(doc));
  EXPECT_EQ(header_variable(g, "$ACADMAINTVER"), (std::vector<Group>{{90, "   377"}}));
  EXPECT_EQ(header_value(g, "$SKPOLY"), "     2");
  EXPECT_EQ(header_value(g, "$ANGBASE"), "90.0");
  EXPECT_EQ(header_value(g, "$CTABLESTYLE"), "<absent>");
  EXPECT_EQ(header_value(g, "$CMLEADERSTYLE"), "Standard2");
  EXPECT_EQ(header_value(g, "$DIMJOGANG"), "1.5707963267948966");
  EXPECT_EQ(header_value(g, "$SHOWHIST"), "0");
  EXPECT_EQ(header_value(g, "$3DDWFPREC"), "6.0");
  EXPECT_EQ(header_value(g, "$PSOLWIDTH"), "0.25");
  EXPECT_EQ(header_value(g, "$TDUCREATE"), "100.5");
  EXPECT_EQ(header_value(g, "$CECOLOR"), "     7");
  EXPECT_EQ(header_value(g, "$TITLE"), "Plan");
  EXPECT_EQ(header_value(g, "$LASTSAVEDBY"), "");
  EXPECT_EQ(header_variable(g, "$CUSTOMPROPERTYTAG"), (std::vector<Group>{{1, "Client"}}));
  EXPECT_EQ(header_variable(g, "$CUSTOMPROPERTY"), (std::vector<Group>{{1, ""}}));
  EXPECT_EQ(header_value(g, "$UNITMODE"), "<absent>");
  EXPECT_EQ(header_variable(g, "$LIMMAX").size(), 2u);
  EXPECT_EQ(header_variable(g, "$EXTMAX").size(), 3u);

  // Release gates.
  const auto old = groups_of(write_text(doc, 3));
  EXPECT_EQ(header_value(old, "$ACADMAINTVER"), "<absent>");
  EXPECT_EQ(header_value(old, "$TITLE"), "<absent>");
  EXPECT_EQ(header_value(old, "$XCLIPFRAME"), "<absent>");
  EXPECT_EQ(header_value(old, "$TDUCREATE"), "<absent>");
  const auto r2004 = groups_of(write_text(doc, 5));
  EXPECT_EQ(header_variable(r2004, "$ACADMAINTVER"), (std::vector<Group>{{70, "     0"}}));
  EXPECT_EQ(header_value(r2004, "$DIMFXL"), "<absent>");
  EXPECT_EQ(header_value(r2004, "$DWFFRAME"), "<absent>");
  EXPECT_EQ(header_value(r2004, "$XCLIPFRAME"), "2");
  // The variables come in one fixed order: $ACADVER, $ACADMAINTVER, $DWGCODEPAGE, ... $UCSYDIR.
  std::vector<std::string> names;
  for (const auto& [code, value] : r2004) {
    if (code == 9) names.push_back(value);
  }
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "$ACADVER");
  EXPECT_EQ(names[2], "$DWGCODEPAGE");
  EXPECT_EQ(names.back(), "$UCSYDIR");
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(DxfDocumentWriter, TablesComeInOrderWithTheirRecords) {
  const CadDocument doc = rich_document();
  const auto g = groups_of(write_text(doc));
  std::vector<std::string> tables;
  for (std::size_t i = 0; i + 1 < g.size(); ++i) {
    if (g[i] == Group{0, "TABLE"}) tables.push_back(g[i + 1].second);
  }
  EXPECT_EQ(tables, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE",
                                              "BLOCK_RECORD"}));
  EXPECT_EQ(table_names(g, "LAYER"), (std::vector<std::string>{"0", "Walls", "Hidden"}));
  EXPECT_EQ(table_names(g, "APPID"),
            (std::vector<std::string>{"ACAD", "AcadAnnotative", "AcCmTransparency", "AcAecLayerStandard", "MyApp"}));
  EXPECT_EQ(table_names(g, "BLOCK_RECORD"), (std::vector<std::string>{"*Model_Space", "*Paper_Space", "Door"}));

  const auto text = write_text(doc);
  // Hidden: off with colour 5, frozen and locked.
  EXPECT_NE(text.find("  2\r\nHidden\r\n 70\r\n     5\r\n 62\r\n    -5\r\n"), std::string::npos);
  // Walls: true colour with its nearest index, transparency and description as extended data.
  EXPECT_NE(text.find("420\r\n16744448\r\n"), std::string::npos);
  EXPECT_NE(text.find("1001\r\nAcCmTransparency\r\n1071\r\n" + std::to_string(0x2000000 + 127) + "\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("1001\r\nAcAecLayerStandard\r\n1000\r\n\r\n1000\r\nOuter walls\r\n"), std::string::npos);
  // The text element of the line type takes the Standard style's handle.
  const Handle standard = doc.text_styles.get("Standard")->handle;
  EXPECT_NE(text.find(" 74\r\n     2\r\n 75\r\n     0\r\n340\r\n" + hex_form(standard).substr(2) + "\r\n"), std::string::npos);
  // The style's family is trimmed; its oblique angle is not rounded.
  EXPECT_NE(text.find("1001\r\nACAD\r\n1000\r\nArial\r\n1071\r\n"), std::string::npos);
  EXPECT_NE(text.find(" 50\r\n14.999999999999998\r\n"), std::string::npos);
  // The dimension style's jog angle in degrees.
  EXPECT_NE(text.find(" 50\r\n28.64788975654116\r\n"), std::string::npos);
  // The preview in three 310 groups; at AC1018 the units travel as DesignCenter data.
  std::size_t previews = 0;
  for (const auto& [code, value] : g) previews += code == 310;
  EXPECT_EQ(previews, 3u);
  const auto r2004 = write_text(doc, 5);
  EXPECT_NE(r2004.find("1001\r\nMyApp\r\n1000\r\nkept\r\n1070\r\n     7\r\n1001\r\nACAD\r\n1000\r\nDesignCenter Data\r\n1002\r\n{\r\n"
                       "1070\r\n     1\r\n1070\r\n     4\r\n1002\r\n}\r\n"),
            std::string::npos);
}

TEST(DxfDocumentWriter, WhatThisBuildCannotWriteIsNamedInOneNote) {
  CadDocument doc;
  ASSERT_TRUE(doc.add_entity_to_space(LeaderEntity{}));
  ASSERT_TRUE(doc.add_entity_to_space(LeaderEntity{}));
  ASSERT_TRUE(doc.add_entity_to_space(MLineEntity{}));
  UnknownEntity unknown;
  unknown.name = "ACAD_PROXY_ENTITY";
  ASSERT_TRUE(doc.add_entity_to_space(unknown));
  ExtendedEntity camera;
  camera.dxf_name = "CAMERA";
  ASSERT_TRUE(doc.add_entity_to_space(camera));
  const auto written = write_dxf_to_bytes({doc, 255, false});
  ASSERT_TRUE(written);
  ASSERT_EQ(written->report.notes.size(), 1u);
  const std::string& note = written->report.notes[0];
  EXPECT_TRUE(note.starts_with("DWG: ")) << note;
  EXPECT_NE(note.find("LEADER \xC3\x97 2"), std::string::npos) << note;
  EXPECT_NE(note.find("MLINE \xC3\x97 1"), std::string::npos) << note;
  EXPECT_EQ(written->report.left_out.counts.at("ACAD_PROXY_ENTITY"), 1u);
  EXPECT_EQ(written->report.left_out.counts.at("CAMERA"), 1u);
  EXPECT_NE(note.find("TABLESTYLE \xC3\x97 1"), std::string::npos) << note;
  // What is left out is not referred to: no layout handle and no dictionary entry names one.
  const auto g = groups_of(as_text(written->bytes));
  std::set<std::string> defined;
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].first != 0) continue;
    for (std::size_t k = i + 1; k < g.size() && g[k].first != 0; ++k) {
      if (g[k].first == 5 || g[k].first == 105) {
        defined.insert(g[k].second);
        break;
      }
    }
  }
  for (const auto& [code, value] : g) {
    if ((code == 340 || code == 350 || code == 360 || code == 330 || code == 390) && value != "0") {
      EXPECT_TRUE(defined.contains(value)) << code << " " << value;
    }
  }
  // A default document written as it is leaves out only its objects without a writer.
  const auto plain = write_dxf_to_bytes({CadDocument(), 255, false});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->report.left_out.counts.count("LEADER"), 0u);
}

TEST(DxfDocumentWriter, ObjectsGoWithTheOwnersTheFileLeavesOut) {
  CadDocument doc;
  const auto line = doc.add_entity_to_space(LeaderEntity{});
  ASSERT_TRUE(line);
  const Handle root = doc.header.named_objects_dictionary_handle;
  // An entity's extension dictionary, a dictionary inside it, and one whose owner is nowhere.
  doc.objects.insert_or_assign(0x700, ObjectType(new_dictionary(0x700, *line)));
  doc.objects.insert_or_assign(0x701, ObjectType(new_dictionary(0x701, 0x700)));
  doc.objects.insert_or_assign(0x702, ObjectType(new_dictionary(0x702, 0x7777)));
  doc.next_handle_seed();
  const auto groups = groups_of(write_text(doc));
  const auto record_of = [&](std::string_view handle) {
    std::vector<Group> rec;
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
      if (groups[i] == Group{0, "DICTIONARY"} && groups[i + 1] == Group{5, std::string(handle)}) {
        for (std::size_t k = i; k < groups.size() && (k == i || groups[k].first != 0); ++k) rec.push_back(groups[k]);
      }
    }
    return rec;
  };
  EXPECT_TRUE(record_of("700").empty());
  EXPECT_TRUE(record_of("701").empty());
  const auto kept = record_of("702");
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(std::ranges::find(kept, Group{330, hex_form(root).substr(2)}), kept.end());
}

TEST(DxfDocumentWriter, EzdxfReadsAndAuditsEveryReleaseCleanly) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const ovik_test::TempFolder dir;
  const CadDocument doc = rich_document();
  std::string files;
  for (const std::uint8_t version : {2, 3, 4, 5, 6, 7, 8, 9}) {
    for (const bool binary : {false, true}) {
      if (binary && version < 6) continue;
      const auto written = write_dxf_to_bytes({doc, version, binary});
      ASSERT_TRUE(written) << int(version) << " " << written.error().text();
      const auto path = dir.path() / (std::to_string(version) + (binary ? "b" : "t") + ".dxf");
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(written->bytes.data()),
                                                  static_cast<std::streamsize>(written->bytes.size()));
      files += " '" + path.string() + "'";
    }
  }
  const auto script = dir.path() / "check.py";
  std::ofstream(script) << R"(import sys, ezdxf
bad = 0
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    audit = doc.audit()
    layers = {l.dxf.name: (l.color, l.is_off(), l.is_frozen(), l.is_locked(), l.dxf.linetype) for l in doc.layers}
    ok = (not audit.has_errors and layers.get('Hidden') == (5, True, True, True, 'Continuous')
          and layers.get('Walls', (0,))[4] == 'Dashed' and 'Dashed' in doc.linetypes and 'Gas' in doc.linetypes
          and 'Notes' in doc.styles and 'ISO-25' in doc.dimstyles and 'MyApp' in doc.appids
          and 'Door' in doc.blocks and doc.header['$CLAYER'] == 'Walls' and doc.header['$TEXTSIZE'] == 3.5
          and doc.header['$INSUNITS'] == 4)
    if not ok:
        bad += 1
        print(f, [str(e.message) for e in audit.errors], layers)
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + files + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

}  // namespace
