#include <gtest/gtest.h>

#include "doc/annoscale.hpp"

using namespace ovik::doc;

TEST(AnnoScaleLists, MetricList) {
  const std::vector<AnnoScale> want{
      {"1:1", 1, 1},   {"1:2", 1, 2},   {"1:4", 1, 4},   {"1:5", 1, 5},     {"1:8", 1, 8},   {"1:10", 1, 10},
      {"1:16", 1, 16}, {"1:20", 1, 20}, {"1:30", 1, 30}, {"1:40", 1, 40},   {"1:50", 1, 50}, {"1:100", 1, 100},
      {"2:1", 2, 1},   {"4:1", 4, 1},   {"8:1", 8, 1},   {"10:1", 10, 1},   {"100:1", 100, 1},
  };
  EXPECT_EQ(default_anno_scales(), want);
}

TEST(AnnoScaleLists, ImperialList) {
  const auto list = imperial_anno_scales();
  ASSERT_EQ(list.size(), 33u);
  const auto metric = default_anno_scales();
  EXPECT_TRUE(std::equal(metric.begin(), metric.end(), list.begin()));
  const std::vector<AnnoScale> arch(list.begin() + 17, list.end());
  const std::vector<AnnoScale> want{
      {"1/128\" = 1'-0\"", 0.0078125, 12}, {"1/64\" = 1'-0\"", 0.015625, 12}, {"1/32\" = 1'-0\"", 0.03125, 12},
      {"1/16\" = 1'-0\"", 0.0625, 12},     {"3/32\" = 1'-0\"", 0.09375, 12},  {"1/8\" = 1'-0\"", 0.125, 12},
      {"3/16\" = 1'-0\"", 0.1875, 12},     {"1/4\" = 1'-0\"", 0.25, 12},      {"3/8\" = 1'-0\"", 0.375, 12},
      {"1/2\" = 1'-0\"", 0.5, 12},         {"3/4\" = 1'-0\"", 0.75, 12},      {"1\" = 1'-0\"", 1, 12},
      {"1-1/2\" = 1'-0\"", 1.5, 12},       {"3\" = 1'-0\"", 3, 12},           {"6\" = 1'-0\"", 6, 12},
      {"1'-0\" = 1'-0\"", 12, 12},
  };
  EXPECT_EQ(arch, want);
}
