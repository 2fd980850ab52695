#include <gtest/gtest.h>

#include "render/display_list.hpp"
#include "render/raster.hpp"

namespace {

using namespace ovik::render;

const std::uint8_t kBlack[3] = {0, 0, 0};

// A 100 × 100 view with 1 pixel per unit centred on (50, 50): drawing (x, y) is pixel
// (x, 100 − y).
RasterView view100() { return RasterView{50, 50, 1, 100, 100}; }

RasterStyle style_on(const std::uint8_t bg[3]) {
  RasterStyle s;
  for (int i = 0; i < 3; ++i) s.background[i] = bg[i];
  return s;
}

DisplayItem item(ItemKind kind, std::uint32_t first, std::uint32_t count, std::uint8_t r = 255, std::uint8_t g = 255,
                 std::uint8_t b = 255) {
  DisplayItem it;
  it.kind = kind;
  it.first = first;
  it.count = count;
  it.red = r, it.green = g, it.blue = b;
  return it;
}

void add_stroke(DisplayList& l, std::vector<Vec2> pts, DisplayItem templ) {
  templ.kind = ItemKind::Stroke;
  templ.first = static_cast<std::uint32_t>(l.stroke_points.size());
  templ.count = static_cast<std::uint32_t>(pts.size());
  l.stroke_points.insert(l.stroke_points.end(), pts.begin(), pts.end());
  l.items.push_back(templ);
}

const std::uint8_t* px(const Pixmap& p, std::uint32_t x, std::uint32_t y) { return &p.rgba[(y * p.width + x) * 4]; }

TEST(Rasterize, SizesOutsideTheRangeGiveNoPixmap) {
  const DisplayList l;
  for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{0, 10}, {16385, 10}, {10, 0}, {10, 16385}})
    EXPECT_FALSE(rasterize_display_list(l, RasterView{0, 0, 1, w, h}, style_on(kBlack)).has_value());
  EXPECT_TRUE(rasterize_display_list(l, RasterView{0, 0, 1, 1, 1}, style_on(kBlack)).has_value());
}

TEST(Rasterize, EmptyListIsTheOpaqueBackground) {
  const std::uint8_t bg[3] = {33, 40, 48};
  const auto p = rasterize_display_list(DisplayList{}, view100(), style_on(bg));
  ASSERT_TRUE(p);
  for (std::size_t i = 0; i < p->rgba.size(); i += 4)
    ASSERT_EQ((std::array<int, 4>{p->rgba[i], p->rgba[i + 1], p->rgba[i + 2], p->rgba[i + 3]}),
              (std::array<int, 4>{33, 40, 48, 255}));
}

