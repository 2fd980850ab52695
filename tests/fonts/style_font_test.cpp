// Style font resolution in a build without installed or SHX fonts, and the substitute files of
// open font families.
#include <gtest/gtest.h>

#include "fonts/style_font.hpp"
#include "sys/settings.hpp"

namespace {

using namespace ovik::fonts;

// FONTALT is process-wide: every test puts it back.
struct FontAlt {
  std::string saved = ovik::sys::font_alt();
  explicit FontAlt(const char* value) { ovik::sys::set_font_alt(value); }
  ~FontAlt() { ovik::sys::set_font_alt(saved); }
};

TEST(StyleFont, BuiltinStrokeFontNames) {
  for (const char* n : {"Ovik Stroke", " ovik stroke\t", "OVIK STROKE", "Tessaron Stroke", "tessaron stroke"})
    EXPECT_TRUE(is_builtin_stroke_font_name(n)) << n;
  for (const char* n : {"", "OvikStroke", "Ovik  Stroke", "txt", "Ovik Stroke.shx"})
    EXPECT_FALSE(is_builtin_stroke_font_name(n)) << n;
}

TEST(StyleFont, EveryStyleFallsToTheStrokeFont) {
  // Neither the style's fonts nor FONTALT's can be loaded in this build: every attempt moves on
  // and the last answer is the stroke font.
  for (const char* alt : {"", "simplex", "arial.ttf", "simplex,bigfont.shx", " , "}) {
    FontAlt fa(alt);
    for (const auto& [font, big] : std::vector<std::pair<const char*, const char*>>{
             {"", ""}, {"Ovik Stroke", ""}, {"romans.shx", ""}, {"txt", "bigfont.shx"}, {"arial.ttf", ""},
             {"", "bigfont.shx"}, {"Missing Font", "missing.shx"}}) {
      EXPECT_EQ(resolve_style_font(font, big, false), ResolvedFont{StrokeFont{}}) << font << "|" << big << "|" << alt;
      EXPECT_EQ(resolve_style_font(font, big, true), ResolvedFont{StrokeFont{}});
    }
  }
  EXPECT_FALSE(find_system_font("arial"));
  EXPECT_FALSE(load_shx_font("simplex"));
}

TEST(StyleFont, SubstituteFiles) {
  struct Case {
    const char* in;
    const char* out;  // null: none
  } cases[] = {
      {"LiberationSans-BoldItalic.ttf", "arialbi.ttf"},
      {"C:\\Fonts\\DejaVuSansMono-Oblique.ttf", "couri.ttf"},
      {"/usr/share/fonts/DejaVuSans.ttf", "verdana.ttf"},
      {"DejaVuSans-Bold.otf", "verdanab.ttf"},
      {"DejaVuSerif-Italic.ttf", "timesi.ttf"},
      {"LiberationMono-Regular.ttf", "cour.ttf"},
      {"OpenSans-Bold.TTF", "arialbd.ttf"},
      {"Liberation Serif Semibold", "timesbd.ttf"},
      {"  liberation_sans  ", "arial.ttf"},
      {"LiberationSansNarrow-Bold.ttf", nullptr},
      {"OpenSans-CondensedBold.ttf", nullptr},
      {"LiberationSans.woff2", nullptr},
      {"LiberationSans.ttf.ttf", nullptr},
      {"Arial.ttf", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto got = style_font_for_file(c.in);
    if (c.out) EXPECT_EQ(got, std::optional<std::string>(c.out)) << c.in;
    else EXPECT_FALSE(got) << c.in << " gave " << got.value_or("");
  }
  const auto row = open_font_family_file("DejaVuSansMono-Bold.ttf");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->first->family, "dejavusansmono");
  EXPECT_EQ(row->second, "bold");
}

}  // namespace
