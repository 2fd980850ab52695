// Read -> save -> read gives the same drawing, at each release from AC1015 to AC1032, as text and
// as binary DXF: for small drawings (the reader tests' fixtures, a drawing that sets every
// property the written records carry, Cyrillic names) and for the shared corpus's drawings.

#include <gtest/gtest.h>

#include "doc/kinds/unknown.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <numbers>
#include <sstream>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/hatch.hpp"
#include "doc/kinds/text.hpp"
#include "drawing_compare.hpp"
#include "test_files.hpp"
#include "dxf_read_fixtures.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/document.hpp"
#include "io/dxf_write/mtext_records.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

namespace dxf_roundtrip_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
namespace fs = std::filesystem;
using dxfw_test::kAllReleases;
using ovik::dxf::DxfVersion;

using ovik_test::corpus_dxf_dir;
using ovik_test::read_file_bytes;

const char* format_name(io::DxfFileFormat f) { return f == io::DxfFileFormat::Text ? "text" : "binary"; }

constexpr io::DxfFileFormat kBothFormats[] = {io::DxfFileFormat::Text, io::DxfFileFormat::Binary};

// Saves at the release and format and reads the bytes back.
struct RoundTrip {
  io::DxfSaveResult saved;
  std::optional<io::OpenedDrawing> read;
  std::string error;
};

RoundTrip save_and_read(const doc::Drawing& d, DxfVersion v, io::DxfFileFormat f) {
  RoundTrip rt;
  rt.saved = io::save_dxf_bytes(d, v, f);
  auto r = io::open_drawing(rt.saved.bytes, "roundtrip.dxf");
  if (r) rt.read = std::move(*r);
  else rt.error = r.error().text();
  return rt;
}

// Every release and format: the drawing saved and read again is the same, leaving out only what
// the save reported. Multiline texts in linked column records are compared in the form of the
// release (at 2018, one record each).
void expect_same_after_round_trip(const doc::Drawing& a, std::string_view name,
                                  drawing_compare::Options options = {}) {
  for (DxfVersion v : kAllReleases) {
    const auto in_form = io::prepare_mtext_columns(a, static_cast<std::uint8_t>(v));
    const doc::Drawing& expected = in_form ? *in_form : a;
    for (auto f : kBothFormats) {
      SCOPED_TRACE(fmt::format("{} at {} {}", name, ovik::dxf::dxf_version_ac_name(v), format_name(f)));
      const RoundTrip rt = save_and_read(a, v, f);
      ASSERT_TRUE(rt.read.has_value()) << rt.error;
      options.left_out = &rt.saved.warnings;
      options.early_attributes = v == DxfVersion::AC1015 || v == DxfVersion::AC1018;
      const auto report = drawing_compare::compare_drawings(expected, rt.read->drawing, options);
      EXPECT_TRUE(report.empty()) << report.text();
    }
  }
}

doc::Drawing read_fixture(const std::string& bytes) {
  auto r = io::read_dxf_document(bytes);
  if (!r) {
    ADD_FAILURE() << "read failed: " << r.error().text();
    return doc::new_drawing();
  }
  return std::move(r->drawing);
}

TEST(DxfRoundTripFixtures, ReaderFixturesComeBackTheSame) {
  using namespace dxf_read_test;
  expect_same_after_round_trip(read_fixture(sample_drawing().text()), "sample drawing");
  expect_same_after_round_trip(read_fixture(table_records_drawing().text()), "table records");
  expect_same_after_round_trip(read_fixture(table_records_drawing().binary()), "table records (binary)");
}

