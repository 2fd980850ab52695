#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

#include "forms/plot_records.hpp"

using namespace ovik::doc;
using namespace ovik::forms;
namespace colour = ovik::colour;

TEST(PlotRecordsJson, StyleLeavesOutDefaults) {
  PlotStyle s;
  s.name = "Thin";
  EXPECT_EQ(plot_style_to_json(s).dump(), R"({"name":"Thin"})");

  s.screening = 100;
  s.grayscale = false;
  EXPECT_EQ(plot_style_to_json(s).dump(), R"({"name":"Thin"})");
  s.screening = 99;
  s.grayscale = true;
  EXPECT_EQ(plot_style_to_json(s).dump(), R"({"name":"Thin","grayscale":true,"screening":99})");

  PlotStyle full;
  full.name = "All";
  full.description = "d";
  full.color = colour::Index{5};
  full.grayscale = true;
  full.screening = 0;
  full.linetype = "DASHED";
  full.lineweight = 35;
  full.end = EndStyle::Diamond;
  full.join = JoinStyle::Miter;
  full.fill = FillStyle::HorizontalBars;
  EXPECT_EQ(plot_style_to_json(full).dump(),
            R"({"name":"All","description":"d","color":{"kind":"index","value":5},"grayscale":true,)"
            R"("screening":0,"linetype":"DASHED","lineweight":35,"end":"diamond","join":"miter",)"
            R"("fill":"horizontalBars"})");
}

TEST(PlotRecordsJson, TablesAndConfigs) {
  PlotStyleTable t{"mine.stb", "", PlotStyleKind::Named, {PlotStyle{.name = "Normal"}}};
  EXPECT_EQ(plot_style_table_to_json(t).dump(),
            R"({"name":"mine.stb","description":"","kind":"named","styles":[{"name":"Normal"}]})");
  t.kind = PlotStyleKind::ColorDependent;
  EXPECT_EQ(plot_style_table_to_json(t)["kind"], "colorDependent");

  DevicePaper p{"A4", 210, 297, {1, std::numeric_limits<double>::quiet_NaN(), 2, -std::numeric_limits<double>::infinity()}};
  EXPECT_EQ(device_paper_to_json(p).dump(), R"({"name":"A4","width":210.0,"height":297.0,"margins":[1.0,null,2.0,null]})");

  PlotterConfig c;
  c.name = "PNG out";
  c.output = PlotOutput::Png;
  c.orientation = Orientation::Portrait;
  c.resolution = 150;
  c.defaultPaper = "A4";
  c.papers.push_back(DevicePaper{"A4"});
  EXPECT_EQ(plotter_config_to_json(c).dump(),
            R"({"name":"PNG out","description":"","output":"png","resolution":150,"orientation":"portrait",)"
            R"("defaultPaper":"A4","papers":[{"name":"A4","width":210.0,"height":297.0,"margins":[0.0,0.0,0.0,0.0]}]})");
}

// Texts that are not valid UTF-8 are held as the text writer writes them, so printing the tree
// cannot fail.
TEST(PlotRecordsJson, InvalidUtf8NamesPrint) {
  PlotStyle s;
  s.name = "Thin\xff";
  EXPECT_EQ(plot_style_to_json(s).dump(), "{\"name\":\"Thin\xEF\xBF\xBD\"}");
}
