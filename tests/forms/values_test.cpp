// The small value shapes: points, splines with their fit options, and their readers.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

#include "forms/values.hpp"
#include "geom/spline.hpp"

using namespace ovik::geom;
using namespace ovik::forms;
using nlohmann::json;

namespace {

Spline make_spline(std::size_t degree, std::vector<double> knots, std::vector<Vec2> control,
                   std::vector<double> weights = {}) {
  Spline s;
  s.degree = degree;
  s.knots = std::move(knots);
  s.control = std::move(control);
  s.weights = std::move(weights);
  return s;
}

Spline clamped_cubic() { return make_spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}); }

Spline quarter_circle(double r) {
  return make_spline(2, {0, 0, 0, 1, 1, 1}, {{r, 0}, {r, r}, {0, r}}, {1, std::sqrt(0.5), 1});
}

}  // namespace

TEST(VecJson, WritesRecordsAndReadsBothForms) {
  using nlohmann::json;
  EXPECT_EQ(vec2_to_json({1.5, -2}), json::parse(R"({"x":1.5,"y":-2.0})"));
  EXPECT_EQ(*vec2_from_json(json::parse(R"({"y":2,"x":1})")), (Vec2{1, 2}));
  EXPECT_EQ(*vec2_from_json(json::parse("[3,4]")), (Vec2{3, 4}));
  EXPECT_EQ(*vec3_from_json(json::parse(R"({"x":1,"y":2,"z":3})")), (Vec3{1, 2, 3}));
  struct Bad { const char* text; const char* error; };
  const Bad bad[] = {
      {"[1]", "invalid length 1, expected struct Vec2 with 2 elements"},
      {"[1,2,3]", "invalid length 3, expected struct Vec2 with 2 elements"},
      {R"({"x":1})", "missing field `y`"},
      {R"({"x":"a","y":1})", "invalid type: string \"a\", expected f64"},
      {"5", "invalid type: integer `5`, expected struct Vec2"},
      {"null", "invalid type: null, expected struct Vec2"},
  };
  for (const auto& b : bad) {
    auto r = vec2_from_json(json::parse(b.text));
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_EQ(r.error().message, b.error);
  }
}

TEST(SplineJson, RoundTrip) {
  Spline s = quarter_circle(2);
  s.fit = {{1, 2}, {3, 4}};
  s.closed = true;
  s.fit_opts.knots = KnotParam::SqrtChord;
  s.fit_opts.end_tangent = Vec2{0.5, -1};
  s.fit_opts.tolerance = 0.25;
  const json j = spline_to_json(s);
  EXPECT_EQ(j["degree"], 2);
  EXPECT_EQ(j["fit_opts"]["knots"], "SqrtChord");
  EXPECT_TRUE(j["fit_opts"]["start_tangent"].is_null());
  EXPECT_EQ(j["fit_opts"]["end_tangent"], (json{{"x", 0.5}, {"y", -1.0}}));
  EXPECT_EQ(j["control"][1], (json{{"x", 2.0}, {"y", 2.0}}));
  auto back = spline_from_json(json::parse(j.dump()));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, s);

  // Points as two-element sequences, absent tangent fields, unknown fields ignored.
  const json loose = json::parse(R"({"degree": 1, "knots": [0, 0, 1, 1], "control": [[0, 0], {"x": 1, "y": 1}],
      "weights": [], "fit": [], "closed": false, "extra": 5,
      "fit_opts": {"knots": "Uniform", "tolerance": 0}})");
  auto l = spline_from_json(loose);
  ASSERT_TRUE(l) << l.error().message;
  EXPECT_EQ(l->control[0], (Vec2{0, 0}));
  EXPECT_EQ(l->fit_opts.knots, KnotParam::Uniform);
  EXPECT_FALSE(l->fit_opts.start_tangent);
}

TEST(SplineJson, ErrorsNameTheProblem) {
  const json good = spline_to_json(clamped_cubic());
  struct Case {
    const char* what;
    json doc;
    const char* error;
  };
  const auto with = [&](const char* key, json value) {
    json j = good;
    j[key] = std::move(value);
    return j;
  };
  const auto without = [&](const char* key) {
    json j = good;
    j.erase(key);
    return j;
  };
  const auto opts_with = [&](const char* key, json value) {
    json j = good;
    j["fit_opts"][key] = std::move(value);
    return j;
  };
  json opts_missing = good;
  opts_missing["fit_opts"].erase("tolerance");
  json both = without("degree");
  both["closed"] = 1;
  const Case cases[] = {
      {"not an object", json::array(), "invalid type: sequence, expected struct Spline"},
      {"string", json("x"), "invalid type: string \"x\", expected struct Spline"},
      {"missing degree", without("degree"), "missing field `degree`"},
      {"missing fit_opts", without("fit_opts"), "missing field `fit_opts`"},
      {"negative degree", with("degree", -1), "invalid value: integer `-1`, expected usize"},
      {"float degree", with("degree", 3.0), "invalid type: floating point `3.0`, expected usize"},
      {"knots not a list", with("knots", json::object()), "invalid type: map, expected a sequence"},
      {"knot not a number", with("knots", json::array({0, "a"})), "invalid type: string \"a\", expected f64"},
      {"short point", with("control", json::array({json::array({1})})),
       "invalid length 1, expected struct Vec2 with 2 elements"},
      {"closed not bool", with("closed", 1), "invalid type: integer `1`, expected a boolean"},
      {"type error before missing field", both, "invalid type: integer `1`, expected a boolean"},
      {"fit_opts not a map", with("fit_opts", 3), "invalid type: integer `3`, expected struct FitOptions"},
      {"unknown knot variant", opts_with("knots", "Foo"),
       "unknown variant `Foo`, expected one of `Chord`, `SqrtChord`, `Uniform`"},
      {"knot param as number", opts_with("knots", 0), "invalid type: integer `0`, expected enum KnotParam"},
      {"bad tangent", opts_with("start_tangent", "up"), "invalid type: string \"up\", expected struct Vec2"},
      {"missing tolerance", opts_missing, "missing field `tolerance`"},
  };
  for (const auto& c : cases) {
    auto r = spline_from_json(c.doc);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().message, c.error) << c.what;
  }
}
