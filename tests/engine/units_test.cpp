#include "engine/document/units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ovik::engine {
namespace {

constexpr double kDeg = 0.017453292519943295;

// ---------------------------------------------------------------------------------------------
// Lengths

struct DistanceRow {
  double value;
  int precision;
  const char* scientific;
  const char* decimal;
  const char* engineering;
  const char* architectural;
  const char* fractional;
};

TEST(FormatDistance, EveryStyleOfTheExampleTable) {
  const DistanceRow rows[] = {
      {18.5, 4, "1.8500E+01", "18.5000", "1'-6.5000\"", "1'-6 1/2\"", "18 1/2"},
      {18.5, 2, "1.85E+01", "18.50", "1'-6.50\"", "1'-6 1/2\"", "18 1/2"},
      {-0.375, 4, "-3.7500E-01", "-0.3750", "-0'-0.3750\"", "-0'-0 3/8\"", "-0 3/8"},
      {1234.5678, 4, "1.2346E+03", "1234.5678", "102'-10.5678\"", "102'-10 9/16\"", "1234 9/16"},
      {0.00004, 4, "4.0000E-05", "0.0000", "0'-0.0000\"", "0'-0\"", "0"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.value << " at " << r.precision);
    EXPECT_EQ(format_distance(r.value, 1, r.precision), r.scientific);
    EXPECT_EQ(format_distance(r.value, 2, r.precision), r.decimal);
    EXPECT_EQ(format_distance(r.value, 3, r.precision), r.engineering);
    EXPECT_EQ(format_distance(r.value, 4, r.precision), r.architectural);
    EXPECT_EQ(format_distance(r.value, 5, r.precision), r.fractional);
  }
}

TEST(FormatDistance, DecimalRoundsHalfAwayOnFifteenDigits) {
  struct Row { double v; int p; const char* text; };
  const Row rows[] = {
      {2.675, 2, "2.68"}, {0.125, 2, "0.13"}, {-0.001, 2, "0.00"}, {0.005, 2, "0.01"}, {0.0049, 2, "0.00"},
      {2.5, 0, "3"},      {-2.5, 0, "-3"},    {0.0, 4, "0.0000"},  {-0.0, 2, "0.00"},  {9.995, 2, "10.00"},
      {999.9999999, 3, "1000.000"}, {1e20, 0, "100000000000000000000"}, {123456789.123456789, 8, "123456789.12345700"},
  };
  for (const auto& r : rows) EXPECT_EQ(format_distance(r.v, 2, r.p), r.text) << r.v << " at " << r.p;
  EXPECT_EQ(format_decimal(std::nan(""), 2), "NaN");
  EXPECT_EQ(format_decimal(-INFINITY, 2), "-inf");
  EXPECT_EQ(format_decimal(INFINITY, 2), "inf");
}

TEST(FormatDistance, PrecisionIsClampedAndUnknownStylesAreDecimal) {
  EXPECT_EQ(format_distance(2.5, 2, -3), format_distance(2.5, 2, 0));
  EXPECT_EQ(format_distance(1.0 / 3.0, 2, 12), "0.33333333");
  EXPECT_EQ(format_distance(18.5, 4, 12), format_distance(18.5, 4, 8));
  EXPECT_EQ(format_distance(18.5, 0, 2), "18.50");
  EXPECT_EQ(format_distance(18.5, 99, 2), "18.50");
}

TEST(FormatDistance, ScientificCarriesIntoTheExponent) {
  EXPECT_EQ(format_distance(9.99996, 1, 4), "1.0000E+01");
  EXPECT_EQ(format_distance(-9.99996, 1, 4), "-1.0000E+01");
  EXPECT_EQ(format_distance(0.0, 1, 4), "0.0000E+00");
  EXPECT_EQ(format_distance(1e-300, 1, 2), "1.00E-300");
  EXPECT_EQ(format_distance(9.6, 1, 0), "1E+01");
}

TEST(FormatDistance, FeetInchesAndFractionEdges) {
  struct Row { double v; int p; const char* arch; const char* frac; };
  const Row rows[] = {
      {18.5, 0, "1'-7\"", "19"},
      {0.5, 8, "0'-0 1/2\"", "0 1/2"},
      {-0.001, 4, "-0'-0\"", "-0"},
      {12.0, 2, "1'-0\"", "12"},
      {11.99, 2, "1'-0\"", "12"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(format_distance(r.v, 4, r.p), r.arch) << r.v;
    EXPECT_EQ(format_distance(r.v, 5, r.p), r.frac) << r.v;
  }
  EXPECT_EQ(format_distance(-0.00001, 3, 4), "-0'-0.0000\"");
  // Too large to split into feet: plain fixed-point text.
  EXPECT_EQ(format_distance(1e30, 4, 2), "1000000000000000019884624838656.00");
  EXPECT_EQ(format_distance(-1e30, 5, 0), "-1000000000000000019884624838656");
  EXPECT_EQ(format_distance(2e20, 3, 1), "200000000000000000000.0");
}

TEST(FormatDistance, NonFiniteIsZeroInEveryStyle) {
  for (int style = 0; style <= 6; ++style) {
    EXPECT_EQ(format_distance(std::nan(""), style, 4), "0");
    EXPECT_EQ(format_distance(INFINITY, style, 4), "0");
    EXPECT_EQ(format_distance(-INFINITY, style, 4), "0");
  }
}

TEST(ParseDistance, ExampleTable) {
  struct Row { const char* text; std::optional<double> value; };
  const Row rows[] = {
      {"18.5", 18.5},   {"5'-6\"", 66.0},    {"-1.5e2", -150.0}, {"5' 6 1/2\"", 66.5},
      {"3/4", 0.75},    {"-5'6", -66.0},     {"6 1/2", 6.5},     {"1 1/2\"", 1.5},
      {"1.5 1/2", 2.0}, {"6\"", 6.0},        {"5'", 60.0},       {"- 5", -5.0},
      {"5'6", 66.0},    {"3/0", std::nullopt}, {"6 5", std::nullopt}, {"6 -1/2", std::nullopt},
      {"--5", std::nullopt}, {"5'6'", std::nullopt}, {"'6", std::nullopt}, {"inf", std::nullopt},
      // Further edges
      {"", std::nullopt}, {"   ", std::nullopt}, {"\xE2\x80\x83" "7\xC2\xA0", 7.0}, {"1e400", std::nullopt},
      {"nan", std::nullopt}, {"\"", std::nullopt}, {"-+5", std::nullopt}, {"0/0", std::nullopt},
      {"1/2/3", std::nullopt}, {"5 6 1/2", std::nullopt}, {"6 1/-2", std::nullopt}, {"+5", 5.0},
      {".5", 0.5}, {"5.", 5.0}, {".", std::nullopt}, {"1e", std::nullopt}, {"0x10", std::nullopt},
      {"5'-", 60.0}, {"5'--6", 66.0}, {"6\"\"", 6.0}, {"1e-400", 0.0}, {"2\xE2\x80\x83" "1/4", 2.25},
  };
  for (const auto& r : rows) EXPECT_EQ(parse_distance(r.text), r.value) << '"' << r.text << '"';
}

TEST(ParseFraction, QuotientsAndPlainNumbers) {
  EXPECT_EQ(parse_fraction("3/4"), 0.75);
  EXPECT_EQ(parse_fraction("-3/4"), -0.75);
  EXPECT_EQ(parse_fraction("2.5"), 2.5);
  EXPECT_EQ(parse_fraction("3/0"), std::nullopt);
  EXPECT_EQ(parse_fraction("3/-0.0"), std::nullopt);
  EXPECT_EQ(parse_fraction(" 3/4"), std::nullopt);  // no trimming inside a word
  EXPECT_EQ(parse_fraction("1e308/1e-308"), INFINITY);  // not necessarily finite
  EXPECT_EQ(parse_fraction("inf"), INFINITY);
}

TEST(ParseF64, FollowsTheLiteralGrammar) {
  EXPECT_EQ(parse_f64("1"), 1.0);
  EXPECT_EQ(parse_f64("+1.5E+2"), 150.0);
  EXPECT_EQ(parse_f64("-.5e-1"), -0.05);
  EXPECT_EQ(parse_f64("INFINITY"), INFINITY);
  EXPECT_EQ(parse_f64("-Inf"), -INFINITY);
  EXPECT_TRUE(std::isnan(*parse_f64("NaN")));
  EXPECT_EQ(parse_f64("1e999999999999999999999"), INFINITY);
  EXPECT_EQ(parse_f64("-1e-999999999999"), -0.0);
  EXPECT_EQ(parse_f64("0.000000000000000000001e-310"), 0.0);
  EXPECT_EQ(parse_f64("1797693134862315799999"), 1.797693134862315799999e21);
  for (const char* bad : {"", " 1", "1 ", "+", "-", ".", "e5", "1e+", "nan(1)", "1_0", "0x1p3", "1,5", "infinit", "++1"}) {
    EXPECT_EQ(parse_f64(bad), std::nullopt) << '"' << bad << '"';
  }
}

// Every style formats and reads back within its precision.
TEST(Units, DistanceRoundTripsWithinThePrecision) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> mag(-4.0, 6.0);
  std::uniform_int_distribution<int> prec(0, 8);
  for (int i = 0; i < 4000; ++i) {
    const double v = std::pow(10.0, mag(rng)) * ((rng() & 1) ? -1.0 : 1.0);
    const int p = prec(rng);
    for (int style = 1; style <= 5; ++style) {
      const std::string text = format_distance(v, style, p);
      const auto back = parse_distance(text);
      ASSERT_TRUE(back.has_value()) << text;
      double tol = 0.0;
      switch (style) {
        case 1: {
          const double e = std::floor(std::log10(std::fabs(v)));
          tol = 0.5 * std::pow(10.0, e - p + 1);
          break;
        }
        case 4:
        case 5: tol = 0.5 / std::pow(2.0, p); break;
        default: tol = 0.5 * std::pow(10.0, -p); break;
      }
      EXPECT_NEAR(*back, v, tol * (1 + 1e-9) + std::fabs(v) * 1e-14) << text << " style " << style << " p " << p;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Angles

TEST(FormatAngle, ExampleTable) {
  struct Row { int aunits; int p; const char* a455; const char* a1234567; };
  const Row rows[] = {
      {0, 0, "46", "123"},           {0, 2, "45.50", "123.46"},
      {1, 0, "46d", "123d"},         {1, 2, "45d30'", "123d27'"},
      {1, 4, "45d30'0\"", "123d27'24\""}, {1, 6, "45d30'0.00\"", "123d27'24.12\""},
      {2, 2, "50.56g", "137.17g"},   {3, 4, "0.7941r", "2.1547r"},
      {4, 0, "N 45d E", "N 33d W"},  {4, 2, "N 44d30' E", "N 33d27' W"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(format_angle(45.5 * kDeg, r.aunits, r.p), r.a455) << r.aunits << "/" << r.p;
    EXPECT_EQ(format_angle(123.4567 * kDeg, r.aunits, r.p), r.a1234567) << r.aunits << "/" << r.p;
  }
}

TEST(FormatAngle, CompassPointsAndQuadrantEdges) {
  const double north = 90 * kDeg, west = 180 * kDeg, south = 270 * kDeg;
  EXPECT_EQ(format_angle(north, 4, 2), "N");
  EXPECT_EQ(format_angle(0.0, 4, 2), "E");
  EXPECT_EQ(format_angle(west, 4, 2), "W");
  EXPECT_EQ(format_angle(south, 4, 2), "S");
  EXPECT_EQ(format_angle(north, 4, 0), "N 0d E");
  EXPECT_EQ(format_angle(north, 4, 1), "N");
  EXPECT_EQ(format_angle(north, 4, 12), "N");
  EXPECT_EQ(format_angle(north, 4, -1), "N 0d E");
  // Rounds onto a quadrant edge: the single letter.
  EXPECT_EQ(format_angle((90 - 1e-5) * kDeg, 4, 2), "N");
  EXPECT_EQ(format_angle(1e-7, 4, 4), "E");
  EXPECT_EQ(format_angle(-30 * kDeg, 4, 2), "S 60d0' E");
}

TEST(FormatAngle, WrapsAndNonFiniteValues) {
  EXPECT_EQ(format_angle(359.996 * kDeg, 0, 2), "0.00");
  EXPECT_EQ(format_angle(-90 * kDeg, 0, 1), "270.0");
  EXPECT_EQ(format_angle(-0.0, 0, 2), "0.00");
  EXPECT_EQ(format_angle(kFullCircle - 1e-7, 3, 4), "0.0000r");
  EXPECT_EQ(format_angle(kFullCircle - 1e-5, 3, 4), "6.2832r");
  EXPECT_EQ(format_angle(399.999 * 0.9 * kDeg, 2, 2), "0.00g");
  EXPECT_EQ(format_angle(359.9999 * kDeg, 1, 2), "0d0'");
  EXPECT_EQ(format_angle(7 * kFullCircle + 1.0, 3, 3), "1.000r");
  EXPECT_EQ(format_angle(2.5 * kDeg, 0, 12), format_angle(2.5 * kDeg, 0, 8));
  // Fixed-point angle text is the exact binary value rounded, ties to even.
  EXPECT_EQ(format_angle(0.125, 3, 2), "0.12r");
  EXPECT_EQ(format_angle(2.5, 3, 0), "2r");
  const char* expected[] = {"0.00", "0d0'", "0.00g", "0.00r", "E"};
  for (int aunits = 0; aunits <= 4; ++aunits) {
    EXPECT_EQ(format_angle(std::nan(""), aunits, 2), expected[aunits]);
    EXPECT_EQ(format_angle(INFINITY, aunits, 2), expected[aunits]);
  }
  EXPECT_EQ(format_angle(45 * kDeg, 7, 1), "45.0");
}

TEST(FormatDms, StepsByPrecision) {
  EXPECT_EQ(format_dms(45.5, 0), "46d");
  EXPECT_EQ(format_dms(45.5, 1), "45d30'");
  EXPECT_EQ(format_dms(45.504166666666666, 3), "45d30'15\"");
  EXPECT_EQ(format_dms(45.504305555555556, 5), "45d30'15.5\"");
  EXPECT_EQ(format_dms(45.504305555555556, 8), "45d30'15.5000\"");
  EXPECT_EQ(format_dms(359.9999999, 4), "0d0'0\"");
}

TEST(WrapFullCircle, DegreesAndRadians) {
  EXPECT_EQ(wrap_full_circle(359.996, 360.0, 2), 0.0);
  EXPECT_EQ(wrap_full_circle(359.994, 360.0, 2), 359.994);
  EXPECT_EQ(wrap_full_circle(kFullCircle - 1e-7, kFullCircle, 4), 0.0);
  EXPECT_EQ(wrap_full_circle(kFullCircle - 1e-5, kFullCircle, 4), kFullCircle - 1e-5);
}

TEST(ParseAngle, ExampleTable) {
  using K = AngleEntry::Kind;
  struct Row { const char* text; std::optional<double> degrees; K kind; };
  const Row rows[] = {
      {"45", 45.0, K::Plain},        {"100g", 90.0, K::Plain},
      {"45.5", 45.5, K::Plain},      {"45d", 45.0, K::Plain},
      {"n", 90.0, K::Bearing},       {"45d30", 45.5, K::Plain},
      {"N45dE", 45.0, K::Bearing},   {"45d30'", 45.5, K::Plain},
      {"s30d15'w", 239.75, K::Bearing}, {"45d30'15\"", 45 + 30 / 60.0 + 15 / 3600.0, K::Plain},
      {"45d 30' 15.5\"", 45 + 30 / 60.0 + 15.5 / 3600.0, K::Plain}, {"-45d30'", -45.5, K::Plain},
      {"N45DE", 45.0, K::Bearing},   {"E", 0.0, K::Bearing},  {"w", 180.0, K::Bearing},  {"S", 270.0, K::Bearing},
      {"n 10d e", 80.0, K::Bearing}, {"n10w", 100.0, K::Bearing}, {"s10e", 280.0, K::Bearing},
      {"n0e", 90.0, K::Bearing},     {"s90w", 180.0, K::Bearing},
      {"n100e", std::nullopt, K::Plain}, {"45d61", std::nullopt, K::Plain}, {"45d30\"", std::nullopt, K::Plain},
      {"", std::nullopt, K::Plain},  {"  ", std::nullopt, K::Plain}, {"g", std::nullopt, K::Plain},
      {"inf", std::nullopt, K::Plain}, {"1e400", std::nullopt, K::Plain}, {"nan", std::nullopt, K::Plain},
      {"infr", std::nullopt, K::Plain}, {"45d-1'", std::nullopt, K::Plain}, {"x", std::nullopt, K::Plain},
      {"ne", std::nullopt, K::Plain},
  };
  for (const auto& r : rows) {
    const auto got = parse_angle(r.text, 0);
    if (!r.degrees) {
      EXPECT_EQ(got, std::nullopt) << '"' << r.text << '"';
      continue;
    }
    ASSERT_TRUE(got.has_value()) << '"' << r.text << '"';
    EXPECT_NEAR(got->radians, *r.degrees * kDeg, 1e-12) << r.text;
    EXPECT_EQ(got->kind, r.kind) << r.text;
  }
  const auto rad = parse_angle("1.5r", 0);
  ASSERT_TRUE(rad);
  EXPECT_EQ(rad->radians, 1.5);
  EXPECT_EQ(parse_angle("n", 0)->radians, 1.5707963267948966);
}

TEST(ParseAngle, PlainNumbersFollowTheAngleUnits) {
  EXPECT_NEAR(parse_angle("100", 2)->radians, 90 * kDeg, 1e-15);
  EXPECT_EQ(parse_angle("1", 3)->radians, 1.0);
  EXPECT_NEAR(parse_angle("1", 4)->radians, kDeg, 1e-18);
  EXPECT_NEAR(parse_angle("1", 1)->radians, kDeg, 1e-18);
  // Suffixes and degrees-minutes-seconds read the same under every AUNITS.
  for (int aunits = 0; aunits <= 4; ++aunits) {
    EXPECT_NEAR(parse_angle("100g", aunits)->radians, 90 * kDeg, 1e-15);
    EXPECT_EQ(parse_angle("2r", aunits)->radians, 2.0);
    EXPECT_NEAR(parse_angle("10d30'", aunits)->radians, 10.5 * kDeg, 1e-15);
  }
}

TEST(ParseDms, Forms) {
  EXPECT_EQ(parse_dms("45"), 45.0);
  EXPECT_EQ(parse_dms(" - 45d30' "), -45.5);
  EXPECT_EQ(parse_dms("400d"), 400.0);
  EXPECT_EQ(parse_dms("10d60'60\""), 10 + 1 + 1 / 60.0);
  EXPECT_EQ(parse_dms("10d'30"), 10 + 30 / 3600.0);
  EXPECT_EQ(parse_dms("10d5'\""), 10 + 5 / 60.0);
  EXPECT_EQ(parse_dms("d"), std::nullopt);
  EXPECT_EQ(parse_dms("10d5'61"), std::nullopt);
  EXPECT_EQ(parse_dms("10dnan"), std::nullopt);
  EXPECT_EQ(parse_dms("1e309d"), std::nullopt);
}

TEST(Units, AngleRoundTripsWithinThePrecision) {
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> ang(-10.0, 10.0);
  std::uniform_int_distribution<int> prec(0, 8);
  for (int i = 0; i < 4000; ++i) {
    const double a = ang(rng);
    const int p = prec(rng);
    for (int aunits = 0; aunits <= 4; ++aunits) {
      const std::string text = format_angle(a, aunits, p);
      const auto back = parse_angle(text, aunits);
      ASSERT_TRUE(back.has_value()) << text;
      double tol = 0.0;  // radians
      switch (aunits) {
        case 0: tol = 0.5 * std::pow(10.0, -p) * kDeg; break;
        case 2: tol = 0.5 * std::pow(10.0, -p) * 0.9 * kDeg; break;
        case 3: tol = 0.5 * std::pow(10.0, -p); break;
        default: {
          const double step_deg = p == 0 ? 1.0 : p <= 2 ? 1 / 60.0 : p <= 4 ? 1 / 3600.0 : std::pow(10.0, 4 - p) / 3600.0;
          tol = 0.5 * step_deg * kDeg;
        }
      }
      double diff = std::remainder(back->radians - a, kFullCircle);
      EXPECT_LE(std::fabs(diff), tol * (1 + 1e-6) + 1e-12) << text << " aunits " << aunits << " p " << p << " a " << a;
    }
  }
}

}  // namespace
}  // namespace ovik::engine
