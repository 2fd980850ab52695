// The program's own payload records: how their JSON is cut into chunks, the limits under which
// they are read back, and their round trip through a DXF file at every release, text and binary.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/header.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/late_pass.hpp"
#include "io/dxf_read/payload_decoders.hpp"
#include "io/dxf_write/driver.hpp"
#include "io/dxf_write/payloads.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

namespace dxf_payload_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
using dxfw_test::kAllReleases;
using dxfw_test::str;
using ovik::dxf::DxfVersion;

// ---- chunks -------------------------------------------------------------------------------

TEST(PayloadChunks, CutByScalarValuesWithEscapedBackslashesSpelledOut) {
  const std::string cyrillic_600 = [] {
    std::string s;
    for (int i = 0; i < 600; ++i) s += "\xD0\x96";  // two bytes, one scalar value
    return s;
  }();
  struct Case {
    const char* name;
    std::string json;
    std::vector<std::size_t> scalar_sizes;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"short", R"({"a":1})", {7}},
      {"600 ASCII", std::string(600, 'x'), {250, 250, 100}},
      {"exactly 250", std::string(250, 'x'), {250}},
      {"600 two-byte letters", cyrillic_600, {250, 250, 100}},
  };
  const auto scalars = [](const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  for (const auto& c : cases) {
    const auto chunks = io::split_payload_json(c.json);
    std::vector<std::size_t> sizes;
    std::string joined;
    for (const auto& chunk : chunks) {
      sizes.push_back(scalars(chunk));
      joined += chunk;
    }
    EXPECT_EQ(sizes, c.scalar_sizes) << c.name;
    EXPECT_EQ(joined, c.json) << c.name;
  }
  // An escaped backslash becomes \u005c, so no chunk can end between the two backslashes; other
  // escapes stay as they are.
  const auto escaped = io::split_payload_json(R"({"p":"C:\\dir\"x\""})");
  ASSERT_EQ(escaped.size(), 1u);
  EXPECT_EQ(escaped[0], R"({"p":"C:\u005cdir\"x\""})");
}

// ---- decoders -----------------------------------------------------------------------------

std::string states_json(std::size_t n) {
  std::string s = R"({"version":1,"states":[)";
  for (std::size_t i = 0; i < n; ++i) s += i ? R"(,{"name":"s","layers":[],"mask":2047,"current":"0"})"
                                              : R"({"name":"s","layers":[],"mask":2047,"current":"0"})";
  return s + "]}";
}

std::string tables_json(std::size_t n, std::string_view name = "t.stb") {
  std::string s = R"({"version":1,"tables":[)";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) s += ',';
    s += R"({"name":")" + std::string(name) + R"(","description":"","kind":"named","styles":[]})";
  }
  return s + "]}";
}

