// Pictures of small drawings framed by the window -25,-25,125,75: 16 pixels per unit around
// (50, 25) in 2400 × 1600 pixels, so drawing point (x, y) lands on pixel
// (1200 + 16 (x − 50), 800 − 16 (y − 25)).

#include <gtest/gtest.h>

#include <functional>

#include "render/export_png.hpp"
#include "render_test_util.hpp"

namespace {

using namespace ovik;
using render_test::Adder;
using render_test::Image;

constexpr render::ExportWindow kWindow{-25, -25, 125, 75};

Image picture(const doc::Drawing& d, std::optional<render::ExportWindow> w = kWindow) {
  auto png = render::export_drawing_png(d, 2400, 1600, w);
  EXPECT_TRUE(png.has_value());
  if (!png) return {};
  auto img = render_test::read_png(png->bytes);
  EXPECT_TRUE(img.has_value());
  return img ? *img : Image{};
}

struct Px {
  std::uint32_t x, y;
};

std::size_t ink_count(const Image& img) {
  std::size_t n = 0;
  for (std::uint32_t y = 0; y < img.height; ++y)
    for (std::uint32_t x = 0; x < img.width; ++x) n += render_test::inked(img, x, y);
  return n;
}

struct Fixture {
  const char* name;
  std::function<void(doc::Drawing&, Adder&)> make;
  std::vector<Px> ink;     // pixels that must be inked
  std::vector<Px> no_ink;  // pixels that must show the background
  std::optional<std::array<std::uint8_t, 3>> colour_at_first_ink;
};

TEST(ExportPng, FixturesLightTheExpectedPixels) {
  const std::vector<Fixture> fixtures{
      {"red line on row 1200 from x 400 to 2000",
       [](doc::Drawing&, Adder& a) { a.add(doc::Line{{0, 0, 0}, {100, 0, 0}}, colour::Index{1}); },
       {{401, 1200}, {1200, 1200}, {1999, 1200}},
       {{390, 1200}, {2010, 1200}, {1200, 1190}, {1200, 1210}},
       std::array<std::uint8_t, 3>{255, 0, 0}},
      {"green circle is a ring of radius 320 px",
       [](doc::Drawing&, Adder& a) { a.add(doc::Circle{{50, 25, 0}, 20}, colour::Index{3}); },
       {{1520, 800}, {880, 800}, {1200, 480}, {1200, 1120}, {1426, 574}},
       {{1200, 800}, {1510, 800}, {1530, 800}},
       std::array<std::uint8_t, 3>{0, 255, 0}},
      {"colour 7 is white",
       [](doc::Drawing&, Adder& a) { a.add(doc::Line{{0, 25, 0}, {100, 25, 0}}, colour::Index{7}); },
       {{1200, 800}},
       {},
       std::array<std::uint8_t, 3>{255, 255, 255}},
      {"ByLayer takes the layer colour",
       [](doc::Drawing& d, Adder& a) {
         render_test::add_layer(d, "Walls", colour::Index{5});
         a.add(doc::Line{{0, 25, 0}, {100, 25, 0}}, colour::ByLayer{}, "Walls");
       },
       {{1200, 800}},
       {},
       std::array<std::uint8_t, 3>{0, 0, 255}},
      {"construction line crosses the whole picture",
       [](doc::Drawing&, Adder& a) { a.add(doc::XLine{{50, 25, 0}, {1, 0, 0}}, colour::Index{2}); },
       {{0, 800}, {1200, 800}, {2399, 800}},
       {{1200, 790}},
       std::nullopt},
      {"ray runs one side of its base point",
       [](doc::Drawing&, Adder& a) { a.add(doc::Ray{{50, 25, 0}, {1, 0, 0}}, colour::Index{2}); },
       {{1210, 800}, {2399, 800}},
       {{0, 800}, {1150, 800}},
       std::nullopt},
      {"point is a dot",
       [](doc::Drawing&, Adder& a) { a.add(doc::Point{{50, 25, 0}, 0}, colour::Index{1}); },
       {{1200, 800}},
       {{1204, 800}, {1200, 804}},
       std::nullopt},
      {"2D solid fills with FILLMODE 1",
       [](doc::Drawing&, Adder& a) {
         a.add(doc::Solid{{geom::Vec3{0, 0, 0}, {40, 0, 0}, {0, 20, 0}, {40, 20, 0}}}, colour::Index{4});
       },
       {{720, 1040}, {500, 1190}},
       {{1200, 1040}},
       std::array<std::uint8_t, 3>{0, 255, 255}},
      {"2D solid is an outline with FILLMODE 0",
       [](doc::Drawing& d, Adder& a) {
         doc::set_header_int(d.header.mut(), "FILLMODE", 0);
         a.add(doc::Solid{{geom::Vec3{0, 0, 0}, {40, 0, 0}, {0, 20, 0}, {40, 20, 0}}}, colour::Index{4});
       },
       {{400, 1040}, {1040, 1040}, {720, 1200}, {720, 880}},
       {{720, 1040}},
       std::nullopt},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    doc::Drawing d = doc::new_drawing();
    Adder a{d};
    f.make(d, a);
    const Image img = picture(d);
    ASSERT_EQ(img.width, 2400u);
    ASSERT_EQ(img.height, 1600u);
    for (Px p : f.ink) EXPECT_TRUE(render_test::inked(img, p.x, p.y)) << p.x << "," << p.y;
    for (Px p : f.no_ink) EXPECT_FALSE(render_test::inked(img, p.x, p.y)) << p.x << "," << p.y;
    if (f.colour_at_first_ink) {
      const std::uint8_t* px = img.at(f.ink[0].x, f.ink[0].y);
      // An anti-aliased edge may fall on the pixel: the strongest channel is the colour's.
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(px[c], (*f.colour_at_first_ink)[c], 140) << "channel " << c;
    }
  }
}

TEST(ExportPng, HiddenEntitiesLeaveNoInk) {
  const std::vector<std::pair<const char*, std::function<void(doc::Drawing&, Adder&)>>> cases{
      {"off layer",
       [](doc::Drawing& d, Adder& a) {
         render_test::add_layer(d, "Off", colour::Index{1}, false, false);
         a.add(doc::Line{{0, 0, 0}, {100, 50, 0}}, colour::Index{1}, "Off");
       }},
      {"frozen layer",
       [](doc::Drawing& d, Adder& a) {
         render_test::add_layer(d, "Ice", colour::Index{1}, true, true);
         a.add(doc::Circle{{50, 25, 0}, 20}, colour::ByLayer{}, "Ice");
       }},
      {"invisible flag",
       [](doc::Drawing& d, Adder& a) {
         const doc::Handle h = a.add(doc::Line{{0, 0, 0}, {100, 50, 0}}, colour::Index{1});
         doc::store_get_mut(d.model_space, h)->common.visible = false;
       }},
      {"hidden handle",
       [](doc::Drawing& d, Adder& a) { d.hidden_handles.insert(a.add(doc::XLine{{0, 0, 0}, {1, 1, 0}})); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    doc::Drawing d = doc::new_drawing();
    Adder a{d};
    make(d, a);
    EXPECT_EQ(ink_count(picture(d)), 0u);
  }
}

TEST(ExportPng, BackgroundSizeAndDeterminism) {
  doc::Drawing d = doc::new_drawing();
  Adder a{d};
  a.add(doc::Circle{{0, 0, 0}, 5}, colour::Index{1});
  a.add(doc::Line{{-10, -3, 0}, {10, 3, 0}}, colour::Index{7});
  auto first = render::export_drawing_png(d, 2400, 1600, std::nullopt);
  auto second = render::export_drawing_png(d, 2400, 1600, std::nullopt);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->bytes, second->bytes);
  EXPECT_TRUE(first->undrawn.empty());
  const auto img = render_test::read_png(first->bytes);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 2400u);
  EXPECT_EQ(img->height, 1600u);
  for (Px c : {Px{0, 0}, Px{2399, 0}, Px{0, 1599}, Px{2399, 1599}}) {
    const std::uint8_t* p = img->at(c.x, c.y);
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{33, 40, 48, 255}));
  }
}

