// The settings folder and the font settings.

#include <gtest/gtest.h>

#include "cli/settings.hpp"
#include "cli_test_util.hpp"
#include "sys/settings.hpp"

using namespace ovik::cli;
using ovik::sys::config_dir;
using ovik::sys::font_settings;
using ovik::sys::set_config_dir_override;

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

TEST(CliSettings, AppliedProcessWide) {
  apply_settings(ResolvedSettings{std::nullopt, "x", "a;b"});
  EXPECT_EQ(ovik::sys::config_dir(), std::nullopt);
  EXPECT_EQ(ovik::sys::font_settings().font_alt, "x");
  EXPECT_EQ(ovik::sys::font_fallbacks_text(), "a, b");
  apply_settings(ResolvedSettings{"/cfg", "", ""});
  EXPECT_EQ(ovik::sys::config_dir(), "/cfg");
  EXPECT_EQ(ovik::sys::font_settings(), ovik::sys::FontSettings{});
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
