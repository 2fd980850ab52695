// TEXT, ATTDEF, MTEXT and INSERT records with their ATTRIBs as written, and their way back
// through the reader at every release, text and binary.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "drawing_compare.hpp"
#include "dxf_write_check.hpp"
#include "dxf_write_test_util.hpp"
#include "dxf/writer.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/mtext_records.hpp"
#include "io/dxf_write/text_records.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "dxf_read_test_util.hpp"

namespace dxf_write_text_kinds_tests {

using namespace ovik;
using namespace dxfw_test;
using Lines = std::vector<std::string>;

constexpr io::DxfFileFormat kFormats[] = {io::DxfFileFormat::Text, io::DxfFileFormat::Binary};

doc::Text plain_text(std::string value) {
  doc::Text t;
  t.insert = {1, 2, 0};
  t.height = 2.5;
  t.value = std::move(value);
  t.widthFactor = 1.0;
  t.style = "Standard";
  return t;
}

Lines write_one(const doc::Drawing& d, const doc::Entity& e, std::uint8_t release = 5, io::DxfTagWriter* writer = nullptr) {
  io::DxfTagWriter local;
  io::DxfTagWriter& w = writer ? *writer : local;
  io::DxfWriteContext ctx;
  ctx.target = release;
  io::write_dxf_entity(w, d, e, "1F", false, ctx);
  return lines(w.tags);
}

Lines write_one(const doc::Entity& e, std::uint8_t release = 5) {
  static const doc::Drawing d = doc::new_imperial_drawing();
  return write_one(d, e, release);
}

// The groups after the record's first subclass marker.
Lines body(const Lines& all, std::string_view marker) {
  Lines out;
  bool in = false;
  for (const auto& l : all) {
    if (in) out.push_back(l);
    if (!in && l == marker) in = true;
  }
  return out;
}

std::size_t count(const Lines& l, std::string_view line) { return std::count(l.begin(), l.end(), line); }
std::size_t count_code(const Lines& l, std::string_view code) {
  return std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.starts_with(std::string(code) + "="); });
}

// Saves at every release and format, reads back, and compares the drawings.
void expect_round_trip(const doc::Drawing& d, std::string_view what) {
  for (DxfVersion v : kAllReleases) {
    for (auto f : kFormats) {
      SCOPED_TRACE(fmt::format("{} at {} {}", what, dxf::dxf_version_ac_name(v), f == io::DxfFileFormat::Text ? "text" : "binary"));
      const auto saved = io::save_dxf_bytes(d, v, f);
      EXPECT_TRUE(saved.warnings.empty());
      EXPECT_EQ(dxf_check::check_file(saved.bytes, dxf::dxf_version_ac_name(v)), Lines{});
      auto back = io::open_drawing(saved.bytes, "back.dxf");
      ASSERT_TRUE(back.has_value()) << back.error().text();
      drawing_compare::Options o;
      o.left_out = &saved.warnings;
      o.early_attributes = v == DxfVersion::AC1015 || v == DxfVersion::AC1018;
      const auto report = drawing_compare::compare_drawings(d, back->drawing, o);
      EXPECT_TRUE(report.empty()) << report.text();
    }
  }
}

// ---- TEXT and ATTDEF ------------------------------------------------------------------------

TEST(DxfWriteText, GroupsOfAPlainAndAnAlignedText) {
  doc::Text t = plain_text("x");
  t.widthFactor = 1.0 + 1e-13;
  EXPECT_EQ(body(write_one(make_entity(doc::make_kind(t), 0x2A)), "100=AcDbText"),
            (Lines{"10=1.0", "20=2.0", "30=0.0", "40=2.5", "1=x", "7=Standard", "100=AcDbText"}));
  t.halign = doc::HAlign::Center;
  t.valign = doc::VAlign::Top;
  t.alignPt = doc::Vec3{5, 6, 0};
  t.rotation = std::numbers::pi / 2;
  t.widthFactor = 0.5;
  t.oblique = 0.25;
  doc::Entity e = make_entity(doc::make_kind(t), 0x2A);
  e.common.thickness = 2;
  e.common.extrusion = {0, 0, -1};
  // The start point that the font would give is not available: the stored point is written.
  EXPECT_EQ(body(write_one(e), "100=AcDbText"),
            (Lines{"39=-2.0", "10=1.0", "20=2.0", "30=0.0", "40=2.5", "1=x", "50=90.0", "41=0.5", "51=14.32394487827058", "7=Standard",
                   "72=1", "11=5.0", "21=6.0", "31=0.0", "100=AcDbText", "73=3"}));
}

