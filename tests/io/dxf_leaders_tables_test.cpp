// Leaders, multileaders, tables and tolerances through DXF: the multileader group walk and its
// limits, the kind readers' defaults, the table grid with its limits and budget, the records
// written (colours, attachments, parts for AC1015 and AC1018, table cells), and round trips
// through a saved file.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "doc/header.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/table.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/placement.hpp"
#include "dxf_read_test_util.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/annotation_payload.hpp"
#include "io/dxf_read/annotation_styles.hpp"
#include "io/dxf_read/leader_readers.hpp"
#include "io/dxf_read/table_reader.hpp"
#include "io/dxf_write/leader_records.hpp"
#include "io/dxf_write/table_records.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

namespace dxf_leaders_tables_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
namespace geom = ovik::geom;
namespace colour = ovik::colour;
using dxf_read_test::I;
using dxf_read_test::R;
using dxf_read_test::T;
using dxfw_test::kAllReleases;
using ovik::dxf::DxfTag;
using ovik::dxf::DxfVersion;

using Tags = std::vector<DxfTag>;

Tags mleader_head() { return {T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbMLeader")}; }

Tags cat(std::initializer_list<Tags> parts) {
  Tags out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ---- the multileader group walk ------------------------------------------------------------

TEST(MLeaderGroups, SideAttachmentsContextOverridesAndFirstTopLevelWins) {
  struct Case {
    const char* name;
    Tags tags;
    std::optional<std::int64_t> left;
  };
  const Case cases[] = {
      {"context after top", cat({mleader_head(), {I(173, 1), T(300, "CONTEXT_DATA{"), I(174, 2), T(301, "}")}}), 2},
      {"context before top", cat({mleader_head(), {T(300, "CONTEXT_DATA{"), I(174, 2), T(301, "}"), I(173, 1)}}), 2},
      {"top only", cat({mleader_head(), {I(173, 1)}}), 1},
      {"two top-level groups", cat({mleader_head(), {I(173, 1), I(173, 3)}}), 1},
      {"none", mleader_head(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(io::read_mleader_groups(c.tags).text_left_attachment, c.left) << c.name;
}

TEST(MLeaderGroups, LeaderColourValues) {
  struct Case {
    std::int64_t v;
    std::optional<doc::Color> want;
  };
  const Case cases[] = {
      {0, colour::ByBlock{}},
      {256, colour::ByLayer{}},
      {5, colour::Index{5}},
      {0xFF0000, colour::True{colour::Rgb{0, 0, 255}}},
      {-1056964608, colour::ByBlock{}},                   // 0xC1000000
      {-939524096, std::nullopt},                         // 0xC8000000
      {static_cast<std::int64_t>(0xC2000000u) | 5, std::nullopt},  // a flag byte over a colour
  };
  for (const auto& c : cases) {
    const auto g = io::read_mleader_groups(cat({mleader_head(), {I(91, c.v)}}));
    EXPECT_EQ(g.leader_color, c.want) << c.v;
  }
}

TEST(MLeaderGroups, HandlesAttributePairsAndNestedBlocks) {
  const Tags tags = cat({mleader_head(),
                         {T(300, "  CONTEXT_DATA"), T(340, "0"), T(341, "1a"), T(302, "  LEADER{"), R(10, 7), R(20, 8),
                          T(304, " LEADER_LINE{"), R(20, 99), R(10, 1), R(20, 2), R(10, 3), R(30, 4), T(305, "}"),
                          T(301, "}"),  // closes the leader and the context together
                          R(42, 0.25), T(302, "orphan"), T(330, "2b"), T(302, "7"), T(330, " "), T(302, "x")}});
  const auto g = io::read_mleader_groups(tags);
  EXPECT_FALSE(g.context_text_style_handle);
  EXPECT_EQ(g.context_block_handle, "1A");
  ASSERT_EQ(g.leaders.size(), 1u);
  EXPECT_EQ(g.leaders[0].last_point.point(), (geom::Vec3{7, 8, 0}));
  ASSERT_EQ(g.leaders[0].lines.size(), 1u);
  EXPECT_EQ(g.leaders[0].lines[0], (std::vector<geom::Vec3>{{1, 2, 0}, {3, 0, 4}}));
  // Read at the top level after the 301 inside the leader block.
  EXPECT_EQ(g.arrowhead_size, 0.25);
  EXPECT_EQ(g.block_attributes, (std::vector<std::pair<std::string, std::string>>{{"2B", "7"}}));
}

TEST(MLeaderGroups, LimitsOnLeadersLinesAndVertices) {
  Tags tags = cat({mleader_head(), {T(300, "CONTEXT_DATA{")}});
  for (int i = 0; i < 300; ++i) {
    tags.push_back(T(302, "LEADER{"));
    for (int j = 0; j < 20; ++j) {
      tags.push_back(T(304, "LEADER_LINE{"));
      for (int k = 0; k < 30; ++k) tags.insert(tags.end(), {R(10, k), R(20, j), R(30, i)});
      tags.push_back(T(305, "}"));
    }
    tags.push_back(T(303, "}"));
  }
  tags.push_back(T(301, "}"));
  const auto g = io::read_mleader_groups(tags);
  EXPECT_EQ(g.leaders.size(), io::kMLeaderMaxLeaders);
  std::size_t lines = 0, vertices = 0;
  for (const auto& l : g.leaders)
    for (const auto& line : l.lines) {
      ++lines;
      vertices += line.size();
    }
  EXPECT_EQ(lines, io::kMLeaderMaxLines);
  EXPECT_EQ(vertices, io::kMLeaderMaxVertices);
}

// ---- the kind readers ----------------------------------------------------------------------

TEST(LeaderReader, VerticesArrowSplineAndStyle) {
  const Tags tags = {T(100, "AcDbLeader"), R(10, 0), R(20, 0), R(10, 5), R(20, 5), R(30, 2), I(72, 1)};
  const doc::Leader l = io::read_dxf_leader(tags);
  EXPECT_EQ(l.vertices, (std::vector<geom::Vec3>{{0, 0, 0}, {5, 5, 2}}));
  EXPECT_TRUE(l.arrow);
  EXPECT_TRUE(l.spline);
  EXPECT_EQ(l.style, "Standard");
  const doc::Leader plain = io::read_dxf_leader(Tags{T(3, "ISO-25"), I(71, 0), I(72, 0)});
  EXPECT_FALSE(plain.arrow);
  EXPECT_FALSE(plain.spline);
  EXPECT_EQ(plain.style, "ISO-25");
}

TEST(MLeaderReader, RootsContentAndDefaults) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* name;
    Tags body;
    std::function<void(const doc::MLeader&)> check;
  };
  const Case cases[] = {
      {"no leader block: one root at the content base",
       {T(300, "CONTEXT_DATA{"), R(10, 3), R(20, 4), T(301, "}")},
       [](const doc::MLeader& m) {
         ASSERT_EQ(m.roots.size(), 1u);
         EXPECT_EQ(m.roots[0].landing, (geom::Vec3{3, 4, 0}));
         EXPECT_TRUE(m.roots[0].leaders.empty());
         EXPECT_FALSE(m.text);
         EXPECT_TRUE(m.blocks.empty());
         EXPECT_DOUBLE_EQ(m.arrowSize, 0.18);
       }},
      {"invisible leaders keep their landing",
       {I(170, 0), T(300, "CONTEXT_DATA{"), T(302, "LEADER{"), R(10, 1), R(40, 2), T(304, "LEADER_LINE{"), R(10, 0),
        T(305, "}"), T(303, "}"), T(301, "}")},
       [](const doc::MLeader& m) {
         ASSERT_EQ(m.roots.size(), 1u);
         EXPECT_EQ(m.roots[0].landing.x, 1);
         EXPECT_TRUE(m.roots[0].leaders.empty());
         EXPECT_EQ(m.roots[0].dogleg, 0);
       }},
      {"record dogleg, negative",
       {R(41, -3), T(300, "CONTEXT_DATA{"), T(302, "LEADER{"), T(303, "}"), T(301, "}")},
       [](const doc::MLeader& m) { EXPECT_EQ(m.roots.at(0).dogleg, 0); }},
      {"record dogleg, spline leaders",
       {R(41, 2.5), I(170, 2), T(300, "CONTEXT_DATA{"), T(302, "LEADER{"), T(303, "}"), T(301, "}")},
       [](const doc::MLeader& m) {
         EXPECT_EQ(m.roots.at(0).dogleg, 2.5);
         EXPECT_TRUE(m.spline);
       }},
      {"content type 1 without 296: block, scale zero made one",
       {I(172, 1), R(10, 2), R(20, 0), R(30, 3), T(300, "CONTEXT_DATA{"), T(301, "}")},
       [](const doc::MLeader& m) {
         ASSERT_EQ(m.blocks.size(), 1u);
         EXPECT_EQ(m.blocks[0].scale, (geom::Vec3{2, 1, 3}));
       }},
      {"296 false and 290 true: text",
       {I(172, 1), T(300, "CONTEXT_DATA{"), I(296, 0), I(290, 1), T(301, "}")},
       [](const doc::MLeader& m) {
         EXPECT_TRUE(m.blocks.empty());
         ASSERT_TRUE(m.text);
         EXPECT_EQ(m.text->attach, 1);
         EXPECT_DOUBLE_EQ(m.text->height, 0.18);
       }},
      {"content type 0: none", {I(172, 0)}, [](const doc::MLeader& m) { EXPECT_FALSE(m.text || !m.blocks.empty()); }},
      {"text direction gives the rotation",
       {T(300, "CONTEXT_DATA{"), I(290, 1), R(13, 0), R(23, 1), R(33, 0), R(42, 0.5), T(301, "}")},
       [pi](const doc::MLeader& m) { EXPECT_DOUBLE_EQ(m.text.value().rotation, pi / 2); }},
      {"zero direction: the rotation group",
       {T(300, "CONTEXT_DATA{"), I(290, 1), R(13, 0), R(23, 0), R(42, 0.5), T(301, "}")},
       [](const doc::MLeader& m) { EXPECT_DOUBLE_EQ(m.text.value().rotation, 0.5); }},
      {"text left of the landing takes the right attachment",
       {T(300, "CONTEXT_DATA{"), R(10, 20), I(290, 1), R(12, 10), I(171, 2), I(175, 9), I(174, 1), T(301, "}")},
       [](const doc::MLeader& m) { EXPECT_EQ(m.text.value().attach, 5); }},
      {"arrow size from the record when the context's is 0",
       {R(42, 0.25), T(300, "CONTEXT_DATA{"), R(140, 0), T(301, "}")},
       [](const doc::MLeader& m) { EXPECT_DOUBLE_EQ(m.arrowSize, 0.25); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(io::read_dxf_mleader(cat({mleader_head(), c.body})));
  }
}

Tags payload_xdata(std::string_view json) {
  Tags out = {T(1001, "OVIK"), T(1000, "MLEADER")};
  for (std::size_t i = 0; i < json.size(); i += 200) out.push_back(T(1000, json.substr(i, 200)));
  return out;
}

TEST(MLeaderReader, OverridePayloadVersionNamesAndScales) {
  const std::string long_name(300, 'L');
  const auto read = [](std::string_view json) { return io::read_dxf_mleader(cat({mleader_head(), payload_xdata(json)})); };
  const auto m = read(R"({"v":1,"color":{"kind":"index","value":3},"linetype":"DASHED","arrow":"_DOT","frame":true,)"
                      R"("scales":[1,-1,0,2],"gap":0.5})");
  EXPECT_EQ(m.leaderColor, doc::Color(colour::Index{3}));
  EXPECT_EQ(m.leaderLinetype, "DASHED");
  EXPECT_EQ(m.arrow, "_DOT");
  EXPECT_EQ(m.textFrame, true);
  EXPECT_EQ(m.scaleContexts, (std::vector<double>{1, 2}));
  EXPECT_EQ(m.landingGap, 0.5);
  EXPECT_FALSE(read(R"({"v":1,"linetype":")" + long_name + R"("})").leaderLinetype);
  EXPECT_FALSE(read(R"({"v":2,"linetype":"DASHED"})").leaderLinetype);
  EXPECT_FALSE(read(R"({"v":1,"linetype":"DASHED"} trailing)").leaderLinetype);
}

// ---- the table reader ----------------------------------------------------------------------

Tags table_record(std::int64_t rows, std::int64_t cols, std::size_t cells, Tags extra_header = {}) {
  Tags t = {T(100, "AcDbEntity"), T(100, "AcDbBlockReference"), T(2, "*T1"), R(10, 1), R(20, 2), R(30, 0),
            T(100, "AcDbTable"),  I(91, rows),                  I(92, cols)};
  t.insert(t.end(), extra_header.begin(), extra_header.end());
  for (std::size_t i = 0; i < cells; ++i) t.insert(t.end(), {I(171, 1), T(1, "c" + std::to_string(i))});
  return t;
}

TEST(TableReader, GridLimitsAndBudget) {
  struct Case {
    const char* name;
    Tags tags;
    std::uint64_t budget;
    std::optional<std::pair<std::size_t, std::size_t>> grid;  // none: not read as a table
    std::uint64_t budget_after;
  };
  const Case cases[] = {
      {"full grid", table_record(3, 4, 12), 100, std::pair<std::size_t, std::size_t>{3, 4}, 88},
      {"short of cells", table_record(3, 4, 5), 100, std::pair<std::size_t, std::size_t>{3, 4}, 88},
      {"negative rows", table_record(-4, 4, 0), 100, std::pair<std::size_t, std::size_t>{0, 0}, 100},
      {"too many cells", table_record(2000, 1000, 0), 10'000'000, std::nullopt, 10'000'000},
      {"sparse record", table_record(200, 100, 50), 10'000'000, std::nullopt, 10'000'000},
      {"over the budget", table_record(4, 4, 16), 10, std::nullopt, 10},
  };
  for (const auto& c : cases) {
    std::uint64_t budget = c.budget;
    const auto t = io::read_dxf_table(c.tags, budget);
    EXPECT_EQ(budget, c.budget_after) << c.name;
    ASSERT_EQ(t.has_value(), c.grid.has_value()) << c.name;
    if (!t) continue;
    EXPECT_EQ(t->rowHeights.size(), c.grid->first) << c.name;
    EXPECT_EQ(t->colWidths.size(), c.grid->second) << c.name;
    EXPECT_EQ(t->cells.size(), c.grid->first) << c.name;
    for (const auto& row : t->cells) EXPECT_EQ(row.size(), c.grid->second) << c.name;
  }
}

TEST(TableReader, CellsSizesAndProgramData) {
  const Tags tags = cat({table_record(3, 2, 0, {R(141, 0.5), R(141, -1), R(142, 3)}),
                         {I(171, 1), T(2, "abc"), T(3, "def"), T(1, "ghi"), I(170, 10), I(176, 1), I(175, 1),
                          I(171, 1), T(302, "jkl"), R(140, 2.5), T(301, "CELL_VALUE"), R(140, 9), T(304, "ACVALUE_END"),
                          I(170, 5), I(176, 1), I(175, 2), I(171, 1), R(140, 0)},
                         {T(1001, "OVIK"), T(1000, "TABLE"), I(1070, 1), I(1070, 0), R(1040, 0.25), T(1000, "Grid")}});
  std::uint64_t budget = 100;
  const auto t = io::read_dxf_table(tags, budget);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->rowHeights, (std::vector<double>{0.5, 0.27, 0.27}));
  EXPECT_EQ(t->colWidths, (std::vector<double>{3, 2.5}));
  const auto& a = t->cells[0][0];
  EXPECT_EQ(a.text, "abcdefghi");
  EXPECT_FALSE(a.align);
  EXPECT_FALSE(a.merged);
  const auto& b = t->cells[0][1];
  EXPECT_EQ(b.text, "jkl");
  EXPECT_EQ(b.textHeight, 2.5);
  EXPECT_EQ(b.align, 5);
  EXPECT_EQ(b.merged, (doc::CellSpan{1, 2}));
  EXPECT_FALSE(t->cells[1][0].textHeight);
  EXPECT_TRUE(t->title);
  EXPECT_FALSE(t->header);
  EXPECT_EQ(t->textHeight, 0.25);
  EXPECT_EQ(t->style, "Grid");
  EXPECT_EQ(t->block, "*T1");
  EXPECT_EQ(t->insert, (geom::Vec3{1, 2, 0}));
}

TEST(TableReader, TitleFromAFirstRowMergedAcrossWithoutProgramData) {
  const Tags tags = cat({table_record(2, 4, 0), {I(171, 1), I(176, 1), I(175, 4), T(1, "Title")}});
  std::uint64_t budget = 100;
  const auto t = io::read_dxf_table(tags, budget);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->title);
  EXPECT_EQ(t->textHeight, 0.0);
  EXPECT_EQ(t->style, "Standard");
}

// A DXF file of one ACAD_TABLE record in the ENTITIES section.
std::string file_with(const Tags& record) {
  dxf_read_test::Dxf f;
  f.section("ENTITIES").add({T(0, "ACAD_TABLE"), T(5, "2A")}).add(record).endsec().eof();
  return f.text();
}

TEST(TableReader, ATableOverTheLimitsIsKeptWholeAndNamed) {
  auto read = dxf_read_test::read_ok(file_with(table_record(2000, 1000, 0)));
  ASSERT_EQ(read.drawing.model_space.size(), 1u);
  const doc::Entity& e = *read.drawing.model_space.begin();
  const auto* kept = doc::kind_if<doc::Unknown>(e.kind);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->dxf_type, "ACAD_TABLE");
  EXPECT_GT(kept->tags.size(), 5u);
  bool named = false;
  for (const auto& n : read.notes) named = named || n.find("1 table is larger than") != std::string::npos;
  EXPECT_TRUE(named);
}

// ---- the records written -------------------------------------------------------------------

std::vector<DxfTag> body_of(const doc::MLeader& m, io::MLeaderHandles h = {"1F", std::nullopt, std::nullopt}) {
  return io::multileader_body_groups(doc::new_drawing(), m, h);
}

// The value of the first group of `code` after the group (after_code, after_value), or "".
std::string value_after(const std::vector<DxfTag>& tags, int code, int after_code, std::string_view after_value) {
  const std::size_t from = dxfw_test::find_group(tags, after_code, after_value);
  if (from == SIZE_MAX) return {};
  for (std::size_t i = from + 1; i < tags.size(); ++i)
    if (tags[i].code == code) return dxfw_test::str(tags[i]);
  return {};
}

doc::MLeader text_mleader(std::uint8_t attach, geom::Vec3 text_at = {5, 0, 0}) {
  doc::MLeader m;
  m.roots.push_back(doc::MLeaderRoot{{0, 0, 0}, 1.0, {{{-3, -3, 0}, {0, 0, 0}}}});
  doc::MText t;
  t.contents = "Note";
  t.attach = attach;
  t.insert = text_at;
  t.height = 0.2;
  m.text = t;
  return m;
}

TEST(MLeaderRecord, ColoursAttachmentsAndFlags) {
  struct Case {
    std::optional<doc::Color> color;
    std::string code;
  };
  const Case colours[] = {{std::nullopt, "-1056964608"},
                          {colour::Index{3}, "3"},
                          {colour::True{colour::Rgb{1, 2, 3}}, "197121"},
                          {colour::ByLayer{}, "3221225472"}};
  for (const auto& c : colours) EXPECT_EQ(io::mleader_color_code(c.color), std::stoll(c.code));

  struct Attach {
    std::uint8_t attach;
    std::string v, h, text_h;
  };
  for (const Attach& a : {Attach{1, "0", "0", "1"}, Attach{5, "2", "1", "2"}, Attach{9, "4", "2", "3"}}) {
    const auto tags = body_of(text_mleader(a.attach));
    EXPECT_EQ(value_after(tags, 174, 300, "CONTEXT_DATA{"), a.v) << int(a.attach);
    EXPECT_EQ(value_after(tags, 176, 300, "CONTEXT_DATA{"), a.h) << int(a.attach);
    EXPECT_EQ(value_after(tags, 171, 304, "Note"), a.text_h) << int(a.attach);
  }
  auto m = text_mleader(1);
  m.leaderColor = colour::Index{3};
  m.textFrame = true;
  const auto tags = body_of(m);
  EXPECT_EQ(value_after(tags, 90, 301, "}"), std::to_string(593617 + 2 + 4096));
  EXPECT_EQ(value_after(tags, 172, 301, "}"), "2");
  EXPECT_EQ(value_after(tags, 296, 300, "CONTEXT_DATA{"), "0");
}

TEST(MLeaderRecord, SideOfTheTextAndRootsWithoutLines) {
  auto m = text_mleader(1, {-5, 0, 0});
  m.roots.insert(m.roots.begin(), doc::MLeaderRoot{{9, 9, 0}, 0.0, {}});
  const auto tags = body_of(m);
  // The first root has no lines: one LEADER{ block, for the root with index 1.
  EXPECT_EQ(value_after(tags, 90, 302, "LEADER{"), "1");
  const auto second = dxfw_test::find_group(tags, 302, "LEADER{", dxfw_test::find_group(tags, 302, "LEADER{") + 1);
  EXPECT_EQ(second, SIZE_MAX);
}

TEST(MLeaderRecord, BlockTransformationAndPayloadChunks) {
  doc::Drawing d = doc::new_drawing();
  doc::Block b;
  b.name = "Tag";
  b.base = {1, 1, 0};
  d.blocks.insert(b);
  doc::MLeader m;
  m.roots.push_back(doc::MLeaderRoot{{0, 0, 0}, 0.0, {{{1, 1, 0}, {0, 0, 0}}}});
  doc::Insert ins;
  ins.block = "Tag";
  ins.insert = {10, 5, 0};
  ins.scale = {2, 2, 1};
  m.blocks.push_back(ins);
  const auto tags = io::multileader_body_groups(d, m, {"1F", std::nullopt, std::string("2C")});
  std::vector<std::string> matrix;
  for (const auto& t : tags)
    if (t.code == 47) matrix.push_back(dxfw_test::str(t));
  EXPECT_EQ(matrix, (std::vector<std::string>{"2.0", "-0.0", "0.0", "8.0", "0.0", "2.0", "0.0", "3.0", "0.0", "0.0",
                                              "1.0", "0.0", "0.0", "0.0", "0.0", "1.0"}));
  const auto chunks = io::split_payload_chunks(std::string(600, 'x'));
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[2].size(), 100u);
  // A two-byte character that does not fit starts the next chunk.
  const auto cut = io::split_payload_chunks(std::string(249, 'x') + "\xC3\xA9" + "y");
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0].size(), 249u);
  EXPECT_EQ(cut[1], "\xC3\xA9y");
}

