// Dimension styles read from DIMSTYLE records: the record's own groups, the "DSTYLE" overrides of
// "ACAD", the program's "DIMVARS" and "TRUECOLORS", their precedence, and the handle lookups.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/dimstyle.hpp"
#include "doc/tables.hpp"
#include "dxf_read_test_util.hpp"
#include "forms/dimstyle.hpp"
#include "io/dxf_read/dimvars.hpp"
#include "io/save.hpp"

namespace dxf_dimstyles_tests {

using namespace dxf_read_test;
using namespace ovik;
using nlohmann::json;

// A drawing with a text style S (handle 11), a line type DASHED (12), a block record ARROWX (1A)
// and the DIMSTYLE records given.
std::string drawing_with(std::vector<std::vector<DxfTag>> records) {
  Dxf d;
  d.section("TABLES");
  d.add({T(0, "TABLE"), T(2, "STYLE"), T(0, "STYLE"), T(5, "11"), T(100, "AcDbSymbolTableRecord"), T(2, "S"),
         I(70, 0), R(40, 0.0), T(3, "txt"), T(0, "ENDTAB")});
  d.add({T(0, "TABLE"), T(2, "LTYPE"), T(0, "LTYPE"), T(5, "12"), T(2, "DASHED"), I(70, 0), T(3, ""), I(72, 65),
         I(73, 0), R(40, 0.0), T(0, "ENDTAB")});
  d.add({T(0, "TABLE"), T(2, "DIMSTYLE")});
  for (auto& r : records) d.add(r);
  d.add({T(0, "ENDTAB")});
  d.add({T(0, "TABLE"), T(2, "BLOCK_RECORD"), T(0, "BLOCK_RECORD"), T(5, "1A"), T(2, "ARROWX"), T(0, "ENDTAB")});
  d.endsec();
  d.section("BLOCKS").add({T(0, "BLOCK"), T(8, "0"), T(2, "ARROWX"), I(70, 0), R(10, 0), R(20, 0), R(30, 0),
                           T(0, "ENDBLK")});
  d.endsec().eof();
  return d.text();
}

std::vector<DxfTag> record(std::string_view name, std::vector<DxfTag> groups) {
  std::vector<DxfTag> r{T(0, "DIMSTYLE"), T(105, "40"), T(100, "AcDbSymbolTableRecord"),
                        T(100, "AcDbDimStyleTableRecord"), T(2, name), I(70, 0)};
  r.insert(r.end(), groups.begin(), groups.end());
  return r;
}

const doc::DimStyle& style_of(const io::OpenedDrawing& read, std::string_view name) {
  const doc::DimStyle* s = doc::find_dim_style(read.drawing.dim_styles, name);
  if (!s) {
    static const doc::DimStyle none;
    ADD_FAILURE() << "no style " << name;
    return none;
  }
  return *s;
}

json form_of(const doc::DimStyle& s, std::string_view key) { return forms::dimstyle_to_json(s).at(std::string(key)); }

// One record group, one variable: what the style holds afterwards (its JSON form), for each kind
// of value and each edge of its conversion.
TEST(DxfDimStyles, RecordGroupsByKindOfValue) {
  struct Case {
    std::string what;
    DxfTag group;
    std::string key;
    json want;
  };
  const json standard = forms::dimstyle_to_json(doc::standard_dim_style());
  const std::vector<Case> cases = {
      {"real", R(140, 2.5), "textHeight", 2.5},
      {"real from text", T(41, " 3.5 "), "arrowSize", 3.5},
      {"integer", I(271, 2), "decimals", 2},
      {"flag", I(73, 0), "textInsideHorizontal", false},
      {"text kept as is", T(3, " <> mm"), "post", " <> mm"},
      {"angle in degrees", R(50, 0.7853981633974483), "jogAngle", 45.0},
      {"separator", I(278, 44), "decimalSeparator", ","},
      {"control separator refused", I(278, 10), "decimalSeparator", standard["decimalSeparator"]},
      {"text separator reads as 0", T(278, ","), "decimalSeparator", standard["decimalSeparator"]},
      {"colour by block", I(176, 0), "dimLineColor", json{{"kind", "byBlock"}}},
      {"colour 256 by layer", I(176, 256), "dimLineColor", json{{"kind", "byLayer"}}},
      {"negative colour by layer", I(176, -3), "dimLineColor", json{{"kind", "byLayer"}}},
      {"palette colour", I(176, 7), "dimLineColor", json{{"kind", "index"}, {"value", 7}}},
      {"colour out of range", I(176, 40000), "dimLineColor", standard["dimLineColor"]},
      {"text style by handle", T(340, "11"), "textStyle", "S"},
      {"unknown text style leaves it", T(340, "B"), "textStyle", standard["textStyle"]},
      {"text style 0 leaves it", T(340, "0"), "textStyle", standard["textStyle"]},
      {"block by handle", T(342, "1A"), "arrowBlock", "ARROWX"},
      {"handle in lower case with blanks", T(342, " 1a "), "arrowBlock", "ARROWX"},
      {"block 0 is none", T(342, "0"), "arrowBlock", ""},
      {"unknown block leaves it", T(343, "FFF"), "arrowBlock1", standard["arrowBlock1"]},
      {"line type by handle", T(345, "12"), "dimLinetype", "DASHED"},
      {"line weight", I(371, 25), "dimLineweight", 25},
      {"metric sizes", R(147, 0.625), "textGap", 0.625},
  };
  for (const auto& c : cases) {
    const auto read = read_ok(drawing_with({record("One", {c.group})}));
    EXPECT_EQ(form_of(style_of(read, "One"), c.key), c.want) << c.what;
  }
}

TEST(DxfDimStyles, FirstGroup70IsTheFlagsALaterOneTheFillColour) {
  const auto read = read_ok(drawing_with({record("Fill", {I(70, 5)}), record("Plain", {})}));
  EXPECT_EQ(style_of(read, "Fill").textFillColor, colour::Color{colour::Index{5}});
  EXPECT_EQ(style_of(read, "Plain"), [] {
    doc::DimStyle s = doc::standard_dim_style();
    s.name = "Plain";
    return s;
  }());
}

// The four layers, weakest first: record groups, DSTYLE, DIMVARS, TRUECOLORS.
TEST(DxfDimStyles, LayersAndTheirPrecedence) {
  struct Case {
    std::string what;
    std::vector<DxfTag> groups;
    double scale;
    colour::Color line;
  };
  const auto dstyle = [](std::vector<DxfTag> pairs) {
    std::vector<DxfTag> out{T(1001, "ACAD"), T(1000, "DSTYLE"), T(1002, "{")};
    out.insert(out.end(), pairs.begin(), pairs.end());
    out.push_back(T(1002, "}"));
    return out;
  };
  const auto own = [](std::vector<DxfTag> body) {
    std::vector<DxfTag> out{T(1001, "OVIK")};
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  const auto cat = [](std::vector<std::vector<DxfTag>> parts) {
    std::vector<DxfTag> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const colour::Color orange = colour::True{{255, 128, 0}};
  const std::vector<Case> cases = {
      {"record only", {R(40, 2.0), I(176, 1)}, 2.0, colour::Index{1}},
      {"DSTYLE over the record", cat({{R(40, 2.0)}, dstyle({I(1070, 40), R(1040, 2.5)})}), 2.5, colour::ByBlock{}},
      {"DIMVARS over DSTYLE",
       cat({dstyle({I(1070, 40), R(1040, 2.5)}),
            own({T(1000, "DIMVARS"), T(1002, "{"), I(1070, 40), R(1040, 3.0), T(1002, "}")})}),
       3.0, colour::ByBlock{}},
      {"an unknown code is skipped with its value",
       cat({dstyle({I(1070, 9999), I(1070, 40), I(1070, 40), R(1040, 4.0)})}), 4.0, colour::ByBlock{}},
      {"TRUECOLORS over the palette colour, names in any case",
       cat({{I(176, 3)}, own({T(1000, "TRUECOLORS"), T(1002, "{"), T(1000, "dimclrd"), I(1071, 16744448), T(1002, "}")})}),
       1.0, orange},
      {"the older application name",
       cat({{T(1001, "TESSARON"), T(1000, "DIMVARS"), T(1002, "{"), I(1070, 40), R(1040, 5.0), T(1002, "}")}}), 5.0,
       colour::ByBlock{}},
      {"a value the style refuses leaves the weaker layer",
       cat({{R(40, 2.0)}, dstyle({I(1070, 40), R(1040, -1.0)})}), 2.0, colour::ByBlock{}},
  };
  for (const auto& c : cases) {
    const auto read = read_ok(drawing_with({record("L", c.groups)}));
    const doc::DimStyle& s = style_of(read, "L");
    EXPECT_EQ(s.scale, c.scale) << c.what;
    EXPECT_EQ(s.dimLineColor, c.line) << c.what;
  }
}

TEST(DxfDimStyles, NamesAnnotationAndTheTable) {
  const auto annotative = [](std::vector<DxfTag> data) {
    std::vector<DxfTag> out{T(1001, "AcadAnnotative"), T(1000, "AnnotativeData"), T(1002, "{")};
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(T(1002, "}"));
    return out;
  };
  const auto read = read_ok(drawing_with({
      record("Dim1", {R(140, 1.0)}),
      record("DIM1", {R(140, 2.0)}),
      record("", {R(140, 3.0)}),
      record("A1", annotative({I(1070, 1), I(1070, 1)})),
      record("A0", annotative({I(1070, 1), I(1070, 0)})),
      record("Single", annotative({I(1070, 1)})),
  }));
  const auto& styles = read.drawing.dim_styles;
  std::size_t dim1 = 0;
  for (const auto& s : styles)
    if (base::iequals_ascii(s.name, "dim1")) ++dim1;
  EXPECT_EQ(dim1, 1u);
  EXPECT_EQ(style_of(read, "dim1").name, "DIM1");
  EXPECT_EQ(style_of(read, "dim1").textHeight, 2.0);
  for (const auto& s : styles) EXPECT_FALSE(s.name.empty());
  EXPECT_TRUE(style_of(read, "A1").annotative);
  EXPECT_FALSE(style_of(read, "A0").annotative);
  EXPECT_FALSE(style_of(read, "Single").annotative);
}

// The file's Standard replaces the new drawing's in place and takes the imperial defaults for
// what it leaves out; a metric style keeps its values through a save at every release.
TEST(DxfDimStyles, MetricValuesSurviveASaveAtEveryRelease) {
  const auto read = read_ok(drawing_with({record("Standard", {R(140, 2.5)}),
                                          record("ISO-25", {R(41, 2.5), R(140, 2.5), R(42, 0.625), R(44, 1.25),
                                                            R(147, 0.625), I(271, 2), I(77, 1), I(176, 5),
                                                            T(342, "1A"), R(50, 0.5)})}));
  EXPECT_EQ(read.drawing.dim_styles[0].name, "Standard");
  EXPECT_EQ(read.drawing.dim_styles[0].textHeight, 2.5);
  EXPECT_EQ(read.drawing.dim_styles[0].arrowSize, 0.18);
  const doc::DimStyle iso = style_of(read, "ISO-25");
  for (auto v : {dxf::DxfVersion::AC1015, dxf::DxfVersion::AC1018, dxf::DxfVersion::AC1021, dxf::DxfVersion::AC1024,
                 dxf::DxfVersion::AC1027, dxf::DxfVersion::AC1032}) {
    for (auto f : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const auto saved = io::save_dxf_bytes(read.drawing, v, f);
      auto again = io::read_dxf_document(saved.bytes);
      ASSERT_TRUE(again) << again.error().text();
      const doc::DimStyle* back = doc::find_dim_style(again->drawing.dim_styles, "ISO-25");
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(forms::dimstyle_to_json(*back), forms::dimstyle_to_json(iso)) << dxf::dxf_version_ac_name(v);
    }
  }
}

TEST(DxfDimVars, PairReaderAndNormalisation) {
  io::TextMap none;
  const io::DimVarHandleMaps maps{none, none, none};
  // A 1070 at the end of the run has no value and ends the walk.
  const std::vector<DxfTag> run = {I(1070, 41), R(1040, 0.25), T(1000, "x"), I(1070, 271), I(1070, 3), I(1070, 140)};
  const io::DimVarMap m = io::dimvar_pairs_to_json(run, maps);
  EXPECT_EQ(m, (io::DimVarMap{{"arrowSize", 0.25}, {"decimals", 3}}));
  EXPECT_EQ(io::normalize_dimvar_value("DIMTAD", 1.0), json(1));
  EXPECT_EQ(io::normalize_dimvar_value("DIMFOO", 1), std::nullopt);
  EXPECT_EQ(io::normalize_dimvar_value("textHeight", -1.0), std::nullopt);
  const auto c = io::dimvar_color_overrides("DIMCLRT", json{{"kind", "true"}, {"value", {255, 128, 0}}});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->first, "textColor");
  EXPECT_EQ(c->second, (colour::Color{colour::True{{255, 128, 0}}}));
  EXPECT_EQ(io::dimvar_color_overrides("DIMASZ", 1.0), std::nullopt);
}

TEST(DimStyleForm, NonFiniteRealsAreNull) {
  doc::DimStyle s = doc::standard_dim_style();
  s.scale = std::numeric_limits<double>::quiet_NaN();
  const json j = forms::dimstyle_to_json(s);
  EXPECT_EQ(j.size(), 77u);
  EXPECT_TRUE(j["scale"].is_null());
  EXPECT_EQ(j["arrowSize"], 0.18);
  EXPECT_EQ(j.begin().key(), "alt");
  EXPECT_EQ(std::prev(j.end()).key(), "zeroSuppression");
  // A style holding a NaN still takes overrides of other members.
  EXPECT_TRUE(forms::apply_dim_style_json(s, json{{"DIMTXT", 2.5}}).empty());
  EXPECT_EQ(s.textHeight, 2.5);
}

}  // namespace dxf_dimstyles_tests
