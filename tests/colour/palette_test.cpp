#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "colour/color.hpp"
#include "colour/print.hpp"

using namespace ovik::colour;

namespace {

struct Row {
  int n;
  Rgb rgb;
};

void expect_rows(const std::vector<Row>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.n);
    EXPECT_EQ(palette_rgb(static_cast<std::uint8_t>(row.n)), row.rgb);
  }
}

// The hue shades recomputed in integers: every component of the rule is a multiple of 1/8,
// so channel = floor(eighths × brightness / 8) exactly.
Rgb hue_entry(int k) {
  const int i = k - 10;
  const int h = i / 10;
  const int step = (h % 4) * 2;  // s in eighths
  int c[3];
  switch (h / 4) {
    case 0: c[0] = 8; c[1] = step; c[2] = 0; break;
    case 1: c[0] = 8 - step; c[1] = 8; c[2] = 0; break;
    case 2: c[0] = 0; c[1] = 8; c[2] = step; break;
    case 3: c[0] = 0; c[1] = 8 - step; c[2] = 8; break;
    case 4: c[0] = step; c[1] = 0; c[2] = 8; break;
    default: c[0] = 8; c[1] = 0; c[2] = 8 - step; break;
  }
  if (i % 2 == 1)
    for (int& x : c) x = x / 2 + 4;  // x·0.5 + 0.5 in eighths (x is even here)
  const int bright[5] = {255, 204, 153, 127, 76};
  const int b = bright[(i % 10) / 2];
  return Rgb{static_cast<std::uint8_t>(c[0] * b / 8), static_cast<std::uint8_t>(c[1] * b / 8),
             static_cast<std::uint8_t>(c[2] * b / 8)};
}

}  // namespace

TEST(Palette, FixedEntries) {
  expect_rows({{0, {0, 0, 0}},
               {1, {255, 0, 0}},
               {2, {255, 255, 0}},
               {3, {0, 255, 0}},
               {4, {0, 255, 255}},
               {5, {0, 0, 255}},
               {6, {255, 0, 255}},
               {7, {255, 255, 255}},
               {8, {65, 65, 65}},
               {9, {128, 128, 128}},
               {250, {51, 51, 51}},
               {251, {80, 80, 80}},
               {252, {105, 105, 105}},
               {253, {130, 130, 130}},
               {254, {190, 190, 190}},
               {255, {255, 255, 255}}});
}

TEST(Palette, HueRowsOfTheRule) {
  expect_rows({{10, {255, 0, 0}},
               {11, {255, 127, 127}},
               {12, {204, 0, 0}},
               {13, {204, 102, 102}},
               {19, {76, 38, 38}},
               {20, {255, 63, 0}},
               {30, {255, 127, 0}},
               {40, {255, 191, 0}},
               {50, {255, 255, 0}},
               {60, {191, 255, 0}},
               {90, {0, 255, 0}},
               {130, {0, 255, 255}},
               {170, {0, 0, 255}},
               {210, {255, 0, 255}},
               {240, {255, 0, 63}},
               {249, {76, 38, 47}}});
}

TEST(Palette, EveryHueEntryFollowsTheRule) {
  for (int k = 10; k <= 249; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(palette_rgb(static_cast<std::uint8_t>(k)), hue_entry(k));
  }
}

TEST(Palette, TableIsSharedAndLookupsMatchIt) {
  const auto& table = color_palette();
  EXPECT_EQ(&table, &color_palette());
  for (int k = 0; k <= 255; ++k) EXPECT_EQ(palette_rgb(static_cast<std::uint8_t>(k)), table[k]);
}

TEST(Palette, ConcurrentFirstUsersSeeOneTable) {
  // Meaningful only when this is the first use in the process; harmless otherwise.
  std::vector<const std::array<Rgb, 256>*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&seen, t] { seen[t] = &color_palette(); });
  for (auto& th : threads) th.join();
  for (const auto* p : seen) {
    EXPECT_EQ(p, seen[0]);
    EXPECT_EQ((*p)[249], (Rgb{76, 38, 47}));
  }
}

TEST(NearestPaletteIndex, TiesGoToTheLowerNumber) {
  EXPECT_EQ(nearest_palette_index({0, 0, 0}), 18);  // 18, 98 and 178 are equally near
  EXPECT_EQ(nearest_palette_index({255, 0, 0}), 1);  // not 10
  EXPECT_EQ(nearest_palette_index({255, 128, 0}), 30);
  EXPECT_EQ(nearest_palette_index({255, 255, 255}), 7);  // not 255
  EXPECT_EQ(nearest_palette_index({128, 128, 128}), 9);
}

TEST(NearestPaletteIndex, EveryEntryMapsToItsFirstExactMatch) {
  const auto& table = color_palette();
  for (int k = 1; k <= 255; ++k) {
    SCOPED_TRACE(k);
    int first = k;
    for (int j = 1; j < k; ++j)
      if (table[j] == table[k]) {
        first = j;
        break;
      }
    EXPECT_EQ(nearest_palette_index(table[k]), first);
  }
}

TEST(ColorNumber, ToAndFromNumbers) {
  EXPECT_EQ(color_number(ByLayer{}), 256);
  EXPECT_EQ(color_number(ByBlock{}), 0);
  EXPECT_EQ(color_number(Index{0}), 0);
  EXPECT_EQ(color_number(Index{42}), 42);
  EXPECT_EQ(color_number(True{{255, 255, 255}}), 7);
  EXPECT_EQ(color_number(True{{255, 128, 0}}), 30);

  EXPECT_EQ(color_from_number(0), Color(ByBlock{}));
  EXPECT_EQ(color_from_number(1), Color(Index{1}));
  EXPECT_EQ(color_from_number(255), Color(Index{255}));
  for (std::uint16_t n : {256, 257, 1000, 65535}) EXPECT_EQ(color_from_number(n), Color(ByLayer{})) << n;

  for (int n = 0; n <= 256; ++n) EXPECT_EQ(color_number(color_from_number(static_cast<std::uint16_t>(n))), n);
}

TEST(ResolveColorRgb, FollowsLayerAndBlockOneLevel) {
  const Rgb white{255, 255, 255};
  const Color red = Index{1};
  const Color orange = True{{255, 128, 0}};
  struct Case {
    Color c, layer, block;
    Rgb want;
  };
  const Case cases[] = {
      {Index{1}, ByLayer{}, ByLayer{}, {255, 0, 0}},
      {Index{0}, red, red, {0, 0, 0}},
      {Index{250}, red, red, {51, 51, 51}},
      {orange, red, red, {255, 128, 0}},
      {ByLayer{}, red, orange, {255, 0, 0}},
      {ByLayer{}, orange, red, {255, 128, 0}},
      {ByLayer{}, Index{0}, red, {0, 0, 0}},
      {ByLayer{}, ByBlock{}, red, white},
      {ByLayer{}, ByLayer{}, red, white},
      {ByBlock{}, orange, red, {255, 0, 0}},
      {ByBlock{}, red, orange, {255, 128, 0}},
      {ByBlock{}, red, ByLayer{}, white},
      {ByBlock{}, red, ByBlock{}, white},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(resolve_color_rgb(cases[i].c, cases[i].layer, cases[i].block), cases[i].want);
  }
}
