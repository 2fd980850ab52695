// The JSON object form of texts, multiline texts, tolerance frames, multilines, wipeouts, block
// clip boundaries, hatches, multi-polygons and regions; the cell styles of table styles; and the
// names of grip parts and shapes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "doc/kinds/all.hpp"
#include "doc/mline_style.hpp"
#include "forms/cell_style.hpp"
#include "forms/entity.hpp"
#include "forms/parse.hpp"
#include "test_util.hpp"

namespace annotation_form_tests {

using nlohmann::json;
using namespace ovik;
using namespace ovik::forms;

std::string kind_text(const doc::EntityKind& k) {
  std::string s;
  append_entity_json(s, k);
  return s;
}

std::vector<std::string> key_order(const std::string& text) {
  std::vector<std::string> keys;
  const auto parsed = nlohmann::ordered_json::parse(text);
  for (auto& [k, v] : parsed.items()) keys.push_back(k);
  return keys;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

doc::Text sample_text() {
  doc::Text t;
  t.insert = {1, 2, 0};
  t.height = 2.5;
  t.value = "A";
  t.rotation = geom::kPi / 2;
  t.widthFactor = 1;
  t.style = "Standard";
  return t;
}

doc::BoundaryLoop square_loop() {
  doc::BoundaryLoop l;
  l.vertices = {{{0, 0}, 0, 0, 0}, {{1, 0}, 0, 0, 0}, {{1, 1}, 0, 0, 0}, {{0, 1}, 0, 0, 0}};
  l.outer = true;
  return l;
}

TEST(JsonFormAnnotation, EveryKindWritesTheSameContentBothWays) {
  doc::MText mt;
  mt.columns = doc::MTextColumns{doc::MTextColumnType::Dynamic, 2, 0.5, 10, true, {4, 5}, true};
  doc::MLine ml{"STANDARD", doc::standard_mline_style(), 1, doc::MLineJust::Zero, true, false, true,
                {{{0, 0, 0}, {{1, 0.25, 0.5}}}, {{3, 0, 0}, {}}}};
  doc::Hatch h;
  h.loops = {square_loop()};
  h.loops[0].sources = {doc::Handle{0x2A}};
  h.gradient = doc::Gradient{"LINEAR", colour::Index{1}, colour::True{{1, 2, 3}}, 0.5, true};
  h.background = colour::Index{5};
  h.patternLines = {{45, {0, 0}, {0, 0.125}, {0.25, -0.125}}};
  doc::Insert clipped;
  clipped.clip = doc::InsertClip{{{0, 0}, {1, 0}, {1, 1}}, false, true};
  const std::vector<doc::EntityKind> kinds{
      doc::make_kind(sample_text()),
      doc::make_kind(mt),
      doc::make_kind(doc::Tolerance{{1, 1, 0}, {1, 0, 0}, "Standard", "{\\Fgdt;j}%%v0.5"}),
      doc::make_kind(ml),
      doc::make_kind(doc::Wipeout{{{0, 0}, {2, 0}, {2, 1}}}),
      doc::make_kind(clipped),
      doc::make_kind(h),
      doc::make_kind(doc::MPolygon{{square_loop()}, "ANSI31", false, true, 1, 0, {0, 0}, 0, h.patternLines}),
      doc::make_kind(doc::Region{{square_loop()}}),
  };
  for (const doc::EntityKind& k : kinds) {
    const std::string text = kind_text(k);
    auto read = parse_json_text(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(*read, entity_to_json(k)) << text;
    EXPECT_TRUE(text.starts_with("{\"type\":\"" + std::string(doc::kind_json_tag(k)) + "\"")) << text;
    EXPECT_TRUE(kind_is_finite(k)) << text;
  }
}

TEST(JsonFormAnnotation, TextKeysValuesAndNames) {
  EXPECT_EQ(kind_text(doc::make_kind(sample_text())),
            R"({"type":"text","insert":{"x":1.0,"y":2.0,"z":0.0},"alignPt":null,"height":2.5,"value":"A",)"
            R"("rotation":1.5707963267948966,"widthFactor":1.0,"oblique":0.0,"style":"Standard",)"
            R"("halign":"left","valign":"baseline"})");
  struct Case {
    doc::HAlign h;
    doc::VAlign v;
    const char* halign;
    const char* valign;
  };
  for (const Case& c : {Case{doc::HAlign::Center, doc::VAlign::Top, "center", "top"},
                        Case{doc::HAlign::Aligned, doc::VAlign::Bottom, "aligned", "bottom"},
                        Case{doc::HAlign::Fit, doc::VAlign::Middle, "fit", "middle"}}) {
    doc::Text t = sample_text();
    t.halign = c.h;
    t.valign = c.v;
    t.alignPt = geom::Vec3{3, 4, 0};
    t.value.clear();
    const json j = entity_to_json(doc::make_kind(t));
    EXPECT_EQ(j["halign"], c.halign);
    EXPECT_EQ(j["valign"], c.valign);
    EXPECT_EQ(j["alignPt"]["x"], 3.0);
    EXPECT_EQ(j["value"], "");
    EXPECT_EQ(j.size(), 11u);  // ten keys and the type
  }
}

TEST(JsonFormAnnotation, MultilineTextAndItsColumns) {
  doc::MText mt;
  mt.attach = 5;
  mt.contents = "\\PLine";
  const std::string plain = kind_text(doc::make_kind(mt));
  EXPECT_EQ(key_order(plain), (std::vector<std::string>{"type", "insert", "height", "width", "attach", "rotation",
                                                        "style", "contents", "lineSpacing", "lineSpacingExact"}));
  EXPECT_TRUE(contains(plain, R"("attach":5,)")) << plain;

  mt.columns = doc::MTextColumns{};
  const json fixed = entity_to_json(doc::make_kind(mt));
  EXPECT_EQ(fixed.size(), 11u);
  EXPECT_EQ(fixed["columns"].size(), 6u);  // no per-column heights
  EXPECT_EQ(fixed["columns"]["type"], "static");
  EXPECT_EQ(fixed["columns"]["count"], 0);

  mt.columns->type = doc::MTextColumnType::Dynamic;
  mt.columns->heights = {1.5, kNaN};
  const std::string text = kind_text(doc::make_kind(mt));
  EXPECT_TRUE(contains(text, R"("columns":{"type":"dynamic","count":0,"gutter":0.0,"height":0.0,)"
                             R"("autoHeight":false,"heights":[1.5,null],"flowReversed":false})"))
      << text;
  EXPECT_FALSE(kind_is_finite(doc::make_kind(mt)));
}

TEST(JsonFormAnnotation, MultilineOfTheStandardStyle) {
  doc::MLine ml;
  ml.style = "STANDARD";
  ml.def = doc::standard_mline_style();
  ml.scale = 1;
  const std::string text = kind_text(doc::make_kind(ml));
  EXPECT_EQ(key_order(text), (std::vector<std::string>{"type", "style", "def", "scale", "justification", "closed",
                                                       "noStartCaps", "noEndCaps", "vertices"}));
  const json j = entity_to_json(doc::make_kind(ml));
  ASSERT_EQ(j["def"]["elements"].size(), 2u);
  EXPECT_EQ(j["def"]["elements"][0]["offset"], 0.5);
  EXPECT_EQ(j["def"]["elements"][1]["offset"], -0.5);
  EXPECT_TRUE(j["def"]["fill"].is_null());
  EXPECT_EQ(j["def"]["startCaps"]["angle"], 1.5707963267948966);
  EXPECT_EQ(j["def"]["endCaps"]["angle"], 1.5707963267948966);
  EXPECT_EQ(j["closed"], false);
  EXPECT_EQ(j["vertices"], json::array());
  EXPECT_EQ(key_order(nlohmann::ordered_json(j["def"]).dump()).size(), 7u);

  ml.vertices = {{{0, 0, 0}, {}}, {{2, 0, 0}, {{1, 0.25, 0.75}}}};
  const std::string with = kind_text(doc::make_kind(ml));
  EXPECT_TRUE(contains(with, R"("vertices":[{"p":{"x":0.0,"y":0.0,"z":0.0}},{"p":{"x":2.0,"y":0.0,"z":0.0},)"
                             R"("cuts":[{"element":1,"start":0.25,"end":0.75}]}])"))
      << with;
  ml.vertices[1].cuts[0].end = kInf;
  EXPECT_FALSE(kind_is_finite(doc::make_kind(ml)));
}

TEST(JsonFormAnnotation, WipeoutsAndClipBoundaries) {
  EXPECT_EQ(kind_text(doc::make_kind(doc::Wipeout{})), R"({"type":"wipeout","boundary":[]})");
  EXPECT_FALSE(kind_is_finite(doc::make_kind(doc::Wipeout{{{0, kNaN}}})));
  EXPECT_EQ(kind_text(doc::make_kind(doc::Insert{})), R"({"type":"insert"})");
  doc::Insert clipped;
  clipped.clip = doc::InsertClip{{{0, 0}, {1, 1}}, false, false};
  EXPECT_EQ(kind_text(doc::make_kind(clipped)),
            R"({"type":"insert","clip":{"points":[{"x":0.0,"y":0.0},{"x":1.0,"y":1.0}],"enabled":false,)"
            R"("inverted":false}})");
}

TEST(JsonFormArea, Hatches) {
  doc::Hatch solid;
  solid.pattern = "SOLID";
  solid.solid = true;
  solid.angle = geom::kPi / 4;
  const std::string text = kind_text(doc::make_kind(solid));
  EXPECT_EQ(key_order(text), (std::vector<std::string>{"type", "pattern", "solid", "loops", "scale", "angle",
                                                       "associative", "style", "elevation", "gradient", "origin",
                                                       "background"}));
  EXPECT_TRUE(contains(text, R"("angle":0.7853981633974483,)")) << text;
  EXPECT_TRUE(contains(text, R"("gradient":null,"origin":{"x":0.0,"y":0.0},"background":null})")) << text;

  doc::Hatch h;
  h.loops = {square_loop(), square_loop()};
  h.loops[0].sources = {doc::Handle{0x2A}};
  h.loops[0].boundary_flags = 7;
  h.patternLines = {{45, {0, 0.5}, {-0.0883883476, 0.0883883476}, {0.125, -0.0625}}};
  const json j = entity_to_json(doc::make_kind(h));
  EXPECT_EQ(j["loops"][0]["sources"], json::array({42}));
  EXPECT_EQ(j["loops"][0]["boundary_flags"], 7);
  EXPECT_FALSE(j["loops"][1].contains("boundary_flags"));
  EXPECT_FALSE(j["loops"][1].contains("sources"));
  EXPECT_EQ(j["loops"][0]["vertices"][0],
            json::parse(R"({"p":{"x":0.0,"y":0.0},"bulge":0.0,"start_width":0.0,"end_width":0.0})"));
  EXPECT_EQ(j["patternLines"][0],
            json::parse(R"({"angle":45.0,"origin":[0.0,0.5],"delta":[-0.0883883476,0.0883883476],)"
                        R"("dashes":[0.125,-0.0625]})"));
  EXPECT_TRUE(contains(kind_text(doc::make_kind(h)), R"("origin":[0.0,0.5],"delta":)"));

  h.gradient = doc::Gradient{"CYLINDER", colour::Index{1}, colour::True{{10, 20, 30}}, 1.0, false};
  EXPECT_EQ(entity_to_json(doc::make_kind(h))["gradient"],
            json::parse(R"({"name":"CYLINDER","color1":{"kind":"index","value":1},)"
                        R"("color2":{"kind":"true","value":[10,20,30]},"angle":1.0,"centered":false})"));
}

TEST(JsonFormArea, FiniteChecksOfHatchesAndPolygons) {
  doc::Hatch h;
  h.loops = {square_loop()};
  EXPECT_TRUE(hatch_is_finite(h));
  auto broken = [](auto record, auto&& change) {
    change(record);
    return record;
  };
  EXPECT_FALSE(hatch_is_finite(broken(h, [](doc::Hatch& x) { x.loops[0].vertices[2].end_width = kNaN; })));
  EXPECT_FALSE(hatch_is_finite(broken(h, [](doc::Hatch& x) { x.elevation = kInf; })));
  EXPECT_FALSE(hatch_is_finite(broken(h, [](doc::Hatch& x) { x.gradient = doc::Gradient{"LINEAR", {}, {}, kNaN}; })));
  EXPECT_FALSE(hatch_is_finite(broken(h, [](doc::Hatch& x) { x.patternLines = {{0, {}, {}, {kNaN}}}; })));
  EXPECT_FALSE(hatch_is_finite(broken(h, [](doc::Hatch& x) { x.origin.y = kInf; })));
  doc::MPolygon p{{square_loop()}, "", true, true, 1, 0, {}, 0, {}};
  EXPECT_TRUE(mpolygon_is_finite(p));
  p.loops[0].vertices[0].bulge = kNaN;
  EXPECT_FALSE(mpolygon_is_finite(p));
  EXPECT_EQ(kind_text(doc::make_kind(doc::Region{})), R"({"type":"region","loops":[]})");
  EXPECT_FALSE(kind_is_finite(doc::make_kind(doc::Region{{p.loops[0]}})));
  const std::string mp = kind_text(doc::make_kind(doc::MPolygon{}));
  EXPECT_EQ(key_order(mp), (std::vector<std::string>{"type", "loops", "pattern", "solid", "fill", "scale", "angle",
                                                     "origin", "elevation"}));
}

TEST(JsonFormCellStyle, EveryKeyAlwaysWritten) {
  doc::CellStyle style;
  style.align = 5;
  style.format = doc::CellFormat::Percent;
  style.borders.left.visible = false;
  style.borders.left.color = colour::Index{3};
  style.borders.right.lineweight = doc::LineweightMm100{35};
  const nlohmann::ordered_json j = cell_style_to_json(style);
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "textStyle", "textHeight", "textColor", "fill", "align", "marginH",
                                            "marginV", "borders", "format", "precision", "merge"}));
  EXPECT_TRUE(j["fill"].is_null());
  EXPECT_EQ(j["align"], 5);
  EXPECT_EQ(j["format"], "percent");
  EXPECT_EQ(j["borders"]["left"].dump(), R"({"visible":false,"color":{"kind":"index","value":3},"lineweight":"byBlock"})");
  EXPECT_EQ(j["borders"]["right"]["lineweight"].dump(), R"({"mm100":35})");
  std::vector<std::string> sides;
  const nlohmann::ordered_json borders = cell_borders_to_json(style.borders);
  for (auto& [k, v] : borders.items()) sides.push_back(k);
  EXPECT_EQ(sides, (std::vector<std::string>{"top", "insideH", "bottom", "left", "insideV", "right"}));
  style.fill = colour::Index{2};
  EXPECT_EQ(cell_style_to_json(style)["fill"].dump(), R"({"kind":"index","value":2})");
  EXPECT_EQ(cell_border_to_json(doc::CellBorder{}).dump(),
            R"({"visible":true,"color":{"kind":"byBlock"},"lineweight":"byBlock"})");
  EXPECT_EQ(cell_format_name(doc::CellFormat::General), "general");
}

TEST(JsonFormNames, GripPartsAndShapes) {
  EXPECT_EQ(grip_part_name(doc::GripPart::BaseXEndY), "basex-endy");
  EXPECT_EQ(grip_part_name(doc::GripPart::BaseYEndX), "basey-endx");
  EXPECT_EQ(grip_part_name(doc::GripPart::At), "at");
  EXPECT_EQ(grip_shape_name(doc::GripShape::Linear), "linear");
  EXPECT_EQ(grip_shape_name(doc::GripShape::Alignment), "alignment");
}

}  // namespace annotation_form_tests
