#include <gtest/gtest.h>

#include "test_util.hpp"

#include <cmath>
#include <limits>

#include "doc/header.hpp"
#include "base/real_text.hpp"

using namespace ovik::doc;
using ovik::geom::Vec2;
using ovik::geom::Vec3;

namespace {

HeaderValue I(std::int64_t v) { return HeaderValue{v}; }
HeaderValue R(double v) { return HeaderValue{v}; }
HeaderValue T(const char* v) { return HeaderValue{std::string(v)}; }
HeaderValue P(double x, double y, double z) { return HeaderValue{Vec3{x, y, z}}; }

// The variables both default sets share.
HeaderMap common_expected() {
  return HeaderMap{
      {"ACADVER", T("AC1032")}, {"CLAYER", T("0")}, {"CECOLOR", I(256)}, {"CELTYPE", T("ByLayer")},
      {"CELWEIGHT", I(-1)}, {"CELTSCALE", R(1.0)}, {"LTSCALE", R(1.0)}, {"PSLTSCALE", I(1)},
      {"TEXTSTYLE", T("Standard")}, {"DIMSTYLE", T("Standard")}, {"CMLEADERSTYLE", T("Standard")},
      {"CTABLESTYLE", T("Standard")}, {"LUNITS", I(2)}, {"LUPREC", I(4)}, {"AUNITS", I(0)},
      {"AUPREC", I(0)}, {"ANGBASE", R(0.0)}, {"ANGDIR", I(0)}, {"PDMODE", I(0)}, {"PDSIZE", R(0.0)},
      {"FILLMODE", I(1)}, {"MIRRTEXT", I(0)}, {"ATTMODE", I(1)}, {"THICKNESS", R(0.0)},
      {"ELEVATION", R(0.0)}, {"LWDISPLAY", I(0)}, {"INSBASE", P(0, 0, 0)}, {"SNAPBASE", P(0, 0, 0)},
      {"SNAPANG", R(0.0)}, {"SNAPUNIT", P(0.5, 0.5, 0)}, {"GRIDUNIT", P(0.5, 0.5, 0)},
      {"CANNOSCALE", T("1:1")}, {"ANNOALLVISIBLE", I(1)},
  };
}

}  // namespace

TEST(HeaderDefaults, ImperialSetIsExactly) {
  HeaderMap want = common_expected();
  want.insert({{"MEASUREMENT", I(0)}, {"INSUNITS", I(1)}, {"TEXTSIZE", R(0.2)}, {"DIMSCALE", R(1.0)},
               {"FILLETRAD", R(0.0)}, {"CHAMFERA", R(0.0)}, {"CHAMFERB", R(0.0)},
               {"LIMMIN", P(0, 0, 0)}, {"LIMMAX", P(12, 9, 0)}});
  EXPECT_EQ(imperial_header_defaults(), want);
  EXPECT_EQ(want.size(), 42u);
}

TEST(HeaderDefaults, MetricSetIsExactly) {
  HeaderMap want = common_expected();
  want.insert({{"MEASUREMENT", I(1)}, {"INSUNITS", I(4)}, {"TEXTSIZE", R(2.5)}, {"DIMSCALE", R(1.0)},
               {"FILLETRAD", R(0.0)}, {"LIMMIN", P(0, 0, 0)}, {"LIMMAX", P(420, 297, 0)}});
  const HeaderMap metric = metric_header_defaults();
  EXPECT_EQ(metric, want);
  EXPECT_EQ(header_var(metric, "CHAMFERA"), nullptr);
  EXPECT_EQ(header_real(metric, "CHAMFERB", 3.0), 3.0);
}

