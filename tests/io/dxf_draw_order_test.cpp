// The draw order that SORTENTSTABLE objects give a space, read into the order of its store and
// kept by a save (the writer writes a space in store order).

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

#include "dxf_read_fixtures.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/document.hpp"
#include "io/dxf_read/draw_order.hpp"
#include "io/open.hpp"
#include "io/save.hpp"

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

// Eight lines and circles in model space, with a table that reverses them; a table for the
// layout of *Paper_Space0 and one whose owner is no block record.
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
  }
  // Put the sort tables before the OBJECTS section's end.
  out.tags.pop_back();  // ENDSEC of OBJECTS
  std::vector<DxfTag> table{T(0, "SORTENTSTABLE"), T(5, "E0"), T(100, "AcDbSortentsTable"), T(330, "1F")};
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
      for (const auto out : dxfw_test::kAllReleases) {
        const auto saved = io::save_dxf_bytes(opened->drawing, out, io::DxfFileFormat::Text);
        auto again = io::open_drawing(saved.bytes, "again.dxf");
        ASSERT_TRUE(again.has_value()) << where;
        EXPECT_EQ(model_handles(again->drawing), reversed) << where << " saved as " << ovik::dxf::dxf_version_ac_name(out);
      }
    }
  }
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
