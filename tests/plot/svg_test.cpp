// Display lists as SVG: the view and its number precision, one element per item with its
// colour and opacity, construction lines and rays, pictures as PNG (embedded, beside the file,
// or left out with a note) with their clip paths; checked as exact text and with xmllint and
// rsvg-convert.

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "plot/svg_plot.hpp"
#include "plot_test_util.hpp"
#include "render/png.hpp"
#include "../render/render_test_util.hpp"

namespace {

using namespace ovik;
using plot::SvgView;
using render::DisplayItem;
using render::ItemKind;
using render::Vec2;

struct ListBuilder {
  render::DisplayList list;
  DisplayItem& add(ItemKind kind, std::vector<Vec2> pts, std::array<std::uint8_t, 3> rgb = {255, 0, 0}) {
    std::vector<Vec2>& into = kind == ItemKind::Fill || kind == ItemKind::Mask ? list.fill_points : list.stroke_points;
    DisplayItem item;
    item.kind = kind;
    item.first = static_cast<std::uint32_t>(into.size());
    item.count = static_cast<std::uint32_t>(pts.size());
    item.red = rgb[0], item.green = rgb[1], item.blue = rgb[2];
    into.insert(into.end(), pts.begin(), pts.end());
    for (const Vec2& p : pts)
      if (kind != ItemKind::InfiniteLine) {
        list.bounds_min = {std::min(list.bounds_min.x, p.x), std::min(list.bounds_min.y, p.y)};
        list.bounds_max = {std::max(list.bounds_max.x, p.x), std::max(list.bounds_max.y, p.y)};
      }
    list.items.push_back(item);
    return list.items.back();
  }
};

std::string svg_of(const render::DisplayList& list, std::optional<SvgView> view = std::nullopt,
                   std::optional<std::string> path = std::nullopt) {
  return plot::write_svg_display_list(list, view, path).embedded();
}

// The elements after the background rectangle, up to the root's end tag.
std::string body_of(const std::string& svg) {
  const std::string rect = "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>";
  const std::size_t at = svg.find(rect);
  if (at == std::string::npos) return {};
  return svg.substr(at + rect.size(), svg.size() - at - rect.size() - 6);
}

bool xml_and_svg_ok(const std::string& svg) {
  if (!plot_test::have("xmllint") || !plot_test::have("rsvg-convert")) return true;
  ovik_test::TempFolder dir;
  const auto file = dir.path() / "t.svg";
  std::ofstream(file, std::ios::binary) << svg;
  return ovik_test::run_shell("xmllint --noout " + plot_test::quoted(file.string()) + " 2>&1").status == 0 &&
         ovik_test::run_shell("rsvg-convert " + plot_test::quoted(file.string()) + " -o " +
                              plot_test::quoted((dir.path() / "t.png").string()) + " 2>&1")
                 .status == 0;
}

TEST(SvgPlot, AnEmptyListIsAUnitViewWithItsMargin) {
  const std::string svg = svg_of({});
  EXPECT_EQ(svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1.0400000 1.0400000\" width=\"1600\" "
            "height=\"1600\"><rect width=\"100%\" height=\"100%\" fill=\"white\"/></svg>");
  EXPECT_TRUE(xml_and_svg_ok(svg));
}

TEST(SvgPlot, ARedLineIsOneHairlinePolyline) {
  ListBuilder b;
  b.add(ItemKind::Stroke, {{0, 0}, {100, 50}});
  const std::string svg = svg_of(b.list);
  EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 104.000000 54.000000\" "
                              "width=\"1600\" height=\"831\">"))
      << svg;
  EXPECT_EQ(body_of(svg),
            "<polyline fill=\"none\" stroke=\"#ff0000\" stroke-width=\"0.069333\" stroke-linecap=\"round\" "
            "stroke-linejoin=\"round\" points=\"2.000000,52.000000 102.000000,2.000000 \"/>");
  EXPECT_TRUE(xml_and_svg_ok(svg));
  // A window is the view, without a margin.
  EXPECT_TRUE(svg_of(b.list, SvgView{0, 0, 150, 100}).starts_with(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 150.000000 100.000000\" width=\"1600\" height=\"1067\">"));
  // An inverted window is ignored: the bounds with their margin.
  EXPECT_NE(svg_of(b.list, SvgView{10, 0, 0, 5}).find("viewBox=\"0 0 104.000000 54.000000\""), std::string::npos);
}

