// Plot options read from a request's JSON: lenient (bad values keep their defaults), with the
// offset check that reports what the reader silently drops.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "plot/options.hpp"

namespace {

using nlohmann::json;
using ovik::plot::check_plot_offset;
using ovik::plot::plot_link_from_json;
using ovik::plot::plot_margins_from_json;
using ovik::plot::plot_options_from_json;
using ovik::plot::plot_window_from_json;
using ovik::plot::PlotOptions;
using ovik::plot::PlotWindow;

TEST(PlotOptions, AnythingButAnObjectGivesTheDefaults) {
  for (const json& v : {json::array({1, 2}), json("paper"), json(nullptr), json(3)}) {
    const PlotOptions o = plot_options_from_json(v);
    EXPECT_TRUE(o.layers && o.compress && o.hyperlinks) << v.dump();
    EXPECT_FALSE(o.textAsGeometry || o.offLayers) << v.dump();
    EXPECT_TRUE(o.links.empty() && o.title.empty());
    EXPECT_FALSE(o.size || o.paper || o.landscape || o.fit || o.scale || o.center || o.offset || o.lineweights ||
                 o.window || o.margins || o.plotTransparency || o.accuracyMm || o.path || o.plotStyleTable);
  }
}

TEST(PlotOptions, CustomSizeNeedsBothPositiveSides) {
  struct Case {
    const char* request;
    bool kept;
  };
  for (const Case& c : {Case{R"({"width": 210})", false}, Case{R"({"width": 0, "height": 297})", false},
                        Case{R"({"width": 210, "height": "297"})", false}, Case{R"({"width": -1, "height": 297})", false},
                        Case{R"({"width": 210, "height": 297})", true}}) {
    const PlotOptions o = plot_options_from_json(json::parse(c.request));
    EXPECT_EQ(o.size.has_value(), c.kept) << c.request;
    if (c.kept) {
      EXPECT_EQ(*o.size, (std::array<double, 2>{210, 297}));
    }
  }
}

TEST(PlotOptions, TextAsGeometryOnlyForTheExactWordInAnyCase) {
  for (const auto& [text, geometry] : std::vector<std::pair<json, bool>>{
           {"Geometry", true}, {"GEOMETRY", true}, {" geometry", false}, {"outlines", false}, {true, false}}) {
    EXPECT_EQ(plot_options_from_json(json{{"text", text}}).textAsGeometry, geometry) << text.dump();
  }
}

TEST(PlotOptions, NumbersAndBooleansOutOfRangeOrOfAnotherTypeKeepTheirDefaults) {
  EXPECT_FALSE(plot_options_from_json(json{{"scale", -2}}).scale);
  EXPECT_FALSE(plot_options_from_json(json{{"scale", 0}}).scale);
  EXPECT_EQ(plot_options_from_json(json{{"scale", 1e-3}}).scale, 1e-3);
  EXPECT_EQ(plot_options_from_json(json{{"scale", 2u}}).scale, 2.0);
  // Booleans given as 1 or "true" keep their defaults.
  const PlotOptions o = plot_options_from_json(json{{"layers", 0}, {"compress", "false"}, {"landscape", 1}, {"fit", "true"}});
  EXPECT_TRUE(o.layers);
  EXPECT_TRUE(o.compress);
  EXPECT_FALSE(o.landscape);
  EXPECT_FALSE(o.fit);
  const PlotOptions b = plot_options_from_json(json{{"layers", false}, {"compress", false}, {"landscape", false}});
  EXPECT_FALSE(b.layers);
  EXPECT_FALSE(b.compress);
  EXPECT_EQ(b.landscape, std::optional<bool>{false});
  // accuracyMm is kept as given; its range is applied where it is used.
  EXPECT_EQ(plot_options_from_json(json{{"accuracyMm", 20}}).accuracyMm, 20.0);
}

TEST(PlotOptions, OffsetIsKeptWithinTheBoundAndCheckedByTheRequest) {
  struct Case {
    const char* request;
    bool kept;
    bool passes;
  };
  for (const Case& c : {Case{R"({"offset": [0, 100000]})", true, true}, Case{R"({"offset": [-100000, 5.5]})", true, true},
                        Case{R"({"offset": [0, 100000.5]})", false, false}, Case{R"({"offset": null})", false, false},
                        Case{R"({"offset": [1, 2, 3]})", false, false}, Case{R"({"offset": [1, "2"]})", false, false},
                        Case{R"({"title": "no offset"})", false, true}}) {
    const json request = json::parse(c.request);
    EXPECT_EQ(plot_options_from_json(request).offset.has_value(), c.kept) << c.request;
    const auto checked = check_plot_offset(request);
    EXPECT_EQ(checked.has_value(), c.passes) << c.request;
    if (!checked) {
      EXPECT_EQ(checked.error().text(), "plot offset must contain exactly two finite values from -100000 to 100000");
    }
  }
  // A request that is not an object passes.
  EXPECT_TRUE(check_plot_offset(json::array({1})).has_value());
}

TEST(PlotOptions, WindowsAreNormalisedAndNeedAnArea) {
  struct Case {
    const char* value;
    std::optional<PlotWindow> window;
  };
  for (const Case& c : {Case{"[[10, 20], [0, 0]]", PlotWindow{0, 0, 10, 20}}, Case{"[[0, 0], [0, 5]]", std::nullopt},
                        Case{R"([[0, 0, 9], [5, 5, 9], "x"])", PlotWindow{0, 0, 5, 5}}, Case{"[[0, 0]]", std::nullopt},
                        Case{R"([[0, "a"], [5, 5]])", std::nullopt}, Case{"[[0], [5, 5]]", std::nullopt},
                        Case{"[[-1.5, 2], [3, -4]]", PlotWindow{-1.5, -4, 3, 2}}}) {
    const json v = json::parse(c.value);
    EXPECT_EQ(plot_window_from_json(&v), c.window) << c.value;
  }
  EXPECT_FALSE(plot_window_from_json(nullptr));
  EXPECT_EQ(plot_options_from_json(json::parse(R"({"window": [[10, 20], [0, 0]]})")).window, (PlotWindow{0, 0, 10, 20}));
}

TEST(PlotOptions, MarginsNeedExactlyFourNumbersAmongTheFirstFive) {
  using M = std::optional<std::array<double, 4>>;
  struct Case {
    const char* value;
    M margins;
  };
  for (const Case& c : {Case{R"([5, "a", 5, 5, 5])", std::array<double, 4>{5, 5, 5, 5}}, Case{"[5, 5, 5, 5, 5]", std::nullopt},
                        Case{"[5, 5, 5, 1001]", std::nullopt}, Case{"[5, 5, 5]", std::nullopt},
                        Case{"[1, 2, 3, 4]", std::array<double, 4>{1, 2, 3, 4}}, Case{"[0, 0, 0, -1]", std::nullopt},
                        Case{"[1, 2, 3, 4, \"x\", 5]", std::array<double, 4>{1, 2, 3, 4}}}) {
    const json v = json::parse(c.value);
    EXPECT_EQ(plot_margins_from_json(&v), c.margins) << c.value;
  }
}

TEST(PlotOptions, LinksKeepTheUsableOnesInOrderUpToTenThousand) {
  EXPECT_EQ(plot_link_from_json(json::parse(R"({"handle": "2A", "url": " https://x "})"))->url, "https://x");
  EXPECT_EQ(plot_link_from_json(json::parse(R"({"handle": "2A", "url": "x"})"))->handle.value, 0x2Au);
  EXPECT_EQ(plot_link_from_json(json::parse(R"({"handle": 42, "url": "x"})"))->handle.value, 42u);
  for (const char* bad : {R"({"handle": "2A", "url": "  "})", R"({"handle": 42.0, "url": "x"})",
                          R"({"handle": "zz", "url": "x"})", R"({"handle": -1, "url": "x"})", R"({"url": "x"})",
                          R"(["2A", "x"])"}) {
    EXPECT_FALSE(plot_link_from_json(json::parse(bad))) << bad;
  }
  json links = json::array();
  links.push_back(json{{"handle", "zz"}, {"url", "dropped"}});
  for (int i = 0; i < 10001; ++i) links.push_back(json{{"handle", i + 1}, {"url", "u" + std::to_string(i)}});
  const PlotOptions o = plot_options_from_json(json{{"links", links}});
  // The bad first entry counts towards the 10000 looked at.
  ASSERT_EQ(o.links.size(), 9999u);
  EXPECT_EQ(o.links.front().url, "u0");
  EXPECT_EQ(o.links.back().url, "u9998");
}

TEST(PlotOptions, TextsAreCutByCharactersAndPathsJudgedTrimmed) {
  std::string long_name;
  for (int i = 0; i < 300; ++i) long_name += "\xC3\xA9";  // é, two bytes
  const PlotOptions o = plot_options_from_json(json{{"plotStyleTable", long_name}});
  ASSERT_TRUE(o.plotStyleTable);
  EXPECT_EQ(o.plotStyleTable->size(), 520u);
  EXPECT_EQ(plot_options_from_json(json{{"plotStyleTable", ""}}).plotStyleTable, std::optional<std::string>{""});
  EXPECT_FALSE(plot_options_from_json(json{{"path", "   "}}).path);
  EXPECT_EQ(plot_options_from_json(json{{"path", " out.pdf "}}).path, std::optional<std::string>{" out.pdf "});
  EXPECT_EQ(ovik::plot::truncate_chars("a\xE2\x82\xAC" "b", 2), "a\xE2\x82\xAC");
}

}  // namespace
