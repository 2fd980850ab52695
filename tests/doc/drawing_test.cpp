#include <gtest/gtest.h>

#include <numbers>

#include "doc/annoscale.hpp"
#include "doc/drawing.hpp"
#include "doc/mline_style.hpp"

using namespace ovik::doc;
namespace colour = ovik::colour;

namespace {

// What both new drawings share, checked as whole tables.
void expect_common_records(const Drawing& d) {
  Layer defpoints = new_layer("Defpoints");
  defpoints.plot = false;
  EXPECT_EQ(d.layers.records(), (std::vector<Layer>{default_layer(), defpoints}));
  EXPECT_EQ(d.linetypes.records(),
            (std::vector<Linetype>{{"ByBlock", "", {}}, {"ByLayer", "", {}}, {"Continuous", "Solid line", {}}}));
  EXPECT_EQ(d.text_styles.records(), std::vector<TextStyle>{standard_text_style()});
  EXPECT_EQ(d.text_styles[0].font, "Ovik Stroke");
  EXPECT_EQ(d.mline_styles, std::vector<MLineStyle>{standard_mline_style()});

  ASSERT_EQ(d.layouts.size(), 2u);
  EXPECT_EQ(d.layouts[0].name, "Layout1");
  EXPECT_EQ(d.layouts[0].tabOrder, 1);
  EXPECT_EQ(d.layouts[1].name, "Layout2");
  EXPECT_EQ(d.layouts[1].tabOrder, 2);
  for (const auto& l : d.layouts) {
    EXPECT_EQ(l.page, default_plot_settings());
    EXPECT_FALSE(l.view || l.ucs || l.limits);
    EXPECT_TRUE(l.entities.empty());
  }

  EXPECT_TRUE(d.blocks.empty());
  EXPECT_TRUE(d.model_space.empty());
  EXPECT_EQ(d.objects->size(), 0u);
  EXPECT_EQ(d.handle_seed, 256u);
  EXPECT_FALSE(d.fonts_as_files);
  EXPECT_FALSE(d.model_page_setup || d.current_layout || d.ref_edit || d.field_date);
  EXPECT_TRUE(d.views.empty() && d.viewport_configs.empty() && d.ucs_list.empty() && d.layer_states.empty() &&
              d.groups.empty() && d.plot_style_tables.empty() && d.constraints.empty() && d.parameters.empty() &&
              d.reserved_handles.empty() && d.hidden_handles.empty() && d.ucs_history.empty() &&
              d.text_list.empty() && d.scale_map.empty() && d.underlay_map.empty() && d.field_values.empty() &&
              d.layer_name_list.empty() && d.image_cache.size() == 0 && d.underlay_cache.size() == 0);

  const ParametricSettings& p = d.parametric_settings;
  EXPECT_EQ(p.autoTypes, (std::vector<std::string>{"Coincident", "Collinear", "Parallel", "Perpendicular",
                                                   "Horizontal", "Vertical", "Tangent", "Concentric", "Equal"}));
  EXPECT_TRUE(p.barExceptions.empty() && p.dimExceptions.empty());
  EXPECT_EQ(p.distanceTolerance, 0.05);
  EXPECT_EQ(p.angleTolerance, 1.0);
  EXPECT_FALSE(p.infer);
  EXPECT_TRUE(p.barsVisible && p.dimsVisible);
  EXPECT_EQ(p.barTransparency, 50);

  EXPECT_FALSE(d.layers.index_built() || d.linetypes.index_built() || d.text_styles.index_built() ||
               d.dim_styles.index_built() || d.layouts.index_built());
}

}  // namespace

TEST(NewDrawing, PlainHasDefaultRecordsAndNoHeader) {
  const Drawing d = new_drawing();
  expect_common_records(d);
  EXPECT_TRUE(d.header.empty());
  EXPECT_EQ(d.dim_styles.records(), std::vector<DimStyle>{standard_dim_style()});
  EXPECT_EQ(d.anno_scales, imperial_anno_scales());
}