TEST(SvgPlot, PrecisionFollowsTheSizeOfTheView) {
  struct Case {
    double size;
    std::size_t decimals;
  };
  for (const Case& c : {Case{1'000'000, 6}, Case{0.001, 10}, Case{1.0, 7}, Case{10.0, 6}, Case{2e-9, 15}}) {
    ListBuilder b;
    b.add(ItemKind::Stroke, {{0, 0}, {c.size, c.size}});
    const std::string svg = svg_of(b.list, SvgView{0, 0, c.size, c.size});
    const std::smatch m = [&] {
      std::smatch r;
      std::regex_search(svg, r, std::regex("viewBox=\"0 0 [0-9]+\\.([0-9]+) "));
      return r;
    }();
    ASSERT_FALSE(m.empty()) << svg;
    EXPECT_EQ(m[1].length(), static_cast<long>(c.decimals)) << c.size;
  }
  // A single point is a 1 × 1 view around it.
  ListBuilder p;
  p.add(ItemKind::Dot, {{5, 5}});
  EXPECT_NE(svg_of(p.list).find("viewBox=\"0 0 1.0000000 1.0000000\""), std::string::npos);
  EXPECT_NE(svg_of(p.list).find("<circle cx=\"0.5000000\" cy=\"0.5000000\" r=\"0.0006667\" fill=\"#ff0000\"/>"),
            std::string::npos);
}

