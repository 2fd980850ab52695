// The settings folder and the font settings.

#include <gtest/gtest.h>

#include "cli/settings.hpp"
#include "cli_test_util.hpp"

using namespace ovik::cli;

TEST(CliSettings, SettingsFolderPrecedence) {
  struct Case {
    std::optional<std::string> given;  // --config-dir or OVIK_CONFIG_DIR, as parsed
    cli_test::Env env;
    std::optional<std::string> want;
  };
  const cli_test::Env home{{"HOME", "/home/u"}};
  const std::vector<Case> cases = {
      {"/etc/ovik", home, "/etc/ovik"},
      {" /x ", home, " /x "},
      {"", {{"TESSARON_CONFIG_DIR", "/t"}, {"HOME", "/home/u"}}, std::nullopt},
      {"   ", home, std::nullopt},
      {std::nullopt, {{"TESSARON_CONFIG_DIR", "/t"}, {"HOME", "/home/u"}}, "/t"},
      {std::nullopt, {{"TESSARON_CONFIG_DIR", "  "}, {"HOME", "/home/u"}}, std::nullopt},
      {std::nullopt, {{"TESSARON_CONFIG_DIR", "/t\xff"}}, "/t\xff"},
      {std::nullopt, home, "/home/u/.config/Ovik"},
      {std::nullopt, {{"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/Ovik"},
      {std::nullopt, {{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.config/Ovik"},
      {std::nullopt, {{"XDG_CONFIG_HOME", ""}}, std::nullopt},
      {std::nullopt, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SettingsArgs group;
    group.config_dir = c.given;
    EXPECT_EQ(resolve_settings(group, cli_test::env_of(c.env)).config_dir, c.want) << c.given.value_or("(none)");
  }
}

TEST(CliSettings, FontSettingsFromOptionsAndOlderVariables) {
  const auto env = cli_test::env_of(
      {{"TESSARON_FONTALT", "romans.shx"}, {"TESSARON_FONTFALLBACK", "\xff"}, {"OVIK_FONTALT", "  "}});
  SettingsArgs none;
  const auto r = resolve_settings(none, env);
  EXPECT_EQ(r.fontalt, "romans.shx");
  EXPECT_EQ(r.fontfallback, "");  // not valid UTF-8: ignored

  SettingsArgs given;
  given.fontalt = "";
  given.fontfallback = "a, b";
  const auto g = resolve_settings(given, env);
  EXPECT_EQ(g.fontalt, "");
  EXPECT_EQ(g.fontfallback, "a, b");
  EXPECT_EQ(legacy_env_var("FONTALT", env), std::nullopt);
  EXPECT_EQ(legacy_env_var("OVIK_FONTALT", env), "romans.shx");
}

TEST(CliSettings, StoredFontSettings) {
  set_font_alt("  simplex.shx  ");
  set_font_fallbacks(" a.ttf ;; . ,b.ttf,  ,c.ttf");
  auto s = font_settings();
  EXPECT_EQ(s.font_alt, "simplex.shx");
  EXPECT_EQ(s.font_fallbacks, (std::vector<std::string>{"a.ttf", "b.ttf", "c.ttf"}));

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

  apply_settings(ResolvedSettings{std::nullopt, "x", ""});
  EXPECT_EQ(config_dir(), std::nullopt);
  EXPECT_EQ(font_settings().font_alt, "x");
  EXPECT_TRUE(font_settings().font_fallbacks.empty());
  set_config_dir_override("/cfg");
  EXPECT_EQ(config_dir(), "/cfg");
}

TEST(CliSettings, AppliedOnlyBySubCommandsThatTakeThem) {
  set_config_dir_override("/before");
  cli_test::run({"perf", "5"}, {{"OVIK_LOCALE", "en"}, {"OVIK_CONFIG_DIR", "/ignored"}});
  EXPECT_EQ(config_dir(), "/before");
  cli_test::run({"convert", "a", "b"}, {{"OVIK_LOCALE", "en"}, {"OVIK_CONFIG_DIR", "/applied"},
                                        {"OVIK_FONTALT", "txt.shx"}});
  EXPECT_EQ(config_dir(), "/applied");
  EXPECT_EQ(font_settings().font_alt, "txt.shx");
  cli_test::run({"sample", "bracket", "o.dxf", "--config-dir", ""}, {{"OVIK_LOCALE", "en"}});
  EXPECT_EQ(config_dir(), std::nullopt);
}