TEST(ExportPng, ExtentsFillThePictureAtNinetyFivePercent) {
  doc::Drawing d = doc::new_drawing();
  Adder a{d};
  a.add(doc::Line{{0, 0, 0}, {100, 50, 0}}, colour::Index{1});
  // An infinite line elsewhere must not spoil the fit.
  a.add(doc::XLine{{50, 25, 0}, {0, 1, 0}}, colour::Index{2});
  const Image img = picture(d, std::nullopt);
  // Scale min(2400 / 100, 1600 / 50) × 0.95 = 22.8 around (50, 25).
  // The line has slope −1/2 in pixels: (70, 1365) and (2330, 235) lie on it.
  EXPECT_TRUE(render_test::inked(img, 70, 1365));
  EXPECT_TRUE(render_test::inked(img, 2330, 235));
  EXPECT_FALSE(render_test::inked(img, 40, 1380));
  EXPECT_FALSE(render_test::inked(img, 2360, 220));
}

TEST(ExportPng, EmptyDrawingIsBackgroundOnly) {
  doc::Drawing d = doc::new_drawing();
  const Image img = picture(d, std::nullopt);
  EXPECT_EQ(ink_count(img), 0u);
}

TEST(ExportPng, BadSizesGiveRenderFailed) {
  doc::Drawing d = doc::new_drawing();
  for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{0, 1600}, {16385, 10}, {10, 0}, {10, 16385}}) {
    auto png = render::export_drawing_png(d, w, h, std::nullopt);
    ASSERT_FALSE(png.has_value());
    EXPECT_EQ(png.error(), "render failed");
  }
}