// The written kinds with their common properties, as read from DXF: colours, line weights,
// transparencies, line-type scale, visibility, thickness and extrusions up, down and tilted
// (a tilted circle, arc or point keeps its plane).
TEST(DxfRoundTripFixtures, EntityPropertiesReadFromDxfComeBackTheSame) {
  using namespace dxf_read_test;
  const auto head = [](std::string_view type, std::string_view handle, std::initializer_list<DxfTag> common,
                       std::string_view subclass) {
    std::vector<DxfTag> out{T(0, type), T(5, handle), T(330, "1F"), T(100, "AcDbEntity")};
    out.insert(out.end(), common.begin(), common.end());
    out.push_back(T(100, subclass));
    return out;
  };
  Dxf d;
  d.section("TABLES")
      .add({T(0, "TABLE"), T(2, "LTYPE"), T(0, "LTYPE"), T(2, "DASHED"), T(3, "__ __"), R(49, 0.5), R(49, -0.25),
            T(0, "ENDTAB")})
      .add({T(0, "TABLE"), T(2, "LAYER"), T(0, "LAYER"), T(2, "Walls"), I(62, 1), T(6, "DASHED"), T(0, "ENDTAB")})
      .endsec();
  d.section("ENTITIES")
      .add(head("LINE", "A1", {T(8, "Walls"), I(62, 3), I(370, 50), R(48, 0.5)}, "AcDbLine"))
      .add({R(39, 2.5), R(10, 1), R(20, 2), R(30, 3), R(11, 4), R(21, 5), R(31, 6), R(210, 0.6), R(220, 0), R(230, 0.8)})
      .add(head("LINE", "A2", {T(8, "0"), I(62, 0), I(370, -2), I(60, 1), I(440, 0x2000000 + 127)}, "AcDbLine"))
      .add({R(10, 0), R(20, 0), R(30, 0), R(11, 1), R(21, 1), R(31, 0), R(210, 0), R(220, 0), R(230, -1)})
      .add(head("CIRCLE", "A3", {T(8, "Walls"), I(62, 1), I(420, 0x123456), I(440, 0x1000000), I(380, 1)}, "AcDbCircle"))
      .add({R(39, 1.5), R(10, 5), R(20, 2), R(30, 1), R(40, 3), R(210, 0), R(220, 0), R(230, -1)})
      .add(head("ARC", "A4", {T(8, "0"), T(6, "Continuous"), I(370, -3)}, "AcDbCircle"))
      .add({R(10, 1), R(20, 1), R(30, 0), R(40, 2), T(100, "AcDbArc"), R(50, 10), R(51, 100), R(210, 0), R(220, 0),
            R(230, -1)})
      .add(head("ARC", "A5", {T(8, "0"), I(440, 0x2000000 + 25)}, "AcDbCircle"))
      .add({R(39, -1), R(10, 1), R(20, 1), R(30, 0), R(40, 2), T(100, "AcDbArc"), R(50, 370), R(51, -30)})
      .add(head("ELLIPSE", "A6", {T(8, "0"), T(6, "ByBlock"), I(420, 0xFF8000)}, "AcDbEllipse"))
      .add({R(10, 0), R(20, 0), R(30, 0), R(11, 4), R(21, 0), R(31, 0), R(40, 0.5), R(41, 0.5), R(42, 2), R(210, 0),
            R(220, 0), R(230, -1)})
      .add(head("POINT", "A7", {T(8, "0"), I(62, 255)}, "AcDbPoint"))
      .add({R(10, 1), R(20, 2), R(30, 3), R(39, 4), R(50, 45), R(210, 0), R(220, 0), R(230, -1)})
      .add(head("RAY", "A8", {T(8, "0"), R(48, 3)}, "AcDbRay"))
      .add({R(10, 1), R(20, 2), R(30, 3), R(11, 0.6), R(21, 0.8), R(31, 0)})
      .add(head("XLINE", "A9", {T(8, "0"), I(370, 0)}, "AcDbXline"))
      .add({R(10, 1), R(20, 2), R(30, 3), R(11, 0), R(21, 0), R(31, 1)})
      .add(head("CIRCLE", "AB", {T(8, "0")}, "AcDbCircle"))
      .add({R(39, 2), R(10, 3), R(20, -4), R(30, 5), R(40, 1.5), R(210, 0.6), R(220, 0), R(230, 0.8)})
      .add(head("ARC", "AC", {T(8, "0")}, "AcDbCircle"))
      .add({R(10, 1), R(20, 2), R(30, -3), R(40, 4), T(100, "AcDbArc"), R(50, 30), R(51, 200), R(210, 0.48),
            R(220, 0.6), R(230, -0.64)})
      .add(head("POINT", "AD", {T(8, "0")}, "AcDbPoint"))
      .add({R(10, 1), R(20, 2), R(30, 3), R(39, -2), R(210, 0), R(220, 0.6), R(230, 0.8)})
      .add(head("TEXT", "AA", {T(8, "0")}, "AcDbText"))
      .add({R(10, 0), R(20, 0), R(30, 0), R(40, 1), T(1, "left out")})
      .endsec()
      .eof();
  for (const auto& bytes : {d.text(), d.binary()}) {
    const doc::Drawing a = read_fixture(bytes);
    ASSERT_EQ(a.model_space.size(), 13u);
    expect_same_after_round_trip(a, "entity properties");
  }
}

doc::LinetypeElement dash(double length) {
  doc::LinetypeElement e;
  e.length = length;
  return e;
}

