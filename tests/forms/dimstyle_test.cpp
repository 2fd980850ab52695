#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>

#include "doc/dimstyle.hpp"
#include "forms/colour.hpp"
#include "forms/dimstyle.hpp"

using namespace ovik::doc;
using namespace ovik::forms;
using nlohmann::json;
namespace colour = ovik::colour;

namespace {

json parse(std::string_view text) { return json::parse(text); }

std::vector<std::string> apply(DimStyle& s, std::string_view overrides) { return apply_dim_style_json(s, parse(overrides)); }

using Keys = std::vector<std::string>;

}  // namespace

TEST(DimStyleRecord, BuiltInStyles) {
  const DimStyle st = standard_dim_style();
  EXPECT_EQ(st.name, "Standard");
  EXPECT_EQ(st.arrowSize, 0.18);
  EXPECT_EQ(st.decimals, 4);
  EXPECT_EQ(st.dimLineweight, -2);
  EXPECT_EQ(st.dimLineColor, colour::Color(colour::ByBlock{}));
  EXPECT_EQ(st.jogAngle, 45.0);
  EXPECT_EQ(st.decimalSeparator, ".");

  // ISO-25 differs from Standard in its name and exactly fourteen fields.
  const json a = dimstyle_to_json(st);
  const json b = dimstyle_to_json(iso25_dim_style());
  std::set<std::string> differing;
  for (const auto& [k, v] : a.items())
    if (b.at(k) != v) differing.insert(k);
  const std::set<std::string> want{"name", "arrowSize", "extOffset", "extExtend", "textHeight", "textGap",
                                   "decimals", "textAbove", "textInsideHorizontal", "textOutsideHorizontal",
                                   "centerMark", "zeroSuppression", "baselineSpacing", "forceLineInside",
                                   "tolJust"};
  EXPECT_EQ(differing, want);
  const DimStyle iso = iso25_dim_style();
  EXPECT_EQ(iso.arrowSize, 2.5);
  EXPECT_EQ(iso.extOffset, 0.625);
  EXPECT_EQ(iso.extExtend, 1.25);
  EXPECT_EQ(iso.zeroSuppression, 8);
  EXPECT_EQ(iso.baselineSpacing, 3.75);
  EXPECT_EQ(iso.tolJust, 0);
  EXPECT_TRUE(iso.forceLineInside);
  EXPECT_FALSE(iso.textInsideHorizontal);
  EXPECT_EQ(iso.altFactor, 25.4);
}

TEST(DimStyleRecord, VariableTable) {
  const auto rows = dimvar_fields();
  ASSERT_EQ(rows.size(), 75u);
  EXPECT_EQ(rows.front().variable, "DIMSCALE");
  EXPECT_EQ(rows.front().field, "scale");
  EXPECT_EQ(rows.back().variable, "DIMTXTDIRECTION");
  EXPECT_EQ(rows.back().field, "textDirection");
  // Every field of the JSON form but `name` and `annotative` has exactly one variable.
  const json j = dimstyle_to_json(standard_dim_style());
  EXPECT_EQ(j.size(), 77u);
  std::set<std::string> fields;
  for (const auto& r : rows) fields.insert(std::string(r.field));
  EXPECT_EQ(fields.size(), 75u);
  for (const auto& [k, v] : j.items())
    EXPECT_EQ(fields.count(k), (k == "name" || k == "annotative") ? 0u : 1u) << k;

  EXPECT_EQ(dimvar_style_field("DIMASZ"), "arrowSize");
  EXPECT_EQ(dimvar_style_field("dimasz"), "arrowSize");
  EXPECT_EQ(dimvar_style_field("ARROWSIZE"), "arrowSize");
  EXPECT_EQ(dimvar_style_field("arrowsize"), "arrowSize");
  EXPECT_EQ(dimvar_style_field("Name"), "name");
  EXPECT_EQ(dimvar_style_field("ANNOTATIVE"), "annotative");
  EXPECT_EQ(dimvar_style_field("DIMFOO"), std::nullopt);
  EXPECT_EQ(dimvar_style_field(""), std::nullopt);
}

