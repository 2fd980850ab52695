// The CLASSES and TABLES sections record by record, and the binary form against the text form.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/document_writer.hpp"
#include "dravelin/src/io/dxf/writer/group_value_type.hpp"
#include "dravelin/src/io/dxf/writer/text_writer.hpp"

using namespace dravelin;

namespace section_writers_test {

using Group = std::pair<int, std::string>;
using Groups = std::vector<Group>;

std::string trim(std::string s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

Groups text_groups(const std::vector<std::uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  Groups out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = text.find("\r\n", at);
    const auto v = text.find("\r\n", c + 2);
    if (c == std::string::npos || v == std::string::npos) break;
    const int code = std::stoi(text.substr(at, c - at));
    std::string value = text.substr(c + 2, v - c - 2);
    const auto type = group_value_type(code);
    if (type && *type != GroupValueType::Text && *type != GroupValueType::Handle && *type != GroupValueType::Binary) {
      value = trim(value);
    }
    out.emplace_back(code, value);
    at = v + 2;
  }
  return out;
}

// The binary file read back into the text form of each value.
Groups binary_groups(const std::vector<std::uint8_t>& bytes) {
  Groups out;
  std::size_t at = 22;
  const auto read = [&](std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{bytes[at + i]} << (8 * i);
    at += n;
    return v;
  };
  while (at + 2 <= bytes.size()) {
    const int code = static_cast<std::int16_t>(read(2));
    const auto type = group_value_type(code).value_or(GroupValueType::Text);
    std::string value;
    switch (type) {
      case GroupValueType::Text:
      case GroupValueType::Handle: {
        const auto end = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), 0);
        value.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), end);
        at = static_cast<std::size_t>(end - bytes.begin()) + 1;
        break;
      }
      case GroupValueType::Flag: value = std::to_string(read(1)); break;
      case GroupValueType::Int8:
      case GroupValueType::Int16: value = std::to_string(static_cast<std::int16_t>(read(2))); break;
      case GroupValueType::Int32: value = std::to_string(static_cast<std::int32_t>(read(4))); break;
      case GroupValueType::Int64: value = std::to_string(static_cast<std::int64_t>(read(8))); break;
      case GroupValueType::Double: value = format_dxf_double(std::bit_cast<double>(read(8))); break;
      case GroupValueType::Binary: {
        const std::size_t n = read(1);
        static constexpr char kHex[] = "0123456789ABCDEF";
        for (std::size_t i = 0; i < n; ++i) {
          value += kHex[bytes[at + i] >> 4];
          value += kHex[bytes[at + i] & 15];
        }
        at += n;
        break;
      }
    }
    out.emplace_back(code, value);
  }
  return out;
}

Groups write(const CadDocument& doc, std::uint8_t version) {
  auto written = write_dxf_to_bytes({doc, version, false});
  EXPECT_TRUE(written) << (written ? "" : written.error().text());
  return written ? text_groups(written->bytes) : Groups{};
}

// Group 70 of a table's header.
Group table_count(const Groups& g, std::string_view table) {
  for (std::size_t i = 0; i + 1 < g.size(); ++i) {
    if (g[i] == Group{0, "TABLE"} && g[i + 1] == Group{2, std::string(table)}) {
      for (std::size_t k = i + 2; k < g.size() && g[k].first != 0; ++k) {
        if (g[k].first == 70) return g[k];
      }
    }
  }
  return {};
}

// The groups of one section, without its frame.
Groups section(const Groups& all, std::string_view name) {
  Groups out;
  bool inside = false;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!inside && all[i] == Group{0, "SECTION"} && i + 1 < all.size() && all[i + 1].second == name) {
      inside = true;
      ++i;
      continue;
    }
    if (inside && all[i] == Group{0, "ENDSEC"}) break;
    if (inside) out.push_back(all[i]);
  }
  return out;
}

// The groups of the first record of a table whose group 2 is `name` (or the table header when
// `name` is empty), from its group 0 up to the next group 0.
Groups record(const Groups& all, std::string_view type, std::string_view name) {
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] != Group{0, std::string(type)}) continue;
    std::size_t end = i + 1;
    while (end < all.size() && all[end].first != 0) ++end;
    const Groups rec(all.begin() + static_cast<std::ptrdiff_t>(i), all.begin() + static_cast<std::ptrdiff_t>(end));
    if (std::ranges::find(rec, Group{2, std::string(name)}) != rec.end()) return rec;
  }
  return {};
}

std::vector<int> codes_of(const Groups& groups) {
  std::vector<int> out;
  for (const auto& g : groups) out.push_back(g.first);
  return out;
}

