// HEADER variables, the code page of the older releases, and the records of the TABLES section.
#include <gtest/gtest.h>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/text.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_write/driver.hpp"
#include "io/dxf_write/tables.hpp"
#include "io/save.hpp"
#include "doc/placement.hpp"

using namespace ovik;
using namespace dxfw_test;
using Lines = std::vector<std::string>;

namespace {

// The record of `type` whose group 2 is `name` (the first when name is empty).
Lines named_record(const std::vector<DxfTag>& tags, std::string_view type, std::string_view name) {
  for (std::size_t at = find_group(tags, 0, type); at != SIZE_MAX; at = find_group(tags, 0, type, at + 1)) {
    Lines r = record(tags, type, at);
    if (name.empty() || std::find(r.begin(), r.end(), "2=" + std::string(name)) != r.end()) return r;
  }
  return {};
}

// The groups of a record after its subclass marker `marker`.
Lines after(const Lines& r, std::string_view marker) {
  auto it = std::find(r.begin(), r.end(), "100=" + std::string(marker));
  return it == r.end() ? Lines{} : Lines(it + 1, r.end());
}

doc::LinetypeElement dash(double length) {
  doc::LinetypeElement e;
  e.length = length;
  return e;
}

// "$NAME" followed by its value groups.
Lines header_var(const std::vector<DxfTag>& tags, std::string_view name) {
  const std::size_t at = find_group(tags, 9, name);
  if (at == SIZE_MAX) return {};
  std::size_t end = at + 1;
  while (end < tags.size() && tags[end].code != 9 && tags[end].code != 0) ++end;
  return lines(tags, at + 1, end);
}

}  // namespace

TEST(DxfWriteHeader, VariablesOfTheHeaderMap) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::set_header_var(d.header, "SNAPUNIT", geom::Vec3{0, 1, 0});
  doc::set_header_var(d.header, "GRIDUNIT", geom::Vec3{0, 1, 0});
  doc::set_header_real(d.header, "ANGBASE", 1.5707963267948966);
  doc::set_header_text(d.header, "CECOLOR", " 5 ");
  doc::set_header_text(d.header, "PDSIZE", "abc");
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  EXPECT_EQ(header_var(tags, "$SNAPUNIT"), (Lines{"10=0.5", "20=0.5"}));
  EXPECT_EQ(header_var(tags, "$GRIDUNIT"), (Lines{"10=0.0", "20=1.0"}));
  EXPECT_EQ(header_var(tags, "$ANGBASE"), (Lines{"50=90.0"}));
  EXPECT_EQ(header_var(tags, "$CECOLOR"), (Lines{"62=5"}));
  EXPECT_EQ(header_var(tags, "$PDSIZE"), Lines{});
  EXPECT_EQ(header_var(tags, "$EXTMIN"), Lines{});
  // The current style's dimension variables; DIMUPT at its default only when the header holds it.
  EXPECT_EQ(header_var(tags, "$DIMASZ"), (Lines{"40=0.18"}));
  EXPECT_EQ(header_var(tags, "$DIMDSEP"), (Lines{"70=46"}));
  EXPECT_EQ(header_var(tags, "$DIMJOGANG"), (Lines{"40=0.7853981633974483"}));
  EXPECT_EQ(header_var(tags, "$DIMUPT"), Lines{});
  EXPECT_EQ(header_var(tags, "$DIMJAG"), Lines{});
  doc::set_header_int(d.header, "DIMUPT", 0);
  EXPECT_EQ(header_var(io::save_dxf(d, DxfVersion::AC1032), "$DIMUPT"), (Lines{"70=0"}));
}

TEST(DxfWriteHeader, EmptyHeaderMapWritesOnlyTheFixedVariables) {
  doc::Drawing d = doc::new_drawing();
  const auto tags = io::save_dxf(d, DxfVersion::AC1018);
  Lines names;
  for (const auto& t : tags)
    if (t.code == 9 && !str(t).starts_with("$DIM")) names.push_back(str(t));
  EXPECT_EQ(names, (Lines{"$ACADVER", "$DWGCODEPAGE", "$HANDSEED"}));
}

