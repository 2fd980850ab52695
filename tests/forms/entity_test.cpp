// The JSON object form: the entity envelope and the geometric kinds, the common properties,
// header values and small shapes, colours, and the compact text writer and reader beneath them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <bit>
#include <cstring>
#include <random>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/surface.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/kinds/dimension.hpp"
#include "forms/colour.hpp"
#include "forms/common.hpp"
#include "forms/entity.hpp"
#include "forms/parse.hpp"
#include "forms/text_writer.hpp"
#include "forms/values.hpp"
#include "test_util.hpp"

using nlohmann::json;
using namespace ovik;
using namespace ovik::forms;

namespace {

std::string kind_text(const doc::EntityKind& k) {
  std::string s;
  append_entity_json(s, k);
  return s;
}

// The text read back through the bounded reader.
json read_back(const std::string& text) {
  auto r = parse_json_text(text);
  EXPECT_TRUE(r.has_value()) << text;
  return r ? *r : json();
}

// Keys of a JSON object text in the order written.
std::vector<std::string> key_order(const std::string& text) {
  std::vector<std::string> keys;
  const auto parsed = nlohmann::ordered_json::parse(text);
  for (auto& [k, v] : parsed.items()) keys.push_back(k);
  return keys;
}

std::vector<doc::EntityKind> geometric_kinds() {
  geom::Spline spline;
  spline.degree = 2;
  spline.knots = {0, 0, 0, 1, 1, 1};
  spline.control = {{0, 0}, {1, 2}, {3, 0.1}};
  spline.weights = {1, 0.5, 1};
  spline.fit_opts.knots = geom::KnotParam::SqrtChord;
  spline.fit_opts.start_tangent = geom::Vec2{1, 0};
  doc::Helix helix{{1, 2, 3}, 4, 5, 6, 7.5, 0.25, true, doc::HelixConstrain::Height};
  doc::LwPolyline pl;
  pl.vertices = {{{0, 0}, 0.5, 0.1, 0.2}, {{10, 0}, 0, 0, 0}};
  pl.closed = true;
  pl.const_width = 0.3;
  pl.elevation = -2;
  pl.plinegen = true;
  doc::Face3d face{{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-7}}}, 5};
  doc::PolyfaceMesh mesh{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{1, 2, -3, 0}}};
  doc::Unknown proxy{"ACAD_PROXY_ENTITY", {{100, "AcDbProxyEntity"}, {90, "499"}}, {}};
  doc::Entity inner = doc::entity_from_kind(doc::make_kind(doc::Circle{{1, 1, 0}, 2}), doc::Handle{0x2F});
  doc::Unknown with_graphics{"OLE2FRAME", {}, {inner}};
  return {
      doc::make_kind(doc::Line{{0, 0, 0}, {1, 2, 0}}),
      doc::make_kind(doc::Point{{1, 2, 3}, 0.5}),
      doc::make_kind(doc::Circle{{1, 2, 0}, 0.1}),
      doc::make_kind(doc::Arc{{0, 0, 0}, 1, 0, geom::kPi / 2}),
      doc::make_kind(doc::Ellipse{{0, 0, 0}, {2, 0, 0}, 0.5, 0.25, 6.0}),
      doc::make_kind(pl),
      doc::make_kind(doc::LwPolyline{}),
      doc::make_kind(doc::Polyline3d{{{0, 0, 0}, {1e300, -5e-324, 123456.789}}, true}),
      doc::make_kind(spline),
      doc::make_kind(helix),
      doc::make_kind(doc::Ray{{1, 1, 0}, {0, 1, 0}}),
      doc::make_kind(doc::XLine{{1, 1, 0}, {1, 0, 0}}),
      doc::make_kind(doc::Solid{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}}),
      doc::make_kind(doc::Trace{{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}}}}),
      doc::make_kind(face),
      doc::make_kind(mesh),
      doc::make_kind(proxy),
      doc::make_kind(with_graphics),
  };
}

}  // namespace

