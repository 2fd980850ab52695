// The small routines the command families share: copying named records without duplicating
// names, justification words, the current dimension style, line and arc segments of objects,
// tables made from cells and the placement of multiline text.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/kinds/all.hpp"
#include "doc/tables.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/mtext_place.hpp"
#include "engine/document/segments.hpp"
#include "engine/document/table_cells.hpp"
#include "engine/json_args.hpp"
#include "engine/names.hpp"
#include "engine/session/session.hpp"
#include "session_test_util.hpp"

namespace shared_routines_tests {

using namespace ovik::engine;
namespace doc = ovik::doc;
namespace geom = ovik::geom;
using nlohmann::json;

constexpr double kPi = 3.141592653589793;

TEST(SharedNames, UniqueByNameKeepsTheFirstOfEachName) {
  std::vector<doc::Layer> dest{doc::new_layer("Walls")};
  const std::vector<doc::Layer> source{doc::new_layer("WALLS"), doc::new_layer("Doors"), doc::new_layer("doors"),
                                       doc::new_layer("Windows")};
  EXPECT_EQ(unique_by_name(dest, source, [](const doc::Layer& l) -> const std::string& { return l.name; }), 2u);
  std::vector<std::string> names;
  for (const doc::Layer& l : dest) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Walls", "Doors", "Windows"}));

  // A named table drops its name index before it changes, so lookups see the new records.
  doc::NamedTable<doc::Linetype> table;
  table.push_back(doc::continuous_linetype());
  ASSERT_NE(table.find("Continuous"), nullptr);
  const std::vector<doc::Linetype> more{doc::Linetype{"DASHED", "Dashed", {}}, doc::continuous_linetype()};
  EXPECT_EQ(unique_by_name(table.records_mut(), more, [](const doc::Linetype& l) { return l.name; }), 1u);
  EXPECT_NE(table.find("dashed"), nullptr);
}

TEST(SharedNames, JustificationWords) {
  using H = doc::HAlign;
  using V = doc::VAlign;
  struct Case {
    const char* text;
    std::optional<std::pair<H, V>> want;
  };
  const Case cases[] = {
      {"mc", std::pair{H::Center, V::Middle}}, {"Fit", std::pair{H::Fit, V::Baseline}},
      {"L", std::pair{H::Left, V::Baseline}},  {"right", std::pair{H::Right, V::Baseline}},
      {"ALIGN", std::pair{H::Aligned, V::Baseline}}, {"m", std::pair{H::Middle, V::Baseline}},
      {"center", std::pair{H::Center, V::Baseline}}, {"tl", std::pair{H::Left, V::Top}},
      {"BR", std::pair{H::Right, V::Bottom}},  {"Ml", std::pair{H::Left, V::Middle}},
      {" L", std::nullopt},                     {"TOP", std::nullopt},
      {"", std::nullopt},                       {"LEFTX", std::nullopt},
      {"fitted", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_text_justification(c.text), c.want) << "'" << c.text << "'";
}

TEST(SharedNames, CurrentDimensionStyleAndContentNames) {
  Session none = new_session();
  EXPECT_EQ(current_dimstyle_name(none), "Standard");
  Session s = engine_test::session_with_drawing();
  doc::Drawing& d = **active_drawing_mut(s);
  doc::set_header_var(d.header, "DIMSTYLE", doc::HeaderValue(std::int64_t{3}));
  EXPECT_EQ(current_dimstyle_name(s), "Standard");  // not a text
  doc::set_header_text(d.header, "DIMSTYLE", "ISO-25");
  EXPECT_EQ(current_dimstyle_name(s), "ISO-25");
  EXPECT_EQ(mleader_content_kind_to_json(doc::MLeaderContent::MText), "mText");
  EXPECT_EQ(mleader_content_kind_to_json(doc::MLeaderContent::Block), "block");
  EXPECT_EQ(mleader_content_kind_to_json(doc::MLeaderContent::None), "none");
}

doc::Entity entity(doc::EntityKind kind, std::uint64_t handle = 0x10) {
  return doc::entity_from_kind(std::move(kind), doc::Handle{handle});
}

TEST(SharedSegments, LinesArcsAndWhatIsLeftOut) {
  SkipTally tally;
  const auto short_line = entity(doc::make_kind(doc::Line{{0, 0, 0}, {0, 1e-10, 0}}));
  EXPECT_EQ(line_arc_segment(tally, short_line), std::nullopt);
  EXPECT_EQ(line_arc_segment(tally, short_line), std::nullopt);
  ASSERT_EQ(tally.size(), 1u);
  EXPECT_EQ(tally["Line"].count, 2u);
  EXPECT_EQ(tally["Line"].reasons, (std::set<std::string>{"zero length"}));

  const auto line = line_arc_segment(tally, entity(doc::make_kind(doc::Line{{0, 0, 0}, {3, 4, 9}}), 0x2A));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->kind, LineArcSegment::Kind::Line);
  EXPECT_EQ(line->handle, doc::Handle{0x2A});
  EXPECT_EQ(line->end, (geom::Vec2{3, 4}));

  const auto arc = line_arc_segment(tally, entity(doc::make_kind(doc::Arc{{1, 1, 0}, -5, -kPi / 2, kPi})));
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->radius, 5.0);
  EXPECT_NEAR(arc->start_angle, 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(arc->start.x, 1.0, 1e-12);
  EXPECT_NEAR(arc->start.y, -4.0, 1e-12);
  EXPECT_NEAR(arc->end.x, -4.0, 1e-12);

  for (const doc::Arc& bad : {doc::Arc{{0, 0, 0}, 0, 0, 1}, doc::Arc{{NAN, 0, 0}, 1, 0, 1},
                              doc::Arc{{0, 0, 0}, 1, INFINITY, 1}}) {
    EXPECT_EQ(line_arc_segment(tally, entity(doc::make_kind(bad))), std::nullopt);
  }
  EXPECT_EQ(tally["Arc"].count, 3u);
  EXPECT_EQ(tally["Arc"].reasons, (std::set<std::string>{"degenerate"}));

  SkipTally untouched;
  EXPECT_EQ(line_arc_segment(untouched, entity(doc::make_kind(doc::Circle{{0, 0, 0}, 1}))), std::nullopt);
  EXPECT_EQ(line_arc_segment(untouched, entity(doc::make_kind(doc::Text{}))), std::nullopt);
  EXPECT_TRUE(untouched.empty());
}

TEST(SharedSegments, WalkingHandlesAndEllipses) {
  SkipTally tally;
  std::vector<LineArcSegment> segments{
      *line_arc_segment(tally, entity(doc::make_kind(doc::Line{{0, 0, 0}, {2, 0, 0}}))),
      *line_arc_segment(tally, entity(doc::make_kind(doc::Arc{{0, 0, 0}, 2, 0, kPi / 2}))),
  };
  const auto forward = oriented_segment(segments, 0, 1);
  ASSERT_TRUE(forward);
  EXPECT_EQ(forward->from, (geom::Vec2{0, 0}));
  EXPECT_EQ(forward->to, (geom::Vec2{2, 0}));
  EXPECT_EQ(forward->direction, 2);
  EXPECT_FALSE(forward->center);
  const auto back = oriented_segment(segments, 1, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->direction, 0);
  EXPECT_EQ(back->to, (geom::Vec2{2, 0}));
  EXPECT_NEAR(back->from.y, 2.0, 1e-12);
  EXPECT_EQ(back->center, (geom::Vec2{0, 0}));
  EXPECT_EQ(oriented_segment(segments, 2, 1), std::nullopt);
  EXPECT_EQ(segment_by_index(segments, 5), std::nullopt);

  EXPECT_EQ(handle_from_json(json(" 1a2 ")), doc::Handle{418});
  EXPECT_EQ(handle_from_json(json(418)), std::nullopt);
  EXPECT_EQ(handle_from_json(json("x")), std::nullopt);
  std::unordered_set<doc::Handle> seen;
  EXPECT_TRUE(first_occurrence(seen, doc::Handle{5}));
  EXPECT_FALSE(first_occurrence(seen, doc::Handle{5}));

  const auto e = ellipse_data(entity(doc::make_kind(doc::Ellipse{{1, 2, 0}, {3, 0, 0}, 0.5, 0, 1}), 0x77));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->handle, doc::Handle{0x77});
  EXPECT_EQ(e->major, (geom::Vec2{3, 0}));
  EXPECT_EQ(ellipse_data(entity(doc::make_kind(doc::Circle{}))), std::nullopt);
}