TEST(DxfWriteHeader, UcsOfTheHeader) {
  doc::Drawing d = doc::new_imperial_drawing();
  d.ucs_list.push_back(doc::NamedUcs{"FRONT", {1, 2, 3}, {1, 0, 0}, {0, 0, 1}});
  doc::set_header_text(d.header, "UCSNAME", "Front");
  doc::set_header_var(d.header, "UCSORG", geom::Vec3{1, 2, 3});
  doc::set_header_var(d.header, "UCSXDIR", geom::Vec3{1, 0, 0});
  doc::set_header_var(d.header, "UCSYDIR", geom::Vec3{0, 0, 1});
  auto tags = io::save_dxf(d, DxfVersion::AC1032);
  EXPECT_EQ(header_var(tags, "$UCSNAME"), (Lines{"2=FRONT"}));
  // The active viewport points at the UCS record.
  const Lines ucs = named_record(tags, "UCS", "FRONT");
  const Lines vport = named_record(tags, "VPORT", "*Active");
  ASSERT_FALSE(ucs.empty());
  EXPECT_TRUE(has(vport, "345=" + ucs[1].substr(2)));

  // Parallel axes: the default axes and no name.
  doc::set_header_var(d.header, "UCSYDIR", geom::Vec3{2, 0, 0});
  tags = io::save_dxf(d, DxfVersion::AC1032);
  EXPECT_EQ(header_var(tags, "$UCSNAME"), (Lines{"2="}));
  EXPECT_EQ(header_var(tags, "$UCSXDIR"), (Lines{"10=1.0", "20=0.0", "30=0.0"}));
  EXPECT_EQ(header_var(tags, "$UCSYDIR"), (Lines{"10=0.0", "20=1.0", "30=0.0"}));
  EXPECT_FALSE(has(named_record(tags, "VPORT", "*Active"), "345=0"));
}

TEST(DxfWriteCodePage, DocumentCodePage) {
  doc::Drawing d = doc::new_imperial_drawing();
  EXPECT_EQ(io::document_code_page(d, DxfVersion::AC1018), "ANSI_1252");
  doc::set_header_text(d.header, "DWGCODEPAGE", "  ANSI_1251 ");
  EXPECT_EQ(io::document_code_page(d, DxfVersion::AC1018), "ANSI_1251");
  EXPECT_EQ(io::document_code_page(d, DxfVersion::AC1021), "ANSI_1252");
  doc::set_header_text(d.header, "DWGCODEPAGE", "ANSI_NOPE");
  EXPECT_EQ(io::document_code_page(d, DxfVersion::AC1015), "ANSI_1252");
  doc::set_header_text(d.header, "DWGCODEPAGE", std::string(33, 'A'));
  EXPECT_EQ(io::document_code_page(d, DxfVersion::AC1015), "ANSI_1252");

  doc::Drawing c = doc::new_imperial_drawing();
  doc::MText m;
  m.contents = "\xD4\x80";  // U+0500 is not Cyrillic for this test
  doc::Block b = doc::new_block("B");
  (void)doc::store_insert(b.entities, make_entity(doc::make_kind(m), 0x9000));
  c.blocks.insert(b);
  EXPECT_EQ(io::document_code_page(c, DxfVersion::AC1015), "ANSI_1252");
  m.contents = "\xD0\x96";  // U+0416
  (void)doc::store_insert(c.blocks.block_mut("B")->entities, make_entity(doc::make_kind(m), 0x9001));
  for (DxfVersion v : kAllReleases) EXPECT_EQ(io::document_code_page(c, v), "ANSI_1251");
}

