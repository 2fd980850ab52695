// The repairs of a codec document read from DWG before the DXF write: merged table cells, cell
// text heights, table style flags, sort tables as groups and unused DGN line-style components.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "dravelin/src/conversion/dxf_repairs.hpp"

namespace dravelin {
namespace repairs_test {
namespace {

TableEntity table_of(std::size_t rows, std::size_t columns, std::vector<TableMergedRange> ranges) {
  TableEntity t;
  t.rows.assign(rows, std::vector<TableCell>(columns));
  t.column_count = columns;
  t.merged_ranges = std::move(ranges);
  return t;
}

Handle add_table(CadDocument& doc, TableEntity table) {
  const Handle h = 0x100 + doc.entity_count();
  table.common.handle = h;
  std::vector<EntityEntry> batch{EntityEntry(EntityType(std::move(table)))};
  EXPECT_TRUE(doc.insert_entities(batch));
  return h;
}

const TableEntity& table_at(const CadDocument& doc, Handle h) { return std::get<TableEntity>(doc.entity(h)->record()); }

// Each cell as "merge/columns/rows", row by row.
std::vector<std::string> spans(const TableEntity& t) {
  std::vector<std::string> out;
  for (const auto& row : t.rows)
    for (const TableCell& c : row)
      out.push_back(std::to_string(c.merge_value) + "/" + std::to_string(c.columns_spanned) + "/" +
                    std::to_string(c.rows_spanned));
  return out;
}

TEST(MergedTableCells, RangesBecomeCellSpans) {
  const std::string plain = "0/1/1";
  struct Case {
    const char* what;
    TableEntity table;
    std::vector<std::string> expected;
  };
  TableEntity spanning = table_of(3, 3, {{0, 0, 1, 1}});
  spanning.rows[2][0].columns_spanned = 2;
  TableEntity short_row = table_of(2, 3, {{0, 0, 1, 2}});
  short_row.rows[1].resize(1);
  const Case cases[] = {
      {"two by two and a single cell", table_of(3, 3, {{0, 0, 1, 1}, {2, 2, 2, 2}}),
       {"1/2/2", "1/0/0", plain, "1/0/0", "1/0/0", plain, plain, plain, plain}},
      {"clamped to the table", table_of(3, 3, {{0, 0, 100, 100}}),
       {"1/3/3", "1/0/0", "1/0/0", "1/0/0", "1/0/0", "1/0/0", "1/0/0", "1/0/0", "1/0/0"}},
      {"inverted after clamping", table_of(2, 2, {{5, 0, 9, 1}, {0, 1, 1, 0}}), {plain, plain, plain, plain}},
      {"a cell already spans", spanning, spans(spanning)},
      {"cells missing from a row are passed over", short_row, {"1/3/2", "1/0/0", "1/0/0", "1/0/0"}},
      {"more ranges than cells", table_of(1, 2, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}), {plain, plain}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CadDocument doc;
    const Handle h = add_table(doc, c.table);
    apply_merged_table_cells(doc);
    EXPECT_EQ(spans(table_at(doc, h)), c.expected);
  }
}

TEST(MergedTableCells, OneBudgetForTheWholeDocument) {
  CadDocument doc;
  // 4096 rows of no cells with 4096 columns: the range claims the whole budget.
  TableEntity huge;
  huge.rows.resize(4096);
  huge.column_count = 4096;
  huge.merged_ranges = {{0, 0, 4095, 4095}};
  add_table(doc, std::move(huge));
  const Handle later = add_table(doc, table_of(2, 2, {{0, 0, 1, 1}}));
  apply_merged_table_cells(doc);
  EXPECT_EQ(spans(table_at(doc, later)), (std::vector<std::string>{"0/1/1", "0/1/1", "0/1/1", "0/1/1"}));

  CadDocument fits;
  TableEntity less = table_of(0, 4095, {{0, 0, 4095, 4094}});
  less.rows.resize(4096);
  add_table(fits, std::move(less));
  const Handle after = add_table(fits, table_of(1, 2, {{0, 0, 0, 1}}));
  apply_merged_table_cells(fits);
  EXPECT_EQ(spans(table_at(fits, after)), (std::vector<std::string>{"1/2/1", "1/0/0"}));
}

TEST(TableCellTextHeights, FromTheFirstContentOrCleared) {
  const auto content = [](std::uint32_t flags, double height) {
    TableCellContent c;
    c.format.flags = flags;
    c.format.text_height = height;
    return c;
  };
  TableCellOverride own_height;
  own_height.flags_2 = 0x80;
  TableCellOverride other;
  other.flags = 0x01;
  other.margins = {1, 1, 1, 1};
  struct Case {
    const char* what;
    std::optional<TableCellOverride> overrides;
    std::vector<TableCellContent> contents;
    double height;
    std::optional<TableCellOverride> expected_overrides;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"content height, no override record", std::nullopt, {content(0x80, 0.25)}, 0.25, TableCellOverride{}},
      {"content height, override kept", other, {content(0x81, 0.3), content(0x80, 9)}, 0.3, other},
      {"content without the height bit", other, {content(0x01, 0.25)}, 0.0, other},
      {"zero height", other, {content(0x80, 0.0)}, 0.0, other},
      {"height not finite", other, {content(0x80, nan)}, 0.0, other},
      {"no contents", other, {}, 0.0, other},
      {"override sets its own height", own_height, {}, 0.18, own_height},
      {"no override record", std::nullopt, {content(0x80, -1.0)}, 0.18, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableEntity t = table_of(1, 1, {});
    TableCell& cell = t.rows[0][0];
    cell.text_height = 0.18;
    cell.overrides = c.overrides;
    cell.contents = c.contents;
    CadDocument doc;
    const Handle h = add_table(doc, std::move(t));
    set_table_cell_text_heights(doc);
    const TableCell& after = table_at(doc, h).rows[0][0];
    EXPECT_EQ(after.text_height, c.height);
    EXPECT_EQ(after.overrides, c.expected_overrides);
  }
  EXPECT_EQ(TableCellOverride{}.margins, (std::array<double, 4>{0.06, 0.06, 0.06, 0.06}));
}

TEST(TableStyleFlags, PackedFromTwentyTenOn) {
  struct Case {
    CadVersion version;
    std::int16_t flags;
    bool title, header;
  };
  const Case cases[] = {
      {CadVersion::AC1024, 2, false, true},
      {CadVersion::AC1032, 1, true, false},
      {CadVersion::AC1024, 0, false, false},
      {CadVersion::AC1021, 2, true, false},  // as read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    CadDocument doc;
    doc.version = c.version;
    TableStyle style;
    style.common.handle = 0x70;
    style.flags = c.flags;
    style.title_suppressed = true;
    style.header_suppressed = false;
    doc.objects.insert_or_assign(0x70, ObjectType(std::move(style)));
    unpack_table_style_flags(doc);
    const auto* after = doc.objects.at(0x70).get_if<TableStyle>();
    EXPECT_EQ(after->title_suppressed, c.title);
    EXPECT_EQ(after->header_suppressed, c.header);
  }
}

TEST(SortTables, WrittenAsGroups) {
  CadDocument doc;
  doc.version = CadVersion::AC1018;
  SortEntsTable t;
  t.common.handle = 0x2AB;
  t.common.owner = 0x1F;
  t.block_handle = 0x1C;
  t.set_sort_handle(0xA0, 0x3E8);
  t.set_sort_handle(0xA1, 0x10);
  t.kept_groups = std::vector<KeptGroup>{{1, "old"}};
  doc.objects.insert_or_assign(0x2AB, ObjectType(std::move(t)));
  sort_tables_as_groups(doc);
  const auto* after = doc.objects.at(0x2AB).get_if<SortEntsTable>();
  const std::vector<KeptGroup> expected{{5, "2AB"},  {330, "1F"}, {100, "AcDbSortentsTable"}, {330, "1C"},
                                        {331, "A0"}, {5, "3E8"},  {331, "A1"},                {5, "10"}};
  EXPECT_EQ(after->kept_groups, expected);
  EXPECT_EQ(after->kept_release, version_byte(CadVersion::AC1018));
}

enum class Kind { definition, compound, stroke };

void add_style(CadDocument& doc, Handle h, Kind kind, std::vector<Handle> names) {
  LineStyleComponent c;
  c.common.handle = h;
  c.sub_kind = kind == Kind::definition ? 0 : 1;
  c.component_kind = kind == Kind::compound ? 1 : 2;
  if (kind == Kind::definition) c.component = names.empty() ? 0 : names.front();
  if (kind == Kind::compound)
    for (const Handle n : names) c.listed_components.emplace_back(n, 0.5);
  doc.objects.insert_or_assign(h, ObjectType(std::move(c)));
}

TEST(DgnLineStyles, UnusedCompoundComponentsAreRemoved) {
  CadDocument doc;
  add_style(doc, 0x10, Kind::definition, {0x20});
  add_style(doc, 0x20, Kind::compound, {0x21, 0x30});
  add_style(doc, 0x21, Kind::compound, {0x20});  // a cycle back
  add_style(doc, 0x30, Kind::stroke, {});
  add_style(doc, 0x40, Kind::compound, {0x41});  // unused
  add_style(doc, 0x41, Kind::compound, {});      // named only by an unused one
  add_style(doc, 0x42, Kind::stroke, {});        // unused, of another kind
  add_style(doc, 0x43, Kind::compound, {0x99});  // unused, naming nothing there
  doc.object_handle_map_a[0x40] = 0x1;
  doc.record_reactors[0x41] = {0x2};
  Dictionary d = new_dictionary(0x50, 0, {{"A", 0x40}, {"B", 0x20}, {"C", 0x41}, {"D", 0x42}});
  doc.objects.insert_or_assign(0x50, ObjectType(std::move(d)));

  EXPECT_EQ(prune_unused_line_style_components(doc),
            "DWG: 3 DGN line style components that no line style definition uses were left out");
  for (const Handle h : {0x10, 0x20, 0x21, 0x30, 0x42}) EXPECT_TRUE(doc.objects.contains(h)) << h;
  for (const Handle h : {0x40, 0x41, 0x43}) EXPECT_FALSE(doc.objects.contains(h)) << h;
  EXPECT_FALSE(doc.object_handle_map_a.contains(0x40));
  EXPECT_FALSE(doc.record_reactors.contains(0x41));
  EXPECT_EQ(doc.objects.at(0x50).get_if<Dictionary>()->entries,
            (std::vector<DictionaryEntry>{{"B", 0x20}, {"D", 0x42}}));
}

TEST(DgnLineStyles, NoteWording) {
  CadDocument one;
  add_style(one, 0x40, Kind::compound, {});
  EXPECT_EQ(prune_unused_line_style_components(one),
            "DWG: 1 DGN line style component that no line style definition uses was left out");
  CadDocument none;
  add_style(none, 0x10, Kind::definition, {0x40});
  add_style(none, 0x40, Kind::compound, {});
  EXPECT_EQ(prune_unused_line_style_components(none), std::nullopt);
}

TEST(DgnLineStyles, LongChainsDoNotExhaustTheStack) {
  CadDocument doc;
  add_style(doc, 0x10, Kind::definition, {0x1000});
  for (Handle h = 0x1000; h < 0x1000 + 200'000; ++h) add_style(doc, h, Kind::compound, {h + 1});
  EXPECT_EQ(prune_unused_line_style_components(doc), std::nullopt);
}

}  // namespace
}  // namespace repairs_test
}  // namespace dravelin
