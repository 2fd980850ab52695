#include "engine/json_args.hpp"

#include <gtest/gtest.h>

#include <fmt/core.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/command/error.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;
using geom::Vec2;
using doc::Handle;

std::string error_text(const CommandError& e) { return e.to_string(); }

TEST(CommandError, DisplayTexts) {
  EXPECT_EQ(unknown_command("frob").to_string(), "unknown command `frob`");
  EXPECT_EQ(not_available("bedit", "a block is being edited").to_string(),
            "command `bedit` is not available right now: a block is being edited");
  EXPECT_EQ(invalid_params("circle", "`radius` must be positive").to_string(),
            "invalid parameters for `circle`: `radius` must be positive");
  EXPECT_EQ(invalid_params_string("line", std::string("x")).to_string(), "invalid parameters for `line`: x");
  EXPECT_EQ(no_active_document().to_string(), "no active document");
  EXPECT_EQ(failed("just this").to_string(), "just this");
  EXPECT_EQ(internal_error("move", "index out of range").to_string(),
            "internal error in `move` (the drawing was kept as it was): index out of range");
  EXPECT_EQ(failed_from_error(base::Error{"disk full"}), failed("disk full"));
  EXPECT_EQ(failed_from_error(invalid_params("a", "b")).to_string(), "invalid parameters for `a`: b");
  EXPECT_TRUE(failed("x").is<CommandError::Failed>());
  ASSERT_NE(invalid_params("c", "m").get_if<CommandError::InvalidParams>(), nullptr);
  EXPECT_EQ(invalid_params("c", "m").get_if<CommandError::InvalidParams>()->command, "c");
}

TEST(JsonArgs, LenientBoolReadsBooleansIntegersAndWords) {
  const struct {
    json value;
    std::optional<bool> expected;
  } cases[] = {
      {true, true},
      {false, false},
      {0, false},
      {7, true},
      {-2, true},
      {INT64_MAX, true},
      {std::uint64_t{INT64_MAX} + 1, std::nullopt},
      {2.5, std::nullopt},
      {" Yes ", true},
      {"ON", true},
      {"1", true},
      {"y", true},
      {"TRUE", true},
      {"n", false},
      {" off", false},
      {"0", false},
      {"No", false},
      {"false", false},
      {"maybe", std::nullopt},
      {"", std::nullopt},
      {nullptr, std::nullopt},
      {json::array({true}), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lenient_bool_arg(json{{"on", c.value}}, "on"), c.expected) << c.value.dump();
  }
  EXPECT_EQ(lenient_bool_arg(json::object(), "on"), std::nullopt);
  EXPECT_EQ(lenient_bool_arg(json::array({true}), "on"), std::nullopt);
}

TEST(JsonArgs, ScalarReadersFallBackOnTheWrongKind) {
  const json args = {{"s", "text"}, {"b", true}, {"one", "1"}, {"n1", 1}, {"i", 2}, {"f", 2.5}, {"str", "2.5"}, {"nul", nullptr}};
  EXPECT_EQ(string_arg(args, "s"), "text");
  EXPECT_EQ(string_arg(args, "b"), std::nullopt);
  EXPECT_EQ(string_arg(args, "S"), std::nullopt);  // keys are case-sensitive
  EXPECT_TRUE(bool_arg(args, "b", false));
  EXPECT_FALSE(bool_arg(args, "one", false));
  EXPECT_FALSE(bool_arg(args, "n1", false));
  EXPECT_TRUE(bool_arg(args, "missing", true));
  EXPECT_EQ(number_arg_or(args, "str", 7.0), 7.0);
  EXPECT_EQ(number_arg_or(args, "i", 7.0), 2.0);
  EXPECT_EQ(number_arg_or(args, "f", 7.0), 2.5);
  EXPECT_EQ(number_arg_or(args, "nul", 7.0), 7.0);
  // Not an object: every key is absent.
  EXPECT_EQ(number_arg_or(json::array({1, 2}), "0", 3.0), 3.0);
  EXPECT_EQ(string_arg(json("s"), "s"), std::nullopt);
}