TEST(SharedTable, LimitsAndDefaultSizes) {
  const doc::TableStyle style = doc::standard_table_style();  // text height 0.18, margin 0.06
  const doc::Table empty = build_table_from_cells(style, {1, 2}, 0, 0, std::nullopt, std::nullopt, {});
  EXPECT_EQ(empty.colWidths, (std::vector<double>{2.5}));
  ASSERT_EQ(empty.cells.size(), 1u);
  EXPECT_EQ(empty.cells[0].size(), 1u);
  EXPECT_NEAR(empty.rowHeights.at(0), 0.42, 1e-12);
  EXPECT_EQ(empty.insert, (geom::Vec3{1, 2, 0}));
  EXPECT_EQ(empty.style, "Standard");
  EXPECT_FALSE(empty.title || empty.header);

  const doc::Table big = build_table_from_cells(style, {}, 5000, 300, 1.0, 3.0, {});
  EXPECT_EQ(big.colWidths.size(), 200u);
  EXPECT_EQ(big.cells.size(), 2000u);
  EXPECT_EQ(big.rowHeights.back(), 1.0);
  EXPECT_EQ(big.colWidths.front(), 3.0);

  TableCells cells;
  cells.title = "Doors";
  cells.header = std::vector<std::optional<std::string>>{"A", std::nullopt, "C"};
  cells.rows = {{"1", "2", "3"}, {"4"}};
  const doc::Table t = build_table_from_cells(style, {}, 3, 2, std::nullopt, std::nullopt, cells);
  ASSERT_EQ(t.cells.size(), 5u);  // title, header, three data rows
  EXPECT_TRUE(t.title && t.header);
  EXPECT_NEAR(t.rowHeights[0], 0.54, 1e-12);
  EXPECT_EQ(t.cells[0][0].text, "Doors");
  EXPECT_EQ(t.cells[0][0].merged, (doc::CellSpan{1, 2}));
  EXPECT_EQ(t.cells[1][0].text, "A");
  EXPECT_EQ(t.cells[1][1].text, "");  // the missing text ends the header
  EXPECT_EQ(t.cells[2][1].text, "2");
  EXPECT_EQ(t.cells[2].size(), 2u);   // the third text is dropped
  EXPECT_EQ(t.cells[3][0].text, "4");
  EXPECT_EQ(t.cells[3][1].text, "");
  EXPECT_EQ(t.cells[4][0].text, "");

  // A header of three texts fills both cells of a two-column table.
  TableCells header_only;
  header_only.header = std::vector<std::optional<std::string>>{"A", "B", "C"};
  const doc::Table h = build_table_from_cells(style, {}, 0, 2, std::nullopt, std::nullopt, header_only);
  ASSERT_EQ(h.cells.size(), 1u);
  EXPECT_EQ(h.cells[0][1].text, "B");
}