TEST(DimStyleJson, RoundTripAndDefaults) {
  DimStyle s = iso25_dim_style();
  s.textColor = colour::True{{1, 2, 3}};
  s.dimLineweight = 25;
  s.post = "<> mm";
  EXPECT_EQ(dimstyle_from_json(dimstyle_to_json(s)), s);

  EXPECT_EQ(dimstyle_from_json(json::object()), standard_dim_style());
  auto r = dimstyle_from_json(parse(R"({"scale": 2, "unknownKey": [1, {"x": null}], "Name": 5})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->scale, 2.0);
  EXPECT_EQ(r->name, "Standard");  // keys are case-sensitive
}

TEST(DimStyleJson, ReadErrors) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"decimals": 2.0})", "invalid type: floating point `2.0`, expected u8"},
      {R"({"decimals": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"decimals": -1})", "invalid value: integer `-1`, expected u8"},
      {R"({"dimLineweight": 40000})", "invalid value: integer `40000`, expected i16"},
      {R"({"dimLineweight": 1.5})", "invalid type: floating point `1.5`, expected i16"},
      {R"({"scale": "2"})", "invalid type: string \"2\", expected f64"},
      {R"({"scale": null})", "invalid type: null, expected f64"},
      {R"({"name": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"tolerance": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"textColor": {"kind": "pink"}})",
       "unknown variant `pink`, expected one of `byLayer`, `byBlock`, `index`, `true`"},
      {R"({"textColor": 7})", "invalid type: integer `7`, expected adjacently tagged enum Color"},
      {R"([1, 2])", "invalid type: sequence, expected struct DimStyle"},
      // The first wrong value in key order is reported.
      {R"({"zeroSuppression": true, "arrowSize": "x"})", "invalid type: string \"x\", expected f64"},
  };
  for (const auto& c : cases) {
    auto r = dimstyle_from_json(parse(c.text));
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message, c.error) << c.text;
  }
}

TEST(DimStyleOverrides, EmptyAndNameKeys) {
  DimStyle s = standard_dim_style();
  EXPECT_EQ(apply(s, "{}"), Keys{});
  EXPECT_EQ(s, standard_dim_style());
  EXPECT_EQ(dim_style_with_overrides(iso25_dim_style(), json::object()), iso25_dim_style());

  EXPECT_EQ(apply(s, R"({"name": "Other"})"), Keys{"name"});
  EXPECT_EQ(apply(s, R"({"NAME": "Other"})"), Keys{"NAME"});
  EXPECT_EQ(s.name, "Standard");
  EXPECT_EQ(apply_dim_style_json(s, json::array()), Keys{});
}

TEST(DimStyleOverrides, VariableAndFieldNames) {
  DimStyle s;
  EXPECT_EQ(apply(s, R"({"dimasz": "0.25"})"), Keys{});
  EXPECT_EQ(s.arrowSize, 0.25);
  // The field name sorts after the upper-case variable name and wins, silently.
  EXPECT_EQ(apply(s, R"({"DIMASZ": 3, "arrowSize": 4})"), Keys{});
  EXPECT_EQ(s.arrowSize, 4.0);
  // The usual spelling of a field sorts after its all-capitals spelling.
  EXPECT_EQ(apply(s, R"({"ARROWSIZE": 5, "arrowSize": 6})"), Keys{});
  EXPECT_EQ(s.arrowSize, 6.0);
  // Unknown keys are listed in byte order and change nothing.
  const DimStyle before = s;
  EXPECT_EQ(apply(s, R"({"zzz": 1, "Bogus": 2, "DIMDEC": 99, "aaa": 3})"), (Keys{"Bogus", "DIMDEC", "aaa", "zzz"}));
  EXPECT_EQ(s, before);
}

