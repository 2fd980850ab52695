// PDF plot requests: which sheets are planned, the limits and their messages, and the document
// they make (pages, title, the fixed metadata), checked with qpdf and pdfinfo.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.hpp"
#include "doc/kinds/all.hpp"
#include "plot/plan.hpp"
#include "plot_test_util.hpp"
#include "../render/render_test_util.hpp"

namespace {

using namespace ovik;
using nlohmann::json;
using plot::PlotSheet;

doc::Drawing drawing_with_lines() {
  doc::Drawing d = doc::new_imperial_drawing();
  render_test::Adder a{d};
  a.add(doc::Line{{0, 0, 0}, {100, 50, 0}}, colour::Index{1});
  a.add(doc::Circle{{50, 25, 0}, 10});
  return d;
}

std::string pdfinfo(const std::string& pdf) { return plot_test::run_on_pdf(pdf, "pdfinfo").output; }

TEST(PlotPlan, RequestsThatCannotBePlottedSaySo) {
  const doc::Drawing d = drawing_with_lines();
  json many_windows = json::array(), many_names = json::array();
  for (int i = 0; i < 257; ++i) {
    many_windows.push_back({{"window", {{0, 0}, {1, 1}}}});
    many_names.push_back("Nope" + std::to_string(i));
  }
  struct Case {
    json request;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {json::parse(R"({"offset": null, "layouts": 5})"),
            "plot offset must contain exactly two finite values from -100000 to 100000"},
           {json::parse(R"({"pages": 5})"), "`pages` must be a list of {window, paper?, landscape?}"},
           {json::parse(R"({"pages": []})"), "there are no sheets to plot"},
           {json{{"pages", many_windows}}, "at most 256 sheets fit in one PDF"},
           {json::parse(R"({"pages": [{"window": [[0, 0]]}]})"), "each page needs a `window` with two corners"},
           {json::parse(R"({"pages": [{"window": [[0, 0], [1, 1]], "paper": "A4-size"}]})"), "unknown paper size `A4-size`"},
           {json::parse(R"({"layouts": " all"})"), "`layouts` must be a list of layout names"},
           {json::parse(R"({"layouts": "every"})"), "`layouts` must be a list of layout names"},
           {json::parse(R"({"layouts": ["Model", 1]})"), "`layouts` must be a list of layout names"},
           {json::parse(R"({"layouts": {}})"), "`layouts` must be a list of layout names"},
           {json::parse(R"({"layouts": []})"), "there are no sheets to plot"},
           {json::parse(R"({"layouts": ["model "]})"), "no layout `model `"},
           {json{{"layouts", many_names}}, "at most 256 sheets fit in one PDF"},
           {json::parse(R"({"paper": "Nope"})"), "unknown paper size `Nope`"},
       }) {
    const auto pdf = plot::plot_pdf_request(d, PlotSheet::model(), c.request);
    ASSERT_FALSE(pdf) << c.request.dump().substr(0, 80);
    EXPECT_EQ(pdf.error().text(), c.message) << c.request.dump().substr(0, 80);
  }
  // An offset a page cannot use is refused before anything is drawn.
  plot::PlotPage page{PlotSheet::model(), {}};
  page.options.offset = std::array<double, 2>{0, 1e6};
  EXPECT_EQ(plot::write_plot_pdf(d, {page}, {}).error().text(),
            "plot offset must contain two finite values within ±100000 mm");
  EXPECT_EQ(plot::plan_plot_pages(d, std::vector<PlotSheet>(257, PlotSheet::model()), {}).error().text(),
            "at most 256 sheets fit in one PDF");
}