TEST(JsonFormEntity, BothRenderingsCarryTheSameContentForEveryGeometricKind) {
  for (const auto& k : geometric_kinds()) {
    const std::string text = kind_text(k);
    const json tree = entity_to_json(k);
    EXPECT_EQ(read_back(text), tree) << text;
    // The text has no white space outside strings and names its type first.
    EXPECT_TRUE(text.starts_with("{\"type\":\"" + std::string(doc::kind_json_tag(k)) + "\"")) << text;
    EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos) << text;
    // Reals read back to the same values.
    EXPECT_EQ(read_back(text).dump(), tree.dump());
    EXPECT_TRUE(kind_is_finite(k)) << text;
  }
}

TEST(JsonFormEntity, MemberOrderAndExactText) {
  const auto line = doc::make_kind(doc::Line{{0, 0, 0}, {1, 2, 0}});
  EXPECT_EQ(kind_text(line), R"({"type":"line","a":{"x":0.0,"y":0.0,"z":0.0},"b":{"x":1.0,"y":2.0,"z":0.0}})");
  EXPECT_EQ(entity_to_json(line).dump(), R"({"a":{"x":0.0,"y":0.0,"z":0.0},"b":{"x":1.0,"y":2.0,"z":0.0},"type":"line"})");

  const auto arc = kind_text(doc::make_kind(doc::Arc{{0, 0, 0}, 1, 0, geom::kPi / 2}));
  EXPECT_NE(arc.find(R"("start":0.0,"end":1.5707963267948966})"), std::string::npos) << arc;

  struct Case {
    doc::EntityKind kind;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {doc::make_kind(doc::Ellipse{}), {"type", "center", "major", "ratio", "start", "end"}},
      {doc::make_kind(doc::LwPolyline{}), {"type", "vertices", "closed", "const_width", "elevation", "plinegen"}},
      {doc::make_kind(doc::Trace{}), {"type", "corners"}},
      {doc::make_kind(doc::Face3d{}), {"type", "corners", "hidden_edges"}},
      {doc::make_kind(doc::PolyfaceMesh{}), {"type", "vertices", "faces"}},
      {doc::make_kind(geom::Spline{}), {"type", "degree", "knots", "control", "weights", "fit", "closed", "fit_opts"}},
      {doc::make_kind(doc::Helix{}),
       {"type", "center", "baseRadius", "topRadius", "height", "turns", "startAngle", "ccw", "constrain"}},
      {doc::make_kind(doc::Unknown{"X", {}, {}}), {"type", "dxf_type", "tags"}},
  };
  for (const auto& c : cases) EXPECT_EQ(key_order(kind_text(c.kind)), c.keys) << kind_text(c.kind);

  const auto vertex = kind_text(doc::make_kind(doc::LwPolyline{{{{1, 2}, 0.5, 0.1, 0.2}}, false, 0, 0, false}));
  EXPECT_NE(vertex.find(R"("vertices":[{"p":{"x":1.0,"y":2.0},"bulge":0.5,"start_width":0.1,"end_width":0.2}])"),
            std::string::npos)
      << vertex;
  EXPECT_NE(kind_text(doc::make_kind(doc::LwPolyline{})).find(R"("vertices":[])"), std::string::npos);
  const auto mesh = kind_text(doc::make_kind(doc::PolyfaceMesh{{}, {{1, 2, -3, 0}}}));
  EXPECT_NE(mesh.find(R"("faces":[[1,2,-3,0]])"), std::string::npos) << mesh;
}

TEST(JsonFormEntity, NonFiniteRealsAreNullAndFailTheFiniteTest) {
  const auto circle = doc::make_kind(doc::Circle{{0, 0, 0}, kNaN});
  EXPECT_EQ(kind_text(circle), R"({"type":"circle","center":{"x":0.0,"y":0.0,"z":0.0},"radius":null})");
  EXPECT_TRUE(entity_to_json(circle)["radius"].is_null());
  EXPECT_FALSE(kind_is_finite(circle));
  EXPECT_FALSE(kind_is_finite(doc::make_kind(doc::Line{{0, kInf, 0}, {}})));
  EXPECT_FALSE(kind_is_finite(doc::make_kind(doc::LwPolyline{{{{0, 0}, 0, 0, kNaN}}, false, 0, 0, false})));
  EXPECT_FALSE(kind_is_finite(doc::make_kind(doc::PolyfaceMesh{{{0, 0, kInf}}, {}})));
  // A proxy's graphics count with their common properties.
  doc::Entity bad = doc::entity_from_kind(doc::make_kind(doc::Line{}));
  bad.common.ltscale = kNaN;
  EXPECT_FALSE(kind_is_finite(doc::make_kind(doc::Unknown{"P", {}, {bad}})));
  EXPECT_TRUE(kind_is_finite(doc::make_kind(doc::Unknown{"P", {}, {}})));
}