// A text's own mirroring (group 71) is read, written after its style, and comes back at every
// release; a text without it writes none.
TEST(DxfWriteText, MirroringFlagsComeBack) {
  for (const std::uint8_t flags : {2, 4, 6}) {
    doc::Text t = plain_text("mirrored");
    t.generation = flags;
    const Lines l = body(write_one(make_entity(doc::make_kind(t), 0x2A)), "100=AcDbText");
    EXPECT_EQ(l, (Lines{"10=1.0", "20=2.0", "30=0.0", "40=2.5", "1=mirrored", "7=Standard", "71=" + std::to_string(flags),
                        "100=AcDbText"}));
    doc::Drawing d = doc::new_imperial_drawing();
    (void)doc::add_entity(d, doc::SpaceRef::model(), {}, doc::make_kind(t));
    expect_round_trip(d, "mirrored text " + std::to_string(flags));
  }
  doc::Text zero = plain_text("z");
  zero.generation = 0;
  EXPECT_EQ(count_code(write_one(make_entity(doc::make_kind(zero), 0x2A)), "71"), 0u);
  // Read: 71 of 6 gives 6, a missing 71 none; bits other than 2 and 4 are no mirroring.
  const auto generation_of = [](std::vector<dxf::DxfTag> groups) {
    dxf_read_test::Dxf f;
    f.section("ENTITIES").add({dxf_read_test::T(0, "TEXT"), dxf_read_test::T(5, "2A"), dxf_read_test::T(8, "0"),
                               dxf_read_test::R(10, 0), dxf_read_test::R(20, 0), dxf_read_test::R(40, 1),
                               dxf_read_test::T(1, "t")});
    f.add(groups).endsec().eof();
    const auto read = dxf_read_test::read_ok(f.text());
    const auto& e = *read.drawing.model_space.begin();
    return doc::kind_if<doc::Text>(e.kind)->generation;
  };
  EXPECT_EQ(generation_of({dxf_read_test::I(71, 6)}), std::optional<std::uint8_t>(6));
  EXPECT_EQ(generation_of({dxf_read_test::I(71, 9)}), std::optional<std::uint8_t>(0));
  EXPECT_EQ(generation_of({}), std::nullopt);
}

TEST(DxfWriteText, CaretsAndTabsAreEscapedLineBreaksStay) {
  EXPECT_EQ(io::escape_caret_text("a^b\tc\nd"), "a^ b^Ic\nd");
  EXPECT_EQ(io::escape_caret_text("plain"), "plain");
  const Lines l = write_one(make_entity(doc::make_kind(plain_text("^\t")), 0x2A));
  EXPECT_TRUE(has(l, "1=^ ^I"));
}

TEST(DxfWriteText, AttributeDefinitionByRelease) {
  doc::AttDef a;
  a.text = plain_text("default");
  a.tag = "NAME";
  a.prompt = "Name^";
  a.invisible = true;
  a.modes.preset = true;
  a.modes.lockPosition = true;
  const doc::Entity e = make_entity(doc::make_kind(a), 0x2A);
  struct Case {
    std::uint8_t release;
    Lines tail;
  } cases[] = {
      {0, {"100=AcDbAttributeDefinition", "3=Name^ ", "2=NAME", "70=9"}},
      {2, {"100=AcDbAttributeDefinition", "3=Name^ ", "2=NAME", "70=9", "280=1"}},
      {3, {"100=AcDbAttributeDefinition", "280=0", "3=Name^ ", "2=NAME", "70=9", "280=1"}},
      {5, {"100=AcDbAttributeDefinition", "280=0", "3=Name^ ", "2=NAME", "70=9", "280=1"}},
  };
  for (const auto& c : cases) {
    const Lines l = write_one(e, c.release);
    EXPECT_EQ(l.front(), "0=ATTDEF");
    EXPECT_EQ(body(l, "7=Standard"), c.tail) << int(c.release);
  }
}

// ---- MTEXT ----------------------------------------------------------------------------------