// A drawing made in the program, not read: every table property the writer keeps, header
// settings, blocks, layouts and the written kinds in every space.
doc::Drawing rich_drawing() {
  doc::Drawing d = doc::new_metric_drawing();
  doc::Layer walls = doc::new_layer("Walls");
  walls.color = ovik::colour::Index{1};
  walls.linetype = "DASHED";
  walls.lineweight = doc::LineweightMm100{50};
  walls.transparency = 40;
  walls.description = "outer walls";
  walls.plot = false;
  walls.locked = true;
  d.layers.push_back(walls);
  doc::Layer off = doc::new_layer("Off");
  off.on = false;
  off.frozen = true;
  off.vpFreezeNew = true;
  off.color = ovik::colour::True{{10, 200, 30}};
  off.lineweight = doc::LineweightDefault{};
  d.layers.push_back(off);

  doc::Linetype dashed{"DASHED", "Dashed __ __", {}};
  dashed.pattern.push_back(dash(0.5));
  dashed.pattern.push_back(dash(-0.25));
  dashed.pattern.push_back(dash(0.0));
  dashed.pattern.push_back(dash(-0.25));
  d.linetypes.push_back(dashed);
  doc::Linetype gas{"GAS", "Gas ---- GAS ----", {}};
  gas.pattern.push_back(dash(0.5));
  doc::LinetypeElement label = dash(-0.2);
  label.shape = std::string("GAS");
  label.style = "Notes";
  label.scale = 0.1;
  label.rotation = 0.25;
  label.offset = {-0.1, -0.05};
  gas.pattern.push_back(label);
  gas.pattern.push_back(dash(-0.25));
  d.linetypes.push_back(gas);

  doc::TextStyle notes;
  notes.name = "Notes";
  notes.font = "romans.shx";
  notes.bigFont = "bigfont.shx";
  notes.height = 2.5;
  notes.widthFactor = 0.8;
  notes.oblique = 0.25;
  notes.backwards = true;
  notes.upsideDown = true;
  d.text_styles.push_back(notes);
  doc::TextStyle vertical;
  vertical.name = "Vertical";
  vertical.font = "txt.shx";
  vertical.vertical = true;
  d.text_styles.push_back(vertical);

  d.ucs_list.push_back({"Tilted", {1, 2, 3}, {0, 1, 0}, {-1, 0, 0}});
  d.views.push_back({"Front", {10, 20}, 30, 40, 0.5, std::nullopt, std::nullopt});

  auto& h = d.header;
  doc::set_header_real(h, "LTSCALE", 2.5);
  doc::set_header_int(h, "INSUNITS", 6);
  doc::set_header_text(h, "CLAYER", "Walls");
  doc::set_header_real(h, "TEXTSIZE", 3.5);
  doc::set_header_int(h, "LUNITS", 3);
  doc::set_header_int(h, "LUPREC", 6);
  doc::set_header_real(h, "ANGBASE", 0.5);
  doc::set_header_int(h, "ANGDIR", 1);
  doc::set_header_int(h, "PDMODE", 35);
  doc::set_header_real(h, "PDSIZE", -5);
  doc::set_header_int(h, "ORTHOMODE", 1);
  doc::set_header_real(h, "CELTSCALE", 0.7);
  doc::set_header_int(h, "CELWEIGHT", 25);
  doc::set_header_real(h, "ELEVATION", 1.5);
  doc::set_header_real(h, "THICKNESS", 0.25);
  doc::set_header_var(h, "INSBASE", doc::Vec3{1, 2, 3});
  doc::set_header_var(h, "LIMMIN", doc::Vec3{-10, -20, 0});
  doc::set_header_var(h, "LIMMAX", doc::Vec3{100, 200, 0});
  doc::set_header_var(h, "SNAPUNIT", doc::Vec3{0.25, 0.5, 0});
  doc::set_header_var(h, "GRIDUNIT", doc::Vec3{1, 2, 0});
  doc::set_header_view(h, 50, 60, 70);

  using dxfw_test::make_entity;
  const auto common = [](std::string layer) {
    doc::EntityCommon c = doc::entity_common_default();
    c.layer = std::move(layer);
    return c;
  };
  doc::EntityCommon c = common("Walls");
  c.color = ovik::colour::True{{1, 2, 3}};
  c.lineweight = doc::LineweightMm100{13};
  c.transparency = doc::TransparencyPercent{33};
  c.ltscale = 0.5;
  c.linetype = "GAS";
  c.plotStyle = "ByBlock";
  (void)doc::add_entity(d, doc::SpaceRef::model(), c, doc::make_kind(doc::Line{{0, 0, 0}, {30, 40, 5}}));
  c = common("Off");
  c.color = ovik::colour::ByBlock{};
  c.linetype = "ByBlock";
  c.visible = false;
  c.thickness = 2;
  c.extrusion = {0, 0, -1};
  (void)doc::add_entity(d, doc::SpaceRef::model(), c, doc::make_kind(doc::Circle{{10, 10, 0}, 5}));
  c = common("0");
  c.transparency = doc::TransparencyPercent{90};
  c.lineweight = doc::LineweightByBlock{};
  (void)doc::add_entity(d, doc::SpaceRef::model(), c,
                        doc::make_kind(doc::Arc{{0, 0, 0}, 3, 0.25, 1.5707963267948966}));
  c = common("0");
  c.transparency = doc::TransparencyByBlock{};
  (void)doc::add_entity(d, doc::SpaceRef::model(), c,
                        doc::make_kind(doc::Ellipse{{1, 2, 3}, {0, 4, 3}, 0.5, 0.5, 4.0}));
  c = common("0");
  c.thickness = 0.75;
  (void)doc::add_entity(d, doc::SpaceRef::model(), c, doc::make_kind(doc::Point{{1, 2, 0}, 0.3}));
  (void)doc::add_entity(d, doc::SpaceRef::model(), common("0"), doc::make_kind(doc::Ray{{0, 0, 0}, {1, 0, 0}}));
  (void)doc::add_entity(d, doc::SpaceRef::model(), common("0"), doc::make_kind(doc::XLine{{1, 1, 1}, {0, 1, 0}}));
  doc::Hatch hatch;
  hatch.pattern = "SOLID";
  hatch.solid = true;
  (void)doc::add_entity(d, doc::SpaceRef::model(), common("0"), doc::make_kind(hatch));

  doc::Block door = doc::new_block("DOOR");
  door.base = {1, 2, 0};
  door.description = "a door";
  door.units = 4;
  door.explodable = false;
  (void)doc::store_insert(door.entities, make_entity(doc::make_kind(doc::Line{{0, 0, 0}, {1, 1, 0}}), 0x9000));
  (void)doc::store_insert(door.entities, make_entity(doc::make_kind(doc::Arc{{0, 0, 0}, 1, 0, 1}), 0x9001));
  d.blocks.insert(std::move(door));

  (void)doc::add_entity(d, doc::SpaceRef::paper("Layout1"), common("Walls"), doc::make_kind(doc::Circle{{5, 5, 0}, 1}));
  (void)doc::add_entity(d, doc::SpaceRef::paper("Layout2"), common("0"), doc::make_kind(doc::Line{{0, 0, 0}, {5, 5, 0}}));
  return d;
}