TEST(JsonFormEntity, RecordsAndProxyGraphics) {
  doc::Entity e = doc::entity_from_kind(doc::make_kind(doc::Point{{1, 2, 0}, 0}), doc::Handle{0x2F});
  std::string text;
  append_entity_record_json(text, e);
  EXPECT_TRUE(text.starts_with(R"({"handle":47,"common":{"layer":"0",)")) << text;
  EXPECT_EQ(key_order(text), (std::vector<std::string>{"handle", "common", "kind"}));
  EXPECT_EQ(read_back(text), entity_record_to_json(e));

  const auto plain = kind_text(doc::make_kind(doc::Unknown{"ACAD_PROXY_ENTITY", {{90, "7"}}, {}}));
  EXPECT_EQ(plain, R"({"type":"unknown","dxf_type":"ACAD_PROXY_ENTITY","tags":[{"code":90,"value":"7"}]})");
  const auto with = entity_to_json(doc::make_kind(doc::Unknown{"P", {}, {e, e}}));
  ASSERT_TRUE(with.contains("graphics"));
  EXPECT_EQ(with["graphics"].size(), 2u);
  EXPECT_EQ(with["graphics"][0]["handle"], 47);
  EXPECT_EQ(with["graphics"][0]["kind"]["type"], "point");
}

TEST(JsonFormEntity, InvalidUtf8PrintsTheSameFromBothRenderings) {
  doc::Entity e = doc::entity_from_kind(doc::make_kind(doc::Unknown{"BAD\xff", {{1, "a\xc3"}}, {}}), doc::Handle{1});
  e.common.layer = "L\xe2\x82";
  e.common.xdata_mut() = {{1000, "\xed\xa0\x80"}};  // an encoded surrogate
  std::string text;
  append_entity_record_json(text, e);
  const json tree = entity_record_to_json(e);
  EXPECT_EQ(read_back(text), tree);
  EXPECT_EQ(tree.dump(), read_back(text).dump());
  EXPECT_EQ(tree["common"]["layer"], "L\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(json_string_text("ok \xC3\xA9"), "ok \xC3\xA9");
}

TEST(JsonFormEntity, KindsNotWrittenHereYetCarryTheirType) {
  const auto text = kind_text(doc::make_kind(doc::Tolerance{}));
  EXPECT_TRUE(text.starts_with(R"({"type":"tolerance",)")) << text;
  EXPECT_EQ(kind_text(doc::make_kind(doc::Viewport{})), R"({"type":"viewport"})");
  EXPECT_TRUE(kind_is_finite(doc::make_kind(doc::Viewport{})));
}

TEST(JsonFormCommon, TheCommonPropertiesObject) {
  doc::EntityCommon c = doc::entity_common_default();
  std::string text;
  common_properties_json(c, text);
  EXPECT_EQ(text,
            R"({"layer":"0","color":{"kind":"byLayer"},"linetype":"ByLayer","lineweight":"byLayer","ltscale":1.0,)"
            R"("transparency":"byLayer","visible":true,"thickness":0.0,"extrusion":{"x":0.0,"y":0.0,"z":1.0},)"
            R"("plotStyle":"ByLayer"})");
  EXPECT_EQ(read_back(text), common_to_json(c));
  EXPECT_EQ(common_to_json(c).size(), 10u);

  c.lineweight = doc::LineweightMm100{0};
  c.transparency = doc::TransparencyPercent{0};
  c.ltscale = kNaN;
  c.color = colour::Index{1};
  c.annoScales_mut() = {{"1:50", 1, 50}};
  c.annoOffsets_mut() = {{"1:50", {5, 0}}};
  c.xdata_mut() = {{1001, "APP"}, {1040, "2.5"}};
  text.clear();
  common_properties_json(c, text);
  EXPECT_NE(text.find(R"("lineweight":{"mm100":0},"ltscale":null,"transparency":{"percent":0})"), std::string::npos)
      << text;
  EXPECT_TRUE(text.ends_with(R"("annoScales":[{"name":"1:50","paperUnits":1.0,"drawingUnits":50.0}],)"
                             R"("annoOffsets":[{"scale":"1:50","offset":{"x":5.0,"y":0.0}}],)"
                             R"("xdata":[{"code":1001,"value":"APP"},{"code":1040,"value":"2.5"}]})"))
      << text;
  EXPECT_EQ(read_back(text), common_to_json(c));
  EXPECT_EQ(lineweight_to_json(doc::LineweightDefault{}), "default");
  EXPECT_EQ(transparency_to_json(doc::TransparencyByBlock{}), "byBlock");
}

TEST(JsonFormCommon, EqualPropertiesGiveEqualTexts) {
  doc::EntityCommon c = doc::entity_common_default();
  c.layer = "Walls";
  c.color = colour::Index{3};
  doc::Entity a = doc::entity_from_kind(doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}), doc::Handle{0x2A});
  a.common = c;
  doc::Entity b = a;
  b.handle = doc::Handle{0x2B};
  std::string ta, tb;
  common_properties_json(a.common, ta);
  common_properties_json(b.common, tb);
  EXPECT_EQ(ta, tb);
  // The entity form writes its common properties with the same writer.
  std::string record;
  append_entity_record_json(record, a);
  EXPECT_NE(record.find("\"common\":" + ta), std::string::npos) << record;
  // A text sink already holding something is appended to.
  std::string sink = "x";
  common_properties_json(c, sink);
  EXPECT_EQ(sink, "x" + ta);
}