TEST(SharedMText, PlacementByAttachment) {
  MTextSettings settings;
  settings.height = 2;
  settings.text = "x";
  settings.columns = doc::MTextColumns{};
  struct Case {
    std::uint8_t attach;
    geom::Vec2 first, opposite;
    double rotation;
    geom::Vec2 insert;
    double width;
  };
  const Case cases[] = {
      {1, {0, 0}, {10, -4}, 0, {0, 0}, 10},     {9, {0, 0}, {10, -4}, 0, {10, -4}, 10},
      {5, {0, 0}, {10, -4}, 0, {5, -2}, 10},    {1, {10, -4}, {0, 0}, 0, {0, 0}, 10},
      {1, {0, 0}, {-4, 10}, kPi / 2, {-4, 0}, 10}, {0, {0, 0}, {10, -4}, 0, {0, 0}, 10},
      {12, {0, 0}, {10, -4}, 0, {10, -4}, 10},
  };
  for (const Case& c : cases) {
    settings.attach = c.attach;
    settings.rotation = c.rotation;
    const doc::MText m = build_mtext(settings, c.first, c.opposite, "Standard");
    EXPECT_NEAR(m.insert.x, c.insert.x, 1e-12) << int(c.attach);
    EXPECT_NEAR(m.insert.y, c.insert.y, 1e-12) << int(c.attach);
    EXPECT_NEAR(m.width, c.width, 1e-12) << int(c.attach);
    EXPECT_EQ(m.attach, std::clamp<int>(c.attach, 1, 9));
    EXPECT_TRUE(m.columns.has_value());
  }
  settings.attach = 1;
  settings.rotation = 0.5;
  const doc::MText plain = build_mtext(settings, {3, 4}, std::nullopt, "Notes");
  EXPECT_EQ(plain.insert, (geom::Vec3{3, 4, 0}));
  EXPECT_EQ(plain.width, 0.0);
  EXPECT_FALSE(plain.columns);  // no width, no columns
  EXPECT_EQ(plain.style, "Notes");
  EXPECT_EQ(plain.rotation, 0.5);
  EXPECT_EQ(plain.contents, "x");
  settings.width = 7;
  EXPECT_EQ(build_mtext(settings, {3, 4}, std::nullopt, "S").width, 7.0);
}

}  // namespace shared_routines_tests