TEST(Rasterize, ItemColourTable) {
  const std::uint8_t white[3] = {255, 255, 255};
  struct Case {
    const char* name;
    DisplayItem item;
    const std::uint8_t* bg;
    std::array<std::uint8_t, 3> want;
  };
  DisplayItem fg = item(ItemKind::Stroke, 0, 2, 10, 20, 30);
  fg.foreground = true;
  DisplayItem screened = item(ItemKind::Stroke, 0, 2, 255, 0, 100);
  screened.screening = 50;
  DisplayItem over = item(ItemKind::Stroke, 0, 2, 255, 0, 100);
  over.screening = 200;
  const std::vector<Case> cases{
      {"colour 7 on black is white", fg, kBlack, {255, 255, 255}},
      {"colour 7 on white is black", fg, white, {0, 0, 0}},
      {"screening pulls toward grey", screened, kBlack, {192, 64, 114}},
      {"screening above 100 counts as 100", over, kBlack, {255, 0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(raster_item_colour(c.item, c.bg), c.want);
  }
}

TEST(Rasterize, TransparencyPaintsWithItsAlpha) {
  for (auto [transparency, alpha] : {std::pair<int, int>{0, 255}, {50, 128}, {90, 26}, {100, 26}}) {
    SCOPED_TRACE(transparency);
    DisplayList l;
    std::vector<Vec2> tri{{10, 10}, {90, 10}, {50, 90}};
    DisplayItem f = item(ItemKind::Fill, 0, 3);
    f.transparency = static_cast<std::uint8_t>(transparency);
    l.fill_points = tri;
    l.items.push_back(f);
    const auto p = rasterize_display_list(l, view100(), style_on(kBlack));
    ASSERT_TRUE(p);
    // White over black at alpha a leaves a in every channel.
    EXPECT_NEAR(px(*p, 50, 60)[0], alpha, 1);
    EXPECT_EQ(px(*p, 50, 60)[3], 255);
  }
}

TEST(Rasterize, ThinStrokesOfOneColourAreOnePath) {
  // Two overlapping translucent hairlines: stroked as one path their overlap is painted once;
  // with a fill between them it is painted twice and grows brighter.
  const auto paint = [](bool separated) {
    DisplayList l;
    DisplayItem t = item(ItemKind::Stroke, 0, 0);
    t.transparency = 50;
    add_stroke(l, {{0, 50.5}, {100, 50.5}}, t);
    if (separated) {
      l.fill_points = {{0, 0}, {1, 0}, {0, 1}};
      l.items.push_back(item(ItemKind::Fill, 0, 3));
    }
    add_stroke(l, {{0, 50.5}, {100, 50.5}}, t);
    return *rasterize_display_list(l, view100(), style_on(kBlack));
  };
  const int once = px(paint(false), 50, 49)[0];
  const int twice = px(paint(true), 50, 49)[0];
  EXPECT_NEAR(once, 128, 2);
  EXPECT_GT(twice, once + 40);
}

TEST(Rasterize, InfiniteLinesAndRays) {
  DisplayList l;
  l.stroke_points = {{50, 50.5}, {1, 0}, {50, 20.5}, {-1, 0}};
  DisplayItem both = item(ItemKind::InfiniteLine, 0, 2);
  DisplayItem ray = item(ItemKind::InfiniteLine, 2, 2);
  ray.one_sided = 1;
  l.items = {both, ray};
  const auto p = rasterize_display_list(l, view100(), style_on(kBlack));
  ASSERT_TRUE(p);
  EXPECT_GT(px(*p, 0, 49)[0], 200);
  EXPECT_GT(px(*p, 99, 49)[0], 200);
  EXPECT_GT(px(*p, 0, 79)[0], 200);   // the ray runs to the left of its base point
  EXPECT_EQ(px(*p, 80, 79)[0], 0);    // and not to the right
}

TEST(Rasterize, DotsMasksAndCulling) {
  DisplayList l;
  l.stroke_points = {{80, 80}};
  l.items.push_back(item(ItemKind::Dot, 0, 1, 255, 0, 0));
  l.fill_points = {{0, 0}, {100, 0}, {0, 100}, {60, 0}, {100, 0}, {100, 40}};
  l.items.push_back(item(ItemKind::Fill, 0, 3, 0, 255, 0));
  l.items.push_back(item(ItemKind::Mask, 3, 3));
  // Entirely outside the view: culled.
  add_stroke(l, {{500, 500}, {600, 600}}, item(ItemKind::Stroke, 0, 0));
  const std::uint8_t bg[3] = {1, 2, 3};
  const auto p = rasterize_display_list(l, view100(), style_on(bg));
  ASSERT_TRUE(p);
  EXPECT_EQ(px(*p, 80, 20)[0], 255);  // the dot, outside the fill drawn after it
  EXPECT_EQ(px(*p, 10, 80)[1], 255);  // the fill
  EXPECT_EQ((std::array<int, 3>{px(*p, 95, 95)[0], px(*p, 95, 95)[1], px(*p, 95, 95)[2]}),
            (std::array<int, 3>{1, 2, 3}));  // the mask hides the fill under it
}

TEST(Rasterize, HugeCoordinatesStayOnTheirLine) {
  DisplayList l;
  add_stroke(l, {{-1e12, 50.5}, {1e12, 50.5}}, item(ItemKind::Stroke, 0, 0));
  add_stroke(l, {{50.5, -1e15}, {50.5, 1e15}}, item(ItemKind::Stroke, 0, 0, 255, 0, 0));
  const auto p = rasterize_display_list(l, view100(), style_on(kBlack));
  ASSERT_TRUE(p);
  std::size_t stray = 0;
  for (std::uint32_t y = 0; y < 100; ++y)
    for (std::uint32_t x = 0; x < 100; ++x) {
      const bool on_lines = (y >= 48 && y <= 50) || (x >= 49 && x <= 51);
      if (!on_lines && (px(*p, x, y)[0] | px(*p, x, y)[1])) ++stray;
    }
  EXPECT_EQ(stray, 0u);
  EXPECT_GT(px(*p, 0, 49)[1], 200);
  EXPECT_GT(px(*p, 50, 0)[0], 200);
}

TEST(Rasterize, RgbaToPixmapPremultiplies) {
  const auto p = rgba_to_pixmap({200, 100, 50, 128, 9, 9, 9, 0}, 2, 1);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->rgba, (std::vector<std::uint8_t>{100, 50, 25, 128, 0, 0, 0, 0}));
  EXPECT_FALSE(rgba_to_pixmap({1, 2, 3, 4}, 2, 1));
  EXPECT_FALSE(rgba_to_pixmap({}, 1, 1));
}

}  // namespace