// A drawing with one multileader of `lines` leader lines and a text in model space.
doc::Drawing drawing_with_mleader(std::size_t lines) {
  doc::Drawing d = doc::new_drawing();
  auto m = text_mleader(1);
  m.roots[0].leaders.assign(lines, {{-3, -3, 0}, {-1, -1, 0}});
  doc::EntityCommon common = doc::entity_common_default();
  common.layer = "Notes";
  common.color = colour::Index{2};
  doc::add_entity(d, doc::SpaceRef::model(), common, doc::make_kind(std::move(m)));
  return d;
}

TEST(MLeaderParts, LeadersAndTextWithFreshHandlesAtAC1018) {
  const doc::Drawing d = drawing_with_mleader(2);
  const auto saved = io::save_dxf_bytes(d, DxfVersion::AC1018, io::DxfFileFormat::Text);
  auto read = io::open_drawing(saved.bytes, "parts.dxf");
  ASSERT_TRUE(read);
  std::vector<const doc::Entity*> leaders, texts;
  for (const auto& e : read->drawing.model_space) {
    if (doc::kind_if<doc::Leader>(e.kind)) leaders.push_back(&e);
    if (doc::kind_if<doc::MText>(e.kind)) texts.push_back(&e);
    EXPECT_FALSE(doc::kind_if<doc::MLeader>(e.kind));
  }
  ASSERT_EQ(leaders.size(), 2u);
  ASSERT_EQ(texts.size(), 1u);
  const doc::Handle original = d.model_space.begin()->handle;
  for (const auto* e : {leaders[0], leaders[1], texts[0]}) {
    EXPECT_NE(e->handle, original);
    EXPECT_EQ(e->common.layer, "Notes");
    EXPECT_EQ(e->common.color, doc::Color(colour::Index{2}));
  }
  EXPECT_NE(leaders[0]->handle, leaders[1]->handle);
  const auto& l = *doc::kind_if<doc::Leader>(leaders[0]->kind);
  EXPECT_EQ(l.vertices.back(), (geom::Vec3{0, 0, 0}));  // ends at the landing point
  EXPECT_EQ(l.vertices.size(), 3u);
  EXPECT_EQ(l.style, "Standard");
  for (const auto& n : saved.notes) EXPECT_EQ(n.find("leader line"), std::string::npos) << n;
}