bool has(const Groups& groups, const Group& g) { return std::ranges::find(groups, g) != groups.end(); }
bool has_code(const Groups& groups, int code) {
  return std::ranges::any_of(groups, [code](const Group& g) { return g.first == code; });
}

TEST(DxfClassesSection, GroupsPerRecordFollowTheRelease) {
  CadDocument doc;
  DxfClass wipeout = new_entity_class("MYWIDGET", "AcDbMyWidget");
  wipeout.proxy_flags = 0xFFFF;
  wipeout.instance_count = -2;
  doc.classes.add(wipeout);
  for (const auto& [version, codes] :
       {std::pair<std::uint8_t, std::vector<int>>{4, {0, 1, 2, 3, 90, 280, 281}}, {5, {0, 1, 2, 3, 90, 91, 280, 281}}}) {
    const Groups classes = section(write(doc, version), "CLASSES");
    const Groups rec = record(classes, "CLASS", "AcDbMyWidget");
    EXPECT_EQ(codes_of(rec), codes) << int(version);
    EXPECT_TRUE(has(rec, {90, "65535"}));
    EXPECT_TRUE(has(rec, {281, "1"}));
    if (version == 5) EXPECT_TRUE(has(rec, {91, "-2"}));
  }
  // The list's order is kept, not sorted.
  const Groups classes = section(write(doc, 9), "CLASSES");
  std::vector<std::string> names;
  for (std::size_t i = 0; i + 1 < classes.size(); ++i) {
    if (classes[i] == Group{0, "CLASS"}) names.push_back(classes[i + 1].second);
  }
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "ACDBDICTIONARYWDFLT");
  EXPECT_EQ(names.back(), "MYWIDGET");
}

