// The OBJECTS section: dictionaries, groups, plot-style names, scales, multileader, multiline and
// table styles, and LAYOUT records with their plot settings.
#include <gtest/gtest.h>

#include "doc/kinds/curves.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_write/objects.hpp"
#include "io/save.hpp"
#include "doc/placement.hpp"
#include "test_util.hpp"

using namespace ovik;
using namespace dxfw_test;
using Lines = std::vector<std::string>;

namespace {

Lines from_marker(const Lines& r, std::string_view marker) {
  auto it = std::find(r.begin(), r.end(), "100=" + std::string(marker));
  return it == r.end() ? Lines{} : Lines(it + 1, r.end());
}

Lines plot_settings(const doc::Drawing& d, const doc::PageSetup& page, const io::PlotSettingsAsRead* read = nullptr,
                    bool model = false) {
  io::DxfTagWriter w;
  io::write_plot_settings_groups(w, d, page, read, model);
  return lines(w.tags);
}

}  // namespace

TEST(DxfWriteObjects, GroupsAndTheAllocatorAfterHandlesInUse) {
  doc::Drawing d = doc::new_imperial_drawing();
  const doc::Handle a = add_to_model(d, doc::make_kind(doc::Line{}));
  d.groups.push_back(doc::Group{"", "skipped", {a}, true});
  d.groups.push_back(doc::Group{"*A1", "anonymous", {a, doc::Handle{0xDEAD}}, true});
  d.groups.push_back(doc::Group{"Named", "", {doc::Handle{0xDEAD}}, false});
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  const std::size_t dict = find_group(tags, 3, "*A1");
  ASSERT_NE(dict, SIZE_MAX);
  EXPECT_EQ(str(tags[dict + 2]), "Named");
  const Lines anon = record(tags, "GROUP");
  EXPECT_EQ(from_marker(anon, "AcDbGroup"), (Lines{"300=anonymous", "70=1", "71=1", "340=" + doc::handle_hex(a)}));
  EXPECT_EQ(from_marker(record(tags, "GROUP", find_group(tags, 300, "anonymous") + 1), "AcDbGroup"),
            (Lines{"300=", "70=0", "71=0"}));

  io::DxfTagWriter w;
  w.used_handles = {0x2A, 0x2B};
  w.next_handle = 0x2A;
  const auto named = io::named_groups_with_handles(d, w);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0].second, "2C");
  EXPECT_EQ(w.next_handle, 0x2Eu);
}

TEST(DxfWriteObjects, StyleRecords) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::MLeaderStyle ml = doc::standard_mleader_style();
  ml.maxPoints = 1;
  ml.content = doc::MLeaderContent::None;
  ml.leader = doc::MLeaderLine::None;
  d.mleader_styles = {ml};
  doc::TableStyle ts = doc::standard_table_style();
  doc::CellStyle data;
  data.textStyle = "Missing";
  data.align = 0;
  data.textColor = colour::True{{255, 0, 0}};
  ts.cellStyles = {data};
  ts.title = false;
  d.table_styles = {ts};
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);

  const Lines mls = from_marker(record(tags, "MLEADERSTYLE"), "AcDbMLeaderStyle");
  EXPECT_EQ(Lines(mls.begin(), mls.begin() + 9),
            (Lines{"179=2", "170=0", "171=1", "172=0", "90=2", "40=0.0", "41=0.0", "173=0", "91=-1056964608"}));
  EXPECT_TRUE(has(mls, "340=" + record(tags, "LTYPE", find_group(tags, 2, "ByBlock") - 6)[1].substr(2)));

  const Lines tsr = from_marker(record(tags, "TABLESTYLE"), "AcDbTableStyle");
  EXPECT_EQ(Lines(tsr.begin(), tsr.begin() + 13), (Lines{"3=", "70=0", "71=0", "40=0.06", "41=0.06", "280=1", "281=0",
                                                        "7=Standard", "140=0.18", "170=1", "62=1", "63=7", "283=0"}));
}

TEST(DxfWriteObjects, MultilineStyleRecords) {
  doc::MLineStyle s;
  s.name = " STANDARD ";
  s.fill = colour::Index{5};
  s.joints = true;
  s.startCaps.line = true;
  s.startCaps.angle = 1.5707963267948966;
  s.endCaps.outerArc = true;
  s.elements = {doc::MLineElement{0.5, colour::ByBlock{}, "bylayer"}, doc::MLineElement{0.0, colour::ByLayer{}, "   "},
                doc::MLineElement{-0.5, colour::Index{3}, "Dashed"}};
  io::DxfWriteContext ctx;
  ctx.mline_styles.dictionary_handle = "D1";
  ctx.mline_styles.planned_styles = {io::MlineStyleEntry{s, "D2"}};
  EXPECT_EQ(lines(io::write_mline_style_records(ctx, "R")),
            (Lines{"0=DICTIONARY", "5=D1", "330=R", "100=AcDbDictionary", "281=1", "3=STANDARD", "350=D2",
                   "0=MLINESTYLE", "5=D2", "102={ACAD_REACTORS", "330=D1", "102=}", "330=D1", "100=AcDbMlineStyle",
                   "2=STANDARD", "70=1043", "3=", "62=5", "51=90.0", "52=0.0", "71=3", "49=0.5", "62=0", "6=BYLAYER",
                   "49=0.0", "62=256", "6=BYLAYER", "49=-0.5", "62=3", "6=Dashed"}));
}