TEST(MLeaderParts, LinesPastTheLimitAreNamedInTheNotes) {
  const auto saved = io::save_dxf_bytes(drawing_with_mleader(70), DxfVersion::AC1015, io::DxfFileFormat::Text);
  auto read = io::open_drawing(saved.bytes, "parts.dxf");
  ASSERT_TRUE(read);
  EXPECT_EQ(dxf_read_test::count_kind(read->drawing.model_space, doc::KindIndex::Leader), io::kMLeaderPartLines);
  bool named = false;
  for (const auto& n : saved.notes) named = named || n.find("6 multileader leader lines") != std::string::npos;
  EXPECT_TRUE(named);
  // From AC1021 on, one record holds them all.
  const auto whole = io::save_dxf_bytes(drawing_with_mleader(70), DxfVersion::AC1021, io::DxfFileFormat::Text);
  auto again = io::open_drawing(whole.bytes, "whole.dxf");
  ASSERT_TRUE(again);
  ASSERT_EQ(again->drawing.model_space.size(), 1u);
  const auto* m = doc::kind_if<doc::MLeader>(again->drawing.model_space.begin()->kind);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->roots.at(0).leaders.size(), 70u);
}

TEST(LeaderRecords, LeaderAndToleranceRecords) {
  doc::Leader l;
  l.style = "";
  l.arrow = false;
  l.spline = true;
  l.vertices = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
  ovik::io::DxfTagWriter w;
  io::write_leader_record(w, dxfw_test::make_entity(doc::make_kind(l), 0x2A), l, "1F", false);
  const auto r = dxfw_test::record(w.tags, "LEADER");
  for (const char* line : {"3=", "71=0", "72=1", "76=3", "10=4.0", "20=5.0", "30=6.0"})
    EXPECT_TRUE(dxfw_test::has(r, line)) << line;
  doc::Tolerance t{{1, 2, 0}, {std::nan(""), 1, 0}, "Standard", "{\\Fgdt;j}^I%%v0.1"};
  w.tags.clear();
  io::write_tolerance_record(w, dxfw_test::make_entity(doc::make_kind(t), 0x2B), t, "1F", false);
  const auto tr = dxfw_test::record(w.tags, "TOLERANCE");
  EXPECT_TRUE(dxfw_test::has(tr, "1={\\Fgdt;j}^I%%v0.1"));
  EXPECT_TRUE(dxfw_test::has(tr, "11=0.0"));
}