TEST(NewDrawing, Imperial) {
  const Drawing d = new_imperial_drawing();
  expect_common_records(d);
  EXPECT_EQ(d.header, imperial_header_defaults());
  EXPECT_EQ(d.dim_styles.records(), std::vector<DimStyle>{standard_dim_style()});
  EXPECT_EQ(d.mleader_styles, std::vector<MLeaderStyle>{standard_mleader_style()});
  EXPECT_EQ(d.table_styles, std::vector<TableStyle>{standard_table_style()});
  ASSERT_EQ(d.anno_scales.size(), 33u);
  EXPECT_EQ(d.anno_scales.back().name, "1'-0\" = 1'-0\"");
  EXPECT_EQ(header_text(d.header, "DIMSTYLE", ""), "Standard");

  const MLeaderStyle& ml = d.mleader_styles[0];
  EXPECT_EQ(ml.arrowSize, 0.18);
  EXPECT_EQ(ml.landingGap, 0.09);
  EXPECT_EQ(ml.dogleg, 0.36);
  EXPECT_EQ(ml.content, MLeaderContent::MText);
  EXPECT_EQ(ml.leader, MLeaderLine::Straight);
  EXPECT_TRUE(ml.landing && ml.doglegOn);
  EXPECT_EQ(ml.maxPoints, 2u);
  const TableStyle& ts = d.table_styles[0];
  EXPECT_EQ(ts.textHeight, 0.18);
  EXPECT_EQ(ts.margin, 0.06);
  EXPECT_TRUE(ts.title && ts.header && ts.cellStyles.empty());
}

TEST(NewDrawing, Metric) {
  const Drawing d = new_metric_drawing();
  expect_common_records(d);
  HeaderMap want = metric_header_defaults();
  set_header_text(want, "DIMSTYLE", "ISO-25");
  EXPECT_EQ(d.header, want);
  EXPECT_EQ(d.dim_styles.records(), (std::vector<DimStyle>{standard_dim_style(), iso25_dim_style()}));
  EXPECT_EQ(d.anno_scales, default_anno_scales());
  EXPECT_EQ(d.anno_scales.front().name, "1:1");
  EXPECT_EQ(d.anno_scales.back().name, "100:1");

  MLeaderStyle ml = standard_mleader_style();
  ml.arrowSize = 2.5;
  ml.textHeight = 2.5;
  ml.landingGap = 0.625;
  ml.dogleg = 5.0;
  EXPECT_EQ(d.mleader_styles, std::vector<MLeaderStyle>{ml});
  TableStyle ts = standard_table_style();
  ts.textHeight = 2.5;
  ts.margin = 1.0;
  EXPECT_EQ(d.table_styles, std::vector<TableStyle>{ts});
  EXPECT_EQ(find_dim_style(d.dim_styles, "iso-25")->arrowSize, 2.5);
}

TEST(NewDrawing, StandardMultilineStyle) {
  MLineStyle s = standard_mline_style();
  EXPECT_EQ(s.name, "STANDARD");
  EXPECT_EQ(s.description, "");
  ASSERT_EQ(s.elements.size(), 2u);
  EXPECT_EQ(s.elements[0], (MLineElement{0.5, colour::ByLayer{}, "ByLayer"}));
  EXPECT_EQ(s.elements[1], (MLineElement{-0.5, colour::ByLayer{}, "ByLayer"}));
  EXPECT_EQ(s.startCaps, (MLineCap{false, false, false, std::numbers::pi / 2}));
  EXPECT_EQ(s.endCaps, s.startCaps);
  EXPECT_FALSE(s.joints);
  EXPECT_FALSE(s.fill);
  // Independent values.
  s.elements.clear();
  EXPECT_EQ(standard_mline_style().elements.size(), 2u);
}