namespace {

using namespace ovik::render;

// A 2 × 1 image, red then green, placed with its pixel (0, 0) at (10, 90) and each pixel
// 40 units wide, rows running down.
DisplayList image_list(std::uint8_t fade, std::uint8_t contrast, std::vector<std::vector<Vec2>> clip = {}) {
  DisplayList l;
  auto img = std::make_shared<RgbaImage>();
  img->width = 2;
  img->height = 1;
  img->pixels = {255, 0, 0, 255, 0, 255, 0, 255};
  DisplayImage di;
  di.pixels = img;
  di.origin = {10, 90};
  di.u = {40, 0};
  di.v = {0, -40};
  di.fade = fade;
  di.contrast = contrast;
  di.clip = std::move(clip);
  l.images.push_back(di);
  l.stroke_points = {{10, 90}, {90, 90}, {90, 50}, {10, 50}};
  DisplayItem it;
  it.kind = ItemKind::Image;
  it.first = 0;
  it.count = 4;
  l.items.push_back(it);
  return l;
}

TEST(RasterizeImages, PixelsFadeContrastAndClip) {
  const std::uint8_t black[3] = {0, 0, 0};
  RasterStyle s;
  for (int i = 0; i < 3; ++i) s.background[i] = black[i];
  const RasterView v{50, 50, 1, 100, 100};
  const auto at = [](const Pixmap& p, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* q = &p.rgba[(y * p.width + x) * 4];
    return std::array<int, 3>{q[0], q[1], q[2]};
  };
  auto p = rasterize_display_list(image_list(0, 100), v, s);
  ASSERT_TRUE(p);
  EXPECT_EQ(at(*p, 20, 30), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(at(*p, 70, 30), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(at(*p, 50, 80), (std::array<int, 3>{0, 0, 0}));  // below the image

  p = rasterize_display_list(image_list(100, 100), v, s);
  EXPECT_EQ(at(*p, 20, 30), (std::array<int, 3>{0, 0, 0}));  // fully faded

  p = rasterize_display_list(image_list(0, 50), v, s);
  EXPECT_EQ(at(*p, 20, 30), (std::array<int, 3>{192, 64, 64}));  // half way toward 128

  p = rasterize_display_list(image_list(0, 100, {{{10, 90}, {50, 90}, {50, 50}, {10, 50}}}), v, s);
  EXPECT_EQ(at(*p, 20, 30), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(at(*p, 70, 30), (std::array<int, 3>{0, 0, 0}));  // clipped away
}

}  // namespace