TEST(PayloadDecoders, VersionTrailingTextAndListLimits) {
  const std::string anno = R"({"version":1,"cannoscale":"1:2","annoallvisible":1,"blocks":[],"objects":[]})";
  std::string anno_v2 = anno;
  anno_v2.replace(anno_v2.find("1,"), 1, "2");
  struct Case {
    const char* name;
    bool accepted;
    bool (*decode)(const std::string&);
    std::string text;
  };
  const auto annotation = [](const std::string& t) { return io::decode_annotation_payload(t).has_value(); };
  const auto layer_states = [](const std::string& t) { return io::decode_layer_states_payload(t).has_value(); };
  const auto plot_styles = [](const std::string& t) { return io::decode_plot_styles_payload(t).has_value(); };
  const auto constraints = [](const std::string& t) { return io::decode_constraints_payload(t).has_value(); };
  const Case cases[] = {
      {"annotation v1", true, annotation, anno},
      {"annotation v2", false, annotation, anno_v2},
      {"white space after", true, annotation, anno + "\n  \t\r\n"},
      {"a letter after", false, annotation, anno + " x"},
      {"not JSON", false, annotation, "{version:1"},
      {"a list missing", false, annotation, R"({"version":1,"blocks":[]})"},
      {"100,000 layer states", true, layer_states, states_json(100'000)},
      {"100,001 layer states", false, layer_states, states_json(100'001)},
      {"a state without layers", false, layer_states, R"({"version":1,"states":[{"name":"a","mask":1,"current":"0"}]})"},
      {"1000 plot-style tables", true, plot_styles, tables_json(1000)},
      {"1001 plot-style tables", false, plot_styles, tables_json(1001)},
      {"constraints, settings only", true, constraints,
       R"({"version":1,"constraints":[],"parametric":{"parameters":[],"settings":{"distanceTolerance":0.1}}})"},
      {"constraints v2", false, constraints, R"({"version":2,"constraints":[],"parametric":{}})"},
      {"constraints, bad setting", false, constraints,
       R"({"version":1,"constraints":[],"parametric":{"settings":{"infer":"yes"}}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.decode(c.text), c.accepted) << c.name;
}

TEST(PayloadDecoders, OversizedTextIsRefusedBeforeParsing) {
  std::string huge(io::kPayloadByteLimit + 1, ' ');
  const auto r = io::decode_layer_states_payload(huge);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("64 MiB"), std::string::npos);
}

TEST(PayloadDecoders, PlotStyleTablesWithBlankNamesAreDropped) {
  const auto only_blank = io::decode_plot_styles_payload(tables_json(1, "   "));
  ASSERT_TRUE(only_blank.has_value());
  EXPECT_TRUE(only_blank->empty());
  const auto trimmed = io::decode_plot_styles_payload(tables_json(1, " site.stb "));
  ASSERT_TRUE(trimmed.has_value());
  ASSERT_EQ(trimmed->size(), 1u);
  EXPECT_EQ((*trimmed)[0].name, "site.stb");
  EXPECT_EQ((*trimmed)[0].kind, doc::PlotStyleKind::Named);
}

TEST(NamedUcsLookup, NameCaseSpacesAndTolerances) {
  using ovik::geom::Vec3;
  const std::vector<doc::NamedUcs> records{
      {"FRONT ", {1000, 0, 0}, {1, 0, 0}, {0, 1, 0}},  // its own name ends in a space: never matches
      {"FRONT", {1000, 0, 0}, {1, 0, 0}, {0, 1, 0}},
  };
  struct Case {
    const char* name;
    std::string query;
    Vec3 origin;
    Vec3 x_axis;
    bool found;
  };
  const Case cases[] = {
      {"spaces and lower case", "  front ", {1000, 0, 0}, {1, 0, 0}, true},
      {"origin off by 1e-9", "FRONT", {1000 + 1e-9, 0, 0}, {1, 0, 0}, true},
      {"origin off by 1e-8", "FRONT", {1000 + 1e-8, 0, 0}, {1, 0, 0}, false},
      {"axis turned", "FRONT", {1000, 0, 0}, {0.99, 0.01, 0}, false},
      {"other name", "TOP", {1000, 0, 0}, {1, 0, 0}, false},
      {"blank name", "   ", {1000, 0, 0}, {1, 0, 0}, false},
  };
  for (const auto& c : cases) {
    const auto found = io::find_named_ucs(records, c.query, c.origin, c.x_axis, {0, 1, 0});
    ASSERT_EQ(found.has_value(), c.found) << c.name;
    if (found) {
      EXPECT_EQ(found->name, "FRONT") << c.name;
    }
  }
}

// ---- text payloads --------------------------------------------------------------------------

TEST(PayloadIntegers, SignDigitsAndRange) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"1", 1},          {" +1 ", 1},       {"-7", -7},     {"+", std::nullopt}, {"-", std::nullopt},
      {"1.0", std::nullopt}, {"x", std::nullopt}, {"", std::nullopt}, {"+-1", std::nullopt},
      {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(io::parse_payload_integer(c.text), c.value) << c.text;
}

TEST(PayloadDimvars, InRangeEntriesOfTheFourNamesAreApplied) {
  doc::Drawing d = doc::new_drawing();
  doc::set_header_var(d.header, "DIMALTTD", std::int64_t{2});
  io::apply_dimvars_payload(d, "DIMUPT=1;DIMALTTD=9; DIMALTTZ = 12 ;dimupt=0;DIMTXTDIRECTION=+1;DIMUPT");
  const auto value = [&](std::string_view name) {
    const auto* v = doc::header_var(d.header, name);
    return v ? doc::header_value_as_int(*v) : std::nullopt;
  };
  EXPECT_EQ(value("DIMUPT"), 1);
  EXPECT_EQ(value("DIMALTTD"), 2);
  EXPECT_EQ(value("DIMALTTZ"), 12);
  EXPECT_EQ(value("DIMTXTDIRECTION"), 1);
  io::apply_dimvars_payload(d, "DIMUPT=-1;DIMUPT=0.0");
  EXPECT_EQ(value("DIMUPT"), 1);
}

// ---- the records a save writes ---------------------------------------------------------------

// The application names of the payload records, in the order of the named object dictionary.
std::vector<std::string> payload_names(const std::vector<ovik::dxf::DxfTag>& tags) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i].code == 3 && (str(tags[i]).starts_with("OVIK_") || str(tags[i]).starts_with("TESSARON_")))
      out.push_back(str(tags[i]));
  return out;
}

TEST(PayloadRecords, WhichRecordsASaveMakes) {
  struct Case {
    const char* name;
    void (*setup)(doc::Drawing&);
    bool for_dwg;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"new drawing", [](doc::Drawing&) {}, false, {"OVIK_HANDSEED"}},
      {"DIMASSOC 0, DXF", [](doc::Drawing& d) { doc::set_header_var(d.header, "DIMASSOC", std::int64_t{0}); }, false,
       {"OVIK_HANDSEED"}},
      {"DIMASSOC 2, for DWG", [](doc::Drawing& d) { doc::set_header_var(d.header, "DIMASSOC", std::int64_t{2}); },
       true, {"OVIK_HANDSEED", "OVIK_DIMVARS"}},
      {"DIMASSOC 0, for DWG", [](doc::Drawing& d) { doc::set_header_var(d.header, "DIMASSOC", std::int64_t{0}); },
       true, {"OVIK_HANDSEED", "OVIK_DIMVARS", "OVIK_DIMASSOC"}},
      {"empty CMLEADERSTYLE", [](doc::Drawing& d) { doc::set_header_var(d.header, "CMLEADERSTYLE", std::string()); },
       false, {"OVIK_HANDSEED", "OVIK_MLEADERSTYLE"}},
      {"distance tolerance changed", [](doc::Drawing& d) { d.parametric_settings.distanceTolerance = 0.1; }, false,
       {"OVIK_HANDSEED", "OVIK_CONSTRAINTS"}},
      {"CANNOSCALE 1:2", [](doc::Drawing& d) { doc::set_header_var(d.header, "CANNOSCALE", std::string("1:2")); },
       false, {"OVIK_HANDSEED", "OVIK_ANNOTATION"}},
      {"layer state and plot-style table",
       [](doc::Drawing& d) {
         d.layer_states.push_back(doc::LayerState{"A", {doc::Layer{}}, 2047, "0"});
         d.plot_style_tables.push_back(doc::PlotStyleTable{"site.stb", "", doc::PlotStyleKind::Named, {}});
       },
       false, {"OVIK_HANDSEED", "OVIK_LAYERSTATES", "OVIK_PLOTSTYLES"}},
  };
  for (const auto& c : cases) {
    doc::Drawing d = doc::new_drawing();
    doc::remove_header_var(d.header, "CMLEADERSTYLE");
    doc::remove_header_var(d.header, "DIMASSOC");
    c.setup(d);
    const auto out = io::document_to_dxf_tags(d, 5, 5, false, c.for_dwg);
    EXPECT_EQ(payload_names(out.tags), c.names) << c.name;
  }
  // The DWG conversion's records carry their values; the standard style gives every variable.
  doc::Drawing d = doc::new_drawing();
  doc::set_header_var(d.header, "DIMASSOC", std::int64_t{0});
  doc::remove_header_var(d.header, "DIMUPT");
  auto style = d.dim_styles.records_mut().empty() ? nullptr : &d.dim_styles.records_mut().front();
  ASSERT_NE(style, nullptr);
  style->userPositionedText = true;
  const auto tags = io::document_to_dxf_tags(d, 5, 5, false, true).tags;
  const auto chunk_of = [&](std::string_view type_after) {
    for (std::size_t i = 0; i + 1 < tags.size(); ++i)
      if (tags[i].code == 280 && str(tags[i]) == "1" && tags[i + 1].code == 1 && str(tags[i + 1]).starts_with(type_after))
        return str(tags[i + 1]);
    return std::string();
  };
  EXPECT_TRUE(chunk_of("DIMUPT=1;").starts_with("DIMUPT=1;DIMALTTD="));
  EXPECT_EQ(chunk_of("0"), "0");
}

