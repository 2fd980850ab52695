// The readers that turn a JSON value into what a system variable needs.

#include "engine/sysvars/convert.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <optional>

namespace sysvar_convert_tests {

using namespace ovik::engine;
using nlohmann::json;
using Int = std::optional<std::int64_t>;

TEST(SysvarConvert, IntegerReadersStrictLenientAndUnsigned) {
  const std::int64_t big = 9007199254740992;  // whole, but above 1e15
  const struct {
    json value;
    Int strict, lenient;
    std::optional<std::uint64_t> unsigned_;
  } cases[] = {
      {json(1.0), std::nullopt, 1, std::nullopt},
      {json(1.5), std::nullopt, std::nullopt, std::nullopt},
      {json(-3.0), std::nullopt, -3, std::nullopt},
      {json(1e15), std::nullopt, std::nullopt, std::nullopt},
      {json(static_cast<double>(big)), std::nullopt, std::nullopt, std::nullopt},
      {json(" 12 "), 12, 12, 12u},
      {json("+12"), 12, 12, 12u},
      {json("0012"), 12, 12, 12u},
      {json("12.0"), std::nullopt, std::nullopt, std::nullopt},
      {json("1e2"), std::nullopt, std::nullopt, std::nullopt},
      {json("0x10"), std::nullopt, std::nullopt, std::nullopt},
      {json("1 2"), std::nullopt, std::nullopt, std::nullopt},
      {json("+"), std::nullopt, std::nullopt, std::nullopt},
      {json("-"), std::nullopt, std::nullopt, std::nullopt},
      {json(""), std::nullopt, std::nullopt, std::nullopt},
      {json("-0"), 0, 0, std::nullopt},
      {json("9223372036854775808"), std::nullopt, std::nullopt, 9223372036854775808u},
      {json("18446744073709551616"), std::nullopt, std::nullopt, std::nullopt},
      {json(true), 1, 1, std::nullopt},
      {json(false), 0, 0, std::nullopt},
      {json(-1), -1, -1, std::nullopt},
      {json(7u), 7, 7, 7u},
      {json(std::int64_t{7}), 7, 7, 7u},  // made in code: the signed kind
      {json(18446744073709551615u), std::nullopt, std::nullopt, 18446744073709551615u},
      {json(nullptr), std::nullopt, std::nullopt, std::nullopt},
      {json::array({1}), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(json_as_int(c.value), c.strict);
    EXPECT_EQ(json_as_int_lenient(c.value), c.lenient);
    EXPECT_EQ(json_as_uint(c.value), c.unsigned_);
  }
  EXPECT_EQ(json_as_uint(json("+7")), 7u);
  EXPECT_EQ(json_as_small_int(json(3), 3), std::optional<std::uint8_t>(3));
  EXPECT_EQ(json_as_small_int(json(4), 3), std::nullopt);
  EXPECT_EQ(json_as_small_int(json(-1), 3), std::nullopt);
  EXPECT_EQ(json_as_small_int(json(1.0), 3), std::nullopt);
}

TEST(SysvarConvert, FlagsRealsWholeRealsAndPoints) {
  EXPECT_EQ(json_as_flag(json("2")), true);
  EXPECT_EQ(json_as_flag(json(-1)), true);
  EXPECT_EQ(json_as_flag(json("0")), false);
  EXPECT_EQ(json_as_flag(json(false)), false);
  EXPECT_EQ(json_as_flag(json(1.0)), std::nullopt);
  EXPECT_EQ(json_as_flag(json("on")), std::nullopt);
  EXPECT_EQ(json_as_flag(json(nullptr)), std::nullopt);

  EXPECT_EQ(json_as_real(json(3)), 3.0);
  EXPECT_EQ(json_as_real(json("1'6\"")), 18.0);
  EXPECT_EQ(json_as_real(json("1/4")), 0.25);
  EXPECT_EQ(json_as_real(json("abc")), std::nullopt);
  EXPECT_EQ(json_as_real(json(true)), std::nullopt);

  EXPECT_EQ(json_as_whole_real(json(3.0)), 3);
  EXPECT_EQ(json_as_whole_real(json("2'")), 24);
  EXPECT_EQ(json_as_whole_real(json(2.5)), std::nullopt);
  EXPECT_EQ(json_as_whole_real(json(1e15)), std::nullopt);

  const PointTextReader plain = [](std::string_view) -> std::optional<ovik::geom::Vec2> { return std::nullopt; };
  EXPECT_EQ(json_as_point(json(2), plain), (ovik::geom::Vec2{2, 2}));
  EXPECT_EQ(json_as_point(json::array({1, 3}), plain), (ovik::geom::Vec2{1, 3}));
  EXPECT_EQ(json_as_point(json::parse(R"({"x": 4, "y": 5})"), plain), (ovik::geom::Vec2{4, 5}));
  EXPECT_EQ(json_as_point(json("0.25"), plain), (ovik::geom::Vec2{0.25, 0.25}));
  EXPECT_EQ(json_as_point(json::array({1}), plain), std::nullopt);

  EXPECT_EQ(json_number_text(json(45u)), "45");
  EXPECT_EQ(json_number_text(json(22.5)), "22.5");
  EXPECT_EQ(json_number_text(json("30;45")), "30;45");
  EXPECT_EQ(json_number_text(json(true)), std::nullopt);
  EXPECT_EQ(json_object_real(json::parse(R"({"a": 1.5, "b": 2})"), "a"), 1.5);
  EXPECT_EQ(json_object_real(json::parse(R"({"a": 1.5, "b": 2})"), "b"), std::nullopt);
}

TEST(SysvarConvert, PolarAnglesAndSnapGridUnits) {
  const auto two = parse_polar_angles("30; ;45");
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_DOUBLE_EQ((*two)[0], std::numbers::pi / 6);
  EXPECT_DOUBLE_EQ((*two)[1], std::numbers::pi / 4);
  EXPECT_EQ(parse_polar_angles(""), std::vector<double>{});
  EXPECT_EQ(parse_polar_angles("30;x"), std::nullopt);
  EXPECT_EQ(parse_polar_angles("inf"), std::nullopt);
  EXPECT_EQ(parse_polar_angles("1'"), std::nullopt);  // plain numbers only
  EXPECT_EQ(parse_polar_angles("1;2;3;4;5;6;7;8;9;10")->size(), 10u);
  EXPECT_EQ(parse_polar_angles("1;2;3;4;5;6;7;8;9;10;11"), std::nullopt);

  EXPECT_TRUE(check_snap_grid_unit({0, 1}, "GRIDUNIT"));
  EXPECT_FALSE(check_snap_grid_unit({0, 1}, "SNAPUNIT"));
  EXPECT_FALSE(check_snap_grid_unit({-1, 1}, "GRIDUNIT"));
  EXPECT_FALSE(check_snap_grid_unit({NAN, 1}, "GRIDUNIT"));

  EXPECT_EQ(invalid_sysvar_value("X").to_string(), "invalid parameters for `setvar`: invalid value for X");
  EXPECT_EQ(invalid_sysvar_value_expected("X", "0 or 1").to_string(),
            "invalid parameters for `setvar`: invalid value for X (0 or 1)");
}

}  // namespace sysvar_convert_tests
