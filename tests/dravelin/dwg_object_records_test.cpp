// The readers of the object and table records on small hand-made records, and the value rules
// that turn what they read into the codec's objects.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/object_constructors.hpp"
#include "dravelin/src/io/dwg/object_readers.hpp"
#include "dravelin/src/io/dwg/object_records.hpp"
#include "dravelin/src/io/dwg/table_records.hpp"
#include "dwg_bits.hpp"

using namespace dravelin;
using dwg_test::BitWriter;

namespace dwg_object_records_test {

using Bytes = std::vector<std::uint8_t>;

DwgMergedReader one_stream(const BitWriter& w, CadVersion v) {
  auto buf = std::make_shared<const std::vector<std::uint8_t>>(w.bytes());
  return DwgMergedReader(DwgBitReader(buf, dwg_version_class(v), v),
                         TextEncoding::standard(StandardEncoding::Windows1252), v);
}

// A record whose handles come from a stream of their own.
DwgMergedReader with_handle_stream(const BitWriter& main, const BitWriter& handles, CadVersion v) {
  DwgMergedReader r = one_stream(main, v);
  auto buf = std::make_shared<const std::vector<std::uint8_t>>(handles.bytes());
  r.handle = DwgBitReader(buf, dwg_version_class(v), v);
  return r;
}

std::string error_of(const DwgMergedReader& r) {
  const auto e = r.first_stream_error();
  return e ? e->text() : std::string();
}

BitWriter& handle(BitWriter& w, std::uint8_t h) { return h == 0 ? w.rc(0) : w.rc(0x01).rc(h); }

Bytes with_zeros(Bytes head, std::size_t n) {
  head.resize(head.size() + n, 0);
  return head;
}

// A text of the release, in the main stream: code-page bytes before AC1021, UTF-16 from it.
BitWriter& text(BitWriter& w, CadVersion v, const std::string& s) {
  if (v < CadVersion::AC1021) return w.tv(s);
  return w.tu(std::u16string(s.begin(), s.end()));
}

// A colour index as a CMC field of the release.
BitWriter& cmc(BitWriter& w, CadVersion v, std::uint8_t index) {
  if (v < CadVersion::AC1018) return w.bs(index);
  return w.bs(0).bl(index == 0 ? 0xC1000000u : 0xC3000000u | index).rc(0);
}

TEST(DwgObjectReaders, DictionaryByRelease) {
  struct Case {
    CadVersion version;
    bool write_byte, write_short;
    std::uint16_t cloning;
    bool hard_owner;
  };
  const std::vector<Case> cases = {
      {CadVersion::AC1012, false, false, 0, false},  // nothing between the count and the names
      {CadVersion::AC1014, true, false, 0, true},    // the hard-owner byte only
      {CadVersion::AC1015, true, true, 3, true},     // a bit short and the byte
      {CadVersion::AC1032, true, true, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(version_name(c.version));
    BitWriter w;
    w.bl(3);
    if (c.write_short) w.bs(3);
    if (c.write_byte) w.rc(1);
    text(w, c.version, "ACAD_GROUP\nrest");
    handle(w, 0x0D);
    text(w, c.version, "B");
    handle(w, 0x0E);
    text(w, c.version, "B");
    handle(w, 0x0F);
    auto r = one_stream(w, c.version);
    const DwgDictionaryData d = read_dwg_dictionary(r, dwg_version_class(c.version));
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(d.cloning_flag, c.cloning);
    EXPECT_EQ(d.hard_owner, c.hard_owner);
    using E = std::vector<std::pair<std::string, std::uint64_t>>;
    EXPECT_EQ(d.entries, (E{{"ACAD_GROUP", 0x0D}, {"B", 0x0E}, {"B", 0x0F}}));
  }
  {  // the dictionary with a default reads its short and byte at every release, the default last
    BitWriter w;
    w.bl(1).bs(1).rc(0).tv("\x01X");
    handle(w, 0x20);
    handle(w, 0x21);
    auto r = one_stream(w, CadVersion::AC1014);
    const auto d = read_dwg_dictionarywdflt(r);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(d.cloning_flag, 1);
    EXPECT_FALSE(d.hard_owner);
    ASSERT_EQ(d.entries.size(), 1u);
    EXPECT_EQ(d.entries[0].first, "");  // cut at its first control character
    EXPECT_EQ(d.default_entry_handle, 0x21u);
  }
}

TEST(DwgObjectReaders, CountsTheRecordCannotHold) {
  {  // 0xFFFFFFFF is -1: the message, no entries, and nothing read on from it as entries
    BitWriter w;
    w.bl(0xFFFFFFFF).bs(0).rc(0).tv("A");
    handle(w, 0x10);
    auto r = one_stream(w, CadVersion::AC1015);
    const auto d = read_dwg_dictionary(r, DwgVersionClass::AC15);
    EXPECT_TRUE(d.entries.empty());
    EXPECT_TRUE(error_of(r).starts_with("Parse error: Invalid DWG array count -1: ")) << error_of(r);
    EXPECT_TRUE(error_of(r).ends_with(" record bits remain")) << error_of(r);
  }
  {  // a count larger than the record ends the group's list at once
    BitWriter w;
    w.tv("g").bs(0).bs(1).bl(100000);
    handle(w, 0x10);
    auto r = one_stream(w, CadVersion::AC1018);
    EXPECT_TRUE(read_dwg_group(r).entity_handles.empty());
    EXPECT_TRUE(error_of(r).starts_with("Parse error: Invalid DWG array count 100000: "));
  }
  {  // a list cut short stops at the first error instead of filling up with empty entries
    BitWriter w;
    w.bl(4).bs(0).rc(0).tv("A");
    handle(w, 0x10);
    w.tv("B");  // and nothing after it
    auto r = one_stream(w, CadVersion::AC1015);
    const auto d = read_dwg_dictionary(r, DwgVersionClass::AC15);
    EXPECT_EQ(d.entries.size(), 1u);
    EXPECT_FALSE(error_of(r).empty());
  }
}

TEST(DwgObjectReaders, XRecordBlock) {
  struct Case {
    const char* what;
    Bytes block;
    bool utf16;
    std::size_t values;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"code-page text", {0x01, 0x00, 0x03, 0x00, 30, 'a', 'b', 'c'}, false, 1, true},
      {"UTF-16 text", {0x01, 0x00, 0x03, 0x00, 'a', 0, 'b', 0, 'c', 0}, true, 1, true},
      {"point of 1043", with_zeros({0x13, 0x04}, 24), false, 1, true},
      {"double of 1040", with_zeros({0x10, 0x04}, 8), false, 1, true},
      {"handle of 1005", with_zeros({0xED, 0x03}, 8), false, 1, true},
      {"point one byte short", with_zeros({0x0A, 0x00}, 23), false, 0, false},
      {"1071 reads four bytes", {0x2F, 0x04, 1, 0, 0, 0}, false, 1, true},
      {"binary 310", {0x36, 0x01, 2, 0xAA, 0xBB}, false, 1, true},
      {"binary 1004", {0xEC, 0x03, 1, 0xAA}, false, 1, true},
      {"1072 ends the parse", {0x46, 0x00, 5, 0, 0x30, 0x04, 0, 0}, false, 1, false},
      {"code 70 short of its value", {0x46, 0x00, 5}, false, 0, false},
      {"one byte left over", {0x46, 0x00, 5, 0, 9}, false, 1, false},
      {"empty block", {}, false, 0, true},
      {"text longer than the block", {0x01, 0x00, 0x09, 0x00, 30, 'a'}, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool complete = false;
    const auto values = parse_xrecord_block(c.block, c.utf16, complete);
    EXPECT_EQ(values.size(), c.values);
    EXPECT_EQ(complete, c.complete);
  }
  bool complete = false;
  const auto texts = parse_xrecord_block(Bytes{0x01, 0x00, 0x03, 0x00, 30, 'a', 'b', 'c'}, false, complete);
  EXPECT_EQ(std::get<std::string>(texts.at(0).value), "abc");
  const auto wide = parse_xrecord_block(Bytes{0x01, 0x00, 0x02, 0x00, 0xE9, 0x00, 0x00, 0xD8}, true, complete);
  EXPECT_EQ(std::get<std::string>(wide.at(0).value), "\u00e9\ufffd");  // a lone surrogate
  const auto real = parse_xrecord_block(Bytes{0x10, 0x04, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, false, complete);
  EXPECT_EQ(std::get<double>(real.at(0).value), 1.0);
  const auto negative = parse_xrecord_block(Bytes{0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}, false, complete);
  EXPECT_EQ(negative.at(0).group_code, -1);
  EXPECT_EQ(std::get<std::uint64_t>(negative.at(0).value), 1u);
}

TEST(DwgObjectReaders, XRecordPointersTakeTheObjectIds) {
  // Two 330 values and one object id: the first takes the id, the second keeps the block's.
  BitWriter w;
  const Bytes block = {0x4A, 0x01, 1, 0, 0, 0, 0, 0, 0, 0, 0x4A, 0x01, 2, 0, 0, 0, 0, 0, 0, 0};
  w.bl(static_cast<std::uint32_t>(block.size()));
  for (std::uint8_t b : block) w.rc(b);
  w.bs(7);
  BitWriter h;
  h.rc(0x51).rc(0x99).rc(0x00);  // a hard pointer, then the 0 that ends the list
  auto r = with_handle_stream(w, h, CadVersion::AC1018);
  DwgXRecordData x = read_dwg_xrecord(r);
  EXPECT_EQ(error_of(r), "");
  EXPECT_TRUE(x.values_complete);
  ASSERT_EQ(x.object_ids.size(), 1u);
  EXPECT_EQ(x.object_ids[0].first, 0x99u);
  EXPECT_EQ(x.object_ids[0].second, DwgReferenceKind::hard_pointer);
  EXPECT_EQ(std::get<std::uint64_t>(x.values.at(0).value), 0x99u);
  EXPECT_EQ(std::get<std::uint64_t>(x.values.at(1).value), 2u);
  EXPECT_EQ(x.cloning_flag, 7);
  const XRecord converted = convert_xrecord(std::move(x));
  EXPECT_EQ(converted.cloning_flag, 0);  // 7 is not a cloning flag
  EXPECT_EQ(converted.entries.at(0).value, XRecordValue(Handle{0x99}));

  // Before AC1015 there is no cloning flag; a byte count past the record is refused.
  BitWriter old;
  old.bl(1000).rc(1);
  auto r2 = one_stream(old, CadVersion::AC1014);
  const DwgXRecordData y = read_dwg_xrecord(r2);
  EXPECT_TRUE(y.data_bytes.empty());
  EXPECT_EQ(y.cloning_flag, 0);
  EXPECT_TRUE(error_of(r2).starts_with("Parse error: Invalid DWG count 1000: needs 8 main bits per item"));
}

TEST(DwgObjectReaders, GroupScaleAndDrawOrder) {
  {
    BitWriter w;
    w.tv("doors").bs(2).bits(3, 2).bl(2);  // unnamed 2, selectable 256
    handle(w, 0x30);
    handle(w, 0x31);
    auto r = one_stream(w, CadVersion::AC1018);
    const DwgGroupData g = read_dwg_group(r);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(g.description, "doors");
    EXPECT_EQ(g.unnamed_flag, 2);
    EXPECT_TRUE(g.selectable);
    EXPECT_EQ(g.entity_handles, (std::vector<std::uint64_t>{0x30, 0x31}));
  }
  {  // paper units by the short code 1, no raw bytes; 1:1 but stored as no unit scale
    BitWriter w;
    w.bs(0).tv("1:1").bits(1, 2).bd(1.0).bit(false);
    auto r = one_stream(w, CadVersion::AC1018);
    const DwgScaleData s = read_dwg_scale(r);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(s.paper_units, 1.0);
    EXPECT_FALSE(s.is_unit_scale);
  }
  {  // the sort handles lie in the main stream, the owner and entities in the handle stream;
     // an entity listed twice keeps its first place and the later sort handle
    BitWriter w;
    w.bl(3);
    handle(w, 0xA1);
    handle(w, 0xA2);
    handle(w, 0xA3);
    BitWriter h;
    handle(h, 0x1F);
    handle(h, 0x50);
    handle(h, 0x51);
    handle(h, 0x50);
    auto r = with_handle_stream(w, h, CadVersion::AC1018);
    const DwgSortEntsTableData t = read_dwg_sortentstable(r);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(t.block_owner_handle, 0x1Fu);
    const SortEntsTable table = convert_sort_ents_table(t);
    EXPECT_EQ(table.block_handle, 0x1Fu);
    EXPECT_EQ(table.entries(), (std::vector<SortEntsEntry>{{0x50, 0xA3}, {0x51, 0xA2}}));
  }
}

TEST(DwgObjectReaders, BookColours) {
  struct Case {
    CadVersion version;
    std::uint16_t index;
    std::uint32_t word;
    CadColor expected;
  };
  const std::vector<Case> cases = {
      {CadVersion::AC1018, 0, 0xC2FF8000, CadColor::rgb(255, 128, 0)},
      {CadVersion::AC1018, 0, 0xC3000005, CadColor::index(5)},
      {CadVersion::AC1018, 0, 0xC3000000, CadColor::by_block()},
      {CadVersion::AC1018, 0, 0xC0000000, CadColor::by_layer()},
      {CadVersion::AC1018, 0, 0xC1000000, CadColor::by_block()},
      {CadVersion::AC1018, 0, 0xC8000000, CadColor::by_entity()},
      {CadVersion::AC1015, 0xFFFE, 0, CadColor::index(2)},
      {CadVersion::AC1015, 0x8000, 0, CadColor::index(255)},
      {CadVersion::AC1015, 300, 0, CadColor::index(7)},
      {CadVersion::AC1015, 0, 0, CadColor::by_block()},
      {CadVersion::AC1015, 256, 0, CadColor::by_layer()},
      {CadVersion::AC1015, 257, 0, CadColor::by_entity()},
  };
  for (const Case& c : cases) {
    BitWriter w;
    w.bs(c.index);
    if (c.version >= CadVersion::AC1018) w.bl(c.word).rc(0);
    auto r = one_stream(w, c.version);
    EXPECT_EQ(read_dwg_dbcolor(r).color, c.expected) << std::hex << c.index << " " << c.word;
    EXPECT_EQ(error_of(r), "");
  }
  for (std::uint8_t flags : {3, 2}) {
    BitWriter w;
    w.bs(7).bl(0xC3000007).rc(flags);
    if (flags & 1) w.tv("RED 1");
    w.tv("BOOK");
    auto r = one_stream(w, CadVersion::AC1018);
    const auto c = read_dwg_dbcolor(r);
    EXPECT_EQ(c.color_name, flags & 1 ? "RED 1" : "");
    EXPECT_EQ(c.book_name, "BOOK");
    EXPECT_EQ(error_of(r), "");
  }
}

// The page set-up part of a record, with the plot view name of AC1012 to AC1015.
void write_plot_settings(BitWriter& w, CadVersion v, std::int16_t plot_type, std::array<double, 4> window) {
  text(text(w, v, "setup"), v, "printer").bs(0x0280);
  for (double d : {1.0, 2.0, 3.0, 4.0, 210.0, 297.0}) w.bd(d);
  text(w, v, "A4").bd(0).bd(0).bs(1).bs(0).bs(static_cast<std::uint16_t>(plot_type));
  for (double d : window) w.bd(d);
  if (v <= CadVersion::AC1015) text(w, v, "view");
  text(w.bd(1).bd(2), v, "style.ctb").bs(7).bd(0.5).bd(0).bd(0);
  if (v >= CadVersion::AC1018) w.bs(0).bs(2).bs(300);
}

TEST(DwgObjectReaders, PlotSettingsAndLayoutByRelease) {
  struct Case {
    CadVersion version;
    std::size_t handles;  // after the extents
  };
  for (const Case c : {Case{CadVersion::AC1015, 4}, Case{CadVersion::AC1018, 7}, Case{CadVersion::AC1021, 8}}) {
    SCOPED_TRACE(version_name(c.version));
    BitWriter w;
    write_plot_settings(w, c.version, 9, {10, 20, 0, 5});
    if (c.version >= CadVersion::AC1018) handle(w, 0x60);                 // plot view
    if (c.version >= CadVersion::AC1021) handle(w, 0x61);                 // visual style
    text(w, c.version, "Layout1").bs(1).bs(0);
    w.bits(2, 2).bits(2, 2).bits(2, 2);  // UCS origin
    w.rd(0).rd(0).rd(420).rd(297);       // limits as raw doubles
    for (int i = 0; i < 3; ++i) w.bits(2, 2).bits(2, 2).bits(2, 2);
    w.bd(0).bs(0);
    w.bits(2, 2).bits(2, 2).bits(2, 2);
    w.bd(420).bd(297).bits(2, 2);
    if (c.version >= CadVersion::AC1018) w.bl(2);
    for (std::uint8_t h : {0x70, 0x71, 0x72, 0x73}) handle(w, h);
    if (c.version >= CadVersion::AC1018) {
      handle(w, 0x80);
      handle(w, 0x81);
    }
    w.rc(0xEE);  // a marker after the record's last field
    auto r = one_stream(w, c.version);
    const DwgLayoutData l = read_dwg_layout(r, dwg_version_class(c.version));
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.read_byte(), 0xEE);
    EXPECT_EQ(l.name, "Layout1");
    EXPECT_EQ(l.plot_settings.plot_view_name, c.version <= CadVersion::AC1015 ? "view" : "");
    EXPECT_EQ(l.plot_settings.plot_view_handle, c.version >= CadVersion::AC1018 ? 0x60u : 0u);
    EXPECT_EQ(l.plot_settings.visual_style_handle, c.version >= CadVersion::AC1021 ? 0x61u : 0u);
    EXPECT_EQ(l.limits_max.x, 420.0);
    EXPECT_EQ(l.extents_max.y, 297.0);
    EXPECT_EQ(l.paper_space_block_handle, 0x70u);
    EXPECT_EQ(l.named_ucs_handle, 0x73u);
    EXPECT_EQ(l.viewport_handles.size(), c.version >= CadVersion::AC1018 ? 2u : 0u);
    // The layout keeps the page set-up values as read; a PLOTSETTINGS object puts them in range.
    const DwgHandleNames names;
    const PlotSettingsValues as_read = convert_plot_settings(l.plot_settings, names, false);
    const PlotSettingsValues ranged = convert_plot_settings(l.plot_settings, names, true);
    EXPECT_EQ(as_read.plot_type, 9);
    EXPECT_EQ(ranged.plot_type, 4);
    EXPECT_EQ(as_read.window_min, (Vector2{10, 20}));
    EXPECT_EQ(ranged.window_min, (Vector2{0, 5}));
    EXPECT_EQ(ranged.window_max, (Vector2{10, 20}));
    EXPECT_EQ(ranged.standard_scale_type, 1);  // 7 is no standard scale number here
    EXPECT_EQ(ranged.paper_units, 1);
    EXPECT_EQ(ranged.printer_name, "printer");
  }
}

TEST(DwgObjectReaders, PlotSettingsValueRules) {
  struct Case {
    std::int16_t plot_type, resolution, scale_type, units, rotation;
    std::int16_t want_type, want_resolution, want_scale, want_units, want_rotation;
  };
  const std::vector<Case> cases = {
      {5, 5, 0, 2, 3, 5, 5, 0, 2, 3},
      {6, 6, 12, 3, 4, 4, 2, 1, 0, 0},
      {-1, -1, 20, -1, -1, 4, 2, 20, 0, 0},
      {0, 0, 31, 0, 0, 0, 0, 31, 0, 0},
      {0, 0, 32, 0, 0, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    DwgPlotSettingsData d;
    d.plot_type = c.plot_type;
    d.shade_plot_resolution = c.resolution;
    d.scale_type = c.scale_type;
    d.plot_paper_units = c.units;
    d.plot_rotation = c.rotation;
    const auto p = convert_plot_settings(d, DwgHandleNames{}, true);
    EXPECT_EQ(std::tuple(p.plot_type, p.shade_plot_resolution_level, p.standard_scale_type, p.paper_units, p.rotation),
              std::tuple(c.want_type, c.want_resolution, c.want_scale, c.want_units, c.want_rotation))
        << c.plot_type << " " << c.scale_type;
  }
  // A NaN corner takes the other corner's value; an empty plot view name the view's by handle.
  DwgPlotSettingsData d;
  d.window_min = {10, 0};
  d.window_max = {std::nan(""), 10};
  d.plot_view_handle = 0x44;
  DwgHandleNames names;
  names.views[0x44] = "North";
  const auto p = convert_plot_settings(d, names, true);
  EXPECT_EQ(p.window_min, (Vector2{10, 0}));
  EXPECT_EQ(p.window_max, (Vector2{10, 10}));
  EXPECT_EQ(p.plot_view_name, "North");
  d.plot_view_handle = 0;
  EXPECT_EQ(convert_plot_settings(d, names, true).plot_view_name, "");
}

TEST(DwgObjectReaders, MLineStyleElementsAndFlags) {
  for (CadVersion v : {CadVersion::AC1027, CadVersion::AC1032}) {
    SCOPED_TRACE(version_name(v));
    BitWriter w;
    text(text(w, v, "TWO"), v, "d").bs(0x0411 | 0x0008);
    w.bs(0).bl(0xC0000000).rc(0);  // fill by layer
    w.bd(1.5707963267948966).bd(1.5707963267948966).rc(3);
    BitWriter h;
    for (int i = 0; i < 3; ++i) {
      w.bd(0.5 * i).bs(0).bl(0xC3000001).rc(0);
      if (v >= CadVersion::AC1032) handle(h, static_cast<std::uint8_t>(0x14 + i));
      else w.bs(std::array<std::uint16_t, 3>{32767, 1, 2}[static_cast<std::size_t>(i)]);
    }
    auto r = with_handle_stream(w, h, v);
    const DwgMLineStyleData d = read_dwg_mlinestyle(r, dwg_version_class(v), v);
    EXPECT_EQ(error_of(r), "");
    ASSERT_EQ(d.elements.size(), 3u);
    DwgHandleNames names;
    names.line_types = {{0x14, "ByBlock"}, {0x15, "DASHED"}};
    names.line_types_in_order = {"ByBlock", "DASHED"};
    const MLineStyle m = convert_mline_style(d, v, names);
    EXPECT_EQ(m.flags, 0x0411);  // fill on, start square cap, end round cap
    std::vector<std::string> line_types;
    for (const auto& e : m.elements) line_types.push_back(e.line_type);
    // Before AC1032: 32767 is by layer and an index past the table "BYLAYER"; from it a handle
    // without a line type is "BYLAYER".
    EXPECT_EQ(line_types, v >= CadVersion::AC1032 ? (std::vector<std::string>{"ByBlock", "DASHED", "BYLAYER"})
                                                  : (std::vector<std::string>{"ByLayer", "DASHED", "BYLAYER"}));
    EXPECT_EQ(m.elements[2].color, CadColor::index(1));
  }
  EXPECT_EQ(new_mline_style("x").start_angle, 1.5707963267948966);
}

TEST(DwgObjectReaders, MLineVerticesAndLines) {
  BitWriter w;
  w.bd(1.0).rc(0).bits(2, 2).bits(2, 2).bits(2, 2).bits(2, 2).bits(2, 2).bits(1, 2);
  w.bs(1).rc(2).bs(1);  // open/closed, two lines, one vertex
  for (int i = 0; i < 9; ++i) w.bits(2, 2);
  w.bs(2).bd(0.25).bd(0.5).bs(0);  // line 1: two segment parameters, no fill
  w.bs(1).bd(1.0).bs(1).bd(2.0);   // line 2: one and one
  handle(w, 0x1A);
  auto r = one_stream(w, CadVersion::AC1018);
  const DwgMLineData m = read_dwg_mline(r);
  EXPECT_EQ(error_of(r), "");
  ASSERT_EQ(m.vertices.size(), 1u);
  ASSERT_EQ(m.vertices[0].lines.size(), 2u);
  EXPECT_EQ(m.vertices[0].lines[0].segment_parameters, (std::vector<double>{0.25, 0.5}));
  EXPECT_TRUE(m.vertices[0].lines[0].fill_parameters.empty());
  EXPECT_EQ(m.vertices[0].lines[1].fill_parameters, (std::vector<double>{2.0}));
  EXPECT_EQ(m.style_handle, 0x1Au);
  EXPECT_EQ(m.normal.z, 1.0);
}

TEST(DwgObjectReaders, MLeaderStyleByRelease) {
  for (CadVersion v : {CadVersion::AC1018, CadVersion::AC1024, CadVersion::AC1032}) {
    SCOPED_TRACE(version_name(v));
    BitWriter w;
    if (v >= CadVersion::AC1024) w.bs(2);
    w.bs(7).bs(1).bs(0).bl(2).bd(0).bd(0);
    w.bs(5).bs(0).bl(0xC1000000).rc(0);
    BitWriter h;
    handle(h, 0);  // line type
    text(w.bl(static_cast<std::uint32_t>(-2)).bit(true).bd(2.0).bit(true).bd(8.0), v, "desc");
    handle(h, 0x33);  // arrow head
    text(w.bd(4.0), v, "");
    handle(h, 0x34);  // text style
    w.bs(12).bs(1).bs(1).bs(0).bs(0).bl(0xC1000000).rc(0).bd(4.0).bit(false).bit(false).bd(4.0);
    handle(h, 0);  // block
    w.bs(0).bl(0xC1000000).rc(0).bits(1, 2).bits(1, 2).bits(1, 2).bit(true).bd(0).bit(true).bs(0);
    w.bd(1.0).bit(false).bit(true).bd(3.75);
    if (v >= CadVersion::AC1024) w.bs(3).bs(9).bs(9);
    if (v >= CadVersion::AC1027) w.bit(true);
    w.rc(0xEE);
    auto r = with_handle_stream(w, h, v);
    const DwgMLeaderStyleData d = read_dwg_mleaderstyle(r, dwg_version_class(v), v);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.read_byte(), 0xEE);
    EXPECT_EQ(d.block_content_scale, (DwgPoint3{1.0, 1.0, 1.0}));
    EXPECT_EQ(d.text_top_attachment, v >= CadVersion::AC1024 ? 9 : 0);
    EXPECT_EQ(d.extend_leader_to_text, v >= CadVersion::AC1027);
    const MultiLeaderStyle s = convert_mleader_style(d);
    EXPECT_EQ(s.content_type, 2);       // 7 is out of range
    EXPECT_EQ(s.leader_type, 1);        // 5 is out of range
    EXPECT_EQ(s.leader_line_weight, LineWeight::by_block());
    EXPECT_EQ(s.text_left_attachment, 1);  // 12 is out of range
    EXPECT_EQ(s.text_attachment_direction, 0);
    EXPECT_FALSE(s.leader_line_type_handle.has_value());
    EXPECT_EQ(s.arrowhead_handle, Handle{0x33});
    EXPECT_EQ(s.text_style_handle, 0x34u);
    EXPECT_EQ(s.description, "desc");
    EXPECT_TRUE(s.annotative);
  }
}

TEST(DwgObjectConstructors, StartingValues) {
  struct ScaleCase {
    double paper, drawing;
    bool unit;
  };
  for (const ScaleCase& c : {ScaleCase{1, 1, true}, ScaleCase{1, 1 + 1e-11, true}, ScaleCase{1, 1.001, false}})
    EXPECT_EQ(new_scale("s", c.paper, c.drawing).unit_scale, c.unit) << c.drawing;
  const Layout l = new_layout("L");
  EXPECT_EQ(l.name, "L");
  EXPECT_EQ(l.extents_max, (Vector3{12, 9, 0}));
  EXPECT_EQ(l.limits_max, (Vector2{0, 0}));
  EXPECT_EQ(l.ucs_y_axis, (Vector3{0, 1, 0}));
  const DictionaryVariable v = new_dictionary_var("", "2");
  EXPECT_EQ(v.value, "2");
  EXPECT_EQ(v.schema_number, 0);
  EXPECT_EQ(new_image_definition("a.png").file_name, "a.png");
  EXPECT_EQ(new_image_definition("a.png").width_pixels, 0u);
  const PlotSettings p = new_plot_settings("P");
  EXPECT_EQ(std::tuple(p.values.plot_type, p.values.shade_plot_resolution_level, p.values.shade_plot_dpi),
            std::tuple(4, 2, 300));
  const HatchPattern h = new_hatch_pattern("ANSI31");
  EXPECT_EQ(h.name, "ANSI31");
  EXPECT_TRUE(h.lines.empty());
  // A dictionary ends at its first unnamed entry.
  DwgDictionaryData d;
  d.entries = {{"A", 1}, {"B", 2}, {"", 3}, {"D", 4}};
  EXPECT_EQ(convert_dictionary(d).entries.size(), 2u);
}

TEST(DwgTableRecordReaders, LineTypeDashTexts) {
  {  // before AC1021: 256 area bytes even without a text dash; offsets past the area read from 255
    BitWriter w;
    w.tv("DOTS").bit(false).bs(0).bit(false).tv("d").bd(1.0).rc('A').rc(3);
    const std::uint16_t codes[] = {2, 300, 7};
    const std::uint16_t flags[] = {2, 2, 4};
    for (int i = 0; i < 3; ++i) w.bd(0.5).bs(codes[i]).rd(0).rd(0).bd(1).bd(0).bs(flags[i]);
    std::array<std::uint8_t, 256> area{};
    area[2] = 'H', area[3] = 'I', area[255] = 'Z';
    for (std::uint8_t b : area) w.rc(b);
    for (std::uint8_t h : {0x00, 0x40, 0x41, 0x42}) handle(w, h);
    w.rc(0xEE);
    auto r = one_stream(w, CadVersion::AC1018);
    const DecodedLtype l = read_dwg_ltype_record(r, DwgVersionClass::AC18);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.read_byte(), 0xEE);
    ASSERT_EQ(l.dashes.size(), 3u);
    EXPECT_EQ(l.dashes[0].text, "HI");
    EXPECT_EQ(l.dashes[1].text, "Z");
    EXPECT_EQ(l.dashes[2].text, "");  // a shape, not a text
    EXPECT_EQ(l.dash_style_handles, (std::vector<std::uint64_t>{0x40, 0x41, 0x42}));
    EXPECT_EQ(l.pattern_length, 1.0);
    EXPECT_EQ(l.alignment, 'A');
  }
  for (bool text : {true, false}) {  // from AC1021: 512 area bytes only with a text dash
    BitWriter w;
    BitWriter s;
    s.tu(u"T");
    w.bs(0);  // xref flags
    w.bd(1.0).rc('A').rc(1);
    w.bd(0.5).bs(4).rd(0).rd(0).bd(1).bd(0).bs(text ? 2 : 0);
    if (text) {
      std::array<std::uint8_t, 512> area{};
      area[4] = 'A', area[6] = 'B';
      for (std::uint8_t b : area) w.rc(b);
    }
    handle(w, 0);
    handle(w, 0x40);
    w.rc(0xEE);
    auto r = one_stream(w, CadVersion::AC1021);
    // Name and description come from the record's text stream.
    auto tbuf = std::make_shared<const std::vector<std::uint8_t>>(BitWriter().tu(u"T").tu(u"desc").bytes());
    r.text = DwgBitReader(tbuf, DwgVersionClass::AC21, CadVersion::AC1021);
    const DecodedLtype l = read_dwg_ltype_record(r, DwgVersionClass::AC21);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.read_byte(), 0xEE) << text;
    EXPECT_EQ(l.name, "T");
    EXPECT_EQ(l.dashes.at(0).text, text ? "AB" : "");
  }
}