// ---- round trip ------------------------------------------------------------------------------

doc::Drawing drawing_with_payloads() {
  doc::Drawing d = doc::new_drawing();
  doc::Layer walls;
  walls.name = "Walls";
  d.layers.records_mut().push_back(walls);
  doc::Layer off = walls;
  off.on = false;
  doc::Layer frozen;
  frozen.name = "0";
  frozen.frozen = true;
  frozen.color = ovik::colour::Index{3};
  // The anonymous state travels only in the payload; the others also as records of their own.
  d.layer_states = {doc::LayerState{"Off", {off}, 2047, "0"}, doc::LayerState{"Frozen \"0\" C:\\x", {frozen}, 12, "Walls"},
                    doc::LayerState{"*Anon", {walls}, 1, "Walls"}};
  doc::set_header_var(d.header, "CMLEADERSTYLE", std::string("Callouts"));
  d.ucs_list.push_back(doc::NamedUcs{"Site", {10, 20, 0}, {0, 1, 0}, {-1, 0, 0}});
  doc::set_header_var(d.header, "UCSNAME", std::string("Site"));
  doc::set_header_var(d.header, "UCSORG", ovik::geom::Vec3{10, 20, 0});
  doc::set_header_var(d.header, "UCSXDIR", ovik::geom::Vec3{0, 1, 0});
  doc::set_header_var(d.header, "UCSYDIR", ovik::geom::Vec3{-1, 0, 0});
  doc::PlotStyle thick;
  thick.name = "Thick";
  thick.lineweight = 70;
  thick.color = ovik::colour::Index{1};
  d.plot_style_tables.push_back(doc::PlotStyleTable{"site.stb", "Site plots", doc::PlotStyleKind::Named, {thick}});
  d.parametric_settings.distanceTolerance = 0.25;
  d.parametric_settings.autoTypes = {"Parallel"};
  d.parameters.push_back(doc::Parameter{"d1", "2*w", "depth"});
  // The layer commands' snapshots; one kept only under the program's older name.
  doc::set_header_var(d.header, "OVIK_LAYERP", std::string(R"([{"name":"Walls","on":false}])"));
  doc::set_header_var(d.header, "TESSARON_LAYISO", std::string(R"([{"name":"0","locked":true}])"));
  return d;
}