TEST(TableRecord, CellsMergesAndChunks) {
  doc::Table t;
  t.rowHeights = {1, 1, 1};
  t.colWidths = {2, 2};
  doc::TableCell origin;
  origin.text = std::string(300, 'a');
  origin.merged = doc::CellSpan{2, 2};
  t.cells = {{origin}};
  const auto covered = io::merged_cell_coverage(t, 3, 2);
  EXPECT_EQ(covered, (std::vector<std::vector<bool>>{{false, true}, {true, true}, {false, false}}));
  for (const bool values : {true, false}) {
    io::DxfWriteContext ctx;
    ctx.new_forms = values;
    ctx.table_blocks[0x2A] = {"*T1", "40"};
    ctx.table_styles = {{"Standard", "3A"}};
    io::DxfTagWriter w;
    const doc::Drawing d = doc::new_drawing();
    io::write_table_record(w, d, dxfw_test::make_entity(doc::make_kind(t), 0x2A), t, "1F", false, ctx);
    const auto all = dxfw_test::lines(w.tags);
    const auto count = [&](std::string_view line) { return std::count(all.begin(), all.end(), std::string(line)); };
    EXPECT_EQ(count("171=1"), 6);
    EXPECT_EQ(count("175=0"), 3) << values;  // the covered cells
    EXPECT_EQ(count("173=1"), values ? 3 : 4) << values;
    EXPECT_EQ(count("2=" + std::string(250, 'a')), 1);
    EXPECT_EQ(count("1=" + std::string(50, 'a')), 1);
    EXPECT_EQ(count("303=" + std::string(250, 'a')), values ? 1 : 0);
    EXPECT_TRUE(dxfw_test::has(all, "342=3A"));
    EXPECT_TRUE(dxfw_test::has(all, "2=*T1"));
  }
  // Without a graphics block nothing is written, and the save says so.
  io::DxfTagWriter w;
  io::write_table_record(w, doc::new_drawing(), dxfw_test::make_entity(doc::make_kind(t), 0x2A), t, "1F", false, {});
  EXPECT_TRUE(w.tags.empty());
  ASSERT_EQ(w.unwritten.size(), 1u);
  EXPECT_EQ(w.unwritten[0].record_type, "ACAD_TABLE");
}