TEST(PlotPlan, TheDefaultSheetIsOnePageTitledByItsName) {
  if (!plot_test::have_pdf_tools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  const doc::Drawing d = drawing_with_lines();
  for (const json& request : {json(nullptr), json::object(), json::parse(R"({"layouts": ["MODEL"]})")}) {
    const auto pdf = plot::plot_pdf_request(d, PlotSheet::model(), request);
    ASSERT_TRUE(pdf) << pdf.error().text();
    EXPECT_TRUE(plot_test::qpdf_ok(pdf->bytes));
    const std::string info = pdfinfo(pdf->bytes);
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Model\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Creator:         Ovik\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Producer:        Ovik\n"), std::string::npos) << info;
    EXPECT_NE(info.find("PDF version:     1.7\n"), std::string::npos) << info;
    EXPECT_EQ(info.find("CreationDate"), std::string::npos) << info;
    EXPECT_TRUE(pdf->notes.empty());
  }
}

TEST(PlotPlan, PagesAreModelSpaceWindowsInOrder) {
  if (!plot_test::have_pdf_tools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  const doc::Drawing d = drawing_with_lines();
  // Pages win over layouts; each page may take its own paper.
  const json request = json::parse(R"({"pages": [{"window": [[0, 0], [50, 50]]},
                                               {"window": [[50, 0], [100, 50]], "paper": "A3", "landscape": false}],
                                      "layouts": ["Nope"], "title": "Two \u00e9tages"})");
  const auto pdf = plot::plot_pdf_request(d, PlotSheet::model(), request);
  ASSERT_TRUE(pdf) << pdf.error().text();
  EXPECT_TRUE(plot_test::qpdf_ok(pdf->bytes));
  const std::string info = plot_test::run_on_pdf(pdf->bytes, "pdfinfo -f 1 -l 2").output;
  EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Two \xC3\xA9tages\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  792 x 612 pts (letter)"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  841.89 x 1190.55 pts (A3)"), std::string::npos) << info;
}

TEST(PlotPlan, LayoutSheetsAreRefusedUntilPaperSpaceIsDrawn) {
  const doc::Drawing d = drawing_with_lines();
  const auto pdf = plot::plot_pdf_request(d, PlotSheet::model(), json::parse(R"({"layouts": ["MODEL", "layout1"]})"));
  ASSERT_FALSE(pdf);
  EXPECT_EQ(pdf.error().text(), "plotting a layout is not available in this build");
}

TEST(PlotPlan, AllSheetsStartWithAModelSpaceThatHoldsSomething) {
  doc::Drawing d = doc::new_imperial_drawing();
  d.layouts.records_mut().clear();
  d.layouts.push_back(doc::new_layout("B", 2));
  d.layouts.push_back(doc::new_layout("A", 1));
  d.layouts.push_back(doc::new_layout("C", 2));
  const auto names = [](const std::vector<PlotSheet>& sheets) {
    std::vector<std::string> out;
    for (const PlotSheet& s : sheets) out.push_back(plot::plot_sheet_name(s));
    return out;
  };
  EXPECT_EQ(names(plot::all_sheet_names(d)), (std::vector<std::string>{"A", "B", "C"}));
  render_test::Adder{d}.add(doc::Line{{0, 0, 0}, {1, 1, 0}});
  EXPECT_EQ(names(plot::all_sheet_names(d)), (std::vector<std::string>{"Model", "A", "B", "C"}));
}

TEST(PlotPlan, TextAsGeometryAndUncompressedStreams) {
  if (!plot_test::have_pdf_tools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  const doc::Drawing d = drawing_with_lines();
  const auto plain = plot::plot_pdf_request(d, PlotSheet::model(), json::parse(R"({"compress": false, "text": "geometry"})"));
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plot_test::qpdf_ok(plain->bytes));
  EXPECT_NE(plain->bytes.find("\nS\n"), std::string::npos);
  const auto packed = plot::plot_pdf_request(d, PlotSheet::model(), json::object());
  EXPECT_EQ(packed->bytes.find("\nS\n"), std::string::npos);
  EXPECT_NE(packed->bytes.find("/FlateDecode"), std::string::npos);
}

}  // namespace