TEST(DxfWriteObjects, ScaleRecords) {
  const doc::AnnoScale s1{"1:1", 1, 1.0000000005}, s2{"odd", 1, 1.00001}, s3{std::string(300, 'n'), kNaN, 2};
  io::DxfTagWriter w;
  io::write_scale_records(w, {{&s1, "A1"}, {&s2, "A2"}, {&s3, "A3"}}, "SL", "R");
  const auto tags = w.tags;
  EXPECT_EQ(lines(tags, 0, 12), (Lines{"0=DICTIONARY", "5=SL", "102={ACAD_REACTORS", "330=R", "102=}", "330=R",
                                       "100=AcDbDictionary", "281=1", "3=S0", "350=A1", "3=S1", "350=A2"}));
  auto scale = [&](std::size_t n) {
    std::size_t at = 0;
    for (std::size_t i = 0; i <= n; ++i) at = find_group(tags, 0, "SCALE", at + 1);
    return from_marker(record(tags, "SCALE", at), "AcDbScale");
  };
  EXPECT_TRUE(has(scale(0), "290=1"));
  EXPECT_TRUE(has(scale(1), "290=0"));
  EXPECT_TRUE(has(scale(2), "140=0.0"));
  EXPECT_TRUE(has(scale(2), "290=1"));
  EXPECT_TRUE(has(scale(2), "300=" + std::string(255, 'n')));
}

// A new drawing has an annotation scale list and the STANDARD multiline style: the file gets a
// SCALE record for each scale and the MLINESTYLE record, listed in their dictionaries.
TEST(DxfWriteObjects, NewDrawingsWriteTheirScalesAndMultilineStyle) {
  for (const doc::Drawing& d : {doc::new_imperial_drawing(), doc::new_metric_drawing()}) {
    const auto tags = io::save_dxf(d, DxfVersion::AC1032);
    const std::size_t list = find_group(tags, 3, "ACAD_SCALELIST");
    ASSERT_NE(list, SIZE_MAX);
    const Lines dict = record(tags, "DICTIONARY", find_group(tags, 5, str(tags[list + 1])) - 1);
    std::size_t entries = 0, scales = 0;
    for (const auto& l : dict) entries += l.starts_with("350=") ? 1 : 0;
    for (const auto& t : tags) scales += t.code == 0 && str(t) == "SCALE" ? 1 : 0;
    EXPECT_EQ(entries, d.anno_scales.size());
    EXPECT_EQ(scales, d.anno_scales.size());
    EXPECT_GT(scales, 0u);
    EXPECT_TRUE(has(record(tags, "MLINESTYLE"), "2=STANDARD"));
    const std::size_t mlines = find_group(tags, 3, "ACAD_MLINESTYLE");
    ASSERT_NE(mlines, SIZE_MAX);
    EXPECT_TRUE(has(record(tags, "DICTIONARY", find_group(tags, 5, str(tags[mlines + 1])) - 1), "3=STANDARD"));
  }
  // A scale whose units are not positive and finite is left out; the next one follows.
  doc::Drawing d = doc::new_imperial_drawing();
  d.anno_scales = {{"zero", 1, 0}, {"huge", 1e-300, 1e300}, {"1:2", 1, 2}};
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  EXPECT_EQ(find_group(tags, 300, "zero"), SIZE_MAX);
  EXPECT_EQ(find_group(tags, 300, "huge"), SIZE_MAX);
  EXPECT_NE(find_group(tags, 300, "1:2"), SIZE_MAX);
}

// The plot-style name dictionary is a dictionary with a default: its default entry is "Normal",
// always written, and the layers point at it.
TEST(DxfWriteObjects, PlotStyleNamesHaveNormalAsTheirDefault) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::EntityCommon red = doc::entity_common_default();
  red.plotStyle = " Red ";
  (void)doc::add_entity(d, doc::SpaceRef::model(), red, doc::make_kind(doc::Line{}));
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  const Lines dict = record(tags, "ACDBDICTIONARYWDFLT");
  ASSERT_FALSE(dict.empty());
  const std::size_t normal = std::find(dict.begin(), dict.end(), "3=Normal") - dict.begin();
  ASSERT_LT(normal + 1, dict.size());
  const std::string normal_handle = dict[normal + 1].substr(4);
  EXPECT_TRUE(has(dict, "3=Red"));
  EXPECT_EQ(dict.back(), "340=" + normal_handle);
  EXPECT_EQ(record(tags, "ACDBPLACEHOLDER")[1], "5=" + normal_handle);
  EXPECT_TRUE(has(record(tags, "LAYER"), "390=" + normal_handle));
}