// ---- round trips through a saved file -------------------------------------------------------

TEST(MLeaderRoundTrip, BlockContentWithAnAttributeKeepsBlockTextAndStyle) {
  doc::Drawing d = doc::new_drawing();
  doc::MLeaderStyle style = doc::standard_mleader_style();
  style.name = "Callout";
  style.textHeight = 0.3;
  style.arrowSize = 0.4;
  style.dogleg = 0.7;
  style.landingGap = 0.05;
  d.mleader_styles.push_back(style);
  doc::Block b;
  b.name = "Bubble";
  doc::AttDef def;
  def.tag = "NUM";
  def.text.insert = {0.5, 0, 0};
  def.text.height = 0.25;
  doc::store_insert(b.entities, dxfw_test::make_entity(doc::make_kind(def), 0x300));
  d.blocks.insert(b);
  doc::MLeader m;
  m.style = "Callout";
  m.roots.push_back(doc::MLeaderRoot{{2, 2, 0}, 0.5, {{{0, 0, 0}, {2, 2, 0}}}});
  doc::Insert ins;
  ins.block = "Bubble";
  ins.insert = {3, 2, 0};
  doc::Attrib a;
  a.tag = "NUM";
  a.text.value = "7";
  ins.attribs.push_back(a);
  m.blocks.push_back(ins);
  doc::add_entity(d, doc::SpaceRef::model(), doc::entity_common_default(), doc::make_kind(m));

  for (const auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
    const auto saved = io::save_dxf_bytes(d, DxfVersion::AC1032, format);
    auto read = io::open_drawing(saved.bytes, "mleader.dxf");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->drawing.model_space.size(), 1u);
    const auto* r = doc::kind_if<doc::MLeader>(read->drawing.model_space.begin()->kind);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->style, "Callout");
    ASSERT_EQ(r->blocks.size(), 1u);
    EXPECT_EQ(r->blocks[0].block, "Bubble");
    ASSERT_EQ(r->blocks[0].attribs.size(), 1u);
    EXPECT_EQ(r->blocks[0].attribs[0].tag, "NUM");
    EXPECT_EQ(r->blocks[0].attribs[0].text.value, "7");
    // The definition's text placed by the content: inserted at (3, 2), base (0, 0).
    EXPECT_NEAR(r->blocks[0].attribs[0].text.insert.x, 3.5, 1e-9);
    const doc::MLeaderStyle* back = nullptr;
    for (const auto& s : read->drawing.mleader_styles)
      if (s.name == "Callout") back = &s;
    ASSERT_TRUE(back);
    EXPECT_EQ(back->textHeight, 0.3);
    EXPECT_EQ(back->arrowSize, 0.4);
    EXPECT_EQ(back->dogleg, 0.7);
    EXPECT_EQ(back->landingGap, 0.05);
    // "Standard" is replaced by the file's, not doubled.
    std::size_t standard = 0;
    for (const auto& s : read->drawing.mleader_styles) standard += s.name == "Standard" ? 1 : 0;
    EXPECT_EQ(standard, 1u);
  }
}