TEST(DxfWriteCodePage, CyrillicIsWrittenInAnsi1251Before2007AndUtf8After) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::Text t;
  t.value = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
  add_to_model(d, doc::make_kind(t));
  d.layers.push_back(doc::new_layer("\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB9"));  // Слой
  const auto old = io::save_dxf_bytes(d, DxfVersion::AC1018, io::DxfFileFormat::Text);
  EXPECT_NE(old.bytes.find("$DWGCODEPAGE\r\n  3\r\nANSI_1251\r\n"), std::string::npos);
  EXPECT_NE(old.bytes.find("\r\n  2\r\n\xD1\xEB\xEE\xE9\r\n"), std::string::npos);
  const auto old_binary = io::save_dxf_bytes(d, DxfVersion::AC1018, io::DxfFileFormat::Binary);
  EXPECT_NE(old_binary.bytes.find(std::string("\xD1\xEB\xEE\xE9\0", 5)), std::string::npos);
  const auto utf8 = io::save_dxf_bytes(d, DxfVersion::AC1021, io::DxfFileFormat::Text);
  EXPECT_NE(utf8.bytes.find("\r\n  2\r\n\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB9\r\n"), std::string::npos);
}

TEST(DxfWriteTables, EmptyTablesAndFixedApplications) {
  doc::Drawing d = doc::new_drawing();
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  for (std::string_view table : {"VIEW", "UCS"}) {
    const std::size_t at = find_group(tags, 2, table);
    ASSERT_NE(at, SIZE_MAX);
    EXPECT_EQ(lines(tags, at + 2, at + 6), (Lines{"330=0", "100=AcDbSymbolTable", "70=0", "0=ENDTAB"}));
  }
  Lines apps;
  for (std::size_t at = find_group(tags, 0, "APPID"); at != SIZE_MAX; at = find_group(tags, 0, "APPID", at + 1))
    apps.push_back(record(tags, "APPID", at)[5]);
  EXPECT_EQ(apps, (Lines{"2=ACAD", "2=OVIK", "2=AcadAnnotative", "2=AcCmTransparency", "2=AcAecLayerStandard"}));
  // DIMSTYLE records carry their handle in group 105.
  EXPECT_EQ(record(tags, "DIMSTYLE", find_group(tags, 100, "AcDbDimStyleTable"))[1].substr(0, 4), "105=");
}

TEST(DxfWriteTables, Viewports) {
  doc::Drawing d = doc::new_drawing();
  auto tags = io::save_dxf(d, DxfVersion::AC1032);
  Lines r = after(named_record(tags, "VPORT", "*Active"), "AcDbViewportTableRecord");
  EXPECT_EQ(Lines(r.begin(), r.begin() + 8), (Lines{"2=*Active", "70=0", "10=0.0", "20=0.0", "11=1.0", "21=1.0", "12=6.0", "22=4.5"}));
  EXPECT_TRUE(has(r, "40=9.0"));
  EXPECT_TRUE(has(r, "41=1.6"));
  EXPECT_TRUE(has(r, "74=3"));

  doc::set_header_view(d.header, 3, 4, 20);
  doc::set_header_int(d.header, "UCSICON", -2);
  doc::ViewportTile tile;
  tile.upperRight = {0.5, 1};
  tile.viewCenter = {1, 1};
  tile.viewHeight = 5;
  tile.aspect = 2;
  d.viewport_configs = {doc::ViewportConfig{"*ACTIVE", {tile, tile, tile}}, doc::ViewportConfig{"Two", {tile, tile}},
                        doc::ViewportConfig{"", {tile}}};
  tags = io::save_dxf(d, DxfVersion::AC1032);
  Lines names;
  for (std::size_t at = find_group(tags, 0, "VPORT"); at != SIZE_MAX; at = find_group(tags, 0, "VPORT", at + 1))
    names.push_back(after(record(tags, "VPORT", at), "AcDbViewportTableRecord").front());
  EXPECT_EQ(names, (Lines{"2=*Active", "2=*Active", "2=*Active", "2=Two", "2=Two"}));
  r = named_record(tags, "VPORT", "*Active");
  EXPECT_TRUE(has(r, "12=3.0") && has(r, "22=4.0") && has(r, "40=20.0") && has(r, "74=0"));
  EXPECT_FALSE(has(named_record(tags, "VPORT", "Two"), "74=3"));
}