TEST(HeaderNames, NormalisedOnEveryAccess) {
  HeaderMap h;
  set_header_text(h, "$clayer", "Walls");
  EXPECT_EQ(header_text(h, "CLAYER", ""), "Walls");
  EXPECT_EQ(header_text(h, "$$Clayer", ""), "Walls");
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h.begin()->first, "CLAYER");

  // Only ASCII letters fold.
  set_header_int(h, "\xc3\xa4var", 1);  // "ävar"
  EXPECT_EQ(header_int(h, "\xc3\xa4VAR", 0), 1);
  EXPECT_EQ(header_int(h, "\xc3\x84VAR", 0), 0);  // "ÄVAR" is another name

  EXPECT_EQ(remove_header_var(h, "$CLayer"), std::optional<HeaderValue>(T("Walls")));
  EXPECT_EQ(remove_header_var(h, "CLAYER"), std::nullopt);
  // The kind is whatever was stored last.
  set_header_int(h, "x", 1);
  set_header_text(h, "X", "one");
  EXPECT_EQ(*header_var(h, "x"), T("one"));
}

TEST(HeaderValues, AsInt) {
  struct Case {
    HeaderValue v;
    std::optional<std::int64_t> want;
  };
  const Case cases[] = {
      {I(-5), -5},
      {R(2.5), 3},
      {R(-2.5), -3},
      {R(2.4999), 2},
      {R(1e300), std::numeric_limits<std::int64_t>::max()},
      {R(-1e300), std::numeric_limits<std::int64_t>::min()},
      {R(kInf), std::nullopt},
      {R(kNaN), std::nullopt},
      {T("  +42 "), 42},
      {T("-7"), -7},
      {T("+"), std::nullopt},
      {T(""), std::nullopt},
      {T("4.0"), std::nullopt},
      {T("1 2"), std::nullopt},
      {T("9223372036854775807"), std::numeric_limits<std::int64_t>::max()},
      {T("-9223372036854775808"), std::numeric_limits<std::int64_t>::min()},
      {T("9223372036854775808"), std::nullopt},
      {P(1, 2, 3), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(header_value_as_int(c.v), c.want) << header_value_text(c.v);

  HeaderMap h;
  set_header_text(h, "A", "+");
  EXPECT_EQ(header_int(h, "A", 99), 99);
  EXPECT_EQ(header_int(h, "missing", 99), 99);
}

TEST(HeaderValues, RealReads) {
  HeaderMap h;
  set_header_text(h, "A", "1e3");
  set_header_text(h, "B", "inf");
  set_header_int(h, "C", 7);
  set_header_var(h, "D", P(1, 2, 3));
  set_header_text(h, "E", " -.5 ");
  set_header_text(h, "F", "abc");
  set_header_real(h, "G", kNaN);
  EXPECT_EQ(header_real(h, "A", -1), 1000.0);
  EXPECT_EQ(header_real(h, "B", -1), -1.0);
  EXPECT_EQ(header_real(h, "C", -1), 7.0);
  EXPECT_EQ(header_real(h, "D", -1), -1.0);
  EXPECT_EQ(header_real(h, "E", -1), -0.5);
  EXPECT_EQ(header_real(h, "F", -1), -1.0);
  EXPECT_EQ(header_real(h, "G", -1), -1.0);
  EXPECT_EQ(header_real(h, "none", -1), -1.0);

  EXPECT_EQ(header_value_as_real(T(" 2.5  ")), 2.5);
  EXPECT_EQ(header_value_as_real(T("letters")), std::nullopt);
  EXPECT_EQ(header_value_as_real(P(1, 2, 3)), std::nullopt);
  EXPECT_EQ(header_value_as_real(T("-Infinity")), -kInf);
}

TEST(HeaderValues, TextAndPoint) {
  HeaderMap h;
  set_header_int(h, "N", 5);
  set_header_var(h, "P", P(1, 2, 3));
  EXPECT_EQ(header_text(h, "N", "dflt"), "dflt");
  EXPECT_EQ(header_point(h, "P"), (Vec3{1, 2, 3}));
  EXPECT_EQ(header_point(h, "N"), std::nullopt);
}

TEST(HeaderValues, ShownAsText) {
  EXPECT_EQ(header_value_text(I(-7)), "-7");
  EXPECT_EQ(header_value_text(R(2)), "2.0000");
  EXPECT_EQ(header_value_text(R(1.5)), "1.5000");
  EXPECT_EQ(header_value_text(P(1, 2.5, 0)), "1.0000,2.5000,0.0000");
  EXPECT_EQ(header_value_text(T("say \"hi\"")), "\"say \"hi\"\"");
}

TEST(HeaderView, ReadAndWrite) {
  HeaderMap h;
  EXPECT_EQ(header_view(h), std::nullopt);
  set_header_var(h, "VIEWCTR", P(3, 4, 9));
  EXPECT_EQ(header_view(h), std::nullopt);  // no size
  set_header_real(h, "VIEWSIZE", 0.0);
  EXPECT_EQ(header_view(h), std::nullopt);
  set_header_text(h, "VIEWSIZE", " 12 ");
  EXPECT_EQ(header_view(h), (HeaderView{3, 4, 12}));
  set_header_var(h, "VIEWSIZE", P(1, 1, 1));
  EXPECT_EQ(header_view(h), std::nullopt);

  HeaderMap g;
  set_header_view(g, 1, 2, 0.0);
  EXPECT_TRUE(g.empty());
  set_header_view(g, kNaN, 2, 5);
  EXPECT_TRUE(g.empty());
  set_header_view(g, 1, 2, 5);
  EXPECT_EQ(header_point(g, "VIEWCTR"), (Vec3{1, 2, 0}));
  EXPECT_EQ(*header_var(g, "VIEWSIZE"), R(5));
}

TEST(HeaderView, GridAndSnapUnits) {
  HeaderMap h;
  EXPECT_EQ(grid_unit(h), (Vec2{0.5, 0.5}));
  set_header_var(h, "GRIDUNIT", P(0, 0, 0));
  set_header_var(h, "SNAPUNIT", P(0, 0, 0));
  EXPECT_EQ(grid_unit(h), (Vec2{0, 0}));
  EXPECT_EQ(snap_unit(h), (Vec2{0.5, 0.5}));
  set_header_var(h, "GRIDUNIT", P(-1, 2, 0));
  set_header_var(h, "SNAPUNIT", P(kInf, 2, 0));
  EXPECT_EQ(grid_unit(h), (Vec2{0.5, 0.5}));
  EXPECT_EQ(snap_unit(h), (Vec2{0.5, 0.5}));
  set_header_var(h, "GRIDUNIT", P(2, 3, 0));
  set_header_var(h, "SNAPUNIT", P(0.25, 1, 0));
  EXPECT_EQ(grid_unit(h), (Vec2{2, 3}));
  EXPECT_EQ(snap_unit(h), (Vec2{0.25, 1}));
}

TEST(RealText, Grammar) {
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"1", 1.0},        {"+1.5", 1.5},     {"-2.", -2.0},     {".25", 0.25},     {"1e3", 1000.0},
      {"1E-2", 0.01},    {"2e+1", 20.0},    {"1e400", kInf},   {"-1e400", -kInf}, {"1e-400", 0.0},
      {"INF", kInf},     {"-infinity", -kInf},
      {"", std::nullopt}, {".", std::nullopt}, {"e5", std::nullopt}, {"1e", std::nullopt},
      {" 1", std::nullopt}, {"0x10", std::nullopt}, {"nan(1)", std::nullopt}, {"1,5", std::nullopt},
      {"++1", std::nullopt}, {"infinit", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ovik::base::parse_real_text(c.text), c.want) << c.text;
  EXPECT_TRUE(std::isnan(*ovik::base::parse_real_text("NaN")));
  EXPECT_TRUE(std::signbit(*ovik::base::parse_real_text("-1e-400")));
  // Many leading zeros do not make a small number look large.
  EXPECT_EQ(ovik::base::parse_real_text("0000000000000000000000001e-330"), 0.0);
  EXPECT_EQ(ovik::base::parse_real_text("0.000000000000001e320"), 1e305);
  EXPECT_EQ(ovik::base::parse_real_text("0.000000000000001e330"), kInf);
}