doc::MText plain_mtext(std::string contents) {
  doc::MText m;
  m.insert = {1, 2, 0};
  m.height = 2.5;
  m.width = 10;
  m.attach = 1;
  m.style = "Standard";
  m.contents = std::move(contents);
  m.lineSpacing = 1.0;
  return m;
}

TEST(DxfWriteMText, ContentsAreEscapedThenCutInto250Characters) {
  EXPECT_EQ(io::escape_mtext_text("a^b\tc\nd\re\x01" "f\xC2\x85g\xC3\xA9"), "a^ b^Ic^Jdefg\xC3\xA9");
  struct Case {
    std::string contents;
    Lines groups;
  } cases[] = {
      {"", {"1="}},
      {std::string(250, 'a'), {"1=" + std::string(250, 'a')}},
      {std::string(251, 'a'), {"3=" + std::string(250, 'a'), "1=a"}},
      // Characters are counted, not bytes: 250 two-byte characters fill one group.
      {[] { std::string s; for (int i = 0; i < 251; ++i) s += "\xC3\xA9"; return s; }(),
       {"3=" + [] { std::string s; for (int i = 0; i < 250; ++i) s += "\xC3\xA9"; return s; }(), "1=\xC3\xA9"}},
      // Escaping comes first: an escape may be cut between two groups.
      {std::string(249, 'a') + "\nb", {"3=" + std::string(249, 'a') + "^", "1=Jb"}},
  };
  for (const auto& c : cases) {
    Lines got;
    for (const auto& l : write_one(make_entity(doc::make_kind(plain_mtext(c.contents)), 0x2A)))
      if (l.starts_with("1=") || l.starts_with("3=")) got.push_back(l);
    EXPECT_EQ(got, c.groups);
  }
}

TEST(DxfWriteMText, ColumnsInTheFormOfTheRelease) {
  doc::MText m = plain_mtext("abc");
  m.columns = doc::MTextColumns{doc::MTextColumnType::Static, 3, 1.5, 20, false, {}, false};
  const doc::Entity e = make_entity(doc::make_kind(m), 0x2A);
  const Lines legacy = body(write_one(e, 4), "44=1.0");
  EXPECT_EQ(legacy, (Lines{"75=1", "76=3", "78=0", "79=0", "48=10.0", "49=1.5", "50=3", "50=20.0", "50=20.0", "50=20.0"}));
  const Lines embedded = body(write_one(e, 5), "44=1.0");
  EXPECT_EQ(embedded, (Lines{"46=20.0", "101=Embedded Object", "70=1", "10=1.0", "20=0.0", "30=0.0", "11=1.0", "21=2.0",
                             "31=0.0", "40=10.0", "41=20.0", "42=33.0", "43=20.0", "71=1", "72=3", "44=10.0", "45=1.5",
                             "73=0", "74=0"}));
  // Groups for the one-entity query take the legacy form whatever the release.
  io::DxfTagWriter w;
  io::DxfWriteContext query;
  query.entity_query = true;
  io::write_dxf_entity(w, doc::new_imperial_drawing(), e, "0", false, query);
  EXPECT_EQ(body(lines(w.tags), "44=1.0"), legacy);
  // Dynamic columns without auto height keep one height per column.
  m.columns = doc::MTextColumns{doc::MTextColumnType::Dynamic, 2, 0, 7, false, {5, 7}, true};
  const Lines dynamic = body(write_one(make_entity(doc::make_kind(m), 0x2A), 5), "74=1");
  EXPECT_EQ(dynamic, (Lines{"46=5.0", "46=7.0"}));
}

TEST(DxfWriteMText, TextsAndColumnsComeBack) {
  doc::Drawing d = doc::new_metric_drawing();
  add_to_model(d, doc::make_kind(plain_mtext("")));
  add_to_model(d, doc::make_kind(plain_mtext(std::string(600, 'x') + "^\t\n{\\fArial|b1;bold}\\P\xC3\xA9\\U+0041")));
  doc::MText rotated = plain_mtext("r");
  rotated.rotation = 0.25;
  rotated.attach = 5;
  rotated.lineSpacingExact = true;
  rotated.lineSpacing = 1.5;
  add_to_model(d, doc::make_kind(rotated));
  using CT = doc::MTextColumnType;
  for (const doc::MTextColumns& c : {doc::MTextColumns{CT::Static, 3, 1.5, 20, false, {}, false},
                                     doc::MTextColumns{CT::Dynamic, 2, 0.5, 7, false, {5, 7}, true},
                                     doc::MTextColumns{CT::Dynamic, 4, 0, 9, true, {}, false}}) {
    doc::MText m = plain_mtext("columns");
    m.columns = c;
    add_to_model(d, doc::make_kind(m));
  }
  expect_round_trip(d, "multiline texts");
}

