// The draw order that SORTENTSTABLE objects give a space, read into the order of its store and
// kept by a save (the writer writes a space in store order).

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "dxf_read_fixtures.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/document.hpp"
#include "io/dxf_read/draw_order.hpp"
#include "io/dxf_write/driver.hpp"
#include "io/dxf_write/sort_tables.hpp"
#include "io/open.hpp"
#include "io/save.hpp"
#include "test_files.hpp"

namespace dxf_draw_order_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
using namespace dxf_read_test;

TEST(DrawOrderKeys, SortHandlesTiesAndZeroKeys) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> handles;  // in store order
    std::map<std::uint64_t, std::uint64_t> table;
    std::vector<std::size_t> order;
  };
  const Case cases[] = {
      {"one moved to the front", {0x10, 0x11, 0x12}, {{0x12, 0x1}}, {2, 0, 1}},
      {"unnamed ones by their own handles", {0x30, 0x10, 0x20}, {{0x30, 0x15}}, {1, 0, 2}},
      {"equal keys keep the store order", {0x10, 0x11, 0x12}, {{0x10, 0x50}, {0x12, 0x50}, {0x11, 0x60}}, {0, 2, 1}},
      {"handle 0 last", {0x0, 0x10, 0x11}, {{0x11, 0x5}}, {2, 1, 0}},
      {"sort handle 0 last", {0x10, 0x11, 0x12}, {{0x10, 0x0}}, {1, 2, 0}},
      {"reversed", {0x10, 0x11, 0x12, 0x13}, {{0x10, 0x93}, {0x11, 0x92}, {0x12, 0x91}, {0x13, 0x90}}, {3, 2, 1, 0}},
  };
  for (const auto& c : cases) {
    io::SortTable table{"1F", c.table};
    EXPECT_EQ(io::draw_order_positions(c.handles, table), c.order) << c.name;
  }
}

TEST(DrawOrderKeys, TheLastTableOfASpaceIsChosen) {
  io::TextMap records{{"1F", "*Model_Space"}, {"2E", "*Paper_Space0"}, {"1E", "*Paper_Space"}, {"50", "Door"}};
  io::LayoutBlockIndex layouts;
  layouts.block_layouts = {{"*PAPER_SPACE0", 2}, {"*PAPER_SPACE", 1}};
  layouts.paper_space_layout = 1;
  const std::vector<io::SortTable> tables{{"1F", {{1, 2}}}, {"2E", {{1, 2}}}, {"99", {{1, 2}}},
                                          {"1F", {{1, 3}}}, {"50", {{1, 2}}}};
  const auto choice = io::sort_table_choice(tables, records, layouts);
  EXPECT_EQ(choice.size(), 3u);
  EXPECT_EQ(choice.at("*MODEL_SPACE"), 3u);
  EXPECT_EQ(choice.at(std::string("2\0paper", 7)), 1u);
  EXPECT_EQ(choice.at("DOOR"), 4u);
  EXPECT_FALSE(io::sort_table_store_key(tables[2], records, layouts).has_value());
}

// Eight lines and circles in model space, with a table that reverses them (found, as in the
// files of other programs, through the extension dictionary of *Model_Space's block record); a
// table for the layout of *Paper_Space0 and one whose owner is no block record.
Dxf reversed_drawing(std::string_view release) {
  Dxf d = sample_drawing();
  Dxf out;
  for (std::size_t i = 0; i < d.tags.size(); ++i) {
    if (d.tags[i].code == 2 && dxfw_test::str(d.tags[i]) == "ENTITIES") {
      out.tags.push_back(d.tags[i]);
      for (int k = 0; k < 8; ++k) {
        const std::string h = fmt::format("{:X}", 0xA0 + k);
        if (k % 2 == 0) out.add(line(h, "0", k, 0, k, 1));
        else
          out.add({T(0, "CIRCLE"), T(5, h), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbCircle"), R(10, k), R(20, 0),
                   R(30, 0), R(40, 0.5)});
      }
      // skip the sample's own entities
      while (!(d.tags[i].code == 0 && dxfw_test::str(d.tags[i]) == "ENDSEC")) ++i;
      out.tags.push_back(d.tags[i]);
      continue;
    }
    if (d.tags[i].code == 1 && i > 0 && dxfw_test::str(d.tags[i - 1]) == "$ACADVER") {
      out.add({T(1, release)});
      continue;
    }
    if (d.tags[i].code == 0 && dxfw_test::str(d.tags[i]) == "EOF") break;
    out.tags.push_back(d.tags[i]);
    if (d.tags[i].code == 5 && dxfw_test::str(d.tags[i]) == "1F" && dxfw_test::str(d.tags[i - 1]) == "BLOCK_RECORD")
      out.add({T(102, "{ACAD_XDICTIONARY"), T(360, "E2"), T(102, "}")});
  }
  // Put the sort tables before the OBJECTS section's end.
  out.tags.pop_back();  // ENDSEC of OBJECTS
  out.add({T(0, "DICTIONARY"), T(5, "E2"), T(330, "1F"), T(100, "AcDbDictionary"), I(280, 1), I(281, 1),
           T(3, "ACAD_SORTENTS"), T(360, "E0")});
  std::vector<DxfTag> table{T(0, "SORTENTSTABLE"), T(5, "E0"), T(330, "E2"), T(100, "AcDbSortentsTable"), T(330, "1F")};
  for (int k = 0; k < 8; ++k) {
    table.push_back(T(331, fmt::format("{:X}", 0xA0 + k)));
    table.push_back(T(5, fmt::format("{:X}", 0xF0 - k)));
  }
  out.add(table);
  out.add({T(0, "SORTENTSTABLE"), T(5, "E1"), T(100, "AcDbSortentsTable"), T(330, "77"), T(331, "A0"), T(5, "1")});
  out.add({T(0, "ENDSEC")}).eof();
  return out;
}