TEST(ExportPng, KindsNotDrawnYetAreNamed) {
  doc::Drawing d = doc::new_drawing();
  Adder a{d};
  doc::MText t;
  t.contents = "A";
  a.add(t);
  a.add(t);
  a.add(doc::Dimension{});
  a.add(doc::Line{{0, 0, 0}, {1, 1, 0}});
  auto png = render::export_drawing_png(d, 100, 100, std::nullopt);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->undrawn, "1 DIMENSION");
}

TEST(ExportPng, FarAwayGeometryDrawsNoWildLines) {
  // Device coordinates far beyond what fixed-point rasterisers hold: the horizontal line must
  // stay on its row and nothing else may light up.
  doc::Drawing d = doc::new_drawing();
  Adder a{d};
  a.add(doc::Line{{-1e9, 25, 0}, {1e9, 25, 0}}, colour::Index{1});
  a.add(doc::Line{{-3e7, -3e7, 0}, {3e7, 3e7 + 50, 0}}, colour::Index{3});
  const Image img = picture(d);
  EXPECT_TRUE(render_test::inked(img, 0, 800));
  EXPECT_TRUE(render_test::inked(img, 2399, 800));
  std::size_t off_row = 0;
  for (std::uint32_t y = 0; y < img.height; ++y)
    for (std::uint32_t x = 0; x < img.width; ++x)
      if (render_test::inked(img, x, y) && (y < 798 || y > 802)) {
        // Only the green diagonal may ink outside the red row: y ≈ x line through (0, 50/2).
        const std::uint8_t* p = img.at(x, y);
        if (p[0] > 150) ++off_row;
      }
  EXPECT_EQ(off_row, 0u);
}

}  // namespace

namespace {

TEST(RenderViews, FitAndSize) {
  using ovik::render::Vec2;
  const auto fit = ovik::render::fit_render_view({0, 0}, {100, 100}, 1000, 1000, 0.1);
  EXPECT_DOUBLE_EQ(fit.scale, 9.0);
  const auto empty = ovik::render::fit_render_view({1, 1}, {0, 0}, 10, 10, 0.0);
  EXPECT_EQ(empty.scale, 1.0);
  EXPECT_EQ(empty.cx, 0.0);
  const auto huge = ovik::render::fit_render_view({-1.7e308, 0}, {1.7e308, 1}, 100, 100, 0.0);
  EXPECT_TRUE(std::isfinite(huge.cx) && huge.scale > 0);
  EXPECT_EQ(huge.cx, 0.0);

  const auto both = ovik::render::size_render_view({0, 0}, {100, 50}, std::nullopt, std::nullopt);
  EXPECT_EQ(both.width, 1600u);
  EXPECT_EQ(both.height, 800u);
  EXPECT_DOUBLE_EQ(both.scale, 16.0);
  const auto narrow = ovik::render::size_render_view({0, 0}, {100, 50}, 10u, std::nullopt);
  EXPECT_EQ(narrow.width, 16u);
  EXPECT_EQ(narrow.height, 16u);  // round(10 / 2) = 5, then at least 16
  const auto tall = ovik::render::size_render_view({0, 0}, {100, 50}, std::nullopt, 100u);
  EXPECT_EQ(tall.width, 200u);
}

}  // namespace