TEST(DxfTablesSection, RecordStartsReactorsDictionariesAndCounts) {
  CadDocument doc;
  const Handle layer0 = doc.layers.get("0")->handle;
  const Handle root = doc.header.named_objects_dictionary_handle;
  doc.record_reactors[layer0] = {0, root, 0xFFFF0};  // the last names nothing the file holds
  doc.extension_dictionaries[doc.layers.handle] = root;
  const Groups g = write(doc, 9);
  const Groups layer = record(g, "LAYER", "0");
  ASSERT_FALSE(layer.empty());
  const std::string root_hex = hex_form(root).substr(2);
  EXPECT_EQ(Groups(layer.begin() + 1, layer.begin() + 6),
            (Groups{{5, hex_form(layer0).substr(2)}, {102, "{ACAD_REACTORS"}, {330, root_hex}, {102, "}"},
                    {330, hex_form(doc.layers.handle).substr(2)}}));
  // The table header carries its extension dictionary between 5 and 330.
  for (std::size_t i = 0; i + 1 < g.size(); ++i) {
    if (g[i] == Group{0, "TABLE"} && g[i + 1] == Group{2, "LAYER"}) {
      EXPECT_EQ(Groups(g.begin() + static_cast<std::ptrdiff_t>(i) + 2, g.begin() + static_cast<std::ptrdiff_t>(i) + 9),
                (Groups{{5, hex_form(doc.layers.handle).substr(2)}, {102, "{ACAD_XDICTIONARY"}, {360, root_hex},
                        {102, "}"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"}}));
    }
  }
  // A dimension style never has reactors.
  doc.record_reactors[doc.dim_styles.get("Standard")->handle] = {root};
  EXPECT_FALSE(has(record(write(doc, 9), "DIMSTYLE", "Standard"), {102, "{ACAD_REACTORS"}));
}

TEST(DxfTablesSection, TableCountsStopAt32767) {
  CadDocument doc;
  for (int i = 0; i < 33000; ++i) (void)doc.app_ids.add(AppIdRecord("App" + std::to_string(i)));
  EXPECT_EQ(table_count(write(doc, 9), "APPID"), (Group{70, "32767"}));
}

TEST(DxfTablesSection, ApplicationIdsAcadFirstCleanedAndCounted) {
  CadDocument doc;
  while (!doc.app_ids.empty()) (void)doc.app_ids.remove(doc.app_ids.records().front().name);
  for (const char* name : {"MyApp", "acad", "A<B>", "***", "ACAD1"}) (void)doc.app_ids.add(AppIdRecord(name));
  const Groups g = write(doc, 9);
  std::vector<std::string> names;
  const Group count = table_count(g, "APPID");
  for (std::size_t i = 0; i + 1 < g.size(); ++i) {
    if (g[i] == Group{0, "APPID"}) {
      for (std::size_t k = i + 1; k < g.size() && g[k].first != 0; ++k) {
        if (g[k].first == 2) names.push_back(g[k].second);
      }
    }
  }
  // "ACAD" is required and comes first; a name nothing is left of is not written, and the
  // table's count says how many are.
  EXPECT_EQ(names, (std::vector<std::string>{"acad", "MyApp", "AB", "ACAD1"}));
  EXPECT_EQ(count, (Group{70, std::to_string(names.size())}));
}

TEST(DxfTablesSection, RecordGroupsByRelease) {
  CadDocument doc;
  DimStyleRecord& d = *doc.dim_styles.get_mut("Standard");
  d.DIMBLK = "ArchTick";
  d.DIMTFILL = 2;
  d.DIMFXLON = true;
  d.DIMTXTDIRECTION = true;
  d.DIMPOST = "<>";
  d.DIMTXSTY_handle = 0;
  VPortRecord& v = *doc.vports.get_mut("*Active");
  v.ambient_color = CadColor::rgb(255, 128, 0);
  v.snap_rotation = std::numbers::pi / 2;
  const struct {
    std::uint8_t version;
    std::vector<int> dim_present;
    std::vector<int> dim_absent;
    std::vector<int> vport_present;
    std::vector<int> vport_absent;
  } cases[] = {
      {3, {5, 270, 287}, {3, 69, 289, 290, 295, 340, 371}, {78}, {281, 65, 146, 60, 421}},
      {5, {289, 371, 372}, {5, 69, 270, 287, 290, 295}, {281, 65, 146, 79}, {60, 292, 421}},
      {6, {69, 70, 290}, {295}, {60, 61, 292, 63, 421}, {}},
      {9, {69, 70, 290, 295}, {3, 340}, {60, 421}, {}},
  };
  for (const auto& c : cases) {
    const Groups g = write(doc, c.version);
    const Groups dim = record(g, "DIMSTYLE", "Standard");
    const Groups vport = record(g, "VPORT", "*Active");
    ASSERT_FALSE(dim.empty());
    for (const int code : c.dim_present) EXPECT_TRUE(has_code(dim, code)) << int(c.version) << " DIMSTYLE " << code;
    for (const int code : c.dim_absent) EXPECT_FALSE(has_code(dim, code)) << int(c.version) << " DIMSTYLE " << code;
    for (const int code : c.vport_present) EXPECT_TRUE(has_code(vport, code)) << int(c.version) << " VPORT " << code;
    for (const int code : c.vport_absent) EXPECT_FALSE(has_code(vport, code)) << int(c.version) << " VPORT " << code;
    EXPECT_TRUE(has(vport, {50, "90.0"}));
    // The dimension-style table marks its subclass from AC1015 on.
    EXPECT_EQ(has(g, {100, "AcDbDimStyleTable"}), c.version >= 4) << int(c.version);
  }
}

TEST(DxfTablesSection, LayersWithoutHandlesTakeTheReservedOnes) {
  CadDocument doc;
  (void)doc.layers.add(LayerRecord("A"));
  (void)doc.layers.add(LayerRecord("B"));
  const auto written = write_dxf_to_bytes({doc, 9, false});
  ASSERT_TRUE(written);
  const Groups g = text_groups(written->bytes);
  const Handle a = std::stoull(record(g, "LAYER", "A")[1].second, nullptr, 16);
  const Handle b = std::stoull(record(g, "LAYER", "B")[1].second, nullptr, 16);
  EXPECT_NE(a, 0u);
  EXPECT_EQ(b, a + 1);
  // The caller's records keep their 0.
  EXPECT_EQ(doc.layers.get("A")->handle, 0u);
}

TEST(DxfDocumentForms, BinaryCarriesTheGroupsOfText) {
  CadDocument doc;
  LayerRecord layer("Walls \xCE\xA9");
  layer.color = CadColor::rgb(10, 20, 30);
  layer.description = "line one\r\nline two";
  (void)doc.layers.add(layer);
  BlockRecord block("Door");
  block.preview = Bytes(300, 0xAB);
  (void)doc.block_records.add(block);
  doc.header.CELWEIGHT = 106;
  doc.header.TDCREATE = 2459580.123456789;
  for (const std::uint8_t version : {6, 7, 8, 9}) {
    const auto text = write_dxf_to_bytes({doc, version, false});
    const auto binary = write_dxf_to_bytes({doc, version, true});
    ASSERT_TRUE(text && binary);
    Groups from_text = text_groups(text->bytes);
    // Text DXF escapes carets, binary DXF does not; neither text here has one.
    EXPECT_EQ(binary_groups(binary->bytes), from_text) << int(version);
  }
}

}  // namespace section_writers_test