TEST(DxfWriteObjects, PlotSettingsOfAPageSetup) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::PageSetup p = doc::default_plot_settings();
  p.device = "  NONE ";
  p.paper = "ANSI B (17.00 x 11.00 Inches)";
  p.widthMm = 279.4;
  p.heightMm = 431.8;
  p.landscape = false;
  p.scale = -2;
  p.plotArea = "Extents";
  const Lines g = plot_settings(d, p);
  EXPECT_EQ(g, (Lines{"1=", "2=none_device", "4=ANSI_B_(17.00_x_11.00_Inches)", "6=", "40=6.35", "41=6.35", "42=6.35",
                      "43=6.35", "44=431.8", "45=279.4", "46=0.0", "47=0.0", "48=0.0", "49=0.0", "140=0.0", "141=0.0",
                      "142=1.0", "143=1.0", "70=688", "72=0", "73=1", "74=5", "7=", "75=16", "147=1.0", "148=0.0",
                      "149=0.0"}));
  p.landscape = true;
  EXPECT_TRUE(has(plot_settings(d, p), "73=0"));

  // A page set-up read from a file and saved unchanged comes back as it was read, with the
  // model-space bit of 70 following the layout.
  doc::PageSetup same = doc::default_plot_settings();
  auto read = std::make_shared<io::ReadPageSetup>();
  read->page = same;
  read->groups = {DxfTag(1, dxf::DxfValue::from_text("Setup")), DxfTag(2, dxf::DxfValue::from_text("plotter.pc3")),
                  DxfTag(70, dxf::DxfValue::from_integer(1024 + 688)), DxfTag(74, dxf::DxfValue::from_integer(5))};
  io::PlotSettingsAsRead as_read;
  as_read.read_copy = read;
  EXPECT_EQ(plot_settings(d, same, &as_read, false), (Lines{"1=Setup", "2=plotter.pc3", "70=688", "74=5"}));
  // A changed scale writes the new scale groups (142, 143, 147) after the groups read.
  same.scale = 2;
  EXPECT_EQ(plot_settings(d, same, &as_read, false),
            (Lines{"1=Setup", "2=plotter.pc3", "70=672", "74=5", "142=2.0", "143=1.0", "147=2.0"}));
}

TEST(DxfWriteObjects, LayoutRecords) {
  doc::Drawing d = doc::new_metric_drawing();
  doc::Layout& l = d.layouts.records_mut()[0];
  l.tabOrder = 0;
  l.view = doc::LayoutView{{5, 6}, 7};
  l.limits = doc::LayoutLimits{{0, 0}, {kInf, 9}};
  d.ucs_list.push_back(doc::NamedUcs{"Side", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  l.ucs = doc::NamedUcs{" side ", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  const std::size_t at = find_group(tags, 1, "Layout1");
  ASSERT_NE(at, SIZE_MAX);
  Lines rec;
  for (std::size_t i = at; i < tags.size() && tags[i].code != 0; ++i) rec.push_back(std::to_string(tags[i].code) + "=" + str(tags[i]));
  const std::string ucs_handle = record(tags, "UCS", find_group(tags, 100, "AcDbUCSTableRecord") - 4)[1].substr(2);
  EXPECT_EQ(Lines(rec.begin(), rec.begin() + 7), (Lines{"1=Layout1", "70=1", "71=1", "10=0.0", "20=0.0", "11=12.0", "21=9.0"}));
  EXPECT_TRUE(has(rec, "16=0.0") && has(rec, "26=1.0"));
  EXPECT_TRUE(has(rec, "345=" + ucs_handle));
  EXPECT_EQ(Lines(rec.end() - 12, rec.end()),
            (Lines{"1001=OVIK", "1000=PSVIEW", "1002={", "1010=5.0", "1020=6.0", "1030=0.0", "1040=7.0", "1002=}",
                   "1000=PSUNITS", "1002={", "1070=2", "1002=}"}));
  // The model layout: default page set-up with extents and fit; the model-space bit in 70.
  const Lines model = record(tags, "LAYOUT");
  EXPECT_TRUE(has(model, "74=1"));
  EXPECT_TRUE(has(model, "75=0"));
  EXPECT_TRUE(has(model, "70=1712"));
}
