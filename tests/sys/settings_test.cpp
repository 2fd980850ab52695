// The process-wide settings: the settings folder and the font substitutions.

#include <gtest/gtest.h>

#include "sys/settings.hpp"

using namespace ovik::sys;

TEST(SysSettings, StoredFontSettings) {
  set_font_alt("  simplex.shx  ");
  set_font_fallbacks(" a.ttf ;; . ,b.ttf,  ,c.ttf");
  auto s = font_settings();
  EXPECT_EQ(s.font_alt, "simplex.shx");
  EXPECT_EQ(font_alt(), "simplex.shx");
  EXPECT_EQ(s.font_fallbacks, (std::vector<std::string>{"a.ttf", "b.ttf", "c.ttf"}));
  EXPECT_EQ(font_fallbacks_text(), "a.ttf, b.ttf, c.ttf");

  set_font_alt(" . ");
  std::string many;
  for (int i = 0; i < 20; ++i) many += "f" + std::to_string(i) + ",";
  set_font_fallbacks(many);
  s = font_settings();
  EXPECT_EQ(s.font_alt, "");
  ASSERT_EQ(s.font_fallbacks.size(), 16u);
  EXPECT_EQ(s.font_fallbacks.back(), "f15");

  std::string long_name;
  for (int i = 0; i < 300; ++i) long_name += "é";
  set_font_alt(long_name);
  EXPECT_EQ(font_settings().font_alt.size(), 255u * 2);

  set_font_fallbacks("");
  EXPECT_EQ(font_fallbacks_text(), "");
}

TEST(SysSettings, SettingsFolderOverride) {
  const EnvironmentLookup home = [](std::string_view name) -> std::optional<std::string> {
    if (name == "HOME") return "/home/u";
    return std::nullopt;
  };
  EXPECT_EQ(default_settings_dir(home), "/home/u/.config/Ovik");
  set_config_dir_override(std::nullopt);
  EXPECT_EQ(config_dir(), std::nullopt);
  set_config_dir_override("/cfg");
  EXPECT_EQ(config_dir(), "/cfg");
}