TEST(JsonFormValues, HeaderValues) {
  EXPECT_EQ(header_value_to_json(std::int64_t{-5}).dump(), "-5");
  EXPECT_EQ(header_value_to_json(0.5).dump(), "0.5");
  EXPECT_EQ(header_value_to_json(1.0).dump(), "1.0");
  EXPECT_TRUE(header_value_to_json(kNaN).is_null());
  EXPECT_EQ(header_value_to_json(geom::Vec3{1, 2, kNaN}).dump(), R"({"x":1.0,"y":2.0,"z":null})");
  EXPECT_EQ(header_value_to_json(std::string("say \"hi\"")).dump(), R"("say \"hi\"")");
}

TEST(JsonFormValues, SplineFitOptionsHelixAndNames) {
  geom::Spline s;
  s.knots = {0, 1};
  s.weights = {1, kInf};
  std::string text;
  append_spline_json(text, s);
  EXPECT_EQ(text,
            R"({"degree":3,"knots":[0.0,1.0],"control":[],"weights":[1.0,null],"fit":[],"closed":false,)"
            R"("fit_opts":{"knots":"Chord","start_tangent":null,"end_tangent":null,"tolerance":0.0}})");
  EXPECT_EQ(read_back(text), spline_to_json(s));
  EXPECT_FALSE(spline_is_finite(s));
  s.weights = {1, 1};
  EXPECT_TRUE(spline_is_finite(s));
  s.fit_opts.end_tangent = geom::Vec2{kNaN, 0};
  EXPECT_FALSE(fit_options_are_finite(s.fit_opts));
  EXPECT_FALSE(spline_is_finite(s));

  geom::FitOptions o;
  o.knots = static_cast<geom::KnotParam>(1);
  EXPECT_EQ(fit_options_to_json(o)["knots"], "SqrtChord");

  const doc::Helix h{{0, 0, 0}, 1, 2, 3, 4, 5, false, doc::HelixConstrain::TurnHeight};
  std::vector<std::string> tree_keys;
  const json printed = json::parse(helix_to_json(h).dump());
  for (auto& [k, v] : printed.items()) tree_keys.push_back(k);
  EXPECT_EQ(tree_keys, (std::vector<std::string>{"baseRadius", "ccw", "center", "constrain", "height", "startAngle",
                                                  "topRadius", "turns"}));
  text.clear();
  append_helix_json(text, h);
  EXPECT_EQ(read_back(text), helix_to_json(h));
  EXPECT_EQ(helix_to_json(h)["constrain"], "turnHeight");
  EXPECT_TRUE(helix_is_finite(h));
  EXPECT_FALSE(helix_is_finite(doc::Helix{{0, kNaN, 0}, 1, 1, 1, 1, 0, false, {}}));

  EXPECT_EQ(valign_json_name(doc::VAlign::Middle), "middle");
  EXPECT_EQ(mline_just_json_name(doc::MLineJust::Zero), "zero");
  EXPECT_EQ(mtext_column_type_json_name(doc::MTextColumnType::Dynamic), "dynamic");
  EXPECT_EQ(helix_constrain_json_name(doc::HelixConstrain::Turns), "turns");
}