std::string header_text(const doc::Drawing& d, std::string_view name) {
  const auto* v = doc::header_var(d.header, name);
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string("<none>");
}

TEST(PayloadRoundTrip, SettingsSurviveEveryReleaseTextAndBinary) {
  const doc::Drawing d = drawing_with_payloads();
  for (const auto release : kAllReleases)
    for (const auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const std::string where = std::string(ovik::dxf::dxf_version_ac_name(release)) +
                                (format == io::DxfFileFormat::Text ? " text" : " binary");
      const auto saved = io::save_dxf_bytes(d, release, format);
      auto read = io::open_drawing(saved.bytes, "payloads.dxf");
      ASSERT_TRUE(read.has_value()) << where;
      const doc::Drawing& r = read->drawing;
      EXPECT_EQ(r.layer_states, d.layer_states) << where;
      EXPECT_EQ(r.plot_style_tables, d.plot_style_tables) << where;
      EXPECT_EQ(r.parametric_settings, d.parametric_settings) << where;
      EXPECT_EQ(r.parameters, d.parameters) << where;
      EXPECT_EQ(header_text(r, "CMLEADERSTYLE"), "Callouts") << where;
      EXPECT_EQ(header_text(r, "UCSNAME"), "Site") << where;
      EXPECT_EQ(header_text(r, "OVIK_LAYERP"), R"([{"name":"Walls","on":false}])") << where;
      EXPECT_EQ(header_text(r, "OVIK_LAYISO"), R"([{"name":"0","locked":true}])") << where;
      for (const auto& note : read->notes) EXPECT_EQ(note.find("payload"), std::string::npos) << where << ": " << note;
    }
}

// A saved text DXF with `from` replaced by `to` everywhere, read back.
io::OpenedDrawing read_edited(const doc::Drawing& d, std::string_view from, std::string_view to) {
  std::string bytes = io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Text).bytes;
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
    bytes.replace(at, from.size(), to);
  auto read = io::open_drawing(bytes, "edited.dxf");
  EXPECT_TRUE(read.has_value());
  return read ? std::move(*read) : io::OpenedDrawing{};
}

TEST(PayloadRoundTrip, OlderNamesReadAndRefusalsNamed) {
  const doc::Drawing d = drawing_with_payloads();
  // Files of the program's earlier name.
  const auto older = read_edited(d, "OVIK_", "TESSARON_");
  EXPECT_EQ(older.drawing.layer_states, d.layer_states);
  EXPECT_EQ(older.drawing.plot_style_tables, d.plot_style_tables);
  EXPECT_EQ(header_text(older.drawing, "CMLEADERSTYLE"), "Callouts");

  // A payload of another version keeps nothing of it and says so: only the states written as
  // records of their own are read.
  const auto refused = read_edited(d, R"({"version":1,"states")", R"({"version":2,"states")");
  EXPECT_EQ(refused.drawing.layer_states,
            std::vector<doc::LayerState>(d.layer_states.begin(), d.layer_states.begin() + 2));
  EXPECT_EQ(refused.drawing.plot_style_tables, d.plot_style_tables);
  EXPECT_NE(std::find(refused.notes.begin(), refused.notes.end(),
                      "DXF: the OVIK_LAYERSTATES payload was not read: it was written by another version."),
            refused.notes.end());

  // A blank multileader-style payload leaves the header's own value.
  const auto blank = read_edited(d, "\n1\nCallouts\n", "\n1\n   \n");
  EXPECT_NE(header_text(blank.drawing, "CMLEADERSTYLE"), "   ");
}

}  // namespace dxf_payload_tests