// Every transparency percentage and a spread of line weights, on layers and on entities: the
// percentages pass through an alpha byte both ways.
TEST(DxfRoundTripFixtures, EveryTransparencyAndLineWeightComesBackTheSame) {
  doc::Drawing d = doc::new_imperial_drawing();
  const std::uint16_t weights[] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211, 7, 33};
  for (int p = 0; p <= 90; ++p) {
    doc::Layer l = doc::new_layer(fmt::format("T{}", p));
    l.transparency = static_cast<std::uint8_t>(p);
    l.lineweight = doc::LineweightMm100{weights[static_cast<std::size_t>(p) % std::size(weights)]};
    d.layers.push_back(l);
    doc::EntityCommon c = doc::entity_common_default();
    c.layer = l.name;
    c.transparency = doc::TransparencyPercent{static_cast<std::uint8_t>(p)};
    c.lineweight = l.lineweight;
    c.color = ovik::colour::Index{static_cast<std::uint8_t>(p + 1)};
    (void)doc::add_entity(d, doc::SpaceRef::model(), c, doc::make_kind(doc::Line{{0, 0, 0}, {double(p), 1, 0}}));
  }
  expect_same_after_round_trip(d, "transparencies");
}

TEST(DxfRoundTripFixtures, DrawingMadeInTheProgramComesBackTheSame) {
  const doc::Drawing d = rich_drawing();
  expect_same_after_round_trip(d, "program drawing");
  // Nothing is left out of the comparison: every entity of the drawing, its hatch too, is written.
  const auto saved = io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Text);
  EXPECT_TRUE(saved.warnings.empty());
}