TEST(SvgPlot, ColoursAndOpacityFollowTheItem) {
  ListBuilder b;
  b.add(ItemKind::Stroke, {{0, 0}, {10, 0}}, {255, 255, 255}).foreground = true;
  b.add(ItemKind::Stroke, {{0, 1}, {10, 1}}, {0, 0, 0}).screening = 0;
  b.add(ItemKind::Stroke, {{0, 2}, {10, 2}}, {26, 43, 60}).transparency = 50;
  b.add(ItemKind::Stroke, {{0, 3}, {10, 3}}, {26, 43, 60}).transparency = 100;
  b.add(ItemKind::Mask, {{0, 0}, {1, 0}, {0, 1}, {5, 5}}, {1, 2, 3}).transparency = 50;
  b.add(ItemKind::Fill, {{0, 0}, {1, 0}, {0, 1}}, {0, 255, 0});
  const std::string svg = svg_of(b.list, SvgView{0, 0, 10, 10});
  EXPECT_NE(svg.find("stroke=\"#000000\" stroke-width"), std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#808080\" stroke-width"), std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#1a2b3c\" opacity=\"0.50\""), std::string::npos);
  EXPECT_NE(svg.find("stroke=\"#1a2b3c\" opacity=\"0.10\""), std::string::npos);
  // A white fill has no opacity; a trailing part of a triangle is left out.
  EXPECT_NE(svg.find("<path fill=\"#ffffff\" d=\"M0.000000 10.000000L1.000000 10.000000L0.000000 9.000000Z\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<path fill=\"#00ff00\" d=\"M"), std::string::npos);
  EXPECT_TRUE(xml_and_svg_ok(svg));
}

TEST(SvgPlot, RaysStartAtTheirBaseAndLinesReachBothWays) {
  ListBuilder b;
  b.add(ItemKind::InfiniteLine, {{5, 5}, {1, 0}}).one_sided = 1;
  b.add(ItemKind::InfiniteLine, {{5, 5}, {0, 1}});
  b.add(ItemKind::InfiniteLine, {{5, 5}});  // no direction: left out
  const std::string svg = svg_of(b.list, SvgView{0, 0, 10, 10});
  // L = 2 (W + H) + |P − centre| = 40.
  EXPECT_NE(svg.find("<line x1=\"5.000000\" y1=\"5.000000\" x2=\"45.000000\" y2=\"5.000000\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<line x1=\"5.000000\" y1=\"45.000000\" x2=\"5.000000\" y2=\"-35.000000\""), std::string::npos) << svg;
  EXPECT_EQ(plot_test::run_shell_count(svg, "<line"), 2u);
}

// A picture item: w × h pixels from the generator, at (10, 20), 1 unit a pixel.
render::DisplayImage picture(std::uint32_t w, std::uint32_t h, bool noise) {
  auto raster = std::make_shared<render::RgbaImage>();
  raster->width = w;
  raster->height = h;
  raster->pixels.resize(std::size_t{w} * h * 4, 200);
  if (noise) {
    std::mt19937 rng(5);
    for (auto& b : raster->pixels) b = static_cast<std::uint8_t>(rng());
  }
  render::DisplayImage img;
  img.pixels = raster;
  img.origin = {10, 20};
  img.u = {1, 0};
  img.v = {0, 1};
  return img;
}

void add_picture(ListBuilder& b, render::DisplayImage img) {
  b.list.images.push_back(std::move(img));
  b.add(ItemKind::Image, {{10, 20}}).image_index = static_cast<std::uint32_t>(b.list.images.size() - 1);
}

TEST(SvgPlot, PicturesAreClippedPngsWithTheirFirstRowAtTheOrigin) {
  ListBuilder b;
  add_picture(b, picture(2, 3, false));
  add_picture(b, picture(1, 1, false));
  b.list.images[1].clip = {{{10, 20}, {11, 20}, {11, 21}}};
  b.list.images[1].fade = 50;
  const std::string svg = svg_of(b.list, SvgView{0, 0, 100, 100});
  EXPECT_NE(svg.find("<defs><clipPath id=\"ovik-clip-1\" clipPathUnits=\"userSpaceOnUse\"><path d=\"M10.000000,80.000000 "
                     "L12.000000,80.000000 L12.000000,77.000000 L10.000000,77.000000 Z\" clip-rule=\"evenodd\"/>"
                     "</clipPath></defs><g clip-path=\"url(#ovik-clip-1)\"><image x=\"0\" y=\"0\" width=\"2\" height=\"3\" "
                     "preserveAspectRatio=\"none\" transform=\"matrix(1.000000 -0.000000 0.000000 -1.000000 10.000000 "
                     "80.000000)\" href=\"data:image/png;base64,"),
            std::string::npos)
      << svg;
  // The second picture is number 3 and clips with its own polygon, half transparent.
  EXPECT_NE(svg.find("<clipPath id=\"ovik-clip-3\""), std::string::npos);
  EXPECT_NE(svg.find("opacity=\"0.500\"/></g>"), std::string::npos);
  EXPECT_TRUE(xml_and_svg_ok(svg));
}

TEST(SvgPlot, HugePicturesAreLeftOutWithANote) {
  ListBuilder b;
  render::DisplayImage img = picture(1, 1, false);
  auto raster = std::make_shared<render::RgbaImage>();
  raster->width = 5000;
  raster->height = 4000;  // 20 megapixels; the pixels are never read
  img.pixels = raster;
  add_picture(b, img);
  EXPECT_EQ(body_of(svg_of(b.list, SvgView{0, 0, 10, 10})),
            "<desc>A raster image was left out: it is larger than 16 megapixels.</desc>");
}

TEST(SvgPlot, LargePicturesGoBesideTheNamedOutput) {
  ListBuilder b;
  add_picture(b, picture(1000, 800, true));  // about 3.2 MB of PNG
  const plot::SvgDocument beside = plot::write_svg_display_list(b.list, SvgView{0, 0, 2000, 2000}, "out/plan.svg");
  ASSERT_EQ(beside.side_files.size(), 1u);
  EXPECT_EQ(beside.side_files[0].name, "plan-image-1.png");
  EXPECT_GT(beside.side_files[0].bytes.size(), plot::kMaxEmbeddedPng);
  EXPECT_NE(beside.assemble({true}).find("href=\"plan-image-1.png\""), std::string::npos);
  // Not written: embedded after all.
  EXPECT_NE(beside.assemble({false}).find("href=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
  // Without an output path it is embedded from the start.
  const plot::SvgDocument inside = plot::write_svg_display_list(b.list, SvgView{0, 0, 2000, 2000}, std::nullopt);
  EXPECT_TRUE(inside.side_files.empty());
  EXPECT_EQ(inside.embedded(), beside.assemble({false}));
  // A stem from names with and without extensions.
  EXPECT_EQ(plot::write_svg_display_list(b.list, std::nullopt, ".hidden").side_files[0].name, ".hidden-image-1.png");
  EXPECT_EQ(plot::write_svg_display_list(b.list, std::nullopt, "a.b.svg").side_files[0].name, "a.b-image-1.png");
}

TEST(SvgPng, RastersRoundTripExactly) {
  for (const auto& [w, h] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}, {1000, 140}, {3, 2}}) {
    std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
    std::mt19937 rng(w);
    for (auto& v : px) v = static_cast<std::uint8_t>(rng() % 7 * 40);
    std::string png;
    ASSERT_TRUE(plot::encode_rgba_png(png, w, h, px));
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
    const auto back = render_test::read_png(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, px) << w << " × " << h;
    if (plot_test::have("pngcheck")) {
      ovik_test::TempFolder dir;
      std::ofstream(dir.path() / "t.png", std::ios::binary) << png;
      EXPECT_EQ(ovik_test::run_shell("pngcheck -q " + plot_test::quoted((dir.path() / "t.png").string())).status, 0);
    }
  }
  std::string out;
  EXPECT_FALSE(plot::encode_rgba_png(out, 0, 1, {}));
  EXPECT_FALSE(plot::encode_rgba_png(out, 2, 2, std::vector<std::uint8_t>(15)));
  EXPECT_TRUE(out.empty());
  // The band writer refuses rows beyond the height.
  auto writer = render::BandedPngWriter::begin(out, 1, 3);
  ASSERT_TRUE(writer);
  EXPECT_EQ(writer->write_band(std::vector<std::uint8_t>(16)).error(), "more than the image's 3 rows");
}

}  // namespace