// ---- block references and their attributes -------------------------------------------------

doc::Attrib attribute(std::string tag, std::string value) {
  doc::Attrib a;
  a.tag = std::move(tag);
  a.text = plain_text(std::move(value));
  return a;
}

doc::Drawing drawing_with_door() {
  doc::Drawing d = doc::new_metric_drawing();
  d.layers.push_back(doc::new_layer("Walls"));
  d.layers.push_back(doc::new_layer("Doors"));
  doc::Block door = doc::new_block("DOOR");
  doc::AttDef width = attribute("Width", "90");
  width.prompt = "Width?";
  doc::Entity on_zero = make_entity(doc::make_kind(width), 0x9000);
  (void)doc::store_insert(door.entities, on_zero);
  doc::Entity colored = make_entity(doc::make_kind(attribute("MAKER", "")), 0x9001);
  colored.common.layer = "Doors";
  colored.common.color = colour::Index{3};
  (void)doc::store_insert(door.entities, colored);
  d.blocks.insert(std::move(door));
  return d;
}

doc::Entity reference(std::vector<doc::Attrib> attribs, std::string block = "DOOR") {
  doc::Insert ins;
  ins.block = std::move(block);
  ins.insert = {10, 20, 0};
  ins.attribs = std::move(attribs);
  doc::Entity e = make_entity(doc::make_kind(ins), 0x2A);
  e.common.layer = "Walls";
  return e;
}

// The records of the written groups, one "0=TYPE" line list each.
std::vector<Lines> records(const Lines& l) {
  std::vector<Lines> out;
  for (const auto& s : l) {
    if (s.starts_with("0=")) out.emplace_back();
    out.back().push_back(s);
  }
  return out;
}

std::string group(const Lines& r, std::string_view code) {
  for (const auto& s : r)
    if (s.starts_with(std::string(code) + "=")) return s.substr(code.size() + 1);
  return {};
}

TEST(DxfWriteInsert, PlainAndArrayReferences) {
  doc::Insert ins;
  ins.block = "*U2";
  ins.rows = 3;
  ins.rowSpacing = 4;
  EXPECT_EQ(body(write_one(make_entity(doc::make_kind(ins), 0x2A)), "100=AcDbEntity"),
            (Lines{"8=0", "100=AcDbMInsertBlock", "2=*U2", "10=0.0", "20=0.0", "30=0.0", "41=1.0", "42=1.0", "43=1.0",
                   "50=0.0", "70=1", "71=3", "44=0.0", "45=4.0"}));
  ins.rows = 1;
  const Lines single = write_one(make_entity(doc::make_kind(ins), 0x2A));
  EXPECT_TRUE(has(single, "100=AcDbBlockReference"));
  EXPECT_EQ(count_code(single, "70") + count_code(single, "66") + count(single, "0=SEQEND"), 0u);
}

TEST(DxfWriteInsert, AttributesTakeTheirDefinitionsProperties) {
  const doc::Drawing d = drawing_with_door();
  doc::Attrib own_zero = attribute("maker", "ACME");  // the tag matches MAKER in another case
  own_zero.props.layer = "0";
  doc::Attrib missing = attribute("OTHER", "?");
  const doc::Entity e = reference({attribute("WIDTH", "80"), own_zero, missing});
  io::DxfTagWriter w;
  w.next_handle = 0x100;
  const auto recs = records(write_one(d, e, 5, &w));
  ASSERT_EQ(recs.size(), 5u);
  EXPECT_EQ(group(recs[0], "66"), "1");
  // The definition on layer 0 puts its attribute on the reference's layer.
  EXPECT_EQ(group(recs[1], "8"), "Walls");
  EXPECT_EQ(group(recs[1], "330"), "2A");
  // An override naming layer 0 does too; the definition's colour comes along.
  EXPECT_EQ(group(recs[2], "8"), "Walls");
  EXPECT_EQ(group(recs[2], "62"), "3");
  EXPECT_EQ(group(recs[3], "8"), "Walls");
  EXPECT_EQ(group(recs[3], "62"), "");
  EXPECT_EQ(recs[4], (Lines{"0=SEQEND", "5=" + group(recs[4], "5"), "330=2A", "100=AcDbEntity", "8=Walls"}));
  std::set<std::string> handles;
  for (std::size_t i = 1; i < 5; ++i) EXPECT_TRUE(handles.insert(group(recs[i], "5")).second);
  EXPECT_FALSE(handles.contains("2A"));
  // The same reference to a block that does not exist takes the default properties.
  const auto bare = records(write_one(doc::new_metric_drawing(), reference({own_zero}, "NOPE")));
  EXPECT_EQ(group(bare[1], "8"), "Walls");
  EXPECT_EQ(group(bare[1], "62"), "");
}