// The comparison itself: a changed property is found, and an entity left out without the save
// reporting it is a difference.
TEST(DxfRoundTripFixtures, ComparisonFindsDifferences) {
  const doc::Drawing a = rich_drawing();
  doc::Drawing b = a;
  b.layers.records_mut()[0].color = ovik::colour::Index{2};
  doc::set_header_real(b.header, "LTSCALE", 3);
  const auto report = drawing_compare::compare_drawings(a, b);
  EXPECT_EQ(report.total, 2u) << report.text();

  const std::vector<io::UnwrittenRecords> none;
  drawing_compare::Options o;
  o.left_out = &none;
  const auto same = drawing_compare::compare_drawings(a, a, o);
  EXPECT_TRUE(same.empty()) << same.text();
  const std::vector<io::UnwrittenRecords> lines{{io::UnwrittenReason::NoWriter, "LINE", 1, doc::Handle{}}};
  o.left_out = &lines;
  EXPECT_FALSE(drawing_compare::compare_drawings(a, a, o).empty());  // 4 LINEs left out, 1 reported
}

// The values of dimension styles, multileader styles, table styles and the scale list: the
// writer writes them, the reader does not take them back yet (a DIMSTYLE record gives the
// imperial Standard under its name; MLEADERSTYLE, TABLESTYLE and SCALE objects are collected
// and left). Enable once the reader builds them.
TEST(DxfRoundTripFixtures, DISABLED_StyleValuesComeBackTheSame) {
  drawing_compare::Options o;
  o.style_values = true;
  expect_same_after_round_trip(rich_drawing(), "program drawing", o);
}

// Cyrillic names and descriptions: AC1015 and AC1018 without DWGCODEPAGE write them in ANSI_1251,
// later releases in UTF-8; both read back the same.
TEST(DxfRoundTripFixtures, CyrillicNamesComeBackTheSame) {
  doc::Drawing d = doc::new_imperial_drawing();
  doc::Text t;
  t.height = 2.5;
  t.widthFactor = 1.0;
  t.style = "Standard";
  t.value = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
  (void)dxfw_test::add_to_model(d, doc::make_kind(t));
  doc::Layer layer = doc::new_layer("\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB9");  // Слой
  layer.description = "\xD0\xA1\xD1\x82\xD0\xB5\xD0\xBD\xD1\x8B";          // Стены
  d.layers.push_back(layer);
  d.linetypes.push_back({"\xD0\xA8\xD1\x82\xD1\x80\xD0\xB8\xD1\x85", "\xD0\xA8 __ __", {dash(1), dash(-0.5)}});
  doc::EntityCommon c = doc::entity_common_default();
  c.layer = layer.name;
  (void)doc::add_entity(d, doc::SpaceRef::model(), c, doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}));
  ASSERT_EQ(doc::header_var(d.header, "DWGCODEPAGE"), nullptr);
  expect_same_after_round_trip(d, "Cyrillic");
  for (DxfVersion v : kAllReleases) {
    const auto saved = io::save_dxf_bytes(d, v, io::DxfFileFormat::Text);
    const bool legacy = v == DxfVersion::AC1015 || v == DxfVersion::AC1018;
    // Слой in code page 1251, or in UTF-8.
    const std::string name = legacy ? "\xD1\xEB\xEE\xE9" : "\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB9";
    EXPECT_NE(saved.bytes.find("\r\n  2\r\n" + name + "\r\n"), std::string::npos) << ovik::dxf::dxf_version_ac_name(v);
    auto back = io::open_drawing(saved.bytes, "cyrillic.dxf");
    ASSERT_TRUE(back.has_value());
    if (legacy) {
      EXPECT_EQ(doc::header_text(back->drawing.header, "DWGCODEPAGE", ""), "ANSI_1251");
    }
  }
}

// Corpus drawings up to this size are taken (the larger ones add time, not cases).
constexpr std::uintmax_t kMaxCorpusBytes = 1500 * 1024;

TEST(DxfRoundTripCorpus, EveryDrawingReadSavedAndReadAgainIsTheSame) {
  const fs::path dir = corpus_dxf_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".dxf" && entry.file_size() <= kMaxCorpusBytes) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    const std::string bytes = read_file_bytes(path);
    auto first = io::open_drawing(bytes, path.filename().string());
    ASSERT_TRUE(first.has_value()) << path << ": " << first.error().text();
    expect_same_after_round_trip(first->drawing, path.filename().string());
  }
}