TEST(DwgTableRecordReaders, ViewAndViewportHandlesByRelease) {
  struct Case {
    CadVersion version;
    bool ucs;
    std::size_t handles;
  };
  for (const Case c : {Case{CadVersion::AC1014, false, 1}, Case{CadVersion::AC1018, false, 1},
                       Case{CadVersion::AC1018, true, 3}, Case{CadVersion::AC1021, false, 5}}) {
    SCOPED_TRACE(std::string(version_name(c.version)) + (c.ucs ? " with UCS" : ""));
    const DwgVersionClass vc = dwg_version_class(c.version);
    BitWriter w;
    text(w, c.version, "V");
    if (vc >= DwgVersionClass::AC21) w.bs(0);
    else w.bit(false).bs(0).bit(false);
    w.bd(10).bd(20).rd(1).rd(2);
    for (int i = 0; i < 6; ++i) w.bits(2, 2);
    w.bd(0).bd(50).bd(0).bd(0).bit(true).bit(false).bit(false).bit(true);
    if (vc >= DwgVersionClass::AC15) w.rc(3);
    if (vc >= DwgVersionClass::AC21) w.bit(false).rc(2).bd(0.5).bd(0.25).bs(0).bl(0xC3000005).rc(0);
    w.bit(false);
    if (vc >= DwgVersionClass::AC15) w.bit(c.ucs);
    if (c.ucs) {
      for (int i = 0; i < 9; ++i) w.bits(2, 2);
      w.bd(0).bs(1);
    }
    if (vc >= DwgVersionClass::AC21) w.bit(true);
    for (std::size_t i = 0; i < c.handles; ++i) handle(w, static_cast<std::uint8_t>(0x50 + i));
    w.rc(0xEE);
    auto r = one_stream(w, c.version);
    const DecodedView v = read_dwg_view_record(r, vc);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.read_byte(), 0xEE);
    EXPECT_EQ(v.camera.view_mode, 1 | 16);
    EXPECT_EQ(v.camera.render_mode.has_value(), vc >= DwgVersionClass::AC15);
    EXPECT_EQ(v.camera.ambient_color, vc >= DwgVersionClass::AC21 ? CadColor::index(5) : CadColor::index(250));
    EXPECT_EQ(v.camera.default_lighting_type, vc >= DwgVersionClass::AC21 ? 2 : 1);
    EXPECT_EQ(v.xref_block, 0x50u);
    if (c.ucs) {
      EXPECT_EQ(v.base_ucs, 0x51u);
      EXPECT_EQ(v.named_ucs, 0x52u);
    }
    if (vc >= DwgVersionClass::AC21) {
      EXPECT_EQ(v.live_section, 0x54u);
    }
  }
  for (CadVersion version : {CadVersion::AC1014, CadVersion::AC1015, CadVersion::AC1021}) {
    SCOPED_TRACE(version_name(version));
    const DwgVersionClass vc = dwg_version_class(version);
    BitWriter w;
    text(w, version, "*ACTIVE");
    if (vc >= DwgVersionClass::AC21) w.bs(0);
    else w.bit(false).bs(0).bit(false);
    w.bd(4).bd(2).rd(0).rd(0);
    for (int i = 0; i < 6; ++i) w.bits(2, 2);
    w.bd(0).bd(50).bd(0).bd(0).bit(false).bit(false).bit(false).bit(false);
    if (vc >= DwgVersionClass::AC15) w.rc(0);
    if (vc >= DwgVersionClass::AC21) w.bit(true).rc(1).bd(0).bd(0).bs(0).bl(0xC30000FA).rc(0);
    w.rd(0).rd(0).rd(1).rd(1).bit(false).bs(100).bit(true).bit(true).bit(true).bit(false).rd(0.5).rd(0.5);
    w.bit(false).bit(false).bs(0).bd(0).rd(0).rd(0).rd(0.5).rd(0.5);
    if (vc >= DwgVersionClass::AC15) {
      w.bit(false).bit(true);
      for (int i = 0; i < 9; ++i) w.bits(2, 2);
      w.bd(0).bs(0);
    }
    if (vc >= DwgVersionClass::AC21) w.bs(3).bs(10);
    const std::size_t handles = vc >= DwgVersionClass::AC21 ? 6 : vc >= DwgVersionClass::AC15 ? 3 : 1;
    for (std::size_t i = 0; i < handles; ++i) handle(w, static_cast<std::uint8_t>(0x50 + i));
    w.rc(0xEE);
    auto r = one_stream(w, version);
    const DecodedVPort v = read_dwg_vport_record(r, vc);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.read_byte(), 0xEE);
    EXPECT_EQ(v.aspect_ratio, 2.0);  // as stored
    EXPECT_EQ(v.circle_zoom, 100);
    EXPECT_EQ(v.ucs_icon, 1 | 2);
    const bool r21 = vc >= DwgVersionClass::AC21;
    EXPECT_EQ(v.grid_flags, r21 ? 3 : 2);
    EXPECT_EQ(v.grid_major, r21 ? 10 : 5);
    if (vc >= DwgVersionClass::AC15) {
      // Named UCS first, then base UCS, after the AC1021 background, visual style and sun.
      EXPECT_EQ(v.named_ucs, r21 ? 0x54u : 0x51u);
      EXPECT_EQ(v.base_ucs, r21 ? 0x55u : 0x52u);
    }
  }
}