// The extents of the model-space contents go into $EXTMIN and $EXTMAX, and a drawing without a
// saved view opens on them; an empty drawing writes no extents and the default view.
TEST(DxfWriteTables, ExtentsAndTheActiveViewFollowTheContents) {
  doc::Drawing d = doc::new_imperial_drawing();
  (void)add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {16, 5, 0}}));
  doc::EntityCommon hidden = doc::entity_common_default();
  hidden.visible = false;
  (void)doc::add_entity(d, doc::SpaceRef::model(), hidden, doc::make_kind(doc::Circle{{100, 100, 0}, 5}));
  auto tags = io::save_dxf(d, DxfVersion::AC1032);
  EXPECT_EQ(header_var(tags, "$EXTMIN"), (Lines{"10=0.0", "20=0.0", "30=0.0"}));
  EXPECT_EQ(header_var(tags, "$EXTMAX"), (Lines{"10=16.0", "20=5.0", "30=0.0"}));
  Lines r = after(named_record(tags, "VPORT", "*Active"), "AcDbViewportTableRecord");
  EXPECT_TRUE(has(r, "12=8.0") && has(r, "22=2.5")) << r[6] << " " << r[7];
  EXPECT_TRUE(has(r, "40=11.000000000000002") || has(r, "40=11.0"));

  const auto empty = io::save_dxf(doc::new_imperial_drawing(), DxfVersion::AC1032);
  EXPECT_EQ(header_var(empty, "$EXTMIN"), Lines{});
  r = after(named_record(empty, "VPORT", "*Active"), "AcDbViewportTableRecord");
  EXPECT_TRUE(has(r, "12=6.0") && has(r, "22=4.5") && has(r, "40=9.0"));
}

TEST(DxfWriteTables, LinetypesCappedForTheDwgConversion) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::Linetype lt{"LONG", "", {}};
  for (int i = 0; i < 300; ++i) lt.pattern.push_back(dash(i % 2 ? -0.25 : 0.5));
  d.linetypes.push_back(lt);
  lt.name = "LONG2";
  d.linetypes.push_back(lt);
  doc::Linetype text{"TEXTED", "", {dash(0.5), dash(-0.25), dash(0.0)}};
  text.pattern[1].shape = std::string("GAS");
  text.pattern[1].absolute = true;
  text.pattern[1].style = "Nowhere";
  d.linetypes.push_back(text);

  const auto plain = io::save_dxf(d, DxfVersion::AC1018);
  EXPECT_TRUE(has(named_record(plain, "LTYPE", "LONG"), "73=300"));
  const io::DxfTagsOutput dwg = io::document_to_dxf_tags(d, 0, 1, false, true);
  EXPECT_TRUE(has(named_record(dwg.tags, "LTYPE", "LONG"), "73=255"));
  EXPECT_EQ(dwg.capped_linetypes, 2u);
  EXPECT_EQ(io::dwg_save_notes(d),
            (Lines{"DWG: 2 linetypes have more than 255 dash elements; only the first 255 of each were saved."}));

  const Lines r = after(named_record(plain, "LTYPE", "TEXTED"), "AcDbLinetypeTableRecord");
  const std::string standard = after(named_record(plain, "STYLE", "Standard"), "AcDbSymbolTableRecord").empty()
                                   ? ""
                                   : named_record(plain, "STYLE", "Standard")[1].substr(2);
  EXPECT_EQ(r, (Lines{"2=TEXTED", "70=0", "3=", "72=65", "73=3", "40=0.75", "49=0.5", "74=0", "49=-0.25", "74=3", "75=0",
                      "340=" + standard, "46=1.0", "50=0.0", "44=0.0", "45=0.0", "9=GAS", "49=0.0", "74=0"}));
}