std::vector<std::uint64_t> model_handles(const doc::Drawing& d) {
  std::vector<std::uint64_t> out;
  for (const auto& e : d.model_space) out.push_back(e.handle.value);
  return out;
}

TEST(DrawOrderRead, ReversingTableReadAndKeptByASaveAtEveryRelease) {
  const std::vector<std::uint64_t> reversed{0xA7, 0xA6, 0xA5, 0xA4, 0xA3, 0xA2, 0xA1, 0xA0};
  for (const std::string_view release : {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
    const Dxf d = reversed_drawing(release);
    for (const bool binary : {false, true}) {
      const std::string where = std::string(release) + (binary ? " binary" : " text");
      auto opened = io::open_drawing(binary ? d.binary() : d.text(), "reversed.dxf");
      ASSERT_TRUE(opened.has_value()) << where;
      EXPECT_EQ(model_handles(opened->drawing), reversed) << where;
      EXPECT_EQ(opened->drawing.read_losses.count("SORTENTSTABLE object"), 0u) << where;
      EXPECT_EQ(opened->drawing.read_losses.count("DICTIONARY object"), 0u) << where;
      for (const auto out : dxfw_test::kAllReleases) {
        const auto saved = io::save_dxf_bytes(opened->drawing, out, io::DxfFileFormat::Text);
        auto again = io::open_drawing(saved.bytes, "again.dxf");
        ASSERT_TRUE(again.has_value()) << where;
        EXPECT_EQ(model_handles(again->drawing), reversed) << where << " saved as " << ovik::dxf::dxf_version_ac_name(out);
      }
    }
  }
}

// ezdxf, reading both files, sees the converted drawing in the redraw order of the original.
TEST(DrawOrderRead, EzdxfSeesTheSameRedrawOrderAfterAConversion) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const ovik_test::TempFolder dir;
  std::string pairs;
  for (const std::string_view release : {"AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"}) {
    const Dxf d = reversed_drawing(release);
    for (const bool binary : {false, true}) {
      const std::string stem = std::string(release) + (binary ? "b" : "t");
      const auto in = dir.path() / (stem + ".in.dxf");
      const auto out = dir.path() / (stem + ".out.dxf");
      std::ofstream(in, std::ios::binary) << (binary ? d.binary() : d.text());
      auto opened = io::open_drawing(binary ? d.binary() : d.text(), "reversed.dxf");
      ASSERT_TRUE(opened.has_value()) << stem;
      const auto version = ovik::dxf::parse_release_name(release);
      ASSERT_TRUE(version.has_value());
      std::ofstream(out, std::ios::binary) << io::save_dxf_bytes(opened->drawing, *version, io::DxfFileFormat::Text).bytes;
      pairs += " '" + in.string() + "' '" + out.string() + "'";
    }
  }
  const auto script = dir.path() / "check.py";
  std::ofstream(script) << R"(import sys, ezdxf
from ezdxf import recover, reorder
def order(doc):
    msp = doc.modelspace()
    return [(e.dxftype(), round(e.dxf.center.x if e.dxftype() == 'CIRCLE' else e.dxf.start.x, 6))
            for e in reorder.ascending(msp, msp.get_redraw_order())]
bad = 0
files = sys.argv[1:]
for source, converted in zip(files[::2], files[1::2]):
    original = ezdxf.readfile(source) if source.endswith('b.in.dxf') else recover.readfile(source)[0]
    doc = ezdxf.readfile(converted)
    audit = doc.audit()
    want = [('CIRCLE' if k % 2 else 'LINE', float(k)) for k in range(7, -1, -1)]
    if order(original) != want or order(doc) != want or audit.has_errors:
        bad += 1
        print(converted, order(original), order(doc), [str(e.message) for e in audit.errors])
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + pairs + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

TEST(DrawOrderWrite, SortHandlesOnlyWhereTheStoreOrderIsNotTheHandleOrder) {
  using Entries = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  struct Case {
    const char* what;
    std::vector<std::uint64_t> order;
    Entries entries;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"ascending", {0x10, 0x20, 0x30}, {}},
      {"reversed", {0x30, 0x20, 0x10}, {{0x30, 0x10}, {0x10, 0x30}}},
      {"one moved to the front", {0x40, 0x10, 0x20, 0x30},
       {{0x40, 0x10}, {0x10, 0x20}, {0x20, 0x30}, {0x30, 0x40}}},
      {"two swapped", {0x10, 0x30, 0x20, 0x40}, {{0x30, 0x20}, {0x20, 0x30}}},
  };
  for (const auto& c : cases) {
    doc::EntityStore store;
    for (auto h : c.order) (void)doc::store_insert(store, doc::entity_from_kind(doc::make_kind(doc::Line{}), doc::Handle{h}));
    EXPECT_EQ(io::sort_handle_entries(store), c.entries) << c.what;
  }
  // Only a space that needs a table takes handles, two of them.
  doc::EntityStore ascending;
  (void)doc::store_insert(ascending, doc::entity_from_kind(doc::make_kind(doc::Line{}), doc::Handle{0x10}));
  doc::EntityStore swapped;
  (void)doc::store_insert(swapped, doc::entity_from_kind(doc::make_kind(doc::Line{}), doc::Handle{0x20}));
  (void)doc::store_insert(swapped, doc::entity_from_kind(doc::make_kind(doc::Line{}), doc::Handle{0x10}));
  io::DxfTagWriter w;
  w.next_handle = 0x100;
  const auto plans = io::plan_sort_tables(w, {{"1F", &ascending}, {"2A", &swapped}, {"2B", nullptr}});
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].block_record, "2A");
  EXPECT_EQ(plans[0].dictionary, "100");
  EXPECT_EQ(plans[0].table, "101");
  EXPECT_EQ(w.block_record_xdicts.at("2A"), "100");
  EXPECT_EQ(dxfw_test::lines(io::write_sort_table_records(plans)),
            (std::vector<std::string>{"0=DICTIONARY", "5=100", "330=2A", "100=AcDbDictionary", "280=1", "281=1",
                                      "3=ACAD_SORTENTS", "360=101", "0=SORTENTSTABLE", "5=101", "102={ACAD_REACTORS",
                                      "330=100", "102=}", "330=100", "100=AcDbSortentsTable", "330=2A", "331=20", "5=10",
                                      "331=10", "5=20"}));
  // A save of a drawing whose model space was reordered points its block record at the table.
  doc::Drawing d = doc::new_drawing();
  const auto a = dxfw_test::add_to_model(d, doc::make_kind(doc::Line{}));
  dxfw_test::add_to_model(d, doc::make_kind(doc::Circle{{0, 0, 0}, 1}));
  ASSERT_TRUE(doc::move_entity_to_end(d.model_space, a));
  const auto tags = io::document_to_dxf_tags(d, 5, 5, false, false).tags;
  const auto model = dxfw_test::record(tags, "BLOCK_RECORD", dxfw_test::find_group(tags, 2, "BLOCK_RECORD"));
  EXPECT_TRUE(dxfw_test::has(model, "102={ACAD_XDICTIONARY")) << ::testing::PrintToString(model);
  EXPECT_FALSE(dxfw_test::record(tags, "SORTENTSTABLE").empty());
  EXPECT_NE(dxfw_test::find_group(tags, 1, "SORTENTSTABLE"), SIZE_MAX) << "its class";
  const auto plain = io::document_to_dxf_tags(doc::new_drawing(), 5, 5, false, false).tags;
  EXPECT_EQ(dxfw_test::find_group(plain, 0, "SORTENTSTABLE"), SIZE_MAX);
  EXPECT_EQ(dxfw_test::find_group(plain, 1, "SORTENTSTABLE"), SIZE_MAX);
}