// ezdxf reads a few corpus drawings as saved here, at every release as text and binary: the
// files audit without errors and model space holds the entities that were written, kind by kind.
TEST(DxfRoundTripCorpus, EzdxfReadsConvertedDrawings) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const fs::path dir = corpus_dxf_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const fs::path out = fs::temp_directory_path() / ("ovik_roundtrip_ezdxf_" + std::to_string(::getpid()));
  fs::create_directories(out);
  std::string args;
  for (const char* name : {"ldwg_example_2018_binary.dxf", "ezdxf_EntitiesOnLayouts_2004.dxf"}) {
    if (!fs::exists(dir / name)) continue;
    auto first = io::open_drawing(read_file_bytes(dir / name), name);
    ASSERT_TRUE(first.has_value()) << name;
    std::map<std::string, std::int64_t> written;
    for (const auto& e : first->drawing.model_space) {
      // Records kept without modelling are written back from their groups.
      if (const auto* u = doc::kind_if<doc::Unknown>(e.kind)) ++written[u->dxf_type];
      else if (drawing_compare::entity_is_written(e)) ++written[std::string(doc::kind_dxf_type(e.kind))];
    }
    for (DxfVersion v : kAllReleases) {
      for (auto f : kBothFormats) {
        const auto saved = io::save_dxf_bytes(first->drawing, v, f);
        // Less what the release cannot carry, which the save names.
        std::map<std::string, std::int64_t> here = written;
        for (const auto& w : saved.warnings)
          if (w.reason == io::UnwrittenReason::KeptEntity) here[w.record_type] -= static_cast<std::int64_t>(w.count);
        std::string expected;
        for (const auto& [type, n] : here)
          if (n > 0) expected += fmt::format("{}{}={}", expected.empty() ? "" : ",", type, n);
        const fs::path path = out / fmt::format("{}_{}_{}.dxf", fs::path(name).stem().string(),
                                                ovik::dxf::dxf_version_ac_name(v), format_name(f));
        std::ofstream(path, std::ios::binary) << saved.bytes;
        args += fmt::format(" '{}' '{}'", path.string(), expected);
      }
    }
  }
  const fs::path script = out / "check.py";
  std::ofstream(script) << R"(import sys, collections, ezdxf
bad = 0
pairs = sys.argv[1:]
for f, expected in zip(pairs[0::2], pairs[1::2]):
    doc = ezdxf.readfile(f)
    audit = doc.audit()
    counts = collections.Counter(e.dxftype() for e in doc.modelspace())
    got = ','.join('%s=%d' % (t, n) for t, n in sorted(counts.items()))
    if audit.has_errors or audit.has_fixes or got != expected:
        bad += 1
        print(f, [str(e.message) for e in audit.errors + audit.fixes][:5], got, '!=', expected)
print(len(pairs) // 2, 'files')
sys.exit(1 if bad else 0)
)";
  const std::string cmd = py + " '" + script.string() + "'" + args + " 2>&1";
  const auto ran = ovik_test::run_shell(cmd);
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find("24 files"), std::string::npos) << ran.output;
  fs::remove_all(out);
}

// Every corpus drawing converted as the convert command does it (its own release, text): ezdxf's
// audit finds nothing to repair.
TEST(DxfRoundTripCorpus, EzdxfAuditFindsNothingToRepairInAnyConvertedDrawing) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const fs::path dir = corpus_dxf_dir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  const fs::path out = fs::temp_directory_path() / ("ovik_corpus_audit_" + std::to_string(::getpid()));
  fs::create_directories(out);
  std::string args;
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".dxf") continue;
    auto opened = io::open_drawing(read_file_bytes(entry.path()), entry.path().filename().string());
    ASSERT_TRUE(opened.has_value()) << entry.path();
    const fs::path path = out / entry.path().filename();
    std::ofstream(path, std::ios::binary) << io::save_dxf_bytes(opened->drawing, std::nullopt, io::DxfFileFormat::Text).bytes;
    args += " '" + path.string() + "'";
    ++n;
  }
  const fs::path script = out / "audit.py";
  std::ofstream(script) << R"(import sys, ezdxf
bad = 0
for f in sys.argv[1:]:
    audit = ezdxf.readfile(f).audit()
    if audit.has_errors or audit.has_fixes:
        bad += 1
        print(f, [str(e.message) for e in audit.errors + audit.fixes][:5])
print(len(sys.argv) - 1, 'files')
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + args + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find(std::to_string(n) + " files"), std::string::npos) << ran.output;
  fs::remove_all(out);
}

}  // namespace dxf_roundtrip_tests
