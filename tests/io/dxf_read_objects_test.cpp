// The OBJECTS section's collections, layout page setups, extended-data lookups and the early
// record passes.

#include <gtest/gtest.h>

#include "dxf/sections.hpp"
#include "dxf_read_test_util.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/passes.hpp"
#include "io/dxf_read/xdata.hpp"

namespace dxf_read_objects_tests {

using namespace dxf_read_test;
namespace doc = ovik::doc;
namespace io = ovik::io;

std::vector<doc::DxfGroup> as_groups(io::Groups g) {
  std::vector<doc::DxfGroup> out;
  for (const auto& t : g) out.push_back({t.code, io::value_text(t.value)});
  return out;
}

TEST(DxfXdata, LookupsStayInsideTheirApplication) {
  const std::vector<DxfTag> g{T(8, "0"),         T(1001, " ovik "),     T(1000, "A"),   T(1001, "OVIK"), T(1000, "second"),
                              T(1001, "OVIK2"),  T(1000, "other")};
  EXPECT_EQ(as_groups(io::xdata_for_app(g, "OVIK")), (std::vector<doc::DxfGroup>{{1000, "A"}}));
  EXPECT_EQ(as_groups(io::xdata_for_app(g, "ovik2")), (std::vector<doc::DxfGroup>{{1000, "other"}}));
  EXPECT_TRUE(io::xdata_for_app(g, "ACAD").empty());
  const std::vector<DxfTag> empty_own{T(1001, "OVIK"), T(1001, "TESSARON"), T(1000, "old")};
  EXPECT_EQ(as_groups(io::program_xdata(empty_own)), (std::vector<doc::DxfGroup>{{1000, "old"}}));

  const std::vector<DxfTag> nested{T(1000, "ARRAY"), T(1002, "{"), T(1002, "{"), T(1000, "first"), T(1002, "}"),
                                   T(1000, "second"), T(1002, "}"), T(1000, "third")};
  EXPECT_EQ(as_groups(io::xdata_named_group(nested, "array")),
            (std::vector<doc::DxfGroup>{{1002, "{"}, {1000, "first"}, {1002, "}"}, {1000, "second"}}));
  const std::vector<DxfTag> first_only{T(1000, "DSTYLE"), R(1040, 1.0), T(1000, "DSTYLE"), T(1002, "{"), I(1070, 40)};
  EXPECT_TRUE(io::xdata_named_group(first_only, "DSTYLE").empty());
  const std::vector<DxfTag> open{T(1000, "K"), T(1002, "{"), T(1000, "x")};
  EXPECT_EQ(as_groups(io::xdata_named_group(open, "K")), (std::vector<doc::DxfGroup>{{1000, "x"}}));
  EXPECT_EQ(io::array_params_json_text(std::vector<DxfTag>{T(1001, "OVIK"), T(1000, "ARRAY"), T(1002, "{"), T(1000, "{\"a\":"),
                                                           I(1070, 3), T(1000, "1}"), T(1002, "}")}),
            "{\"a\":1}");
}

TEST(DxfObjects, CollectionsOfTheObjectsSection) {
  Dxf d;
  d.add({T(0, "DICTIONARY"), T(5, "c"), T(350, "99"), T(3, "A"), T(3, "B"), T(350, " 1f "), T(3, "C"), T(360, "20"),
         T(0, "DICTIONARY"), T(5, "D"), T(3, "Later"), T(350, "1F"),
         T(0, "XRECORD"), T(5, "2A"), T(1, "one"), T(0, "XRECORD"), T(5, " 2a"), T(3, "x"), T(3, "y"), T(1, "z"),
         T(0, "XRECORD"), T(1, "no handle"),
         T(0, "SCALE"), T(300, "1:2"), R(140, 1), R(141, 2), T(0, "SCALE"), T(300, "1:2"), R(140, 1), R(141, 4),
         T(0, "SCALE"), T(300, "bad"), R(140, 1), R(141, 0), T(0, "Group"), T(5, "7"),
         T(0, "SORTENTSTABLE"), T(330, "x"), T(100, "AcDbSortentsTable"), T(330, "1f"), T(331, "1A"), T(5, "zz"),
         T(0, "SORTENTSTABLE"), T(100, "AcDbSortentsTable"), T(330, "1F"), T(331, "1A"), T(5, "2B"), T(331, "1C"), T(5, "2C"),
         T(0, "WIPEOUTVARIABLES"), I(70, 1), T(0, "WIPEOUTVARIABLES"), I(70, 3)});
  io::DxfObjectIndex index;
  std::vector<io::LayoutObject> layouts;
  io::read_dxf_objects(d.tags, index, layouts);
  EXPECT_EQ(index.dictionary_links, (std::vector<std::pair<std::string, std::string>>{{"C", "1F"}, {"C", "20"}, {"D", "1F"}}));
  EXPECT_EQ(index.entry_names.at("1F"), "Later");
  EXPECT_EQ(index.entry_names.at("20"), "C");
  EXPECT_EQ(index.xrecord_order, (std::vector<std::string>{"2A", ""}));
  EXPECT_EQ(index.xrecords.at("2A").size(), 4u);
  ASSERT_EQ(index.scales.size(), 1u);
  EXPECT_EQ(index.scales[0].drawingUnits, 2.0);
  EXPECT_TRUE(index.groups.empty());
  ASSERT_EQ(index.sort_tables.size(), 1u);
  EXPECT_EQ(index.sort_tables[0].owner, "1F");
  EXPECT_EQ(index.sort_tables[0].sort_handles, (std::map<std::uint64_t, std::uint64_t>{{0x1A, 0x2B}, {0x1C, 0x2C}}));
  EXPECT_FALSE(index.wipeout_frame.has_value());
  // The payload of a name: groups 1 and 3 joined in order.
  index.entry_names["2A"] = "OVIK_UCSNAME";
  EXPECT_EQ(io::payload_text(index, "OVIK_UCSNAME"), "xyz");
  index.entry_names.clear();
  index.entry_names["2A"] = "TESSARON_UCSNAME";
  EXPECT_EQ(io::payload_text_or_older(index, "OVIK_UCSNAME"), "xyz");
  EXPECT_FALSE(io::payload_text_or_older(index, "OVIK_DIMVARS").has_value());
}

TEST(DxfObjects, LayoutPageSetups) {
  const auto page_of = [](std::vector<DxfTag> plot_settings) {
    std::vector<DxfTag> record{T(100, "AcDbPlotSettings")};
    record.insert(record.end(), plot_settings.begin(), plot_settings.end());
    record.push_back(T(100, "AcDbLayout"));
    record.push_back(T(1, "L"));
    return io::read_layout_object(record).page_setup;
  };
  auto a = page_of({R(44, 279.4), R(45, 215.9), I(73, 0)});
  EXPECT_EQ(a.page.widthMm, 215.9);
  EXPECT_EQ(a.page.heightMm, 279.4);
  EXPECT_TRUE(a.page.landscape);
  EXPECT_FALSE(page_of({R(44, 279.4), R(45, 215.9), I(73, 1)}).page.landscape);
  auto b = page_of({R(44, 0), R(45, 297)});
  EXPECT_EQ(b.page.widthMm, 215.9);
  EXPECT_FALSE(b.dxf_paper.has_value());
  auto m = page_of({R(40, 100001), R(41, -1), R(42, 0)});
  EXPECT_EQ(m.page.marginsMm, (std::array<double, 4>{6.35, 6.35, 0.0, 6.35}));
  EXPECT_EQ(page_of({R(142, 1), R(143, 50)}).page.scale, 0.02);
  EXPECT_EQ(page_of({R(142, 1), R(143, 0), R(147, 0.5)}).page.scale, 0.5);
  auto fit = page_of({I(70, 16), I(75, 0)});
  EXPECT_TRUE(fit.page.scaleToFit);
  auto standard = page_of({I(70, 16), I(75, 16)});
  EXPECT_FALSE(standard.page.scaleToFit);
  ASSERT_TRUE(standard.standard_scale.has_value());
  EXPECT_EQ(standard.standard_scale->type, 16);
  EXPECT_EQ(page_of({I(74, 3)}).page.plotArea, "view");
  EXPECT_EQ(page_of({I(74, 9)}).page.plotArea, "layout");
  EXPECT_EQ(page_of({T(2, " NONE_DEVICE ")}).page.device, "None");
  EXPECT_EQ(page_of({T(2, "Plotter.pc3")}).page.device, "Plotter.pc3");  // kept as data
  EXPECT_EQ(page_of({T(7, "mono.ctb")}).page.plotStyleTable, "mono.ctb");
  EXPECT_EQ(page_of({I(72, 1)}).page.paperMm, true);
  EXPECT_FALSE(page_of({I(72, 0)}).page.paperMm.has_value());
  auto as_read = page_of({R(44, 1)});
  ASSERT_TRUE(as_read.as_read.has_value());
  EXPECT_EQ(*as_read.as_read, (std::vector<doc::DxfGroup>{{44, "1.0"}}));

  std::vector<DxfTag> psunits{T(100, "AcDbPlotSettings"), I(72, 1), T(100, "AcDbLayout"), T(1, "L"), I(71, -1),
                              T(330, "1a"), T(330, "2e"), R(10, 0), R(20, 0), R(11, 12), R(21, 9),
                              T(1001, "OVIK"), T(1000, "PSUNITS"), T(1002, "{"), I(1070, 0), T(1002, "}")};
  const auto object = io::read_layout_object(psunits);
  EXPECT_EQ(object.page_setup.page.paperMm, false);
  EXPECT_EQ(object.tab_order, 4294967295u);
  EXPECT_EQ(object.block_record, "2E");
  EXPECT_FALSE(object.limits.has_value());
}

TEST(DxfEarlyPasses, PlotStyleNamesAndEntityHandles) {
  Dxf d;
  d.section("OBJECTS")
      .add({T(0, "DICTIONARY"), T(5, "C"), T(3, "Acad_PlotStyleName"), T(350, "e")})
      .add({T(0, "dictionary"), T(5, "E"), T(3, "Wrong"), T(350, "1")})
      .add({T(0, "ACDBDICTIONARYWDFLT"), T(5, " E "), T(3, "Normal"), T(350, "f"), T(3, "  "), T(350, "10"),
            T(3, std::string(300, 'x')), T(350, "11"), T(3, "Again"), T(350, "F")})
      .endsec()
      .section("ENTITIES")
      .add({T(0, "LINE"), T(5, "zz"), T(5, "40"), T(0, "LINE"), T(5, "41")})
      .endsec()
      .section("ENTITIES")
      .add({T(0, "CIRCLE"), T(5, "42")})
      .endsec();
  const auto sections = ovik::dxf::split_dxf_sections(d.tags);
  const auto names = io::scan_plot_style_names(sections);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(names.at("F"), "Again");
  EXPECT_EQ(names.at("11"), std::string(255, 'x'));
  const auto handles = io::scan_entity_handles(sections);
  EXPECT_EQ(handles.size(), 2u);
  EXPECT_TRUE(handles.contains(0x41));
  EXPECT_TRUE(handles.contains(0x42));
  EXPECT_FALSE(handles.contains(0x40));
}

}  // namespace