TEST(JsonArgs, NumberArgRequiresAFiniteNumber) {
  const json args = {{"r", 3}, {"s", "3"}, {"n", nullptr}, {"big", 1e308}};
  EXPECT_EQ(number_arg("circle", args, "r"), 3.0);
  EXPECT_EQ(number_arg("circle", args, "big"), 1e308);
  for (const char* key : {"s", "n", "missing"}) {
    const auto r = number_arg("circle", args, key);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), invalid_params("circle", fmt::format("`{}` (number) is required", key)));
  }
  EXPECT_EQ(error_text(number_arg("circle", json(nullptr), "radius").error()),
            "invalid parameters for `circle`: `radius` (number) is required");
}

TEST(JsonArgs, PositiveNumberArg) {
  struct Row { json value; bool zero_ok; std::optional<double> ok; const char* error; };
  const Row rows[] = {
      {2.5, false, 2.5, nullptr},
      {0, false, std::nullopt, "`d` must be positive"},
      {0, true, 0.0, nullptr},
      {-1, true, std::nullopt, "`d` must be zero or positive"},
      {-1, false, std::nullopt, "`d` must be positive"},
      {"3", false, std::nullopt, "`d` must be positive"},
      {true, true, std::nullopt, "`d` must be zero or positive"},
  };
  for (const auto& r : rows) {
    const auto got = positive_number_arg("offset", json{{"d", r.value}}, "d", r.zero_ok);
    if (r.error) {
      ASSERT_FALSE(got) << r.value;
      EXPECT_EQ(got.error(), invalid_params("offset", r.error));
    } else {
      ASSERT_TRUE(got) << r.value;
      EXPECT_EQ(*got, r.ok);
    }
  }
  for (const json& args : {json{{"d", nullptr}}, json::object(), json(5)}) {
    const auto got = positive_number_arg("offset", args, "d", false);
    ASSERT_TRUE(got) << args;
    EXPECT_EQ(*got, std::nullopt) << args;
  }
}