TEST(DxfWriteTables, Layers) {
  doc::Drawing d = doc::new_drawing();
  doc::Layer off = doc::new_layer("Off");
  off.on = false;
  off.color = colour::Index{3};
  off.transparency = 50;
  off.lineweight = doc::LineweightMm100{250};
  off.description = std::string(300, 'd');
  doc::Layer red = doc::new_layer("Red|X");
  red.color = colour::True{{255, 0, 0}};
  red.plot = false;
  d.layers.records_mut() = {off, red};
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  // Both layers use the plot style "Normal": its placeholder object.
  const Lines normal = record(tags, "ACDBPLACEHOLDER");
  ASSERT_FALSE(normal.empty());
  const std::string plot_style = "390=" + normal[1].substr(2);
  EXPECT_EQ(after(named_record(tags, "LAYER", "Off"), "AcDbLayerTableRecord"),
            (Lines{"2=Off", "70=0", "62=-3", "6=Continuous", "370=211", plot_style, "1001=AcCmTransparency",
                   "1071=33554559", "1001=AcAecLayerStandard", "1000=", "1000=" + std::string(255, 'd')}));
  EXPECT_EQ(after(named_record(tags, "LAYER", "Red|X"), "AcDbLayerTableRecord"),
            (Lines{"2=Red|X", "70=48", "62=1", "420=16711680", "6=Continuous", "290=0", "370=-3", plot_style}));
}

TEST(DxfWriteTables, TextStylesViewsAndDimensionStyles) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::TextStyle s = doc::standard_text_style();
  s.name = "Slanted";
  s.font = "arial.ttf";
  s.oblique = 0.2617993877991494;
  s.annotative = true;
  d.text_styles.push_back(s);
  d.views.push_back(doc::NamedView{"V", {10, 0}, 5, 8, 1.5707963267948966, std::nullopt, std::string("Layout1")});
  doc::DimStyle ds = doc::standard_dim_style();
  ds.name = "Fixed";
  ds.fixedExt = true;
  ds.fixedExtLength = 0.5;
  ds.decimalSeparator = ",";
  ds.dimLineColor = colour::True{{255, 0, 0}};
  d.dim_styles.push_back(ds);

  auto tags = io::save_dxf(d, DxfVersion::AC1015);
  const Lines standard = after(named_record(tags, "STYLE", "Standard"), "AcDbTextStyleTableRecord");
  EXPECT_EQ(standard, (Lines{"2=Standard", "70=0", "40=0.0", "41=1.0", "50=0.0", "71=0", "42=0.2", "3=txt", "4=",
                             "1001=OVIK", "1000=FONT", "1000=Ovik Stroke"}));
  const Lines slanted = after(named_record(tags, "STYLE", "Slanted"), "AcDbTextStyleTableRecord");
  EXPECT_TRUE(has(slanted, "50=14.999999999999998"));
  EXPECT_EQ(Lines(slanted.end() - 6, slanted.end()),
            (Lines{"1001=AcadAnnotative", "1000=AnnotativeData", "1002={", "1070=1", "1070=1", "1002=}"}));

  const Lines view = after(named_record(tags, "VIEW", "V"), "AcDbViewTableRecord");
  EXPECT_EQ(Lines(view.begin(), view.begin() + 5), (Lines{"2=V", "70=1", "40=5.0", "10=6.123233995736766E-16", "20=10.0"}));
  EXPECT_TRUE(has(view, "50=90.0"));
  EXPECT_EQ(Lines(view.end() - 3, view.end()), (Lines{"1001=OVIK", "1000=LAYOUT", "1000=Layout1"}));

  Lines fixed = named_record(tags, "DIMSTYLE", "Fixed");
  EXPECT_FALSE(has(fixed, "49=0.5"));
  EXPECT_TRUE(has(fixed, "278=44"));
  EXPECT_TRUE(has(fixed, "176=1"));
  EXPECT_TRUE(has(fixed, "3="));
  EXPECT_FALSE(has(fixed, "4="));
  auto own = std::find(fixed.begin(), fixed.end(), "1001=OVIK");
  ASSERT_NE(own, fixed.end());
  EXPECT_EQ(Lines(own, fixed.end()),
            (Lines{"1001=OVIK", "1000=DIMVARS", "1002={", "1070=49", "1040=0.5", "1070=290", "1070=1", "1002=}",
                   "1000=TRUECOLORS", "1002={", "1000=dimLineColor", "1071=16711680", "1002=}"}));

  tags = io::save_dxf(d, DxfVersion::AC1018);
  fixed = named_record(tags, "DIMSTYLE", "Fixed");
  EXPECT_TRUE(has(fixed, "49=0.5"));
  EXPECT_TRUE(has(fixed, "290=1"));
  EXPECT_TRUE(has(fixed, "50=0.7853981633974483"));
  EXPECT_FALSE(has(fixed, "1000=DIMVARS"));
  EXPECT_FALSE(has(named_record(io::save_dxf(d, DxfVersion::AC1027), "DIMSTYLE", "Standard"), "69=0"));
}