TEST(DimStyleOverrides, ValueTable) {
  struct Case {
    const char* overrides;
    bool ignored;
    std::function<bool(const DimStyle&)> check;
  };
  using colour::ByBlock, colour::ByLayer, colour::Index, colour::Color;
  const Case cases[] = {
      // decimals: range 0..8, rounding, coercions
      {R"({"decimals": 9})", true, [](auto& s) { return s.decimals == 4; }},
      {R"({"decimals": 8})", false, [](auto& s) { return s.decimals == 8; }},
      {R"({"decimals": 2.6})", false, [](auto& s) { return s.decimals == 3; }},
      {R"({"decimals": "2"})", false, [](auto& s) { return s.decimals == 2; }},
      {R"({"decimals": true})", false, [](auto& s) { return s.decimals == 1; }},
      {R"({"decimals": -0.4})", true, [](auto& s) { return s.decimals == 4; }},
      {R"({"decimals": -1})", true, [](auto& s) { return s.decimals == 4; }},
      {R"({"decimals": "inf"})", true, [](auto& s) { return s.decimals == 4; }},
      // angularDecimals: -1 allowed and made 0
      {R"({"angularDecimals": -1})", false, [](auto& s) { return s.angularDecimals == 0; }},
      {R"({"angularDecimals": -1.4})", false, [](auto& s) { return s.angularDecimals == 0; }},
      {R"({"angularDecimals": -1.6})", true, [](auto& s) { return s.angularDecimals == 0; }},
      {R"({"angularDecimals": 300})", true, [](auto& s) { return s.angularDecimals == 0; }},
      {R"({"angularDecimals": 255.6})", true, [](auto& s) { return s.angularDecimals == 0; }},
      // real ranges
      {R"({"textHeight": 0})", true, [](auto& s) { return s.textHeight == 0.18; }},
      {R"({"textHeight": 0.001})", false, [](auto& s) { return s.textHeight == 0.001; }},
      {R"({"scale": 0})", false, [](auto& s) { return s.scale == 0.0; }},
      {R"({"scale": -1})", true, [](auto& s) { return s.scale == 1.0; }},
      {R"({"textGap": -1})", false, [](auto& s) { return s.textGap == -1.0; }},
      {R"({"jogAngle": 4.9})", true, [](auto& s) { return s.jogAngle == 45.0; }},
      {R"({"jogAngle": 5})", false, [](auto& s) { return s.jogAngle == 5.0; }},
      {R"({"jogAngle": 90})", false, [](auto& s) { return s.jogAngle == 90.0; }},
      {R"({"jogHeight": 0.1})", false, [](auto& s) { return s.jogHeight == 0.1; }},
      {R"({"jogHeight": 10})", false, [](auto& s) { return s.jogHeight == 10.0; }},
      {R"({"jogHeight": 10.5})", true, [](auto& s) { return s.jogHeight == 1.5; }},
      {R"({"textDirection": 2})", true, [](auto& s) { return s.textDirection == 0; }},
      {R"({"fit": 4})", true, [](auto& s) { return s.fit == 3; }},
      {R"({"tolJust": 2})", false, [](auto& s) { return s.tolJust == 2; }},
      {R"({"scale": "nan"})", true, [](auto& s) { return s.scale == 1.0; }},
      {R"({"scale": "abc"})", true, [](auto& s) { return s.scale == 1.0; }},
      {R"({"scale": null})", true, [](auto& s) { return s.scale == 1.0; }},
      // colours
      {R"({"dimLineColor": 0})", false, [](auto& s) { return s.dimLineColor == Color(ByBlock{}); }},
      {R"({"dimLineColor": 7})", false, [](auto& s) { return s.dimLineColor == Color(Index{7}); }},
      {R"({"dimLineColor": 256})", false, [](auto& s) { return s.dimLineColor == Color(ByLayer{}); }},
      {R"({"dimLineColor": -5})", false, [](auto& s) { return s.dimLineColor == Color(ByLayer{}); }},
      {R"({"dimLineColor": 40000})", true, [](auto& s) { return s.dimLineColor == Color(ByBlock{}); }},
      {R"({"dimLineColor": 1.5})", true, [](auto& s) { return s.dimLineColor == Color(ByBlock{}); }},
      {R"({"DIMCLRD": "red"})", false, [](auto& s) { return s.dimLineColor == Color(Index{1}); }},
      {R"({"dimLineColor": "not a colour"})", true, [](auto& s) { return s.dimLineColor == Color(ByBlock{}); }},
      {R"({"dimLineColor": {"kind": "index", "value": 3}})", false,
       [](auto& s) { return s.dimLineColor == Color(Index{3}); }},
      {R"({"dimLineColor": {"kind": "index", "value": 300}})", true,
       [](auto& s) { return s.dimLineColor == Color(ByBlock{}); }},
      // line weights
      {R"({"dimLineweight": " ByBlock "})", false, [](auto& s) { return s.dimLineweight == -2; }},
      {R"({"dimLineweight": "bylayer"})", false, [](auto& s) { return s.dimLineweight == -1; }},
      {R"({"dimLineweight": "default"})", false, [](auto& s) { return s.dimLineweight == -3; }},
      {R"({"dimLineweight": 25.4})", false, [](auto& s) { return s.dimLineweight == 25; }},
      {R"({"dimLineweight": -2.5})", false, [](auto& s) { return s.dimLineweight == -3; }},
      {R"({"dimLineweight": 212})", true, [](auto& s) { return s.dimLineweight == -2; }},
      {R"({"dimLineweight": -4})", true, [](auto& s) { return s.dimLineweight == -2; }},
      {R"({"dimLineweight": "thick"})", true, [](auto& s) { return s.dimLineweight == -2; }},
      {R"({"DIMLWE": 1e300})", true, [](auto& s) { return s.extLineweight == -2; }},
      // flags
      {R"({"textInside": "Yes"})", false, [](auto& s) { return s.textInside; }},
      {R"({"textInside": " Yes"})", false, [](auto& s) { return !s.textInside; }},
      {R"({"textInside": "no"})", false, [](auto& s) { return !s.textInside; }},
      {R"({"textInside": 2})", false, [](auto& s) { return s.textInside; }},
      {R"({"textInside": null})", true, [](auto& s) { return !s.textInside; }},
      {R"({"annotative": "on"})", false, [](auto& s) { return s.annotative; }},
      // texts
      {R"({"post": 5})", false, [](auto& s) { return s.post == "5"; }},
      {R"({"post": 2.5})", false, [](auto& s) { return s.post == "2.5"; }},
      {R"({"textStyle": true})", true, [](auto& s) { return s.textStyle == "Standard"; }},
      {R"({"DIMTXSTY": "Notes"})", false, [](auto& s) { return s.textStyle == "Notes"; }},
  };
  for (const auto& c : cases) {
    DimStyle s = standard_dim_style();
    const auto ignored = apply(s, c.overrides);
    EXPECT_EQ(ignored.size(), c.ignored ? 1u : 0u) << c.overrides;
    EXPECT_TRUE(c.check(s)) << c.overrides;
    if (c.ignored) {
      // An ignored key leaves every field as it was.
      EXPECT_EQ(s, standard_dim_style()) << c.overrides;
    }
  }
}

TEST(DimStyleOverrides, KeysApplyOneByOne) {
  DimStyle s = standard_dim_style();
  const auto ignored = apply(s, R"({"DIMDEC": 2, "DIMTXT": 0, "textColor": 3, "zeta": 1})");
  EXPECT_EQ(ignored, (Keys{"DIMTXT", "zeta"}));
  EXPECT_EQ(s.decimals, 2);
  EXPECT_EQ(s.textHeight, 0.18);
  EXPECT_EQ(s.textColor, colour::Color(colour::Index{3}));

  const DimStyle copy = dim_style_with_overrides(iso25_dim_style(), parse(R"({"name": "x", "dimscale": 2})"));
  EXPECT_EQ(copy.name, "ISO-25");
  EXPECT_EQ(copy.scale, 2.0);
}