TEST(DrawingRecords, BlocksAndPageSetup) {
  EXPECT_TRUE(new_block("*U1").anonymous);
  EXPECT_FALSE(new_block("A*B").anonymous);
  EXPECT_FALSE(new_block("").anonymous);
  const Block b = new_block("Door");
  EXPECT_EQ(b.name, "Door");
  EXPECT_TRUE(b.entities.empty());
  EXPECT_TRUE(b.explodable);
  EXPECT_EQ(b.xrefStatus, XrefStatus::NotLoaded);
  EXPECT_FALSE(b.array || b.xrefPath);

  const PageSetup p = default_plot_settings();
  EXPECT_EQ(p.device, "None");
  EXPECT_EQ(p.paper, "ANSI A (8.50 x 11.00 Inches)");
  EXPECT_EQ(p.widthMm, 215.9);
  EXPECT_EQ(p.heightMm, 279.4);
  EXPECT_EQ(p.marginsMm, (std::array<double, 4>{6.35, 6.35, 6.35, 6.35}));
  EXPECT_TRUE(p.landscape && p.lineweights);
  EXPECT_EQ(p.plotArea, "layout");
  EXPECT_EQ(p.scale, 1.0);
  EXPECT_FALSE(p.scaleToFit || p.center || p.showPlotStyles || p.plotTransparency || p.paperMm || p.imageOrigin);
}

TEST(DrawingRecords, LayoutsByTabOrder) {
  Drawing d = new_drawing();
  auto& ls = d.layouts.records_mut();
  ls.clear();
  ls.push_back(new_layout("A", 2));
  ls.push_back(new_layout("B", 1));
  ls.push_back(new_layout("C", 1));
  std::vector<std::string> order_names;
  for (const Layout* l : layouts_by_tab_order(d)) order_names.push_back(l->name);
  EXPECT_EQ(order_names, (std::vector<std::string>{"B", "C", "A"}));

  Drawing e = new_drawing();
  e.layouts.records_mut()[1].tabOrder = 5;
  e.current_layout = "layout2";
  auto order = layouts_by_tab_order(e);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0]->name, "Layout2");
  EXPECT_EQ(order[1]->name, "Layout1");
  e.current_layout = "nothing";
  EXPECT_EQ(layouts_by_tab_order(e)[0]->name, "Layout1");
}

TEST(DrawingRecords, FindPlotStyleTable) {
  Drawing d = new_drawing();
  EXPECT_FALSE(find_plot_style_table(d, ""));
  EXPECT_FALSE(find_plot_style_table(d, "  NONE "));
  auto mono = find_plot_style_table(d, "MonoChrome.CTB");
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->name, "monochrome.ctb");
  EXPECT_EQ(mono->styles.size(), 255u);

  PlotStyleTable own;
  own.name = "Monochrome.ctb";
  own.description = "mine";
  d.plot_style_tables.push_back(own);
  auto found = find_plot_style_table(d, " monochrome.ctb ");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, own);
  EXPECT_FALSE(find_plot_style_table(d, "unknown.stb"));
}

TEST(DrawingRecords, ObjectRegistryIsCopiedOnWrite) {
  Drawing d = new_drawing();
  EXPECT_TRUE(objects_mut(d).add(KeptRecord{"DICTIONARY", {}, Handle{0xC}}));
  EXPECT_FALSE(objects_mut(d).add(KeptRecord{"DICTIONARY", {}, Handle{0xC}}));
  EXPECT_FALSE(objects_mut(d).add(KeptRecord{"DICTIONARY", {}, Handle{0}}));
  const Drawing snapshot = d;
  EXPECT_TRUE(objects_mut(d).add(KeptRecord{"FIELD", {}, Handle{0xD}}));
  EXPECT_EQ(d.objects->size(), 2u);
  EXPECT_EQ(snapshot.objects->size(), 1u);
  EXPECT_TRUE(snapshot.objects->contains(Handle{0xC}));
  EXPECT_FALSE(snapshot.objects->contains(Handle{0xD}));
  EXPECT_EQ(d.objects->find(Handle{0xD})->type, "FIELD");
}