TEST(JsonArgs, PointForms) {
  const PointTextReader reader = [](std::string_view t) -> std::optional<Vec2> {
    if (t == "3,4") return Vec2{3, 4};
    return std::nullopt;
  };
  struct Row { json value; std::optional<Vec2> point; };
  const Row rows[] = {
      {json::array({1, 2, 3}), Vec2{1, 2}},
      {json::array({1}), std::nullopt},
      {json::array({1, "2"}), std::nullopt},
      {json{{"x", 1}}, std::nullopt},
      {json{{"x", 1}, {"y", 2}, {"z", 9}}, Vec2{1, 2}},
      {json{{"x", 1.5}, {"y", -2}}, Vec2{1.5, -2}},
      {"3,4", Vec2{3, 4}},
      {"nonsense", std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
      {7, std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(json_point(r.value, reader), r.point) << r.value;
  EXPECT_EQ(json_point("3,4", PointTextReader{}), std::nullopt);

  const json args = {{"p", {1, 2}}, {"bad", "x"}};
  EXPECT_EQ(opt_point_arg(args, "p", reader), (Vec2{1, 2}));
  EXPECT_EQ(opt_point_arg(args, "q", reader), std::nullopt);
  EXPECT_EQ(point_arg("line", args, "p", reader), (Vec2{1, 2}));
  EXPECT_EQ(error_text(point_arg("line", args, "bad", reader).error()),
            "invalid parameters for `line`: `bad` ([x, y]) is required");
  EXPECT_EQ(point_arg("line", args, "start", reader).error(), invalid_params("line", "`start` ([x, y]) is required"));
}

TEST(JsonArgs, NonFiniteCoordinatesAreNoPoint) {
  // JSON text cannot hold infinity, but values built in code can.
  EXPECT_EQ(json_point(json::array({std::numeric_limits<double>::infinity(), 1.0}), {}), std::nullopt);
  EXPECT_EQ(json_point(json{{"x", 1.0}, {"y", std::nan("")}}, {}), std::nullopt);
}

TEST(JsonArgs, PointsArgIsAllOrNothing) {
  const json args = {{"ok", {{0, 0}, {1, 2}}}, {"mixed", {{0, 0}, "bad"}}, {"empty", json::array()}, {"obj", {{"x", 1}}}};
  EXPECT_EQ(points_arg(args, "ok", {}), (std::vector<Vec2>{{0, 0}, {1, 2}}));
  EXPECT_EQ(points_arg(args, "mixed", {}), std::nullopt);
  EXPECT_EQ(points_arg(args, "empty", {}), std::vector<Vec2>{});
  EXPECT_EQ(points_arg(args, "obj", {}), std::nullopt);
  EXPECT_EQ(points_arg(args, "missing", {}), std::nullopt);
}

TEST(JsonArgs, HandleForms) {
  EXPECT_EQ(ovik::doc::parse_handle_hex("1a2"), Handle(0x1A2));
  EXPECT_EQ(ovik::doc::parse_handle_hex("  FFFFFFFFFFFFFFFF "), Handle(UINT64_MAX));
  EXPECT_EQ(ovik::doc::parse_handle_hex("00000000000000000001"), Handle(1));
  EXPECT_EQ(ovik::doc::parse_handle_hex("10000000000000000"), std::nullopt);
  for (const char* bad : {"", " ", "+1A", "-1", "0x1A", "1G", "1 2"}) EXPECT_EQ(ovik::doc::parse_handle_hex(bad), std::nullopt) << bad;
  EXPECT_EQ(json_handle(json(26)), Handle(26));
  EXPECT_EQ(json_handle(json(26.0)), std::nullopt);
  EXPECT_EQ(json_handle(json(-1)), std::nullopt);
  EXPECT_EQ(json_handle(json::parse("18446744073709551615")), Handle(UINT64_MAX));
  EXPECT_EQ(handle_result(Handle(0x1a2)), (json{{"handle", "1A2"}}));
}

TEST(JsonArgs, HandlesArg) {
  const std::vector<Handle> selection = {Handle(5), Handle(6)};
  struct Row { json args; std::vector<Handle> handles; const char* error; };
  const Row rows[] = {
      {json{{"handles", json::array()}}, {}, nullptr},
      {json{{"handles", nullptr}, {"handle", "1a2"}}, {Handle(0x1A2)}, nullptr},
      {json{{"handle", 26}}, {Handle(26)}, nullptr},
      {json{{"handles", {"A", 11, "a"}}}, {Handle(10), Handle(11), Handle(10)}, nullptr},
      {json{{"handles", "1A2"}}, {}, "`handles` must be an array of object handles, got \"1A2\""},
      {json{{"handles", {"A", 26.0}}}, {}, "`handles`: 26.0 is not an object handle (a hex string such as \"1A2\")"},
      {json{{"handles", {"zz"}}, {"handle", "1"}}, {}, "`handles`: \"zz\" is not an object handle (a hex string such as \"1A2\")"},
      {json{{"handle", -3}}, {}, "`handle`: -3 is not an object handle (a hex string such as \"1A2\")"},
      {json{{"handle", nullptr}}, selection, nullptr},
      {json::object(), selection, nullptr},
      {json(nullptr), selection, nullptr},
  };
  for (const auto& r : rows) {
    const auto got = handles_arg(r.args, selection);
    if (r.error) {
      ASSERT_FALSE(got) << r.args;
      EXPECT_EQ(got.error(), failed(r.error));
    } else {
      ASSERT_TRUE(got) << r.args << ": " << got.error().to_string();
      EXPECT_EQ(*got, r.handles) << r.args;
    }
  }
  EXPECT_EQ(handles_arg(json::object(), {}), std::vector<Handle>{});
}

TEST(JsonArgs, DedupeComparesOnlyNeighbours) {
  const std::vector<Vec2> pts = {{0, 0}, {0, 0}, {1, 0}, {1, 1e-13}, {0, 0}};
  EXPECT_EQ(dedupe_consecutive_points(pts), (std::vector<Vec2>{{0, 0}, {1, 0}, {0, 0}}));
  EXPECT_EQ(dedupe_consecutive_points({}), std::vector<Vec2>{});
}

}  // namespace
}  // namespace ovik::engine