TEST(MLeaderRoundTrip, FurtherBlockContentsComeBackIntoTheirMultileader) {
  doc::Drawing d = doc::new_drawing();
  for (const char* name : {"A", "B", "C"}) {
    doc::Block b;
    b.name = name;
    d.blocks.insert(b);
  }
  doc::MLeader m;
  m.roots.push_back(doc::MLeaderRoot{{0, 0, 0}, 0.0, {{{1, 1, 0}, {0, 0, 0}}}});
  for (const char* name : {"A", "B", "C"}) {
    doc::Insert ins;
    ins.block = name;
    m.blocks.push_back(ins);
  }
  doc::add_entity(d, doc::SpaceRef::model(), doc::entity_common_default(), doc::make_kind(m));
  const auto saved = io::save_dxf_bytes(d, DxfVersion::AC1027, io::DxfFileFormat::Text);
  auto read = io::open_drawing(saved.bytes, "collection.dxf");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->drawing.model_space.size(), 1u);
  const auto* r = doc::kind_if<doc::MLeader>(read->drawing.model_space.begin()->kind);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->blocks.size(), 3u);
  EXPECT_EQ(r->blocks[0].block, "A");
  EXPECT_EQ(r->blocks[1].block, "B");
  EXPECT_EQ(r->blocks[2].block, "C");
}

// Every release's sample drawing of another program reads its multileader, table and tolerance
// as themselves, never kept as records of unknown kind.
TEST(AnnotationKinds, CorpusDrawingsReadThemAsThemselves) {
  for (const char* name : {"ldwg_example_2000.dxf", "ldwg_example_2004.dxf", "ldwg_example_2007.dxf",
                           "ldwg_example_2010.dxf", "ldwg_example_2013.dxf", "ldwg_example_2018.dxf"}) {
    const auto path = ovik_test::corpus_dxf_dir() / name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
    auto read = io::open_drawing(ovik_test::read_file_bytes(path), name);
    ASSERT_TRUE(read) << name;
    const auto& ms = read->drawing.model_space;
    EXPECT_EQ(dxf_read_test::count_kind(ms, doc::KindIndex::MLeader), 1u) << name;
    EXPECT_EQ(dxf_read_test::count_kind(ms, doc::KindIndex::Table), 1u) << name;
    EXPECT_EQ(dxf_read_test::count_kind(ms, doc::KindIndex::Tolerance), 1u) << name;
    for (const auto& e : ms)
      if (const auto* u = doc::kind_if<doc::Unknown>(e.kind))
        for (const char* kind : {"LEADER", "MULTILEADER", "MLEADER", "ACAD_TABLE", "TOLERANCE"})
          EXPECT_NE(u->dxf_type, kind) << name;
    const auto saved = io::save_dxf_bytes(read->drawing, std::nullopt, io::DxfFileFormat::Text);
    // Named as a word: "1 LEADER," but not "MLEADERSTYLE".
    const auto names = [](const std::string& note, std::string_view kind) {
      for (std::size_t at = note.find(kind); at != std::string::npos; at = note.find(kind, at + 1)) {
        const std::size_t end = at + kind.size();
        if (at > 0 && note[at - 1] == ' ' && (end == note.size() || note[end] == ',' || note[end] == ' ')) return true;
      }
      return false;
    };
    for (const auto& n : saved.notes)
      for (const char* kind : {"LEADER", "ACAD_TABLE", "TOLERANCE"}) EXPECT_FALSE(names(n, kind)) << n;
  }
}

TEST(TableRoundTrip, ATableFromTheCorpusKeepsGridTextBlockAndStyle) {
  const auto path = ovik_test::corpus_dxf_dir() / "ldwg_example_2018.dxf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus";
  auto first = io::open_drawing(ovik_test::read_file_bytes(path), "ldwg_example_2018.dxf");
  ASSERT_TRUE(first);
  const doc::Table* t = nullptr;
  for (const auto& e : first->drawing.model_space)
    if (const auto* k = doc::kind_if<doc::Table>(e.kind)) t = k;
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->block);
  for (const auto release : kAllReleases)
    for (const auto format : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const auto saved = io::save_dxf_bytes(first->drawing, release, format);
      for (const auto& n : saved.notes) EXPECT_EQ(n.find("ACAD_TABLE"), std::string::npos) << n;
      auto again = io::open_drawing(saved.bytes, "table.dxf");
      ASSERT_TRUE(again);
      const doc::Table* back = nullptr;
      for (const auto& e : again->drawing.model_space)
        if (const auto* k = doc::kind_if<doc::Table>(e.kind)) back = k;
      ASSERT_TRUE(back) << int(release);
      EXPECT_EQ(back->cells, t->cells);
      EXPECT_EQ(back->rowHeights, t->rowHeights);
      EXPECT_EQ(back->colWidths, t->colWidths);
      EXPECT_EQ(back->style, t->style);
      EXPECT_EQ(back->title, t->title);
      ASSERT_TRUE(back->block);
      const doc::Block* graphics = doc::drawing_find_block(again->drawing, *back->block);
      ASSERT_TRUE(graphics);
      EXPECT_EQ(graphics->entities.size(), doc::drawing_find_block(first->drawing, *t->block)->entities.size());
    }
}

// ---- styles and multileaders after reading --------------------------------------------------