TEST(DwgTableRecordReaders, DimensionStyleLayouts) {
  {  // AC1014: bytes for the small values, block names as texts, no block handles
    BitWriter w;
    w.tv("ISO").bit(false).bs(0).bit(false);
    for (int i = 0; i < 11; ++i) w.bit(i == 2);  // DIMTIH only
    w.rc(3).rc(8).bit(false).bit(false).rc(1).rc(0).rc(2).bit(false).rc(0).rc(0).rc(0).rc(1);
    for (int i = 0; i < 6; ++i) w.bs(2);
    for (int i = 0; i < 17; ++i) w.bd(0.25);
    w.tv("<>").tv("").tv("DOT").tv("").tv("");
    w.bs(0).bs(256).bs(1);
    w.bit(false);
    handle(w, 0);
    handle(w, 0x11);
    w.rc(0xEE);
    auto r = one_stream(w, CadVersion::AC1014);
    const DecodedDimStyle d = read_dwg_dimstyle_record(r, DwgVersionClass::AC12);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.read_byte(), 0xEE);
    EXPECT_TRUE(d.DIMTIH);
    EXPECT_FALSE(d.DIMTOH);
    EXPECT_EQ(std::tuple(d.DIMALTD, d.DIMZIN, d.DIMTAD, d.DIMFIT), std::tuple(3, 8, 1, 2));
    EXPECT_EQ(d.DIMBLK, "DOT");
    EXPECT_FALSE(d.DIMBLK_handle.has_value());
    EXPECT_EQ(d.DIMCLRE, CadColor::by_layer());
    EXPECT_EQ(d.DIMTXSTY, 0x11u);
    EXPECT_EQ(std::tuple(d.DIMAZIN, d.DIMLUNIT, d.DIMDSEP, d.DIMATFIT, d.DIMLWD), std::tuple(0, 2, 46, 3, 0));
    EXPECT_EQ(d.DIMTFILLCLR, CadColor::by_block());
  }
  for (CadVersion version : {CadVersion::AC1015, CadVersion::AC1021, CadVersion::AC1024}) {
    SCOPED_TRACE(version_name(version));
    const DwgVersionClass vc = dwg_version_class(version);
    const bool r21 = vc >= DwgVersionClass::AC21, r24 = vc >= DwgVersionClass::AC24;
    BitWriter w;
    text(w, version, "ISO");
    if (r21) w.bs(0);
    else w.bit(false).bs(0).bit(false);
    text(text(w, version, ""), version, "");
    for (int i = 0; i < 9; ++i) w.bd(1.5);
    if (r21) cmc(w.bd(1.25).bd(0.75).bs(1), version, 5);  // DIMFXL, DIMJOGANG, DIMTFILL, DIMTFILLCLR
    for (int i = 0; i < 6; ++i) w.bit(false);
    w.bs(1).bs(8).bs(0);
    if (r21) w.bs(2);  // DIMARCSYM
    for (int i = 0; i < 9; ++i) w.bd(2.5);
    w.bit(false).bs(3).bit(false).bit(true).bit(false).bit(false);
    cmc(w, version, 0);
    cmc(w, version, 1);
    cmc(w, version, 2);
    for (int i = 0; i < 11; ++i) w.bs(static_cast<std::uint16_t>(i == 8 ? 44 : 2));  // DIMDSEP ","
    w.bit(false).bit(false).bs(0).bs(0).bs(0).bs(0).bit(false).bs(3);
    if (r21) w.bit(true);  // DIMFXLON
    if (r24) text(text(w.bit(true).bd(100), version, "m").bd(10), version, "cm");
    w.bs(static_cast<std::uint16_t>(-2)).bs(25);
    w.bit(false);
    const std::size_t handles = r21 ? 9 : 6;
    for (std::size_t i = 0; i < handles; ++i) handle(w, static_cast<std::uint8_t>(0x60 + i));
    w.rc(0xEE);
    auto r = one_stream(w, version);
    const DecodedDimStyle d = read_dwg_dimstyle_record(r, vc);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.read_byte(), 0xEE);
    EXPECT_EQ(d.DIMDSEP, 44);
    EXPECT_EQ(d.DIMALTD, 3);
    EXPECT_TRUE(d.DIMSAH);
    EXPECT_EQ(d.DIMCLRT, CadColor::index(2));
    EXPECT_EQ(d.DIMLWD, -2);
    EXPECT_EQ(d.DIMLWE, 25);
    EXPECT_EQ(std::tuple(d.DIMUNIT, d.DIMFIT), std::tuple(2, 0));
    EXPECT_EQ(d.DIMBLK_handle, std::optional<std::uint64_t>(0x63));
    EXPECT_EQ(d.DIMFXL, r21 ? 1.25 : 0.0);
    EXPECT_EQ(d.DIMTFILLCLR, r21 ? CadColor::index(5) : CadColor::by_block());
    EXPECT_EQ(d.DIMFXLON, r21);
    EXPECT_EQ(d.DIMMZS, r24 ? "cm" : "");
    EXPECT_EQ(d.DIMLTEX2, r21 ? 0x68u : 0u);
  }
}