TEST(DxfWriteInsert, AttributeHandlesAreUniqueAndBelowTheSeedInTheFile) {
  doc::Drawing d = drawing_with_door();
  for (int i = 0; i < 20; ++i) {
    doc::Entity e = reference({attribute("WIDTH", std::to_string(i)), attribute("MAKER", "m")});
    (void)doc::add_entity(d, doc::SpaceRef::model(), e.common, e.kind);
  }
  for (DxfVersion v : kAllReleases) {
    const auto saved = io::save_dxf_bytes(d, v, io::DxfFileFormat::Text);
    EXPECT_EQ(dxf_check::check_file(saved.bytes, dxf::dxf_version_ac_name(v)), Lines{});
  }
}

doc::Attrib multiline_attribute() {
  doc::Attrib a = attribute("NOTE", "first\nsecond");
  doc::AttribMultiline m;
  m.mtext = plain_mtext("first\\Psecond");
  m.readAs = "first\nsecond";
  a.multiline = m;
  a.modes.lockPosition = true;
  return a;
}

TEST(DxfWriteInsert, MultilineAttributesByRelease) {
  const doc::Entity e = reference({multiline_attribute()});
  const auto at2018 = records(write_one(drawing_with_door(), e, 5));
  ASSERT_EQ(at2018.size(), 3u);
  EXPECT_EQ(body(at2018[1], "2=NOTE"), (Lines{"70=0", "280=1", "71=2", "72=1", "11=1.0", "21=2.0", "31=0.0",
                                              "101=Embedded Object", "10=1.0", "20=2.0", "30=0.0", "40=2.5", "41=10.0",
                                              "46=0.0", "71=1", "72=5", "1=first\\Psecond", "7=Standard", "73=1", "44=1.0"}));
  // At 2000 and 2004 the value is written as plain text, without the multiline part and the lock.
  const auto at2004 = records(write_one(drawing_with_door(), e, 1));
  EXPECT_EQ(group(at2004[1], "1"), "first\nsecond");
  EXPECT_EQ(body(at2004[1], "2=NOTE"), (Lines{"70=0"}));
  // An edited value replaces the multiline contents.
  doc::Attrib edited = multiline_attribute();
  edited.text.value = "new {one}\nline";
  const auto changed = records(write_one(drawing_with_door(), reference({edited}), 5));
  EXPECT_EQ(group(body(changed[1], "101=Embedded Object"), "1"), "new \\{one\\}\\Pline");
}

TEST(DxfWriteInsert, ReferencesAndAttributesComeBack) {
  doc::Drawing d = drawing_with_door();
  doc::Attrib styled = attribute("WIDTH", "a^b\tc\\U+0041 \xC3\xA9\nnext");
  styled.text.halign = doc::HAlign::Middle;
  styled.text.alignPt = doc::Vec3{3, 4, 0};
  styled.invisible = true;
  styled.modes.verify = true;
  styled.props.color = colour::True{{1, 2, 3}};
  styled.props.lineweight = doc::LineweightMm100{50};
  styled.props.linetype = "Continuous";
  doc::Attrib doors = attribute("MAKER", "x");
  doors.props.layer = "Doors";
  doc::Entity e = reference({styled, doors, multiline_attribute()});
  (void)doc::add_entity(d, doc::SpaceRef::model(), e.common, e.kind);
  doc::Insert array;
  array.block = "DOOR";
  array.cols = 2;
  array.rows = 3;
  array.colSpacing = 5;
  array.rowSpacing = 6;
  array.scale = {2, 3, 4};
  array.rotation = 1.25;
  add_to_model(d, doc::make_kind(array));
  doc::AttDef def = attribute("TAG", "");
  def.prompt = "Prompt ^ with caret";
  def.constant = true;
  def.multiline = multiline_attribute().multiline;
  def.text.value = "first\nsecond";
  add_to_model(d, doc::make_kind(def));
  add_to_model(d, doc::make_kind(plain_text("^J is not a line feed in TEXT; \\U+0041 and \\M+18140 stay written")));
  expect_round_trip(d, "references");
}