TEST(DxfWriteTables, BlockRecordsAndArrayPayloadPieces) {
  doc::Drawing d = doc::new_drawing();
  d.layouts.records_mut().clear();
  doc::Block b = doc::new_block("Door");
  b.units = 4;
  b.explodable = false;
  b.description = "a door";
  d.blocks.insert(b);
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  EXPECT_EQ(after(named_record(tags, "BLOCK_RECORD", "Door"), "AcDbBlockTableRecord"),
            (Lines{"2=Door", "340=0", "70=4", "280=0"}));
  const Lines block = named_record(tags, "BLOCK", "Door");
  EXPECT_EQ(after(block, "AcDbBlockBegin"),
            (Lines{"2=Door", "70=0", "10=0.0", "20=0.0", "30=0.0", "3=Door", "1=", "4=a door"}));
  EXPECT_EQ(record(tags, "ENDBLK", find_group(tags, 3, "Door"))[2], "330=" + named_record(tags, "BLOCK_RECORD", "Door")[1].substr(2));

  auto pieces = [](std::string_view text) {
    Lines out;
    for (const auto& t : io::payload_xdata_pieces(text)) out.push_back(str(t));
    return out;
  };
  const auto p241 = pieces(std::string(241, 'a'));
  ASSERT_EQ(p241.size(), 2u);
  EXPECT_EQ(p241[1], "a");
  std::string e35;
  for (int i = 0; i < 35; ++i) e35 += "\xC3\xA9";
  const auto p35 = pieces(e35);
  ASSERT_EQ(p35.size(), 2u);
  EXPECT_EQ(p35[1], "\xC3\xA9");
  EXPECT_EQ(pieces(R"({"a":"x\\y\"z"})"), (Lines{R"({"a":"x\u005cy\"z"})"}));
}

TEST(DxfWriteCodePage, DwgSaveNotes) {
  doc::Drawing d = doc::new_imperial_drawing();
  EXPECT_EQ(io::dwg_save_notes(d), Lines{});
  doc::DimStyle zero = doc::standard_dim_style();
  zero.name = "Zero";
  zero.fixedExt = true;
  zero.fixedExtLength = 0;
  d.dim_styles.push_back(zero);
  EXPECT_EQ(io::dwg_save_notes(d), Lines{});
  for (const char* name : {"A", "B"}) {
    doc::DimStyle s = zero;
    s.name = name;
    s.fixedExtLength = 2;
    d.dim_styles.push_back(s);
  }
  doc::PdfUnderlay u;
  (void)doc::add_entity(d, doc::SpaceRef::paper("Layout2"), doc::entity_common_default(), doc::make_kind(u));
  const Lines notes = io::dwg_save_notes(d);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "DWG: a dimension style's fixed extension line length is not kept by the converter and is saved as 0.");
  EXPECT_TRUE(notes[1].starts_with("DWG: a PDF underlay's exact page size and placement are saved in DXF only"));
}