TEST(DwgObjectRecordDispatch, SmallKindsAndCommonData) {
  struct Case {
    std::uint16_t code;
    std::function<void(BitWriter&)> write;  // the kind's own fields
    std::size_t kind;
  };
  const std::vector<Case> cases = {
      {75, [](BitWriter&) {}, ObjectType::MISC_OBJECT},
      {76, [](BitWriter&) {}, ObjectType::MISC_OBJECT},
      {142, [](BitWriter&) {}, ObjectType::MISC_OBJECT},
      {80, [](BitWriter&) {}, 22},
      {125, [](BitWriter& w) { w.bl(2); }, 17},
      {133, [](BitWriter& w) { handle(w.bs(1), 0x77); }, ObjectType::DYNAMIC_BLOCK_OBJECT},
      {121, [](BitWriter& w) { w.rc(1).tv("2\n"); }, 14},
  };
  const DwgReadContext context = new_read_context({0}, CadVersion::AC1018, {}).value();
  DwgCommonObjectData common;
  common.owner = 0x0C;
  common.reactors = {0x0C};
  common.xdictionary = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    BitWriter w;
    c.write(w);
    w.rc(0xEE);
    auto r = one_stream(w, CadVersion::AC1018);
    DwgRecordBatch batch;
    ASSERT_TRUE(decode_object_record(context, 0x99, c.code, r, common, batch, DwgHandleNames{}, DwgClassMaps{}, c.code));
    EXPECT_EQ(r.main.read_byte(), 0xEE);
    ASSERT_EQ(batch.objects.size(), 1u);
    const ObjectType& o = batch.objects[0].second;
    EXPECT_EQ(o.kind(), c.kind);
    EXPECT_EQ(o.handle(), 0x99u);
    EXPECT_EQ(o.owner(), 0x0Cu);
    EXPECT_EQ(o.common()->reactors, (std::vector<Handle>{0x0C}));
    EXPECT_FALSE(o.common()->extension_dictionary.has_value());  // a stored 0 is none
    if (c.code == 133) {
      EXPECT_EQ(o.get_if<DynamicBlockObject>()->block_handle, 0x77u);
    }
    if (c.code == 121) {
      EXPECT_EQ(o.get_if<DictionaryVariable>()->value, "2\n");  // kept whole
    }
  }
  // A class this build does not read is left to the caller; a class it reads by its DXF name.
  DwgClassMaps classes;
  classes.dxf_names[500] = "AcDbSomething";
  classes.dxf_names[501] = "Scale";
  DwgRecordBatch batch;
  BitWriter none;
  auto r = one_stream(none, CadVersion::AC1018);
  EXPECT_FALSE(decode_object_record(context, 1, 500, r, common, batch, DwgHandleNames{}, classes, 500));
  EXPECT_TRUE(batch.objects.empty());
  BitWriter scale;
  scale.bs(0).tv("1:2").bd(1).bd(2).bit(false);
  auto r2 = one_stream(scale, CadVersion::AC1018);
  ASSERT_TRUE(decode_object_record(context, 1, 501, r2, common, batch, DwgHandleNames{}, classes, 501));
  EXPECT_EQ(batch.objects.at(0).second.get_if<AnnotationScale>()->drawing_units, 2.0);
}

}  // namespace dwg_object_records_test