// A text, an attribute definition, a multiline text and a reference whose plane is tilted keep
// it; one seen from below is brought into the XY plane and stays flat.
TEST(DxfWriteTiltedPlanes, TiltedObjectsKeepTheirPlane) {
  doc::Drawing d = drawing_with_door();
  const doc::Vec3 tilted{0.48, 0.6, -0.64};
  const auto add = [&](doc::EntityKind k, doc::Vec3 extrusion) {
    doc::EntityCommon c = doc::entity_common_default();
    c.extrusion = extrusion;
    c.thickness = 0.5;
    (void)doc::add_entity(d, doc::SpaceRef::model(), c, std::move(k));
  };
  doc::Text t = plain_text("tilted");
  t.rotation = 0.5;
  add(doc::make_kind(t), tilted);
  add(doc::make_kind(t), {0, 0.6, 0.8});
  doc::AttDef def = attribute("T", "v");
  add(doc::make_kind(def), tilted);
  doc::MText m = plain_mtext("tilted");
  m.rotation = 0.5;
  add(doc::make_kind(m), tilted);
  doc::Insert ins = *doc::kind_if<doc::Insert>(reference({attribute("WIDTH", "1"), multiline_attribute()}).kind);
  ins.rotation = 0.5;
  add(doc::make_kind(ins), tilted);
  add(doc::make_kind(ins), {0.0001, 0, -1});  // within the mirror tolerance: held in world coordinates
  expect_round_trip(d, "tilted");

  const auto saved = io::save_dxf_bytes(d, DxfVersion::AC1032, io::DxfFileFormat::Text);
  std::size_t extrusions = 0;
  for (std::size_t at = saved.bytes.find("\r\n210\r\n"); at != std::string::npos; at = saved.bytes.find("\r\n210\r\n", at + 1))
    ++extrusions;
  // TEXT twice, ATTDEF, MTEXT, INSERT and its two ATTRIBs.
  EXPECT_EQ(extrusions, 7u);
}

// A text read from a file seen from below comes back, saved and read again, as it was read.
TEST(DxfWriteTiltedPlanes, MirroredTextsAndReferencesStayFlat) {
  using dxf::DxfTag;
  using dxf::DxfValue;
  const auto T = [](int c, std::string_view s) { return DxfTag(c, DxfValue::from_text(s)); };
  const auto R = [](int c, double v) { return DxfTag(c, DxfValue::from_real(v)); };
  const auto I = [](int c, std::int64_t v) { return DxfTag(c, DxfValue::from_integer(v)); };
  std::vector<DxfTag> tags{T(0, "SECTION"), T(2, "ENTITIES")};
  for (int h = 0; h < 4; ++h) {
    for (auto g : {T(0, "TEXT"), T(5, fmt::format("A{}", h)), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbText"), R(10, 1),
                   R(20, 2), R(30, 0), R(40, 1), T(1, "mirrored"), R(50, 30), I(72, h), R(11, 4), R(21, 5), R(31, 0),
                   R(210, 0), R(220, 0), R(230, -1)})
      tags.push_back(g);
  }
  for (auto g : {T(0, "INSERT"), T(5, "B0"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbBlockReference"), T(2, "X"),
                 R(10, 3), R(20, 4), R(41, 2), R(50, 30), R(210, 0), R(220, 0), R(230, -1)})
    tags.push_back(g);
  tags.push_back(T(0, "ENDSEC"));
  tags.push_back(T(0, "EOF"));
  auto read = io::open_drawing(dxf::dxf_tags_to_text(tags, true), "mirrored.dxf");
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->drawing.model_space.size(), 5u);
  expect_round_trip(read->drawing, "mirrored");
}

}  // namespace dxf_write_text_kinds_tests