TEST(JsonFormText, RealsAndStringsAsTheValueTreePrintsThem) {
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3, 100000.0, 1e15, 1e16, 123456789012345678.0,
                                1e-4, 1e-5, 0.00012345, 5e-324, 1.7976931348623157e308, -2.5e-7, 12.5, 1e21};
  const std::size_t kFixed = values.size();
  std::mt19937_64 rng(7);
  for (int i = 0; i < 2000; ++i) {
    std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    std::string s;
    append_json_real(s, v);
    // Shortest digits that read back: never longer than the value tree's print, and the same
    // text for the usual values.
    const std::string tree = json(v).dump();
    if (i < kFixed) {
      EXPECT_EQ(s, tree) << v;
    }
    EXPECT_LE(s.size(), tree.size()) << s << " " << tree;
    EXPECT_NE(s.find_first_of(".e"), std::string::npos) << s;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(json::parse(s).get<double>()), std::bit_cast<std::uint64_t>(v)) << s;
  }
  for (const double v : {kNaN, kInf, -kInf}) {
    std::string s;
    append_json_real(s, v);
    EXPECT_EQ(s, "null");
  }
  for (const std::string& str : {std::string("plain"), std::string("q\"b\\s/"), std::string("\n\r\t\b\f\x01\x1f\x7f"),
                                std::string("Ünïcödé ✓ 𝄞"), std::string("nul\0x", 5)}) {
    std::string s;
    append_json_string(s, str);
    EXPECT_EQ(s, json(str).dump()) << str;
  }
  std::string bad;
  append_json_string(bad, "a\xff");
  EXPECT_EQ(bad, "\"a\xEF\xBF\xBD\"");
}