TEST(MLeaderStyleRecord, ValuesAndDefaults) {
  io::DxfReadState state;
  state.style_handles["2A"] = "Notes";
  struct Case {
    const char* name;
    Tags groups;
    std::function<void(const doc::MLeaderStyle&)> check;
  };
  const Case cases[] = {
      {"defaults", {},
       [](const doc::MLeaderStyle& s) {
         EXPECT_EQ(s.textStyle, "Standard");
         EXPECT_TRUE(s.block.empty());
         EXPECT_DOUBLE_EQ(s.arrowSize, 0.18);
         EXPECT_DOUBLE_EQ(s.textHeight, 0.18);
         EXPECT_EQ(s.maxPoints, 2u);
         EXPECT_EQ(s.content, doc::MLeaderContent::MText);
         EXPECT_EQ(s.leader, doc::MLeaderLine::Straight);
         EXPECT_TRUE(s.landing);
         EXPECT_TRUE(s.doglegOn);
       }},
      {"zero height kept out, zero arrow taken", {R(45, 0), R(44, 0)},
       [](const doc::MLeaderStyle& s) {
         EXPECT_DOUBLE_EQ(s.textHeight, 0.18);
         EXPECT_DOUBLE_EQ(s.arrowSize, 0.0);
       }},
      {"negative arrow keeps the default, first group counts", {R(44, -1), R(44, 3)},
       [](const doc::MLeaderStyle& s) { EXPECT_DOUBLE_EQ(s.arrowSize, 0.18); }},
      {"arrow given as text that is no number", {T(44, "big")}, [](const doc::MLeaderStyle& s) { EXPECT_EQ(s.arrowSize, 0.0); }},
      {"points 2", {I(90, 2)}, [](const doc::MLeaderStyle& s) { EXPECT_EQ(s.maxPoints, 2u); }},
      {"points 5", {I(90, 5)}, [](const doc::MLeaderStyle& s) { EXPECT_EQ(s.maxPoints, 5u); }},
      {"block content, spline leaders, landing off", {I(170, 1), I(173, 2), I(290, 0)},
       [](const doc::MLeaderStyle& s) {
         EXPECT_EQ(s.content, doc::MLeaderContent::Block);
         EXPECT_EQ(s.leader, doc::MLeaderLine::Spline);
         EXPECT_FALSE(s.landing);
       }},
      {"no content, no leaders", {I(170, 0), I(173, 0)},
       [](const doc::MLeaderStyle& s) {
         EXPECT_EQ(s.content, doc::MLeaderContent::None);
         EXPECT_EQ(s.leader, doc::MLeaderLine::None);
       }},
      {"handles", {T(342, " 2a "), T(343, "FF")},
       [](const doc::MLeaderStyle& s) {
         EXPECT_EQ(s.textStyle, "Notes");
         EXPECT_TRUE(s.block.empty());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(io::mleader_style_from_record("S", c.groups, state));
  }
}

TEST(StylesAfterReading, ReplacedByNameInAnyCaseAndTheLaterRecordWins) {
  doc::Drawing d = doc::new_drawing();
  io::DxfReadState state;
  io::DxfObjectIndex index;
  index.mleader_styles = {{"10", {R(45, 1)}}, {"11", {R(45, 2)}}, {"12", {R(45, 3)}}, {"13", {R(45, 4)}}};
  index.entry_names = {{"10", "STANDARD"}, {"11", "Arrow"}, {"12", "arrow"}, {"20", "Grid"}, {"21", "standard"}};
  io::apply_mleader_styles(d, index, state);
  ASSERT_EQ(d.mleader_styles.size(), 2u);
  EXPECT_EQ(d.mleader_styles[0].name, "STANDARD");
  EXPECT_EQ(d.mleader_styles[0].textHeight, 1);
  EXPECT_EQ(d.mleader_styles[1].name, "arrow");
  EXPECT_EQ(d.mleader_styles[1].textHeight, 3);

  // Table styles the same way, then each table's style and text height.
  index.table_styles = {{"20", {T(100, "AcDbTableStyle"), R(140, 0.3)}}, {"21", {T(100, "AcDbTableStyle"), R(140, 0.4)}}};
  const doc::Handle listed = *doc::add_entity(d, doc::SpaceRef::model(), doc::entity_common_default(), doc::make_kind(doc::Table{}));
  const doc::Handle unlisted = *doc::add_entity(d, doc::SpaceRef::model(), doc::entity_common_default(), doc::make_kind(doc::Table{}));
  const doc::Handle unknown = *doc::add_entity(d, doc::SpaceRef::model(), doc::entity_common_default(), doc::make_kind(doc::Table{}));
  index.entry_names["30"] = "Missing";
  state.table_style_refs = {{listed, "20"}, {unlisted, "99"}, {unknown, "30"}};
  std::vector<std::string> notes;
  io::apply_table_styles(d, index, state, notes);
  const auto table = [&](doc::Handle h) { return *doc::kind_if<doc::Table>(doc::store_find(d.model_space, h)->kind); };
  EXPECT_EQ(table(listed).style, "Grid");
  EXPECT_EQ(table(listed).textHeight, 0.3);
  EXPECT_EQ(table(unlisted).style, "Standard");
  EXPECT_EQ(table(unlisted).textHeight, 0.4);  // the file's "standard" replaced the drawing's
  EXPECT_EQ(table(unknown).style, "Missing");
  EXPECT_EQ(table(unknown).textHeight, 0.18);
  std::size_t standard = 0;
  for (const auto& s : d.table_styles) standard += ovik::base::iequals_ascii(s.name, "Standard") ? 1 : 0;
  EXPECT_EQ(standard, 1u);
  EXPECT_TRUE(notes.empty());
}

TEST(MultileaderFixUp, AttributePairsStylesAndMissingBlocks) {
  doc::Drawing d = doc::new_drawing();
  doc::Block b;
  b.name = "Tag";
  b.base = {1, 0, 0};
  doc::AttDef one;
  one.tag = "ONE";
  one.text.insert = {2, 0, 0};
  one.text.height = 1;
  doc::AttDef two = one;
  two.tag = "TWO";
  doc::store_insert(b.entities, dxfw_test::make_entity(doc::make_kind(one), 0x1A));
  doc::store_insert(b.entities, dxfw_test::make_entity(doc::make_kind(two), 0x2B));
  doc::store_insert(b.entities, dxfw_test::make_entity(doc::make_kind(doc::Line{}), 0x3C));
  d.blocks.insert(b);
  doc::MLeader m;
  doc::Insert content;
  content.block = "Tag";
  content.insert = {10, 5, 0};
  content.scale = {2, 2, 1};
  content.rotation = std::numbers::pi / 2;
  m.blocks.push_back(content);
  const doc::Handle with_block = *doc::add_entity(d, doc::SpaceRef::model(), doc::entity_common_default(), doc::make_kind(m));
  m.blocks[0].block = "Gone";
  m.blocks[0].attribs.push_back(doc::Attrib{});
  const doc::Handle missing = *doc::add_entity(d, doc::SpaceRef::model(), doc::entity_common_default(), doc::make_kind(m));
  const doc::Handle line =
      *doc::add_entity(d, doc::SpaceRef::model(), doc::entity_common_default(), doc::make_kind(doc::Line{}));
  const std::vector<std::pair<std::string, std::string>> pairs = {{"1A", "X"}, {"ZZ", "Y"}, {"3C", "W"}, {"2B", "Z"}};
  const std::vector<io::PendingMultileader> pending = {{with_block, pairs, std::string("40")},
                                                       {missing, pairs, std::string("41")},
                                                       {line, pairs, std::string("40")}};
  io::fix_multileaders(d, pending, {{"40", "Arrow-Left"}});
  const auto& fixed = *doc::kind_if<doc::MLeader>(doc::store_find(d.model_space, with_block)->kind);
  EXPECT_EQ(fixed.style, "Arrow-Left");
  ASSERT_EQ(fixed.blocks[0].attribs.size(), 2u);
  EXPECT_EQ(fixed.blocks[0].attribs[0].tag, "ONE");
  EXPECT_EQ(fixed.blocks[0].attribs[0].text.value, "X");
  EXPECT_EQ(fixed.blocks[0].attribs[1].tag, "TWO");
  EXPECT_EQ(fixed.blocks[0].attribs[1].text.value, "Z");
  // Placed by the content: (2, 0) in a block based at (1, 0), scaled 2 and turned a quarter.
  EXPECT_NEAR(fixed.blocks[0].attribs[0].text.insert.x, 10, 1e-9);
  EXPECT_NEAR(fixed.blocks[0].attribs[0].text.insert.y, 7, 1e-9);
  EXPECT_NEAR(fixed.blocks[0].attribs[0].text.height, 2, 1e-9);
  EXPECT_NEAR(fixed.blocks[0].attribs[0].text.rotation, std::numbers::pi / 2, 1e-9);
  const auto& gone = *doc::kind_if<doc::MLeader>(doc::store_find(d.model_space, missing)->kind);
  EXPECT_TRUE(gone.blocks[0].attribs.empty());
  EXPECT_EQ(gone.style, "Standard");  // its style handle is not listed
  EXPECT_TRUE(doc::kind_if<doc::Line>(doc::store_find(d.model_space, line)->kind));
}

// ---- the annotation payload ------------------------------------------------------------------

TEST(AnnotationPayload, CurrentScaleAndAnAnnotativeTextSurviveSaveAndRead) {
  doc::Drawing d = doc::new_drawing();
  doc::set_header_var(d.header, "CANNOSCALE", std::string("1:2"));
  doc::set_header_var(d.header, "ANNOALLVISIBLE", std::int64_t{0});
  doc::Block b;
  b.name = "Mark";
  b.annotative = true;
  d.blocks.insert(b);
  doc::EntityCommon common = doc::entity_common_default();
  common.annoScales_mut() = {doc::AnnoScale{"1:2", 1, 2}, doc::AnnoScale{"1:4", 1, 4}};
  common.annoOffsets_mut() = {doc::AnnoOffset{"1:4", {0.5, -0.25}}};
  doc::Text t;
  t.value = "scaled";
  t.height = 0.2;
  const doc::Handle h = *doc::add_entity(d, doc::SpaceRef::model(), common, doc::make_kind(t));
  for (const auto release : kAllReleases) {
    const auto saved = io::save_dxf_bytes(d, release, io::DxfFileFormat::Binary);
    auto read = io::open_drawing(saved.bytes, "anno.dxf");
    ASSERT_TRUE(read);
    const doc::Drawing& r = read->drawing;
    const auto* cannoscale = std::get_if<std::string>(doc::header_var(r.header, "CANNOSCALE"));
    ASSERT_TRUE(cannoscale);
    EXPECT_EQ(*cannoscale, "1:2");
    EXPECT_EQ(doc::header_value_as_int(*doc::header_var(r.header, "ANNOALLVISIBLE")), 0);
    ASSERT_TRUE(doc::drawing_find_block(r, "Mark"));
    EXPECT_TRUE(doc::drawing_find_block(r, "Mark")->annotative);
    const doc::Entity* e = doc::store_find(r.model_space, h);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->common.annoScales(), common.annoScales());
    EXPECT_EQ(e->common.annoOffsets(), common.annoOffsets());
    for (const auto& n : read->notes) EXPECT_EQ(n.find("ANNOTATION"), std::string::npos) << n;
  }
}

TEST(AnnotationPayload, FiltersScalesOffsetsAndKinds) {
  doc::Drawing d = doc::new_drawing();
  doc::EntityCommon annotative = doc::entity_common_default();
  annotative.annoScales_mut() = {doc::AnnoScale{"1:1", 1, 1}};
  doc::Text t;
  const doc::Handle text = *doc::add_entity(d, doc::SpaceRef::model(), annotative, doc::make_kind(t));
  const doc::Handle line =
      *doc::add_entity(d, doc::SpaceRef::model(), annotative, doc::make_kind(doc::Line{{0, 0, 0}, {1, 1, 0}}));
  io::AnnoPayload p;
  p.cannoscale = std::string(300, 'x');  // too long: kept as it was
  const auto hex = [](doc::Handle h) { return doc::handle_hex(h); };
  p.objects.push_back({hex(text),
                       {doc::AnnoScale{"Half", 1, 2}, doc::AnnoScale{"HALF", 1, 3}, doc::AnnoScale{"bad", 0, 2},
                        doc::AnnoScale{"  ", 1, 2}},
                       {doc::AnnoOffset{"other", {1, 1}}, doc::AnnoOffset{"half", {2, 2}}, doc::AnnoOffset{"Half", {3, 3}}}});
  p.objects.push_back({hex(line), {}, {}});
  p.objects.push_back({"not a handle", {}, {}});
  io::apply_annotation_payload(d, p);
  EXPECT_EQ(doc::header_var(d.header, "CANNOSCALE"), nullptr);
  const auto& tc = doc::store_find(d.model_space, text)->common;
  EXPECT_EQ(tc.annoScales(), (std::vector<doc::AnnoScale>{{"Half", 1, 2}}));
  EXPECT_EQ(tc.annoOffsets(), (std::vector<doc::AnnoOffset>{{"half", {2, 2}}}));
  // A line carries no annotation scales: left as it was.
  EXPECT_EQ(doc::store_find(d.model_space, line)->common.annoScales(), annotative.annoScales());
  // An object whose scales are all refused clears the text's.
  io::AnnoPayload clear;
  clear.objects.push_back({hex(text), {doc::AnnoScale{"bad", 0, 1}}, {}});
  io::apply_annotation_payload(d, clear);
  EXPECT_TRUE(doc::store_find(d.model_space, text)->common.annoScales().empty());
}

}  // namespace dxf_leaders_tables_tests