TEST(DrawOrderRead, LargeSpaceRebuiltWithEveryEntityFound) {
  Dxf d;
  d.section("TABLES").add({T(0, "TABLE"), T(2, "BLOCK_RECORD")}).add(block_record("1F", "*Model_Space"));
  d.add({T(0, "ENDTAB")}).endsec();
  d.section("ENTITIES");
  std::vector<DxfTag> table{T(0, "SORTENTSTABLE"), T(5, "20"), T(100, "AcDbSortentsTable"), T(330, "1F")};
  for (int k = 0; k < 2500; ++k) {
    const std::string h = fmt::format("{:X}", 0x1000 + k);
    d.add(line(h, "0", k, 0, k, 1));
    table.push_back(T(331, h));
    table.push_back(T(5, fmt::format("{:X}", 0x9000 - k)));
  }
  d.endsec().section("OBJECTS").add(table).endsec().eof();
  const auto read = read_ok(d.text());
  const auto& store = read.drawing.model_space;
  ASSERT_EQ(store.size(), 2500u);
  EXPECT_EQ(store.begin()->handle.value, 0x1000u + 2499);
  for (int k = 0; k < 2500; k += 97) EXPECT_NE(doc::store_find(store, doc::Handle{0x1000u + k}), nullptr) << k;
}

}  // namespace dxf_draw_order_tests