TEST(JsonFormColour, ReadsBothShapesWithItsRules) {
  using colour::Color;
  struct Case {
    std::string text;
    std::optional<Color> want;
    std::string error;  // the message before the position
  };
  const std::string kTags = "expected one of `byLayer`, `byBlock`, `index`, `true`";
  const std::vector<Case> cases = {
      {R"({"value":[1,2,3],"kind":"true"})", Color{colour::True{{1, 2, 3}}}, ""},
      {R"({"kind":"byLayer","value":null})", Color{colour::ByLayer{}}, ""},
      {R"({"kind":"byLayer","value":0})", {}, "invalid type: integer `0`, expected unit variant Color::ByLayer"},
      {R"({"kind":"byBlock","value":"x"})", {}, "invalid type: string \"x\", expected unit variant Color::ByBlock"},
      {R"({"kind":"index","value":7,"name":"x"})", Color{colour::Index{7}}, ""},
      {R"({"kind":"index","value":0})", Color{colour::Index{0}}, ""},
      {R"({"kind":"index","value":256})", {}, "invalid value: integer `256`, expected u8"},
      {R"({"kind":"index","value":-1})", {}, "invalid value: integer `-1`, expected u8"},
      {R"({"kind":"index","value":7.0})", {}, "invalid type: floating point `7.0`, expected u8"},
      {R"({"kind":"Index","value":1})", {}, "unknown variant `Index`, " + kTags},
      {R"({"kind":1})", {}, "invalid type: integer `1`, expected variant identifier"},
      {R"({"kind":"true","value":[1,2]})", {}, "invalid length 2, expected tuple struct Rgb with 3 elements"},
      {R"({"kind":"true","value":[1,2,3,4]})", {}, "invalid length 4, expected fewer elements in array"},
      {R"({"kind":"true","value":"#ff0000"})", {}, "invalid type: string \"#ff0000\", expected tuple struct Rgb"},
      {R"({"kind":"index"})", {}, "missing field `value`"},
      {R"({})", {}, "missing field `kind`"},
      {R"(["index",7])", Color{colour::Index{7}}, ""},
      {R"(["byBlock",null])", Color{colour::ByBlock{}}, ""},
      {R"(["byBlock"])", {}, "invalid length 1, expected adjacently tagged enum Color"},
      {R"([])", {}, "invalid length 0, expected adjacently tagged enum Color"},
      {R"(["index",7,8])", {}, "invalid length 3, expected fewer elements in array"},
      {R"("red")", {}, "invalid type: string \"red\", expected adjacently tagged enum Color"},
      {R"(7)", {}, "invalid type: integer `7`, expected adjacently tagged enum Color"},
      {R"(null)", {}, "invalid type: null, expected adjacently tagged enum Color"},
  };
  for (const auto& c : cases) {
    const auto tree = color_from_json(json::parse(c.text));
    const auto text = color_from_json_text(c.text);
    if (c.want) {
      ASSERT_TRUE(tree.has_value()) << c.text << ": " << tree.error().message;
      ASSERT_TRUE(text.has_value()) << c.text << ": " << text.error().message;
      EXPECT_EQ(*tree, *c.want) << c.text;
      EXPECT_EQ(*text, *c.want) << c.text;
    } else {
      ASSERT_FALSE(tree.has_value()) << c.text;
      ASSERT_FALSE(text.has_value()) << c.text;
      EXPECT_EQ(tree.error().message, c.error) << c.text;
      EXPECT_TRUE(text.error().message.starts_with(c.error + " at line 1 column ")) << text.error().message;
    }
  }
}

TEST(JsonFormColour, TextAloneSeesRepeatedMembersAndPositions) {
  EXPECT_EQ(color_from_json_text(R"({"kind":"index","kind":"true"})").error().message,
            "duplicate field `kind` at line 1 column 23");
  EXPECT_EQ(color_from_json_text("{\"value\":1,\n\"kind\":\"index\",\"value\":2}").error().message,
            "duplicate field `value` at line 2 column 23");
  EXPECT_TRUE(color_from_json_text(R"({"kind":"index","value":1} x)").error().message.starts_with("trailing characters"));
  EXPECT_TRUE(color_from_json_text(R"({"kind":"index",)").error().message.starts_with("EOF while parsing an object"));
  // Unknown members are skipped whatever they hold.
  EXPECT_EQ(*color_from_json_text(R"({"x":{"y":[1,{"z":null}]},"kind":"byBlock"})"), colour::Color{colour::ByBlock{}});
  // Nesting is bounded.
  std::string deep = R"({"kind":"byLayer","x":)" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_TRUE(color_from_json_text(deep).error().message.starts_with("recursion limit exceeded")) << deep;
}

TEST(JsonFormColour, WrittenColoursReadBack) {
  using colour::Color;
  const std::vector<Color> colours = {colour::ByLayer{}, colour::ByBlock{}, colour::Index{0}, colour::Index{255},
                                      colour::True{{255, 128, 0}}};
  const std::vector<std::string> texts = {R"({"kind":"byLayer"})", R"({"kind":"byBlock"})",
                                          R"({"kind":"index","value":0})", R"({"kind":"index","value":255})",
                                          R"({"kind":"true","value":[255,128,0]})"};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    std::string text;
    append_color_json(text, colours[i]);
    EXPECT_EQ(text, texts[i]);
    EXPECT_EQ(*color_from_json_text(text), colours[i]);
    EXPECT_EQ(*color_from_json(color_to_json(colours[i])), colours[i]);
    EXPECT_EQ(read_back(text), color_to_json(colours[i]));
  }
}
