// The text kind readers (TEXT, MTEXT, ATTDEF and the ATTRIB runs of an INSERT) and the readers of
// block references, dimensions and tolerance frames.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/unknown.hpp"
#include "dxf/sections.hpp"
#include "dxf_read_test_util.hpp"
#include "io/dxf_read/entity_reader.hpp"
#include "io/dxf_read/entity_section.hpp"
#include "io/dxf_read/losses.hpp"
#include "io/dxf_read/post_read.hpp"
#include "io/dxf_read/reference_readers.hpp"
#include "io/dxf_read/text_readers.hpp"
#include "io/dxf_write/insert_records.hpp"

namespace dxf_read_text_kinds_tests {

using namespace dxf_read_test;
namespace doc = ovik::doc;
namespace io = ovik::io;
using Tags = std::vector<DxfTag>;

constexpr double kPi = std::numbers::pi;

doc::Text text(const Tags& tags) { return io::read_dxf_text(tags); }

doc::EntityCommon common_with_extrusion(doc::Vec3 e) {
  doc::EntityCommon c = doc::entity_common_default();
  c.extrusion = e;
  return c;
}

void expect_vec(const doc::Vec3& a, const doc::Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-12) << what;
  EXPECT_NEAR(a.y, b.y, 1e-12) << what;
  EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

TEST(DxfTextReader, Defaults) {
  const doc::Text t = text({});
  EXPECT_EQ(t.insert, (doc::Vec3{0, 0, 0}));
  EXPECT_EQ(t.height, 0.2);
  EXPECT_EQ(t.value, "");
  EXPECT_EQ(t.rotation, 0.0);
  EXPECT_EQ(t.widthFactor, 1.0);
  EXPECT_EQ(t.oblique, 0.0);
  EXPECT_EQ(t.style, "Standard");
  EXPECT_EQ(t.halign, doc::HAlign::Left);
  EXPECT_EQ(t.valign, doc::VAlign::Baseline);
  EXPECT_FALSE(t.alignPt);
}

// Alignment codes, the alignment point that goes with them, and the height floor.
TEST(DxfTextReader, AlignmentTable) {
  struct Case {
    Tags tags;
    doc::HAlign h;
    doc::VAlign v;
    bool align_point;
  } cases[] = {
      {{I(72, 6)}, doc::HAlign::Left, doc::VAlign::Baseline, false},
      {{I(72, -1), I(73, 4)}, doc::HAlign::Left, doc::VAlign::Baseline, false},
      {{I(73, 0), I(74, 2)}, doc::HAlign::Left, doc::VAlign::Baseline, false},  // 74 only without a 73
      {{I(74, 2), R(11, 1)}, doc::HAlign::Left, doc::VAlign::Middle, true},
      {{I(72, 0), I(73, 0), R(11, 5), R(21, 6)}, doc::HAlign::Left, doc::VAlign::Baseline, false},
      {{I(72, 1)}, doc::HAlign::Center, doc::VAlign::Baseline, false},  // centred without a 11
      {{I(72, 5), I(73, 3), R(11, 1)}, doc::HAlign::Fit, doc::VAlign::Top, true},
  };
  for (const auto& c : cases) {
    const doc::Text t = text(c.tags);
    EXPECT_EQ(t.halign, c.h);
    EXPECT_EQ(t.valign, c.v);
    EXPECT_EQ(t.alignPt.has_value(), c.align_point);
  }
  EXPECT_EQ(text({R(40, 0)}).height, 1e-9);
  EXPECT_EQ(text({R(40, -3)}).height, 1e-9);
}

TEST(DxfTextReader, ValuesAndCarets) {
  EXPECT_EQ(text({T(1, "a^ b")}).value, "a^b");
  // A line feed in its caret form, as text DXF gives it (and as a save writes one).
  EXPECT_EQ(text({T(1, "a^Jb")}).value, "a\nb");
  EXPECT_EQ(text({T(1, "a^ Jb")}).value, "a^Jb");
  EXPECT_EQ(text({T(1, "a^Ib")}).value, "a\tb");
  const doc::Text t = text({T(1, "x"), R(50, 90), R(41, 0.5), R(51, 15), T(7, "Notes"), T(1, "second")});
  EXPECT_EQ(t.value, "x");
  EXPECT_DOUBLE_EQ(t.rotation, kPi / 2);
  EXPECT_EQ(t.widthFactor, 0.5);
  EXPECT_DOUBLE_EQ(t.oblique, kPi / 12);
  EXPECT_EQ(t.style, "Notes");
}

// A text seen from below is brought into the world XY plane, its alignment turned about; any other
// extrusion keeps the points as written.
TEST(DxfTextReader, MirrorRule) {
  const Tags down{R(10, 1), R(20, 2), R(30, 0), R(50, 30), R(210, 0), R(220, 0), R(230, -1)};
  doc::Text t = text(down);
  EXPECT_EQ(t.halign, doc::HAlign::Right);
  expect_vec(t.insert, {-1, 2, 0}, "insert");
  ASSERT_TRUE(t.alignPt);
  expect_vec(*t.alignPt, {-1, 2, 0}, "alignPt");
  EXPECT_NEAR(t.rotation, 330 * kPi / 180, 1e-12);

  struct Case {
    std::int64_t h;
    std::int64_t v;
    doc::HAlign want;
    doc::Vec3 insert;
    std::optional<doc::Vec3> align;
  } cases[] = {
      {2, 0, doc::HAlign::Left, {-5, 6, 0}, std::nullopt},  // right: the second point starts the text
      {2, 2, doc::HAlign::Left, {-5, 6, 0}, doc::Vec3{-5, 6, 0}},
      {3, 0, doc::HAlign::Aligned, {-5, 6, 0}, doc::Vec3{-1, 2, 0}},  // the ends swap
      {1, 0, doc::HAlign::Center, {-1, 2, 0}, doc::Vec3{-5, 6, 0}},
      {0, 1, doc::HAlign::Right, {-1, 2, 0}, doc::Vec3{-5, 6, 0}},
  };
  for (const auto& c : cases) {
    const doc::Text m = text({R(10, 1), R(20, 2), R(11, 5), R(21, 6), I(72, c.h), I(73, c.v), R(230, -1)});
    EXPECT_EQ(m.halign, c.want) << c.h << "/" << c.v;
    expect_vec(m.insert, c.insert, "insert");
    ASSERT_EQ(m.alignPt.has_value(), c.align.has_value()) << c.h << "/" << c.v;
    if (c.align) expect_vec(*m.alignPt, *c.align, "alignPt");
  }
  // Up, tilted, tilted below, and an unusable 230: no change.
  for (const Tags& extrusion : {Tags{R(230, 1)}, Tags{R(210, 0.6), R(230, 0.8)}, Tags{R(210, 0.6), R(230, -0.8)},
                                Tags{T(230, "nan")}}) {
    Tags tags{R(10, 1), R(20, 2), R(50, 30)};
    tags.insert(tags.end(), extrusion.begin(), extrusion.end());
    const doc::Text k = text(tags);
    EXPECT_EQ(k.insert, (doc::Vec3{1, 2, 0}));
    EXPECT_EQ(k.halign, doc::HAlign::Left);
    EXPECT_NEAR(k.rotation, kPi / 6, 1e-15);
  }
}

doc::MText mtext(const Tags& tags, doc::Vec3 extrusion = {0, 0, 1}) {
  return io::read_dxf_mtext(tags, common_with_extrusion(extrusion));
}

TEST(DxfMTextReader, ContentsPlacementAndRotation) {
  EXPECT_EQ(mtext({T(3, "abc"), T(3, "def"), T(1, "ghi"), T(1, "jkl")}).contents, "abcdefghi");
  EXPECT_EQ(mtext({T(1, "a^Jb^ c")}).contents, "a\nb^c");
  EXPECT_EQ(mtext({I(71, 0)}).attach, 1);
  EXPECT_EQ(mtext({I(71, 12)}).attach, 9);
  EXPECT_DOUBLE_EQ(mtext({R(11, 0), R(21, 1), R(50, 45)}).rotation, kPi / 2);
  EXPECT_DOUBLE_EQ(mtext({R(11, 0), R(21, 0), R(50, 45)}).rotation, kPi / 4);
  // A 50 after the first 75 is a column height, never the rotation.
  EXPECT_EQ(mtext({I(75, 1), R(50, 45)}).rotation, 0.0);
  const doc::MText d = mtext({});
  EXPECT_EQ(d.height, 0.2);
  EXPECT_EQ(d.style, "Standard");
  EXPECT_EQ(d.lineSpacing, 1.0);
  EXPECT_FALSE(d.lineSpacingExact);
  EXPECT_TRUE(mtext({I(73, 2)}).lineSpacingExact);
  EXPECT_EQ(mtext({R(41, -2)}).width, 0.0);
  // Seen from below: the sides of the attachment swap and the text turns half a turn; the point
  // (a world point) stays.
  const doc::MText below = mtext({R(10, 3), I(71, 1)}, {0, 0, -1});
  EXPECT_EQ(below.attach, 3);
  EXPECT_DOUBLE_EQ(below.rotation, kPi);
  EXPECT_EQ(below.insert.x, 3.0);
  EXPECT_EQ(mtext({I(71, 5)}, {0, 0, -1}).attach, 5);
  EXPECT_EQ(mtext({I(71, 9)}, {0, 0, -1}).attach, 7);
  // A tilted text measures its direction in its own plane.
  EXPECT_NEAR(mtext({R(11, 0), R(21, 1), R(31, 0)}, {1, 0, 0}).rotation, 0.0, 1e-12);
}

// Columns as releases before 2018 wrote them (groups 75 and on) and in the embedded object.
TEST(DxfMTextReader, ColumnsTable) {
  using CT = doc::MTextColumnType;
  struct Case {
    const char* what;
    Tags tags;
    std::optional<doc::MTextColumns> want;
    double width;
  } cases[] = {
      {"dynamic, rotation first among the 50s",
       {R(41, 9), I(75, 2), I(76, 3), R(50, 10), R(50, 5), R(50, 6), R(50, 7)},
       doc::MTextColumns{CT::Dynamic, 3, 0, 7, false, {5, 6, 7}, false},
       9},
      {"static without count or heights", {I(75, 1)}, doc::MTextColumns{CT::Static, 1, 0, 0, false, {}, false}, 0},
      {"static, the width from 48, the height from 46",
       {R(41, 9), R(46, 4), I(75, 1), I(76, 2), I(78, 1), I(79, 0), R(48, 5), R(49, 1.5)},
       doc::MTextColumns{CT::Static, 2, 1.5, 4, false, {}, true},
       5},
      {"an unknown type, the embedded part not consulted", {I(75, 0), T(101, "Embedded Object"), I(71, 1)}, std::nullopt, 0},
      {"a 75 inside an application group does not count",
       {T(102, "{ACAD_XDICTIONARY"), I(75, 1), T(102, "}")},
       std::nullopt,
       0},
      {"embedded, count from the widths",
       {R(41, 3), T(101, "Embedded Object"), I(71, 1), I(72, 0), R(44, 10), R(45, 2), R(42, 34), R(41, 8)},
       doc::MTextColumns{CT::Static, 3, 2, 8, false, {}, false},
       10},
      {"embedded dynamic with one height per column",
       {R(46, 12), T(101, "Embedded Object"), I(71, 2), I(72, 2), R(44, 4), I(73, 0), I(74, 1), R(46, 3), R(46, 9)},
       doc::MTextColumns{CT::Dynamic, 2, 0, 9, false, {3, 9}, true},
       4},
      {"embedded with auto height", {R(46, 12), T(101, "Embedded Object"), I(71, 2), I(72, 2), I(73, 1), R(46, 3)},
       doc::MTextColumns{CT::Dynamic, 2, 0, 12, true, {}, false},
       0},
      {"embedded without a type", {T(101, "Embedded Object"), I(72, 2)}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const doc::MText m = mtext(c.tags);
    EXPECT_EQ(m.columns, c.want) << c.what;
    EXPECT_EQ(m.width, c.width) << c.what;
  }
}

TEST(DxfMTextReader, ColumnListsAreCapped) {
  Tags tags{I(75, 2), I(76, 5000)};
  for (int i = 0; i < 1500; ++i) tags.push_back(R(50, i % 3 == 0 ? -1.0 : 2.0));
  const doc::MText m = mtext(tags);
  ASSERT_TRUE(m.columns);
  EXPECT_EQ(m.columns->count, 1000);
  EXPECT_EQ(m.columns->heights.size(), 1000u);
  EXPECT_EQ(m.columns->heights[0], 0.0);  // a height that is not above 0 reads as 0
}

// ---- attributes -----------------------------------------------------------------------------

Tags attrib_record(std::initializer_list<DxfTag> more) {
  Tags t{T(5, "A1"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbText"), R(10, 1), R(20, 2), R(40, 2.5), T(1, "value")};
  t.insert(t.end(), more.begin(), more.end());
  return t;
}

TEST(DxfAttributeReader, DefinitionFieldsAndFlags) {
  const doc::AttDef a = io::read_dxf_attdef(
      attrib_record({T(100, "AcDbAttributeDefinition"), T(3, "Your ^ name"), T(2, "NAME"), I(70, 15)}),
      doc::entity_common_default());
  EXPECT_EQ(a.tag, "NAME");
  EXPECT_EQ(a.prompt, "Your ^name");
  EXPECT_EQ(a.text.value, "value");
  EXPECT_TRUE(a.invisible && a.constant && a.modes.verify && a.modes.preset);
  EXPECT_TRUE(a.props.empty());
  const doc::AttDef high = io::read_dxf_attdef(attrib_record({T(2, "T"), I(70, 256)}), doc::entity_common_default());
  EXPECT_FALSE(high.invisible || high.constant || high.modes.verify || high.modes.preset);
}

TEST(DxfAttributeReader, LockPositionCountsOnlyAfterTheTag) {
  EXPECT_FALSE(io::read_attrib_modes(attrib_record({T(100, "AcDbAttribute"), I(280, 1), T(2, "T"), I(70, 0)})).lockPosition);
  EXPECT_TRUE(io::read_attrib_modes(attrib_record({T(100, "AcDbAttribute"), I(280, 0), T(2, "T"), I(280, 1)})).lockPosition);
  EXPECT_FALSE(io::read_attrib_modes(attrib_record({I(280, 1)})).lockPosition);  // no tag
}

TEST(DxfAttributeReader, OwnPropertiesAgainstTheReference) {
  const auto props = [](std::initializer_list<DxfTag> own) {
    Tags t{T(100, "AcDbEntity")};
    t.insert(t.end(), own.begin(), own.end());
    return io::read_attrib_props(t, "Walls");
  };
  EXPECT_FALSE(props({T(8, "Walls")}).layer);
  EXPECT_FALSE(props({T(8, "WALLS")}).layer);
  EXPECT_EQ(props({T(8, "Doors")}).layer, "Doors");
  EXPECT_FALSE(props({T(8, "Doors")}).color);
  EXPECT_EQ(props({I(62, 3)}).color, doc::Color(ovik::colour::Index{3}));
  EXPECT_EQ(props({I(420, 0x102030)}).color, doc::Color(ovik::colour::True{{0x10, 0x20, 0x30}}));
  EXPECT_EQ(props({T(6, "DASHED")}).linetype, "DASHED");
  EXPECT_FALSE(props({T(6, "")}).linetype);
  EXPECT_EQ(props({I(370, 50)}).lineweight, doc::Lineweight(doc::LineweightMm100{50}));
}

TEST(DxfAttributeReader, MultilineAttributes) {
  // The value of a multiline attribute is the plain text of its embedded contents, not group 1.
  const Tags multi = attrib_record({T(100, "AcDbAttribute"), T(2, "NOTE"), I(70, 0), I(280, 0), I(71, 2), I(72, 1),
                                    R(11, 7), R(21, 8), T(101, "Embedded Object"), R(10, 1), R(20, 2), R(40, 2.5),
                                    I(71, 1), T(1, "line one\\Pline {\\H2;two}")});
  std::size_t at = 0;
  const std::vector<ovik::dxf::DxfRecord> records{{"ATTRIB", multi}};
  const auto read = io::read_insert_attributes(records, at, "0");
  ASSERT_EQ(read.size(), 1u);
  const doc::Attrib& a = read[0];
  ASSERT_TRUE(a.multiline);
  EXPECT_EQ(a.multiline->mtext.contents, "line one\\Pline {\\H2;two}");
  EXPECT_EQ(a.multiline->readAs, "line one\nline two");
  EXPECT_EQ(a.text.value, "line one\nline two");
  // The multiline part's 72 and 11 are not the single-line text's alignment.
  EXPECT_EQ(a.text.halign, doc::HAlign::Left);
  EXPECT_FALSE(a.text.alignPt);
  // A group 101 that ends the record carries nothing.
  const doc::AttDef bare = io::read_dxf_attdef(attrib_record({T(2, "T"), T(101, "Embedded Object")}), doc::entity_common_default());
  EXPECT_FALSE(bare.multiline);
  EXPECT_EQ(bare.text.value, "value");
  // A 73 of 0 keeps the baseline although a 74 follows.
  EXPECT_EQ(io::read_dxf_attdef(attrib_record({I(73, 0), T(2, "T"), I(74, 2)}), doc::entity_common_default()).text.valign,
            doc::VAlign::Baseline);
}

TEST(DxfAttributeReader, RunsEndAtTheirSeqendOrAtAnotherRecord) {
  const Tags attrib{T(100, "AcDbAttribute"), T(2, "T"), T(1, "v")};
  struct Case {
    std::vector<std::string> kinds;
    std::size_t attributes;
    std::size_t position;
  } cases[] = {
      {{"ATTRIB", "ATTRIB", "SEQEND", "LINE"}, 2, 3},
      {{"SEQEND", "LINE"}, 0, 1},
      {{"ATTRIB"}, 1, 1},
      {{"attrib", "SEQEND"}, 0, 0},  // kind names compare exactly
      {{"ATTRIB", "LINE", "SEQEND"}, 1, 1},
  };
  for (const auto& c : cases) {
    std::vector<ovik::dxf::DxfRecord> records;
    for (const auto& k : c.kinds) records.push_back({k, attrib});
    std::size_t at = 0;
    EXPECT_EQ(io::read_insert_attributes(records, at, "0").size(), c.attributes) << c.kinds.front();
    EXPECT_EQ(at, c.position) << c.kinds.front();
  }
}

// ---- block references, dimensions, tolerances ------------------------------------------------

TEST(DxfInsertReader, ValuesCountsAndMirroring) {
  const auto insert = [](Tags tags, doc::Vec3 extrusion = {0, 0, 1}) {
    return io::read_dxf_insert(tags, common_with_extrusion(extrusion));
  };
  const doc::Insert d = insert({});
  EXPECT_EQ(d.block, "");
  EXPECT_EQ(d.scale, (doc::Vec3{1, 1, 1}));
  EXPECT_EQ(d.cols, 1u);
  EXPECT_EQ(d.rows, 1u);
  EXPECT_EQ(insert({I(70, 0)}).cols, 1u);
  EXPECT_EQ(insert({I(70, 20000)}).cols, 10000u);
  EXPECT_EQ(insert({I(71, -5)}).rows, 1u);
  EXPECT_EQ(insert({I(70, 3), I(71, 4)}).rows, 4u);
  const doc::Insert m = insert({T(2, "Door"), R(10, 3), R(20, 4), R(41, 2), R(50, 30), R(44, 5)}, {0, 0, -1});
  expect_vec(m.insert, {-3, 4, 0}, "mirrored insert");
  EXPECT_EQ(m.scale.x, -2.0);
  EXPECT_NEAR(m.rotation, -kPi / 6, 1e-15);
  EXPECT_EQ(m.colSpacing, -5.0);
  const doc::Insert tilted = insert({R(10, 3), R(20, 4), R(41, 2)}, {0.01, 0, -1});
  EXPECT_EQ(tilted.insert, (doc::Vec3{3, 4, 0}));
  EXPECT_EQ(tilted.scale.x, 2.0);
}

TEST(DxfDimensionReader, KindsFlagsAndPoints) {
  const auto dim = [](Tags tags, doc::Vec3 extrusion = {0, 0, 1}) {
    return io::read_dxf_dimension(tags, common_with_extrusion(extrusion));
  };
  struct Case {
    std::int64_t flags;
    std::size_t kind;
  } kinds[] = {{32, 0}, {33, 1}, {7, 1}, {12, 1}, {2, 2}, {5, 3}, {3, 4}, {4, 5}, {38, 6}, {8, 7}};
  for (const auto& c : kinds) EXPECT_EQ(dim({I(70, c.flags)}).kind.index(), c.kind) << c.flags;
  EXPECT_DOUBLE_EQ(std::get<doc::DimLinear>(dim({I(70, 32), R(50, 90)}).kind).rotation, kPi / 2);
  EXPECT_DOUBLE_EQ(std::get<doc::DimLinear>(dim({R(50, 90)}).kind).rotation, kPi / 2);
  EXPECT_FALSE(std::get<doc::DimOrdinate>(dim({I(70, 38)}).kind).x_type);
  EXPECT_TRUE(std::get<doc::DimOrdinate>(dim({I(70, 102)}).kind).x_type);
  EXPECT_TRUE(dim({I(70, 160)}).userTextPos);
  EXPECT_FALSE(dim({}).block);
  EXPECT_FALSE(dim({T(2, "")}).block);
  EXPECT_EQ(dim({T(2, "*D3")}).block, "*D3");
  EXPECT_EQ(dim({}).style, "Standard");
  const doc::Dimension below = dim({R(10, 4), R(20, 1), R(11, 4), R(21, 1), T(1, "<>^ mm")}, {0, 0, -1});
  EXPECT_EQ(below.textMid, (doc::Vec3{-4, 1, 0}));
  EXPECT_EQ(below.defpt, (doc::Vec3{4, 1, 0}));
  EXPECT_EQ(below.text, "<>^mm");
}

TEST(DxfToleranceReader, DirectionAndText) {
  EXPECT_EQ(io::read_dxf_tolerance(Tags{R(11, 0), R(21, 0), R(31, 1)}).dir, (doc::Vec3{1, 0, 0}));
  EXPECT_EQ(io::read_dxf_tolerance(Tags{R(11, 0), R(21, 2), R(31, 0)}).dir, (doc::Vec3{0, 2, 0}));
  std::string long_text;
  for (int i = 0; i < 5000; ++i) long_text += "\xC3\xA9";
  const std::string kept = io::read_dxf_tolerance(Tags{T(1, long_text)}).text;
  EXPECT_EQ(kept.size(), 4096u * 2);
}

// ---- the entity section: dispatch, sequences and the links after reading ---------------------

std::vector<io::ReadEntity> read_section(const Tags& tags, io::DxfReadState& state, std::uint64_t& skipped) {
  static doc::Drawing drawing = doc::new_drawing();
  io::HandleSet assigned, section_handles;
  std::uint64_t cells = 4'000'000;
  const auto records = ovik::dxf::split_dxf_records(tags);
  return io::read_dxf_entity_list(records, drawing, state, skipped, cells, io::HandleSets{assigned, section_handles, true});
}

// A record goes to its kind reader only when this build also writes the kind; dimensions and
// tolerances are both read and written.
TEST(DxfEntityDispatch, KindsAreReadOnlyWhenTheyAreWritten) {
  io::DxfReadState state;
  std::uint64_t skipped = 0;
  const auto out = read_section({T(0, "TEXT"), T(1, "a"), T(0, "MTEXT"), T(1, "b"), T(0, "ATTDEF"), T(2, "T"),
                                 T(0, "INSERT"), T(2, "B"), T(0, "DIMENSION"), I(70, 1), T(0, "TOLERANCE"), T(1, "t")},
                                state, skipped);
  std::vector<std::string> kinds;
  for (const auto& e : out) kinds.emplace_back(ovik::doc::kind_display_name(e.entity->kind));
  EXPECT_EQ(kinds, (std::vector<std::string>{"Text", "MText", "Attribute Definition", "Block Reference", "Dimension", "Tolerance"}));
}

TEST(DxfEntitySection, InsertTakesItsAttributesAndTheirSeqend) {
  io::DxfReadState state;
  std::uint64_t skipped = 0;
  const auto out = read_section({T(0, "INSERT"), T(8, "Walls"), I(66, 1), T(2, "Door"),
                                 T(0, "ATTRIB"), T(8, "WALLS"), T(2, "A"), T(1, "one"),
                                 T(0, "ATTRIB"), T(8, "Doors"), T(2, "B"), T(1, "two"),
                                 T(0, "SEQEND"),
                                 T(0, "INSERT"), I(66, 0), T(2, "Door"), T(0, "ATTRIB"), T(0, "SEQEND"),
                                 T(0, "INSERT"), I(66, 1), T(2, "Door"), T(0, "ATTRIB"), T(2, "C"), T(0, "LINE")},
                                state, skipped);
  ASSERT_EQ(out.size(), 4u);
  const auto* first = doc::kind_if<doc::Insert>(out[0].entity->kind);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->attribs.size(), 2u);
  EXPECT_EQ(first->attribs[0].text.value, "one");
  EXPECT_FALSE(first->attribs[0].props.layer);
  EXPECT_EQ(first->attribs[1].props.layer, "Doors");
  EXPECT_TRUE(doc::kind_if<doc::Insert>(out[1].entity->kind)->attribs.empty());
  // A run without its SEQEND ends at the next record, which is read as itself.
  EXPECT_EQ(doc::kind_if<doc::Insert>(out[2].entity->kind)->attribs.size(), 1u);
  EXPECT_EQ(out[3].entity->kind.index(), doc::KindIndex::Line);
  // The ATTRIB of the reference without attributes is counted; the stray SEQEND is not.
  EXPECT_EQ(skipped, 1u);
}

// An attribute has no plane of its own: it is written in its reference's. One read in another
// plane is counted among what the read leaves out.
TEST(DxfEntitySection, AttributesInAPlaneUnlikeTheirReferencesAreCounted) {
  const doc::Vec3 z{0, 0, 1}, down{0, 0, -1}, tilted{0, 0.6, 0.8}, other{0.6, 0, 0.8};
  struct Case {
    doc::Vec3 reference, attribute;
    bool kept;
  } cases[] = {
      {z, z, true},       {z, down, true},      {down, down, true},  {down, z, true},
      {tilted, tilted, true}, {tilted, {0, 1.2, 1.6}, true}, {tilted, z, false}, {z, tilted, false},
      {tilted, other, false}, {{0.0001, 0, -1}, {0.0001, 0, -1}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(io::attribute_plane_kept(c.reference, c.attribute), c.kept)
        << c.reference.x << "," << c.reference.y << "," << c.reference.z << " / " << c.attribute.x << "," << c.attribute.y << "," << c.attribute.z;

  io::DxfReadState state;
  std::uint64_t skipped = 0;
  (void)read_section({T(0, "INSERT"), I(66, 1), T(2, "Door"), R(210, 0), R(220, 0.6), R(230, 0.8),
                      T(0, "ATTRIB"), T(2, "A"), R(210, 0), R(220, 0.6), R(230, 0.8),
                      T(0, "ATTRIB"), T(2, "B"), T(0, "ATTRIB"), T(2, "C"), T(0, "SEQEND")},
                     state, skipped);
  EXPECT_EQ(state.losses.at(std::string(io::kLostAttributePlanes)), 2u);
}

TEST(DxfPostRead, MultileaderCollectionMarks) {
  struct Case {
    Tags xdata;
    std::optional<io::CollectionInsert> want;
  } cases[] = {
      {{T(1001, "OVIK"), T(1000, " MLEADER_COLLECTION "), T(1000, "Callout"), T(1000, "12")},
       io::CollectionInsert{"Callout", doc::Handle{0x2A}, 12}},
      {{T(1001, "TESSARON"), T(1000, "MLEADER_COLLECTION"), T(1000, "Old"), T(1000, "+3")},
       io::CollectionInsert{"Old", doc::Handle{0x2A}, 3}},
      {{T(1001, "OVIK"), T(1000, "MLEADER_COLLECTION"), T(1000, "Callout"), T(1000, "1000000")}, std::nullopt},
      {{T(1001, "OVIK"), T(1000, "MLEADER_COLLECTION"), T(1000, " "), T(1000, "1")}, std::nullopt},
      {{T(1001, "OVIK"), T(1000, "MLEADER_COLLECTION"), T(1000, "Callout"), T(1000, "-3")}, std::nullopt},
      {{T(1001, "OVIK"), T(1000, "MLEADER_COLLECTION"), T(1000, "Callout"), I(1070, 3)}, std::nullopt},
      {{T(1001, "ACAD"), T(1000, "MLEADER_COLLECTION"), T(1000, "Callout"), T(1000, "1")}, std::nullopt},
  };
  for (const auto& c : cases) {
    io::DxfReadState state;
    Tags tags{T(2, "Door")};
    tags.insert(tags.end(), c.xdata.begin(), c.xdata.end());
    doc::Insert door;
    door.block = "Door";
    doc::EntityKind kind = doc::make_kind(door);
    io::post_read_entity("INSERT", tags, doc::Handle{0x2A}, kind, state);
    if (c.want) {
      ASSERT_EQ(state.collection_inserts.size(), 1u);
      EXPECT_EQ(state.collection_inserts[0], *c.want);
    } else {
      EXPECT_TRUE(state.collection_inserts.empty());
    }
  }
}

// A record kept whole gets the entities its proxy graphics draw, on the layers the stream names by
// their place in the file's layer table; one without graphics gets none.
TEST(DxfPostRead, KeptRecordsTakeTheEntitiesOfTheirProxyGraphics) {
  std::vector<std::uint8_t> stream(8, 0);
  const auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) stream.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto real = [&](double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    for (int i = 0; i < 8; ++i) stream.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  };
  u32(12), u32(16), u32(1);                          // layer 1 of the table
  u32(40), u32(2), real(1), real(2), real(0), real(3);  // a circle about (1, 2) of radius 3
  std::string hex;
  for (std::uint8_t b : stream) hex += fmt::format("{:02X}", b);

  io::DxfReadState state;
  state.layer_order = {"0", "Walls"};
  std::uint64_t skipped = 0;
  const auto out = read_section({T(0, "ACAD_PROXY_ENTITY"), T(5, "2A"), T(100, "AcDbEntity"), T(8, "0"),
                                 T(100, "AcDbProxyEntity"), I(90, 498), I(92, static_cast<std::int64_t>(stream.size())),
                                 T(310, hex), T(0, "ACAD_PROXY_ENTITY"), T(5, "2B"), T(100, "AcDbEntity"),
                                 T(100, "AcDbProxyEntity"), I(90, 498)},
                                state, skipped);
  ASSERT_EQ(out.size(), 2u);
  const auto* drawn = doc::kind_if<doc::Unknown>(out[0].entity->kind);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->graphics.size(), 1u);
  const doc::Entity& g = drawn->graphics[0];
  EXPECT_EQ(g.handle, out[0].entity->handle);
  EXPECT_EQ(g.common.layer, "Walls");
  const auto* circle = doc::kind_if<doc::Circle>(g.kind);
  ASSERT_NE(circle, nullptr);
  expect_vec(circle->center, {1, 2, 0}, "centre");
  EXPECT_EQ(circle->radius, 3.0);
  EXPECT_TRUE(doc::kind_if<doc::Unknown>(out[1].entity->kind)->graphics.empty());
}

}  // namespace dxf_read_text_kinds_tests
