// The codec's DXF entity records and the BLOCKS and ENTITIES sections: the groups of each kind,
// sub-record handles, the block frames, entities listed twice, text and binary output giving the
// same groups, and files ezdxf reads back with the same geometry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/binary_writer.hpp"
#include "dravelin/src/io/dxf/writer/colors.hpp"
#include "dravelin/src/io/dxf/writer/document_writer.hpp"
#include "dravelin/src/io/dxf/writer/geometry_payloads.hpp"
#include "dravelin/src/io/dxf/writer/group_value_type.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/text_writer.hpp"
#include "test_files.hpp"

using namespace dravelin;

namespace dxf_entity_writer_test {

using Group = std::pair<int, std::string>;
using Groups = std::vector<Group>;

std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A value as the group's type reads it, so that text and binary output compare: numbers without
// padding, doubles in their shortest exact form.
std::string canonical(int code, std::string value) {
  const auto type = group_value_type(code);
  if (!type) return value;
  switch (*type) {
    case GroupValueType::Flag:
    case GroupValueType::Int8:
    case GroupValueType::Int16:
    case GroupValueType::Int32:
    case GroupValueType::Int64: {
      const auto first = value.find_first_not_of(' ');
      return first == std::string::npos ? value : std::to_string(std::stoll(value.substr(first)));
    }
    case GroupValueType::Double: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", std::stod(value));
      return buf;
    }
    default:
      return value;
  }
}

Groups text_groups(const std::string& text) {
  Groups out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto code_end = text.find("\r\n", at);
    const auto value_end = text.find("\r\n", code_end + 2);
    if (code_end == std::string::npos || value_end == std::string::npos) break;
    out.emplace_back(std::stoi(text.substr(at, code_end - at)), text.substr(code_end + 2, value_end - code_end - 2));
    at = value_end + 2;
  }
  return out;
}

Groups canonical_groups(const Groups& groups) {
  Groups out;
  for (const auto& [code, value] : groups) out.emplace_back(code, canonical(code, value));
  return out;
}

// The groups of a binary DXF file, values in their text form.
Groups binary_groups(const std::vector<std::uint8_t>& bytes) {
  Groups out;
  std::size_t at = 22;  // the sentinel
  const auto take = [&](std::size_t n) {
    if (at + n > bytes.size()) throw std::runtime_error("short binary file");
    const std::size_t from = at;
    at += n;
    return from;
  };
  while (at < bytes.size()) {
    const std::size_t c = take(2);
    const int code = bytes[c] | (bytes[c + 1] << 8);
    const auto type = group_value_type(code);
    std::string value;
    const auto integer = [&](std::size_t n) {
      const std::size_t p = take(n);
      std::uint64_t u = 0;
      for (std::size_t i = 0; i < n; ++i) u |= std::uint64_t{bytes[p + i]} << (8 * i);
      std::int64_t v = static_cast<std::int64_t>(u);
      if (n < 8 && (u >> (8 * n - 1)) != 0) v -= std::int64_t{1} << (8 * n);
      return std::to_string(v);
    };
    switch (type.value_or(GroupValueType::Text)) {
      case GroupValueType::Flag: value = std::to_string(bytes[take(1)]); break;
      case GroupValueType::Int8:
      case GroupValueType::Int16: value = integer(2); break;
      case GroupValueType::Int32: value = integer(4); break;
      case GroupValueType::Int64: value = integer(8); break;
      case GroupValueType::Double: {
        double d;
        std::memcpy(&d, &bytes[take(8)], 8);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        value = buf;
        break;
      }
      case GroupValueType::Binary: {
        const std::size_t n = bytes[take(1)];
        const std::size_t p = take(n);
        static constexpr char kHex[] = "0123456789ABCDEF";
        for (std::size_t i = 0; i < n; ++i) {
          value += kHex[bytes[p + i] >> 4];
          value += kHex[bytes[p + i] & 15];
        }
        break;
      }
      default: {
        const std::size_t p = at;
        while (at < bytes.size() && bytes[at] != 0) ++at;
        value.assign(bytes.begin() + static_cast<std::ptrdiff_t>(p), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        ++at;
      }
    }
    out.emplace_back(code, value);
  }
  return out;
}

// One record sequence written straight through the record writers, with the run's handle range
// starting at `first`.
struct Written {
  Groups groups;
  Handle next_handle = 0;
};
Written write_one(const EntityType& entity, CadVersion version = CadVersion::AC1032, Handle first = 0x100,
                  bool paper = false) {
  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, first, 0x10000);
  ctx.version = version;
  ctx.paper_space = paper;
  CadDocument doc;
  const auto r = write_entity(ctx, doc, entity);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return {text_groups(as_text(sink.bytes())), ctx.next_handle};
}

// The groups after the common ones: from the first subclass marker other than AcDbEntity.
Groups own_groups(const Groups& g) {
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].first == 100 && g[i].second != "AcDbEntity") return Groups(g.begin() + static_cast<std::ptrdiff_t>(i), g.end());
  }
  return {};
}

std::vector<std::string> values_of(const Groups& g, int code) {
  std::vector<std::string> out;
  for (const auto& [c, v] : g) {
    if (c == code) out.push_back(v);
  }
  return out;
}

std::vector<std::string> record_names(const Groups& g) { return values_of(g, 0); }

template <class T>
T with_handle(T e, Handle h, Handle owner = 0x1F) {
  e.common.handle = h;
  e.common.owner = owner;
  return e;
}

TEST(DxfEntityRecords, GroupsOfTheSingleRecordKinds) {
  PointEntity angled = with_handle(PointEntity{}, 0x30);
  angled.x_axis_angle = 0.5;
  ArcEntity arc = with_handle(ArcEntity{}, 0x31);
  arc.start_angle = std::numbers::pi / 2;
  arc.end_angle = std::numbers::pi;
  LineEntity thick = with_handle(LineEntity{}, 0x32);
  thick.end = {1, 2, 3};
  thick.thickness = 2;
  thick.normal = {0, 0, -1};
  EllipseEntity ellipse = with_handle(EllipseEntity{}, 0x33);
  ellipse.normal = {1, 0, 0};
  Solid trace = with_handle(Solid{}, 0x34);
  trace.is_trace = true;
  Face3d face = with_handle(Face3d{}, 0x35);
  face.invisible_edges = 16;
  Face3d face5 = with_handle(Face3d{}, 0x36);
  face5.invisible_edges = 5;
  LwPolyline lw = with_handle(LwPolyline{}, 0x37);
  lw.closed = true;
  lw.continuous_linetype = true;
  lw.vertices = {{1, 2, 0, 0, 0, 0}, {3, 4, 0.5, 0.1, 0.2, 7}};
  XLineEntity xline = with_handle(XLineEntity{}, 0x38);
  TextEntity text = with_handle(new_text_entity(), 0x39);
  text.value = "Hi";

  const struct {
    const char* name;
    EntityType entity;
    Groups expected;
  } cases[] = {
      {"default point", with_handle(PointEntity{}, 0x2F),
       {{100, "AcDbPoint"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}}},
      {"point angle in degrees", angled,
       {{100, "AcDbPoint"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {50, "28.64788975654116"}}},
      {"arc angles in degrees", arc,
       {{100, "AcDbCircle"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}, {100, "AcDbArc"}, {50, "90.0"},
        {51, "180.0"}}},
      {"line thickness then extrusion", thick,
       {{100, "AcDbLine"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "2.0"}, {31, "3.0"},
        {39, "2.0"}, {210, "0.0"}, {220, "0.0"}, {230, "-1.0"}}},
      {"ellipse normal between ratio and parameters", ellipse,
       {{100, "AcDbEllipse"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"},
        {40, "0.5"}, {210, "1.0"}, {220, "0.0"}, {230, "0.0"}, {41, "0.0"}, {42, "6.283185307179586"}}},
      {"trace", trace,
       {{100, "AcDbTrace"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "0.0"}, {21, "0.0"}, {31, "0.0"},
        {12, "0.0"}, {22, "0.0"}, {32, "0.0"}, {13, "0.0"}, {23, "0.0"}, {33, "0.0"}}},
      {"face edge byte 16", face,
       {{100, "AcDbFace"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "0.0"}, {21, "0.0"}, {31, "0.0"},
        {12, "0.0"}, {22, "0.0"}, {32, "0.0"}, {13, "0.0"}, {23, "0.0"}, {33, "0.0"}, {70, "     0"}}},
      {"face edge byte 5", face5,
       {{100, "AcDbFace"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "0.0"}, {21, "0.0"}, {31, "0.0"},
        {12, "0.0"}, {22, "0.0"}, {32, "0.0"}, {13, "0.0"}, {23, "0.0"}, {33, "0.0"}, {70, "     5"}}},
      {"lightweight polyline", lw,
       {{100, "AcDbPolyline"}, {90, "     2"}, {70, "   129"}, {38, "0.0"}, {10, "1.0"}, {20, "2.0"}, {40, "0.0"},
        {41, "0.0"}, {42, "0.0"}, {10, "3.0"}, {20, "4.0"}, {40, "0.1"}, {41, "0.2"}, {42, "0.5"}, {91, "     7"}}},
      {"xline", xline,
       {{100, "AcDbXline"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"}}},
      {"default text", text,
       {{100, "AcDbText"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "1.0"}, {1, "Hi"}, {7, "Standard"},
        {72, "     0"}, {100, "AcDbText"}, {73, "     0"}}},
  };
  for (const auto& c : cases) {
    const Groups g = write_one(c.entity).groups;
    ASSERT_GE(g.size(), 5u) << c.name;
    // The record frame: name, handle, owner, the entity marker and the layer.
    const bool trace = c.entity.kind() == EntityKind::SOLID && std::get<Solid>(c.entity.record()).is_trace;
    EXPECT_EQ(g[0], (Group{0, trace ? "TRACE" : std::string(c.entity.type_name())})) << c.name;
    EXPECT_EQ(g[1].first, 5) << c.name;
    EXPECT_EQ(g[2], (Group{330, "1F"})) << c.name;
    EXPECT_EQ(own_groups(g), c.expected) << c.name;
  }
}

TEST(DxfEntityRecords, CommonGroupsFollowReleaseAndFilter) {
  LineEntity line = with_handle(LineEntity{}, 0x40, 0x77);
  line.common.color = CadColor::rgb(255, 0, 0);
  line.common.color_name = std::string("Book$Red");
  line.common.line_type = "BYLAYER";
  line.common.line_type_scale = 1.0000000000001;
  line.common.line_weight = LineWeight::by_block();
  line.common.transparency = Transparency::level(0);
  line.common.reactors = {0x50, 0x51};
  line.common.extension_dictionary = 0x52;
  line.common.invisible = true;
  line.common.proxy_graphics = Bytes(300, 7);
  const auto at = [&](CadVersion v) { return write_one(line, v).groups; };
  const Groups r2000 = at(CadVersion::AC1015);
  EXPECT_EQ(values_of(r2000, 62), std::vector<std::string>{"     1"});
  EXPECT_TRUE(values_of(r2000, 420).empty());
  EXPECT_TRUE(values_of(r2000, 430).empty());
  EXPECT_TRUE(values_of(r2000, 440).empty());
  EXPECT_EQ(values_of(r2000, 92), std::vector<std::string>{"   300"});
  EXPECT_EQ(values_of(r2000, 6), std::vector<std::string>{"BYLAYER"});
  EXPECT_TRUE(values_of(r2000, 48).empty());
  EXPECT_EQ(values_of(r2000, 370), std::vector<std::string>{"    -2"});
  EXPECT_EQ(values_of(r2000, 60), std::vector<std::string>{"     1"});
  std::vector<std::size_t> chunk_sizes;
  for (const auto& v : values_of(r2000, 310)) chunk_sizes.push_back(v.size() / 2);
  EXPECT_EQ(chunk_sizes, (std::vector<std::size_t>{127, 127, 46}));
  const Groups r2010 = at(CadVersion::AC1024);
  EXPECT_EQ(values_of(r2010, 420), std::vector<std::string>{"16711680"});
  EXPECT_EQ(values_of(r2010, 430), std::vector<std::string>{"Book$Red"});
  EXPECT_EQ(values_of(r2010, 440), std::vector<std::string>{"33554687"});
  EXPECT_EQ(values_of(r2010, 160), std::vector<std::string>{"300"});
  EXPECT_TRUE(values_of(r2010, 92).empty());
  // With no filter every reactor and the dictionary are written, in order, before the marker.
  const Groups head(r2010.begin(), r2010.begin() + 11);
  EXPECT_EQ(head, (Groups{{0, "LINE"}, {5, "40"}, {330, "77"}, {102, "{ACAD_XDICTIONARY"}, {360, "52"}, {102, "}"},
                          {102, "{ACAD_REACTORS"}, {330, "50"}, {330, "51"}, {102, "}"}, {100, "AcDbEntity"}}));

  // A filter that holds neither the owner nor the reactors nor the dictionary.
  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, 0x100, 0x200);
  ctx.written_handles = {0x40, 0x1F, 0x51};
  ctx.model_space_record = 0x1F;
  ASSERT_TRUE(write_entity(ctx, CadDocument(), line));
  const Groups filtered = text_groups(as_text(sink.bytes()));
  EXPECT_EQ(Groups(filtered.begin(), filtered.begin() + 7),
            (Groups{{0, "LINE"}, {5, "40"}, {330, "1F"}, {102, "{ACAD_REACTORS"}, {330, "51"}, {102, "}"},
                    {100, "AcDbEntity"}}));
}

TEST(DxfEntityRecords, PolylineRunsTakeHandlesInRecordOrder) {
  Polyline2D plain = with_handle(new_polyline_2d(), 0x60);
  plain.flags = 1;
  plain.start_width = 0.5;
  plain.end_width = 1.0;
  plain.vertices = {{{0, 0, 0}, 0, 2, 0, 0, 0, 0}, {{1, 0, 0}, 0, 0, 0.25, std::numbers::pi / 2, 0, 0}};
  // A plain 2D polyline is one LWPOLYLINE from AC1015, defaults standing in for zero widths.
  const Written lw = write_one(plain, CadVersion::AC1015);
  EXPECT_EQ(record_names(lw.groups), std::vector<std::string>{"LWPOLYLINE"});
  EXPECT_EQ(values_of(lw.groups, 40), (std::vector<std::string>{"0.5", "0.5"}));
  EXPECT_EQ(values_of(lw.groups, 41), (std::vector<std::string>{"2.0", "1.0"}));
  EXPECT_TRUE(values_of(lw.groups, 43).empty());
  EXPECT_EQ(lw.next_handle, 0x100u);
  // Before AC1015 it is a POLYLINE run with a fresh handle per vertex and one for the SEQEND.
  const Written run = write_one(plain, CadVersion::AC1014);
  EXPECT_EQ(record_names(run.groups), (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "SEQEND"}));
  EXPECT_EQ(values_of(run.groups, 5), (std::vector<std::string>{"60", "100", "101", "102"}));
  EXPECT_EQ(values_of(run.groups, 50), (std::vector<std::string>{"0.0", "90.0"}));
  EXPECT_EQ(values_of(run.groups, 42), std::vector<std::string>{"0.25"});
  EXPECT_EQ(run.next_handle, 0x103u);
  // A fitted curve keeps the run at every release.
  Polyline2D fitted = plain;
  fitted.flags = 4;
  EXPECT_EQ(record_names(write_one(fitted, CadVersion::AC1032).groups).front(), "POLYLINE");

  // A 3D polyline keeps the vertex handles it has; the colour reaches every vertex.
  Polyline3D p3 = with_handle(new_polyline_3d(), 0x61);
  p3.common.color = CadColor::by_block();
  p3.vertices = {{"A", 0x2A, {0, 0, 0}, 32}, {"B", 0, {1, 1, 1}, 32}};
  const Written r3 = write_one(p3, CadVersion::AC1032, 0x100, true);
  EXPECT_EQ(values_of(r3.groups, 5), (std::vector<std::string>{"61", "2A", "100", "101"}));
  EXPECT_EQ(values_of(r3.groups, 8), (std::vector<std::string>{"0", "A", "B", "0"}));
  EXPECT_EQ(values_of(r3.groups, 62), (std::vector<std::string>{"     0", "     0", "     0"}));
  // In paper space only the polyline and its SEQEND carry 67.
  EXPECT_EQ(values_of(r3.groups, 67).size(), 2u);

  // A point-list polyline without points is POLYLINE then SEQEND.
  SimplePolyline3D empty = with_handle(SimplePolyline3D{}, 0x62);
  empty.flags = 1;
  const Written e = write_one(empty);
  EXPECT_EQ(record_names(e.groups), (std::vector<std::string>{"POLYLINE", "SEQEND"}));
  EXPECT_EQ(values_of(e.groups, 70), std::vector<std::string>{"     9"});
}

TEST(DxfEntityRecords, MeshRuns) {
  PolyfaceMesh pf = with_handle(new_polyface_mesh(), 0x70);
  pf.common.color = CadColor::index(3);
  for (int i = 0; i < 4; ++i) pf.vertices.push_back({{}, {double(i), 0, 0}, 0});
  PolyfaceFace tri;
  tri.indices = {1, 2, 3, 0};
  tri.color = CadColor::rgb(10, 20, 30);
  PolyfaceFace quad;
  quad.indices = {1, -2, 3, -4};
  quad.color = CadColor::by_block();
  pf.faces = {tri, quad};
  pf.seqend_handle = 0x7F;
  const Written w = write_one(pf);
  EXPECT_EQ(record_names(w.groups),
            (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
  EXPECT_EQ(values_of(w.groups, 5), (std::vector<std::string>{"70", "100", "101", "102", "103", "104", "105", "7F"}));
  EXPECT_EQ(w.next_handle, 0x106u);
  EXPECT_EQ(values_of(w.groups, 70),
            (std::vector<std::string>{"    64", "   192", "   192", "   192", "   192", "   128", "   128"}));
  EXPECT_EQ(values_of(w.groups, 74), std::vector<std::string>{"    -4"});
  // The mesh's own colour stays on the POLYLINE; faces carry their own.
  EXPECT_EQ(values_of(w.groups, 62), (std::vector<std::string>{"     3", "     0"}));
  EXPECT_EQ(values_of(w.groups, 420), std::vector<std::string>{"660510"});

  PolygonMesh grid = with_handle(new_polygon_mesh(), 0x80);
  grid.flags = 0;
  grid.m_vertex_count = 1;
  grid.n_vertex_count = 2;
  grid.common.color = CadColor::index(5);
  grid.vertices = {{{}, {0, 0, 0}, 0}, {{}, {1, 0, 0}, 64}};
  const Written g = write_one(grid);
  EXPECT_EQ(record_names(g.groups), (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "SEQEND"}));
  EXPECT_EQ(values_of(g.groups, 70), (std::vector<std::string>{"    16", "    64"}));
  EXPECT_EQ(values_of(g.groups, 75), std::vector<std::string>{"     0"});
  EXPECT_EQ(values_of(g.groups, 62).size(), 3u);
}

TEST(DxfEntityRecords, MultilineTextIsCutOnCharacterBoundaries) {
  const auto contents = [](const std::string& value, CadVersion v = CadVersion::AC1032) {
    MText m = new_mtext_entity();
    m.common.handle = 0x90;
    m.value = value;
    Groups out;
    for (const auto& [code, text] : write_one(Boxed<MText>(m), v).groups) {
      if (code == 3 || code == 1) out.emplace_back(code, text);
    }
    return out;
  };
  const std::string a250(250, 'a');
  EXPECT_EQ(contents(a250), (Groups{{1, a250}}));
  EXPECT_EQ(contents(a250 + "b"), (Groups{{3, a250}, {1, "b"}}));
  EXPECT_EQ(contents(a250 + a250 + "c"), (Groups{{3, a250}, {3, a250}, {1, "c"}}));
  // A three-byte character at bytes 249 to 251 moves whole into the last group.
  const std::string euro = "\xE2\x82\xAC";
  EXPECT_EQ(contents(std::string(248, 'a') + euro), (Groups{{3, std::string(248, 'a')}, {1, euro}}));
  EXPECT_EQ(contents("a\r\nb\r\rc"), (Groups{{1, "a\\Pb\\P\\Pc"}}));
  EXPECT_EQ(contents(""), (Groups{{1, ""}}));

  MText cols = new_mtext_entity();
  cols.common.handle = 0x91;
  cols.column_type = 2;
  cols.column_count = 9;
  cols.column_heights = {1, 2, 3};
  cols.background_fill_flags = 1;
  cols.background_color = CadColor::rgb(255, 0, 0);
  const Groups before = write_one(Boxed<MText>(cols), CadVersion::AC1027).groups;
  EXPECT_EQ(values_of(before, 76), std::vector<std::string>{"     3"});
  EXPECT_EQ(values_of(before, 50).size(), 3u);
  EXPECT_EQ(values_of(before, 421), std::vector<std::string>{"16711680"});
  EXPECT_TRUE(values_of(before, 63).empty());
  const Groups r2018 = write_one(Boxed<MText>(cols), CadVersion::AC1032).groups;
  EXPECT_EQ(values_of(r2018, 101), std::vector<std::string>{"Embedded Object"});
  EXPECT_EQ(values_of(r2018, 46).size(), 3u);
  EXPECT_TRUE(values_of(r2018, 75).empty());
}

TEST(DxfEntityRecords, BlockReferenceWithAttributes) {
  Insert insert = with_handle(new_insert("Door", {1, 2, 0}), 0x20);
  insert.common.layer = "Doors";
  Attribute kept = new_attribute_entity("NO", "12");
  kept.common.handle = 0x2A;
  Attribute fresh = new_attribute_entity("SIDE", "line one\nline two");
  fresh.invisible = true;
  fresh.preset = true;
  insert.attributes = {kept, fresh};
  insert.common.extended_data.entries.push_back({"MyApp", {}});
  const Written w = write_one(insert, CadVersion::AC1018, 0x100, true);
  EXPECT_EQ(record_names(w.groups), (std::vector<std::string>{"INSERT", "ATTRIB", "ATTRIB", "SEQEND"}));
  EXPECT_EQ(values_of(w.groups, 5), (std::vector<std::string>{"20", "2A", "100", "101"}));
  EXPECT_EQ(w.next_handle, 0x102u);
  // The attributes belong to the reference; the SEQEND closes it on its layer, in paper space.
  EXPECT_EQ(values_of(w.groups, 330), (std::vector<std::string>{"1F", "20", "20", "20"}));
  const Groups seqend(w.groups.end() - 6, w.groups.end());
  EXPECT_EQ(seqend, (Groups{{0, "SEQEND"}, {5, "101"}, {330, "20"}, {100, "AcDbEntity"}, {67, "     1"}, {8, "Doors"}}));
  // The extended data stands in the INSERT record, before the first attribute.
  const auto app = std::find(w.groups.begin(), w.groups.end(), Group{1001, "MyApp"});
  const auto first_attrib = std::find(w.groups.begin(), w.groups.end(), Group{0, "ATTRIB"});
  EXPECT_LT(app, first_attrib);
  EXPECT_EQ(values_of(w.groups, 66), std::vector<std::string>{"     1"});
  EXPECT_EQ(values_of(w.groups, 1), (std::vector<std::string>{"12", "line one\\Pline two"}));
  EXPECT_EQ(values_of(w.groups, 70), (std::vector<std::string>{"     0", "     9"}));
  EXPECT_TRUE(values_of(w.groups, 280).empty());
  // The document keeps handle 0 for the attribute written with a fresh one.
  EXPECT_EQ(insert.attributes[1].common.handle, 0u);

  // The lock byte from AC1021, the leading 0 byte from AC1024.
  Attribute plain = with_handle(new_attribute_entity("T", "v"), 0x2B);
  EXPECT_EQ(values_of(write_one(plain, CadVersion::AC1021).groups, 280), std::vector<std::string>{"0"});
  EXPECT_EQ(values_of(write_one(plain, CadVersion::AC1024).groups, 280), (std::vector<std::string>{"0", "0"}));

  Insert array = with_handle(new_insert("Door", {}), 0x21);
  array.column_count = 3;
  array.column_spacing = 5;
  array.rotation = std::numbers::pi / 2;
  const Groups a = write_one(array).groups;
  EXPECT_EQ(values_of(a, 100), (std::vector<std::string>{"AcDbEntity", "AcDbMInsertBlock"}));
  EXPECT_EQ(values_of(a, 70), std::vector<std::string>{"     3"});
  EXPECT_TRUE(values_of(a, 71).empty());
  EXPECT_EQ(values_of(a, 44), std::vector<std::string>{"5.0"});
  EXPECT_EQ(values_of(a, 50), std::vector<std::string>{"90.0"});
  EXPECT_EQ(record_names(a), std::vector<std::string>{"INSERT"});
}

TEST(DxfEntityRecords, MultilineAttributeCarriesItsTextFromAC1032) {
  AttributeDefinition def = new_attribute_definition("TAG", "Prompt?", "first\nsecond");
  def.common.handle = 0xA0;
  def.is_multiline = true;
  def.alignment_point = {4, 5, 0};
  const Groups older = write_one(def, CadVersion::AC1027).groups;
  EXPECT_TRUE(values_of(older, 101).empty());
  EXPECT_EQ(values_of(older, 3), std::vector<std::string>{"Prompt?"});
  const Groups newer = write_one(def, CadVersion::AC1032).groups;
  const auto at = std::find(newer.begin(), newer.end(), Group{101, "Embedded Object"});
  ASSERT_NE(at, newer.end());
  EXPECT_EQ(Groups(at - 5, at),
            (Groups{{71, "     4"}, {72, "     0"}, {11, "4.0"}, {21, "5.0"}, {31, "0.0"}}));
  EXPECT_EQ(Groups(at + 1, newer.end()),
            (Groups{{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "2.5"}, {41, "10.0"}, {46, "0.0"}, {71, "     1"},
                    {72, "     1"}, {1, "first\\Psecond"}, {7, "Standard"}, {73, "     1"}, {44, "1.0"}}));
}

// --- Whole files ----------------------------------------------------------------------------

Handle add(CadDocument& doc, EntityType e) {
  const auto h = doc.add_entity_to_space(std::move(e));
  EXPECT_TRUE(h);
  return h.value_or(0);
}

// A block record with handles of its own, added to the table.
BlockRecord& add_block(CadDocument& doc, BlockRecord b) {
  b.handle = doc.allocate_handle().value_or(0);
  b.block_entity_handle = doc.allocate_handle().value_or(0);
  b.end_block_entity_handle = doc.allocate_handle().value_or(0);
  const std::string name = b.name;
  EXPECT_TRUE(doc.block_records.add(std::move(b)));
  return *doc.block_records.get_mut(name);
}

// A drawing with every kind this build writes, in model space, paper space and a block.
CadDocument every_kind_document() {
  CadDocument doc;
  PointEntity point;
  point.location = {1, 2, 3};
  point.x_axis_angle = 0.5;
  add(doc, point);
  LineEntity line;
  line.end = {10, 0, 0};
  add(doc, line);
  CircleEntity circle;
  circle.radius = 2.5;
  add(doc, circle);
  ArcEntity arc;
  arc.start_angle = 0.25;
  arc.end_angle = 2.5;
  add(doc, arc);
  EllipseEntity ellipse;
  ellipse.start_parameter = 0.5;
  add(doc, ellipse);
  add(doc, new_ray_entity({0, 0, 0}, {1, 1, 0}));
  add(doc, new_xline_entity({0, 0, 0}, {0, 1, 0}));
  add(doc, new_solid_from_three_corners({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  add(doc, new_3dface({0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}));
  LwPolyline lw;
  lw.vertices = {{0, 0, 0.5, 0, 0, 0}, {5, 0, 0, 0.2, 0.3, 0}};
  add(doc, lw);
  Polyline2D p2 = new_polyline_2d();
  p2.vertices = {{{0, 0, 0}, 0, 0, 0, 0, 0, 0}, {{3, 4, 0}, 0, 0, 0.5, 0, 0, 0}};
  add(doc, p2);
  Polyline2D fit = p2;
  fit.flags = 2;
  fit.vertices[0].flags = 1;
  add(doc, fit);
  Polyline3D p3 = new_polyline_3d();
  p3.vertices = {{"0", 0, {0, 0, 0}, 32}, {"0", 0, {1, 2, 3}, 32}};
  add(doc, p3);
  SimplePolyline3D simple;
  simple.vertices = {{{0, 0, 0}, 0}, {{1, 1, 1}, 0}};
  add(doc, simple);
  PolyfaceMesh pf = new_polyface_mesh();
  for (int i = 0; i < 3; ++i) pf.vertices.push_back({{}, {double(i), double(i * i), 0}, 0});
  PolyfaceFace face;
  face.indices = {1, 2, 3, 0};
  pf.faces = {face};
  add(doc, pf);
  PolygonMesh grid = new_polygon_mesh();
  grid.m_vertex_count = 2;
  grid.n_vertex_count = 2;
  for (int i = 0; i < 4; ++i) grid.vertices.push_back({{}, {double(i / 2), double(i % 2), 0}, 0});
  add(doc, grid);
  TextEntity text = new_text_entity();
  text.value = "Hello";
  text.height = 2.5;
  text.rotation = 0.5;
  add(doc, text);
  MText mtext = new_mtext_entity();
  mtext.value = std::string(300, 'm');
  add(doc, Boxed<MText>(mtext));

  BlockRecord door("Door");
  door.base_point = {1, 1, 0};
  door.has_attributes = true;
  const Handle door_h = add_block(doc, door).handle;
  LineEntity leaf;
  leaf.end = {0, 2, 0};
  leaf.common.owner = door_h;
  AttributeDefinition def = new_attribute_definition("NO", "Number?", "1");
  def.common.owner = leaf.common.owner;
  const Handle leaf_h = add(doc, leaf);
  const Handle def_h = add(doc, def);
  (void)leaf_h;
  (void)def_h;
  Insert insert = new_insert("Door", {5, 5, 0});
  insert.scale = {2, 2, 1};
  insert.rotation = 0.75;
  insert.attributes = {new_attribute_entity("NO", "7")};
  add(doc, insert);

  CircleEntity on_paper;
  on_paper.common.entity_mode = 1;
  on_paper.radius = 4;
  add(doc, on_paper);
  return doc;
}

TEST(DxfEntitySections, BlockFramesAndWhereEntitiesGo) {
  CadDocument doc = every_kind_document();
  const Handle layout = add_block(doc, BlockRecord("*Paper_Space1")).handle;
  BlockRecord xref("Site");
  xref.is_xref = true;
  xref.xref_path = "site.dwg";
  const Handle site = add_block(doc, xref).handle;
  add_block(doc, BlockRecord("*D1"));
  LineEntity in_layout;
  in_layout.common.owner = layout;
  add(doc, in_layout);
  LineEntity in_xref;
  in_xref.common.owner = site;
  add(doc, in_xref);

  const auto written = write_dxf_to_bytes({doc, 255, false});
  ASSERT_TRUE(written) << written.error().text();
  const Groups g = text_groups(as_text(written->bytes));
  // BLOCKS: per block its name, flags, the records inside it and whether they carry 67.
  struct Block {
    std::string name;
    std::string flags;
    std::vector<std::string> records;
    std::size_t paper_groups = 0;
  };
  std::vector<Block> blocks;
  const auto start = std::find(g.begin(), g.end(), Group{2, "BLOCKS"});
  const auto end = std::find(start, g.end(), Group{0, "ENDSEC"});
  for (auto it = start; it != end; ++it) {
    if (*it == Group{0, "BLOCK"}) {
      blocks.emplace_back();
      // Two layer groups: the common one, then "0".
      std::vector<std::string> layers;
      for (auto k = it + 1; k != end && k->first != 0; ++k) {
        if (k->first == 8) layers.push_back(k->second);
        if (k->first == 2 && blocks.back().name.empty()) blocks.back().name = k->second;
        if (k->first == 70) blocks.back().flags = k->second;
        if (k->first == 67) ++blocks.back().paper_groups;
      }
      EXPECT_EQ(layers, (std::vector<std::string>{"0", "0"}));
    } else if (it->first == 0 && !blocks.empty()) {
      if (it->second != "ENDBLK") blocks.back().records.push_back(it->second);
      for (auto k = it + 1; k != end && k->first != 0; ++k) blocks.back().paper_groups += k->first == 67;
    }
  }
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_EQ(blocks[0].name, "*Model_Space");
  EXPECT_TRUE(blocks[0].records.empty());
  EXPECT_EQ(blocks[1].name, "*Paper_Space");
  EXPECT_TRUE(blocks[1].records.empty());
  EXPECT_EQ(blocks[1].paper_groups, 2u);
  EXPECT_EQ(blocks[2].name, "Door");
  EXPECT_EQ(blocks[2].records, (std::vector<std::string>{"LINE", "ATTDEF"}));
  EXPECT_EQ(blocks[2].flags, "     2");
  EXPECT_EQ(blocks[3].name, "*Paper_Space1");
  EXPECT_EQ(blocks[3].records, std::vector<std::string>{"LINE"});
  EXPECT_EQ(blocks[3].paper_groups, 3u);  // BLOCK, the line and ENDBLK
  EXPECT_EQ(blocks[3].flags, "     0");
  EXPECT_EQ(blocks[4].name, "Site");
  EXPECT_TRUE(blocks[4].records.empty());
  EXPECT_EQ(blocks[4].flags, "     4");
  EXPECT_EQ(blocks[5].name, "*D1");
  EXPECT_EQ(blocks[5].flags, "     1");

  // ENTITIES: model space, then paper space with 67.
  const auto es = std::find(g.begin(), g.end(), Group{2, "ENTITIES"});
  const auto ee = std::find(es, g.end(), Group{0, "ENDSEC"});
  std::vector<std::string> names;
  for (auto it = es; it != ee; ++it) {
    if (it->first == 0) names.push_back(it->second);
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "POINT", "LINE", "CIRCLE", "ARC", "ELLIPSE", "RAY", "XLINE", "SOLID", "3DFACE", "LWPOLYLINE",
                       "LWPOLYLINE", "POLYLINE", "VERTEX", "VERTEX", "SEQEND", "POLYLINE", "VERTEX", "VERTEX",
                       "SEQEND", "POLYLINE", "VERTEX", "VERTEX", "SEQEND", "POLYLINE", "VERTEX", "VERTEX", "VERTEX",
                       "VERTEX", "SEQEND", "POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "SEQEND", "TEXT",
                       "MTEXT", "INSERT", "ATTRIB", "SEQEND", "CIRCLE"}));
  // Nothing of these kinds is left out any more.
  EXPECT_TRUE(written->report.left_out.counts.count("LINE") == 0 && written->report.left_out.counts.count("INSERT") == 0);
}

TEST(DxfEntitySections, AnEntityListedTwiceIsWrittenOnce) {
  CadDocument doc;
  LineEntity line;
  const Handle h = add(doc, line);
  add_block(doc, BlockRecord("Other")).entities = {h, h};
  doc.block_records.get_mut("*Model_Space")->entities.push_back(h);
  const auto written = write_dxf_to_bytes({doc, 255, false});
  ASSERT_TRUE(written) << written.error().text();
  const Groups g = text_groups(as_text(written->bytes));
  std::size_t lines = 0;
  for (std::size_t i = 0; i + 1 < g.size(); ++i) lines += g[i] == Group{0, "LINE"};
  EXPECT_EQ(lines, 1u);
}

TEST(DxfEntitySections, FittedPolylineRunsHaveHandlesReserved) {
  // A 2D polyline with a fitted surface type but plain flags is written as a run at every
  // release; its vertices and SEQEND must find handles in the run's reserved range.
  CadDocument doc;
  Polyline2D fitted = new_polyline_2d();
  fitted.smooth_surface = SmoothSurfaceType::CubicBSpline;
  for (int i = 0; i < 5; ++i) fitted.vertices.push_back({{double(i), 0, 0}, 0, 0, 0, 0, 0, 0});
  add(doc, fitted);
  const auto written = write_dxf_to_bytes({doc, 9, false});
  ASSERT_TRUE(written) << written.error().text();
  const Groups g = text_groups(as_text(written->bytes));
  EXPECT_EQ(std::count(g.begin(), g.end(), Group{0, "VERTEX"}), 5);
}

TEST(DxfEntitySections, TextAndBinaryGiveTheSameGroups) {
  CadDocument doc = every_kind_document();
  // Objects whose values take the widths of their codes in binary output.
  XRecord x;
  x.common = {0x900, doc.header.named_objects_dictionary_handle};
  x.entries = {{1, std::string("text")}, {10, Vector3{1, 2, 3}}, {70, std::int16_t{3}}, {90, std::int32_t{7}},
               {160, std::int64_t{9}}, {40, 0.5}, {280, std::uint8_t{2}}, {290, true}, {330, Handle{0x1F}},
               {310, Bytes{1, 2, 3}}};
  doc.objects.emplace(0x900, ObjectType(x));
  SortEntsTable sort;
  sort.common = {0x901, doc.header.named_objects_dictionary_handle};
  sort.block_handle = doc.block_records.get("*Model_Space")->handle;
  for (const Handle h : doc.block_records.get("*Model_Space")->entities) sort.set_sort_handle(h, 0x1000 - h);
  doc.objects.emplace(0x901, ObjectType(sort));
  // The kinds with a record of their own beside these.
  Shape shape;
  shape.name = "BOX";
  shape.rotation = 0.5;
  shape.thickness = 1;
  add(doc, shape);
  ToleranceEntity frame;
  frame.text = "{\\Fgdt;j}";
  frame.dimension_style_name = "Standard";
  add(doc, frame);
  dravelin::Group group;
  group.common.handle = 0x902;
  group.common.owner = doc.header.named_objects_dictionary_handle;
  group.entities = doc.block_records.get("*Model_Space")->entities;
  doc.objects.emplace(0x902, ObjectType(group));
  MultiLeaderStyle mleader_style;
  mleader_style.common.handle = 0x903;
  mleader_style.common.owner = doc.header.named_objects_dictionary_handle;
  mleader_style.text_color = CadColor::rgb(1, 2, 3);
  doc.objects.emplace(0x903, ObjectType(mleader_style));
  PlotSettings setup;
  setup.common.handle = 0x904;
  setup.common.owner = doc.header.named_objects_dictionary_handle;
  setup.values.plot_layout_flags = 0x8000;
  setup.values.standard_scale_type = 200;
  doc.objects.emplace(0x904, ObjectType(setup));
  DictionaryVariable variable;
  variable.common.handle = 0x905;
  variable.common.owner = doc.header.named_objects_dictionary_handle;
  variable.value = "1";
  doc.objects.emplace(0x905, ObjectType(variable));
  doc.next_handle_seed();
  for (const std::uint8_t version : {6, 7, 9}) {
    const auto text = write_dxf_to_bytes({doc, version, false});
    const auto binary = write_dxf_to_bytes({doc, version, true});
    ASSERT_TRUE(text && binary);
    const Groups t = canonical_groups(text_groups(as_text(text->bytes)));
    const Groups b = canonical_groups(binary_groups(binary->bytes));
    ASSERT_EQ(t.size(), b.size()) << int(version);
    for (std::size_t i = 0; i < t.size(); ++i) ASSERT_EQ(t[i], b[i]) << int(version) << " at group " << i;
    for (const char* name : {"SHAPE", "TOLERANCE", "GROUP", "MLEADERSTYLE", "PLOTSETTINGS", "DICTIONARYVAR"}) {
      EXPECT_NE(std::find(t.begin(), t.end(), Group{0, name}), t.end()) << int(version) << " " << name;
    }
  }
}

TEST(DxfEntitySections, EzdxfReadsBackEveryKind) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  const ovik_test::TempFolder dir;
  const CadDocument doc = every_kind_document();
  std::string files;
  for (const std::uint8_t version : {2, 3, 4, 5, 6, 7, 8, 9}) {
    for (const bool binary : {false, true}) {
      if (binary && version < 6) continue;
      const auto written = write_dxf_to_bytes({doc, version, binary});
      ASSERT_TRUE(written) << int(version) << " " << written.error().text();
      const auto path = dir.path() / (std::to_string(version) + (binary ? "b" : "t") + ".dxf");
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(written->bytes.data()),
                                                  static_cast<std::streamsize>(written->bytes.size()));
      files += " '" + path.string() + "'";
    }
  }
  const auto script = dir.path() / "check.py";
  std::ofstream(script) << R"(import sys, math, ezdxf
bad = 0
def close(a, b):
    return abs(a - b) <= 1e-9
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    audit = doc.audit()
    msp = doc.modelspace()
    kinds = sorted(e.dxftype() for e in msp)
    problems = [str(e.message) for e in audit.errors]
    want = sorted(['POINT', 'LINE', 'CIRCLE', 'ARC', 'ELLIPSE', 'RAY', 'XLINE', 'SOLID', '3DFACE', 'TEXT', 'MTEXT',
                   'INSERT', 'POLYLINE', 'POLYLINE', 'POLYLINE', 'POLYLINE', 'POLYLINE'] +
                  (['LWPOLYLINE', 'LWPOLYLINE'] if int(f.rsplit('/', 1)[1][0]) >= 4 else ['LWPOLYLINE', 'POLYLINE']))
    if kinds != want:
        problems.append('model space %s' % kinds)
    paper = [e.dxftype() for e in doc.active_layout()]
    if paper != ['CIRCLE']:
        problems.append('paper space %s' % paper)
    point = msp.query('POINT')[0]
    if not close(point.dxf.angle, 28.64788975654116) or tuple(point.dxf.location) != (1, 2, 3):
        problems.append('point')
    arc = msp.query('ARC')[0]
    if not (close(arc.dxf.start_angle, math.degrees(0.25)) and close(arc.dxf.end_angle, math.degrees(2.5))):
        problems.append('arc')
    ins = msp.query('INSERT')[0]
    if (ins.dxf.name != 'Door' or not close(ins.dxf.rotation, math.degrees(0.75)) or ins.dxf.xscale != 2
            or [(a.dxf.tag, a.dxf.text) for a in ins.attribs] != [('NO', '7')]):
        problems.append('insert')
    if [e.dxftype() for e in doc.blocks['Door']] != ['LINE', 'ATTDEF']:
        problems.append('block')
    mtext = msp.query('MTEXT')[0]
    if mtext.text != 'm' * 300:
        problems.append('mtext')
    faces = [p for p in msp.query('POLYLINE') if p.is_poly_face_mesh]
    if len(faces) != 1 or len(list(faces[0].faces())) != 1:
        problems.append('polyface')
    if problems:
        bad += 1
        print(f, problems)
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + files + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

// The groups a record sequence gives in binary DXF, values in their text form.
Groups write_one_binary(const EntityType& entity) {
  DxfBufferSink sink;
  auto writer = DxfBinaryWriter::create(sink);  // the sentinel first, as in a file
  EXPECT_TRUE(writer.has_value());
  if (!writer) return {};
  DxfWriterContext ctx(*writer, 0x100, 0x10000);
  ctx.version = CadVersion::AC1032;
  CadDocument doc;
  const auto r = write_entity(ctx, doc, entity);
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  return binary_groups(sink.bytes());
}

// Text and binary give the same groups; the kind's own groups of the text form.
Groups own_groups_both_ways(const EntityType& e, const std::string& what) {
  const Groups text = write_one(e).groups;
  EXPECT_EQ(canonical_groups(text), canonical_groups(write_one_binary(e))) << what;
  return own_groups(text);
}

std::vector<int> codes_of(const Groups& g) {
  std::vector<int> out;
  for (const auto& [code, value] : g) out.push_back(code);
  return out;
}

TEST(DxfEntityRecords, SplinesAndHelixes) {
  SplineEntity plain = with_handle(new_spline(), 0x50);
  plain.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  plain.control_points = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
  plain.weights = {0.5, 2};  // not written: the spline is not rational
  {
    const Groups g = own_groups_both_ways(plain, "plain");
    EXPECT_EQ(values_of(g, 70), std::vector<std::string>{"     0"});
    EXPECT_EQ(values_of(g, 71), std::vector<std::string>{"     3"});
    EXPECT_EQ(values_of(g, 72), std::vector<std::string>{"     8"});
    EXPECT_EQ(values_of(g, 73), std::vector<std::string>{"     4"});
    EXPECT_EQ(values_of(g, 74), std::vector<std::string>{"     0"});
    EXPECT_EQ(values_of(g, 40).size(), 8u);
    EXPECT_EQ(values_of(g, 10).size(), 4u);
    for (const int absent : {41, 210, 12, 13, 11}) EXPECT_TRUE(values_of(g, absent).empty()) << absent;
    const std::vector<int> codes = codes_of(g);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 10),
              (std::vector<int>{100, 70, 71, 72, 73, 74, 42, 43, 44, 40}));
  }
  SplineEntity rational = plain;
  rational.rational = true;
  {
    const Groups g = own_groups_both_ways(rational, "rational");
    EXPECT_EQ(values_of(g, 41), (std::vector<std::string>{"0.5", "2.0", "1.0", "1.0"}));
    EXPECT_EQ(values_of(g, 70), std::vector<std::string>{"     4"});
  }
  SplineEntity fit = with_handle(new_spline(), 0x51);
  fit.fit_points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
  fit.start_tangent = {0, 0, -1};
  fit.end_tangent = {0, 0, 0};
  fit.normal = {0, 0, -1};
  {
    const Groups g = own_groups_both_ways(fit, "fit");
    EXPECT_EQ(values_of(g, 72), std::vector<std::string>{"     0"});
    EXPECT_EQ(values_of(g, 73), std::vector<std::string>{"     0"});
    EXPECT_EQ(values_of(g, 74), std::vector<std::string>{"     5"});
    EXPECT_EQ(values_of(g, 11).size(), 5u);
    EXPECT_EQ(values_of(g, 12).size(), 1u);
    EXPECT_TRUE(values_of(g, 13).empty());
    EXPECT_EQ(values_of(g, 70), std::vector<std::string>{"  1056"});
    // The normal right after the marker, before 70.
    const std::vector<int> codes = codes_of(g);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 5), (std::vector<int>{100, 210, 220, 230, 70}));
    EXPECT_EQ(values_of(g, 230), std::vector<std::string>{"-1.0"});
  }
  HelixEntity helix = new_helix_entity();
  helix.common.handle = 0x52;
  helix.common.owner = 0x1F;
  helix.spline = fit;
  helix.spline.common.layer = "never written";
  helix.constraint = 1;
  {
    const Groups g = own_groups_both_ways(EntityType(Boxed<HelixEntity>(helix)), "helix");
    const auto all = write_one(EntityType(Boxed<HelixEntity>(helix))).groups;
    EXPECT_EQ(all[0], (Group{0, "HELIX"}));
    EXPECT_EQ(values_of(all, 8), std::vector<std::string>{"0"});
    const auto codes = codes_of(g);
    const auto helix_marker = std::find(g.begin(), g.end(), Group{100, "AcDbHelix"}) - g.begin();
    EXPECT_EQ(g.front(), (Group{100, "AcDbSpline"}));
    EXPECT_EQ(std::vector<int>(codes.begin() + helix_marker, codes.end()),
              (std::vector<int>{100, 90, 91, 10, 20, 30, 11, 21, 31, 12, 22, 32, 40, 41, 42, 290, 280}));
    EXPECT_EQ(g[g.size() - 2], (Group{290, "     1"}));
    EXPECT_EQ(g.back(), (Group{280, "1"}));
  }
  // A NaN component counts as not 0 (text DXF writes what is not finite as 0.0).
  SplineEntity nan_tangent = fit;
  nan_tangent.start_tangent = {0, 0, std::nan("")};
  EXPECT_EQ(values_of(own_groups(write_one(nan_tangent).groups), 12).size(), 1u);
  // More items than a 16-bit count holds: the count says 32767 and every item follows.
  SplineEntity many = with_handle(new_spline(), 0x53);
  many.fit_points.assign(40000, Vector3{1, 2, 3});
  const Groups g = own_groups_both_ways(many, "many");
  EXPECT_EQ(values_of(g, 74), std::vector<std::string>{" 32767"});
  EXPECT_EQ(values_of(g, 11).size(), 40000u);
}

TEST(DxfEntityRecords, DimensionsOfEveryKind) {
  const auto named = [](DimensionType d, Handle h) {
    std::visit([&](auto& k) { k.common.handle = h, k.common.owner = 0x1F; }, d.kind);
    dimension_geometry(d).block_name = "*D3";
    return EntityType(std::move(d));
  };
  struct Case {
    const char* what;
    EntityType entity;
    std::string name;
    std::string marker;
    std::vector<int> kind_codes;  // the groups after the kind's marker
    std::string seventy;
  };
  DimensionType arc = new_dimension_entity(8);
  std::get<ArcDimension>(arc.kind).is_partial = true;
  DimensionType placed = new_dimension_entity(8);
  dimension_geometry(placed).user_text_position = true;
  dimension_geometry(placed).dwg_flags = 2;  // its block is its own: 32
  const std::vector<Case> cases = {
      {"aligned", named(new_dimension_aligned({0, 0, 0}, {1, 0, 0}), 0x60), "DIMENSION", "AcDbAlignedDimension",
       {13, 23, 33, 14, 24, 34}, "     1"},
      {"linear", named(new_dimension_linear({0, 0, 0}, {1, 0, 0}), 0x61), "DIMENSION", "AcDbAlignedDimension",
       {13, 23, 33, 14, 24, 34, 50, 100}, "     0"},
      {"radius", named(new_dimension_radius({0, 0, 0}, {1, 0, 0}), 0x62), "DIMENSION", "AcDbRadialDimension",
       {15, 25, 35, 40}, "     4"},
      {"diameter", named(new_dimension_diameter({0, 0, 0}, {1, 0, 0}), 0x63), "DIMENSION", "AcDbDiametricDimension",
       {15, 25, 35, 40}, "     3"},
      {"two lines", named(new_dimension_entity(2), 0x64), "DIMENSION", "AcDb2LineAngularDimension",
       {13, 23, 33, 14, 24, 34, 15, 25, 35, 16, 26, 36}, "     2"},
      {"three points", named(new_dimension_entity(5), 0x65), "DIMENSION", "AcDb3PointAngularDimension",
       {13, 23, 33, 14, 24, 34, 15, 25, 35}, "     5"},
      {"ordinate", named(new_dimension_ordinate({3, 4, 0}, {5, 5, 0}, false), 0x66), "DIMENSION",
       "AcDbOrdinateDimension", {13, 23, 33, 14, 24, 34}, "     6"},
      {"arc", named(arc, 0x67), "ARC_DIMENSION", "AcDbArcDimension",
       {13, 23, 33, 14, 24, 34, 15, 25, 35, 70, 40, 41, 71, 16, 26, 36, 17, 27, 37}, "     8"},
      {"arc, text placed, own block", named(placed, 0x68), "ARC_DIMENSION", "AcDbArcDimension",
       {13, 23, 33, 14, 24, 34, 15, 25, 35, 70, 40, 41, 71, 16, 26, 36, 17, 27, 37}, "   168"},
      {"large radial", named(new_dimension_entity(9), 0x69), "LARGE_RADIAL_DIMENSION", "AcDbRadialDimensionLarge",
       {13, 23, 33, 14, 24, 34, 15, 25, 35, 40}, "     4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Groups all = write_one(c.entity).groups;
    EXPECT_EQ(all[0], (Group{0, c.name}));
    const Groups g = own_groups_both_ways(c.entity, c.what);
    ASSERT_FALSE(g.empty());
    const std::vector<int> shared = {100, 2, 10, 20, 30, 11, 21, 31, 70, 42, 53, 71, 72, 3};
    const auto codes = codes_of(g);
    ASSERT_GE(codes.size(), shared.size() + 1);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 14), shared);
    EXPECT_EQ(g[14], (Group{100, c.marker}));
    EXPECT_EQ(std::vector<int>(codes.begin() + 15, codes.end()), c.kind_codes);
    EXPECT_EQ(values_of(g, 70).front(), c.seventy);
    EXPECT_EQ(values_of(g, 3), std::vector<std::string>{"Standard"});
  }
}

TEST(DxfEntityRecords, DimensionSharedPartConditions) {
  const auto shared = [](const DimensionType& d) {
    const Groups g = own_groups_both_ways(EntityType(d), "shared");
    return g;
  };
  DimensionType d = new_dimension_aligned({0, 0, 0}, {1, 0, 0});
  DimensionGeometry& g = dimension_geometry(d);
  EXPECT_TRUE(values_of(shared(d), 1).empty());  // no override, empty text
  EXPECT_TRUE(values_of(shared(d), 2).empty());
  EXPECT_TRUE(values_of(shared(d), 12).empty());
  g.text = "<> mm";
  EXPECT_EQ(values_of(shared(d), 1), std::vector<std::string>{"<> mm"});
  g.text_override = "";
  EXPECT_EQ(values_of(shared(d), 1), std::vector<std::string>{""});
  g.style_name.clear();
  EXPECT_EQ(values_of(shared(d), 3), std::vector<std::string>{""});
  g.insertion_point = {0, 0, std::nan("")};
  EXPECT_EQ(values_of(own_groups(write_one(EntityType(d)).groups), 12).size(), 1u);
  g.insertion_point = {0, 0, 1e-300};
  EXPECT_EQ(values_of(shared(d), 12).size(), 1u);
  struct Near {
    Vector3 normal;
    bool written;
  };
  for (const auto& n : {Near{{1e-13, 0, 1}, false}, Near{{0, 0, -1}, true}, Near{{std::nan(""), 0, 1}, false}}) {
    g.normal = n.normal;
    EXPECT_EQ(values_of(own_groups(write_one(EntityType(d)).groups), 210).size(), n.written ? 1u : 0u) << n.normal.x;
  }
  g.normal = kWorldZ;
  g.horizontal_direction = 1e-12;
  g.line_spacing_factor = 1 + 1e-11;
  EXPECT_TRUE(values_of(shared(d), 51).empty());
  EXPECT_TRUE(values_of(shared(d), 41).empty());
  g.horizontal_direction = 2e-12;
  g.line_spacing_factor = 1.5;
  EXPECT_EQ(values_of(shared(d), 51).size(), 1u);
  EXPECT_EQ(values_of(shared(d), 41), std::vector<std::string>{"1.5"});
  // An aligned dimension never writes 50; a linear one always does.
  EXPECT_TRUE(values_of(shared(d), 50).empty());
  EXPECT_EQ(values_of(shared(new_dimension_linear({0, 0, 0}, {1, 0, 0})), 50), std::vector<std::string>{"0.0"});

  // The ordinate's 42 comes from its points, whatever it stores; the entity is not changed.
  for (const bool x_type : {true, false}) {
    DimensionType o = new_dimension_ordinate({3, 4, 0}, {5, 5, 0}, x_type);
    dimension_geometry(o).measurement = 99;
    dimension_geometry(o).user_text_position = true;
    const EntityType e(o);
    const Groups og = shared(o);
    EXPECT_EQ(values_of(og, 42), std::vector<std::string>{x_type ? "3.0" : "4.0"});
    EXPECT_EQ(values_of(og, 70).front(), x_type ? "   198" : "   134");
    EXPECT_EQ(dimension_geometry(*std::get<Boxed<DimensionType>>(e.record())).measurement, 99);
  }
}

// The document as text and as binary DXF of AC1032 in the folder, their paths quoted for a
// command line; no note of either names one of the kinds.
std::string write_text_and_binary(const CadDocument& doc, const ovik_test::TempFolder& dir,
                                  std::initializer_list<const char*> kinds) {
  std::string files;
  for (const bool binary : {false, true}) {
    const auto written = write_dxf_to_bytes({doc, 9, binary});
    EXPECT_TRUE(written) << written.error().text();
    if (!written) return files;
    for (const std::string& note : written->report.notes)
      for (const char* kind : kinds) EXPECT_EQ(note.find(kind), std::string::npos) << note;
    const auto path = dir.path() / (binary ? "b.dxf" : "t.dxf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(written->bytes.data()),
                                                static_cast<std::streamsize>(written->bytes.size()));
    files += " '" + path.string() + "'";
  }
  return files;
}

TEST(DxfEntitySections, EzdxfReadsBackSplinesHelixesAndDimensions) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  CadDocument doc;
  SplineEntity s = new_spline_from_points(3, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}});
  s.rational = true;
  s.weights = {1, 2, 2, 1};
  ASSERT_TRUE(doc.add_entity_to_space(s));
  HelixEntity h = new_helix_entity();
  h.spline = new_spline_from_points(3, {{1, 0, 0}, {0, 1, 0.5}, {-1, 0, 1}, {0, -1, 1.5}});
  h.start_point = {1, 0, 0};
  ASSERT_TRUE(doc.add_entity_to_space(EntityType(Boxed<HelixEntity>(h))));
  // Each dimension names a block of the drawing (ezdxf's audit drops one without).
  for (const std::uint8_t code : {0, 1, 2, 3, 4, 5, 6, 8, 9}) {
    DimensionType d = new_dimension_entity(code);
    dimension_geometry(d).text_middle_point = {static_cast<double>(code), 1, 0};
    dimension_geometry(d).block_name = add_block(doc, BlockRecord("*D" + std::to_string(code + 1))).name;
    ASSERT_TRUE(doc.add_entity_to_space(d));
  }
  doc.next_handle_seed();
  const ovik_test::TempFolder dir;
  const std::string files = write_text_and_binary(doc, dir, {"SPLINE", "HELIX", "DIMENSION"});
  const auto script = dir.path() / "check.py";
  std::ofstream(script) << R"(import sys, ezdxf
bad = 0
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    problems = [str(e.message) for e in doc.audit().errors]
    msp = doc.modelspace()
    kinds = sorted(e.dxftype() for e in msp)
    if kinds != sorted(['SPLINE', 'HELIX', 'ARC_DIMENSION', 'LARGE_RADIAL_DIMENSION'] + ['DIMENSION'] * 7):
        problems.append('kinds %s' % kinds)
    s = msp.query('SPLINE')[0]
    if list(s.weights) != [1, 2, 2, 1] or len(s.knots) != 8 or s.dxf.degree != 3:
        problems.append('spline')
    h = msp.query('HELIX')[0]
    if len(h.control_points) != 4 or h.dxf.turns != 3 or h.dxf.handedness != 1:
        problems.append('helix')
    types = sorted(d.dxf.dimtype for d in msp.query('DIMENSION'))
    if types != [0, 1, 2, 3, 4, 5, 6]:
        problems.append('dimension types %s' % types)
    if problems:
        bad += 1
        print(f, problems)
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + files + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

// One path of each item kind, with its groups after the path flags.
TEST(DxfEntityRecords, HatchBoundaryItems) {
  struct Case {
    const char* what;
    HatchEdge edge;
    CadVersion version;
    Groups expected;
  };
  SplineEdge spline;
  spline.degree = 2;
  spline.knots = {0, 0, 0, 1, 1, 1};
  spline.control_points = {{0, 0, 0.5}, {1, 1, 1}, {2, 0, 1}};  // weights, but not rational
  spline.fit_points = {{0, 0}, {2, 0}};
  spline.start_tangent = {1, 0};
  spline.end_tangent = {0, -1};
  SplineEdge no_fits = spline;
  no_fits.fit_points.clear();
  const Groups spline_head = {{72, "     4"}, {94, "        2"}, {73, "     0"}, {74, "     0"}, {95, "        6"},
                              {96, "        3"}, {40, "0.0"}, {40, "0.0"}, {40, "0.0"}, {40, "1.0"}, {40, "1.0"},
                              {40, "1.0"}, {10, "0.0"}, {20, "0.0"}, {10, "1.0"}, {20, "1.0"}, {10, "2.0"},
                              {20, "0.0"}};
  const auto with = [](Groups g, const Groups& more) {
    g.insert(g.end(), more.begin(), more.end());
    return g;
  };
  const std::vector<Case> cases = {
      {"line", LineEdge{{1, 2}, {3, 4}}, CadVersion::AC1032,
       {{72, "     1"}, {10, "1.0"}, {20, "2.0"}, {11, "3.0"}, {21, "4.0"}}},
      {"circular arc in degrees", CircularArcEdge{{0, 0}, 2, 0, std::numbers::pi / 2, true}, CadVersion::AC1032,
       {{72, "     2"}, {10, "0.0"}, {20, "0.0"}, {40, "2.0"}, {50, "0.0"}, {51, "90.0"}, {73, "     1"}}},
      // The ellipse's angles in degrees as well, as every other reader takes them.
      {"elliptic arc in degrees", EllipticArcEdge{{0, 0}, {2, 0}, 0.5, 0, std::numbers::pi / 2, false},
       CadVersion::AC1032,
       {{72, "     3"}, {10, "0.0"}, {20, "0.0"}, {11, "2.0"}, {21, "0.0"}, {40, "0.5"}, {50, "0.0"}, {51, "90.0"},
        {73, "     0"}}},
      {"spline at AC1021: no fit data", spline, CadVersion::AC1021, spline_head},
      {"spline at AC1024", spline, CadVersion::AC1024,
       with(spline_head, {{97, "        2"}, {11, "0.0"}, {21, "0.0"}, {11, "2.0"}, {21, "0.0"}, {12, "1.0"},
                          {22, "0.0"}, {13, "0.0"}, {23, "-1.0"}})},
      {"spline at AC1024 without fit points", no_fits, CadVersion::AC1024, with(spline_head, {{97, "        0"}})},
      {"polyline without bulges", PolylineEdge{{{0, 0, 1e-10}, {1, 0, -1e-10}}, true}, CadVersion::AC1032,
       {{72, "     0"}, {73, "     1"}, {93, "        2"}, {10, "0.0"}, {20, "0.0"}, {10, "1.0"}, {20, "0.0"}}},
      {"one bulge brings them all", PolylineEdge{{{0, 0, 0}, {1, 0, 1e-9}}, false}, CadVersion::AC1032,
       {{72, "     1"}, {73, "     0"}, {93, "        2"}, {10, "0.0"}, {20, "0.0"}, {42, "0.0"}, {10, "1.0"},
        {20, "0.0"}, {42, "1e-09"}}},
  };
  for (const Case& c : cases) {
    DxfBufferSink text_sink, binary_sink;
    DxfTextWriter text(text_sink, std::nullopt);
    auto binary = DxfBinaryWriter::create(binary_sink);
    ASSERT_TRUE(binary.has_value());
    ASSERT_TRUE(write_hatch_boundary_paths(text, c.version, c.edge)) << c.what;
    ASSERT_TRUE(write_hatch_boundary_paths(*binary, c.version, c.edge)) << c.what;
    const Groups g = text_groups(as_text(text_sink.bytes()));
    EXPECT_EQ(canonical_groups(g), canonical_groups(c.expected)) << c.what;
    EXPECT_EQ(canonical_groups(g), canonical_groups(binary_groups(binary_sink.bytes()))) << c.what;
  }
}

// A hatch with one edge path of one line, its sources as given.
Hatch hatch_with_sources(std::vector<Handle> sources, bool associative = true) {
  Hatch h = new_hatch_entity();
  h.common.handle = 0x61;
  h.associative = associative;
  HatchBoundaryPath path;
  path.flags = 1;
  path.edges = {LineEdge{{0, 0}, {1, 0}}};
  path.source_handles = std::move(sources);
  h.boundary_paths = {path};
  return h;
}

// The groups of the entity written with the set of handles the file holds.
Groups write_with_written_set(const EntityType& e, std::set<Handle> written) {
  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, 0x100, 0x10000);
  ctx.version = CadVersion::AC1032;
  ctx.written_handles = std::move(written);
  CadDocument doc;
  EXPECT_TRUE(write_entity(ctx, doc, e));
  return own_groups(text_groups(as_text(sink.bytes())));
}

TEST(DxfEntityRecords, HatchRecords) {
  // A solid fill: the name, then no pattern groups; a derived path brings 47, once.
  Hatch solid = hatch_with_sources({}, false);
  solid.boundary_paths[0].flags = 1 | 4;
  solid.boundary_paths.push_back(solid.boundary_paths[0]);
  solid.pixel_size = 0.25;
  solid.seed_points = {{1, 2}};
  const Groups s = own_groups_both_ways(Boxed<Hatch>(solid), "solid");
  EXPECT_EQ(codes_of(s), (std::vector<int>{100, 10, 20, 30, 210, 220, 230, 2, 70, 71, 91, 92, 93, 72, 10, 20, 11, 21,
                                           97, 92, 93, 72, 10, 20, 11, 21, 97, 75, 76, 47, 98, 10, 20}));
  EXPECT_EQ(values_of(s, 2), std::vector<std::string>{"SOLID"});
  EXPECT_EQ(values_of(s, 47), std::vector<std::string>{"0.25"});

  // A pattern: angle in degrees, scale, double, and its lines with their dashes, also none.
  Hatch pattern = hatch_with_sources({}, false);
  pattern.solid_fill = false;
  pattern.pattern.name = "ANGLE";
  pattern.pattern_angle = std::numbers::pi / 4;
  pattern.pattern_scale = 2;
  pattern.pattern.lines = {{std::numbers::pi / 2, 1, 2, 3, 4, {0.5, -0.25}}};
  const Groups p = own_groups_both_ways(Boxed<Hatch>(pattern), "pattern");
  const auto from = std::find(p.begin(), p.end(), Group{76, "     1"});
  ASSERT_NE(from, p.end());
  EXPECT_EQ(canonical_groups(Groups(from + 1, p.end())),
            canonical_groups({{52, "45.0"}, {41, "2.0"}, {77, "0"}, {78, "1"}, {53, "90.0"}, {43, "1.0"}, {44, "2.0"},
                              {45, "3.0"}, {46, "4.0"}, {79, "2"}, {49, "0.5"}, {49, "-0.25"}, {98, "0"}}));
  pattern.pattern.lines.clear();
  EXPECT_EQ(values_of(own_groups(write_one(Boxed<Hatch>(pattern)).groups), 78), std::vector<std::string>{"     0"});

  // Sources: all of them without a written set; with one, those it holds, and 71 only when one is.
  const EntityType sourced = Boxed<Hatch>(hatch_with_sources({0, 0x2A}));
  const Groups all = own_groups(write_one(sourced).groups);
  EXPECT_EQ(values_of(all, 97), std::vector<std::string>{"     2"});
  EXPECT_EQ(values_of(all, 330), (std::vector<std::string>{"0", "2A"}));
  EXPECT_EQ(values_of(all, 71), std::vector<std::string>{"     1"});
  const Groups held = write_with_written_set(sourced, {0x2A});
  EXPECT_EQ(values_of(held, 97), std::vector<std::string>{"     1"});
  EXPECT_EQ(values_of(held, 330), std::vector<std::string>{"2A"});
  EXPECT_EQ(values_of(held, 71), std::vector<std::string>{"     1"});
  const Groups none = write_with_written_set(sourced, {0x99});
  EXPECT_EQ(values_of(none, 97), std::vector<std::string>{"     0"});
  EXPECT_EQ(values_of(none, 71), std::vector<std::string>{"     0"});

  // A multi-polygon: 75 twice, the fill colour, offset and 99 0; no pixel size or seeds; 71 from
  // any source that is not 0, the written set aside.
  Hatch mpolygon = hatch_with_sources({0x2A});
  mpolygon.is_mpolygon = true;
  mpolygon.hatch_style = 1;
  mpolygon.boundary_paths[0].flags = 1 | 4;
  mpolygon.seed_points = {{1, 1}};
  mpolygon.mpolygon_fill_color = CadColor::index(3);
  mpolygon.mpolygon_offset = {0.5, 0.25};
  mpolygon.degenerate_paths = mpolygon.boundary_paths;
  const EntityType mp = Boxed<Hatch>(mpolygon);
  const Groups m = own_groups_both_ways(mp, "mpolygon");
  EXPECT_EQ(m.front(), (Group{100, "AcDbMPolygon"}));
  EXPECT_EQ(values_of(m, 75), (std::vector<std::string>{"     1", "     1"}));
  EXPECT_EQ(codes_of(m).back(), 99);
  EXPECT_EQ(values_of(m, 99), std::vector<std::string>{"     0"});
  EXPECT_EQ(values_of(m, 62), std::vector<std::string>{"     3"});
  EXPECT_EQ(values_of(m, 21), (std::vector<std::string>{"0.0", "0.25"}));  // the line's end, the offset
  EXPECT_TRUE(values_of(m, 47).empty());
  EXPECT_TRUE(values_of(m, 98).empty());
  EXPECT_EQ(values_of(write_with_written_set(mp, {0x99}), 71), std::vector<std::string>{"     1"});
  EXPECT_EQ(write_one(mp).groups.front(), (Group{0, "MPOLYGON"}));
}

TEST(DxfEntityRecords, HatchGradient) {
  Hatch h = hatch_with_sources({}, false);
  EXPECT_TRUE(values_of(own_groups(write_one(Boxed<Hatch>(h)).groups), 450).empty());
  h.gradient = true;
  h.gradient_angle = 0.5;
  h.gradient_name = "LINEAR";
  h.gradient_colors = {{std::nullopt, std::nullopt, 0.0, CadColor::rgb(200, 100, 50)},
                       {std::nullopt, std::nullopt, 1.0, CadColor::index(5)}};
  const Groups g = own_groups_both_ways(Boxed<Hatch>(h), "gradient");
  const auto from = std::find(g.begin(), g.end(), Group{450, "     1"});
  ASSERT_NE(from, g.end());
  const std::int16_t nearest = color_to_index(CadColor::rgb(200, 100, 50));
  EXPECT_EQ(canonical_groups(Groups(from, g.end())),
            canonical_groups({{450, "1"}, {451, "0"}, {460, "0.5"}, {461, "0.0"}, {452, "0"}, {462, "0.0"},
                              {453, "2"}, {463, "0.0"}, {63, std::to_string(nearest)}, {421, "13132850"},
                              {463, "1.0"}, {63, "5"}, {470, "LINEAR"}}));
  h.gradient_colors.clear();
  const Groups empty = own_groups(write_one(Boxed<Hatch>(h)).groups);
  EXPECT_EQ(values_of(empty, 453), std::vector<std::string>{"     0"});
  EXPECT_EQ(codes_of(empty).back(), 470);
}

Viewport viewport_for_writing(std::int16_t id) {
  Viewport v = new_viewport_entity();
  v.common.handle = 0x70;
  v.viewport_id = id;
  return v;
}

TEST(DxfEntityRecords, ViewportRecords) {
  Viewport v = viewport_for_writing(3);
  v.twist_angle = std::numbers::pi / 2;
  const Groups g = own_groups_both_ways(Boxed<Viewport>(v), "viewport");
  EXPECT_EQ(codes_of(g), (std::vector<int>{100, 10, 20, 30, 40, 41, 68, 69, 90, 12, 22, 13, 23, 14, 24, 15, 25, 16,
                                           26, 36, 17, 27, 37, 42, 43, 44, 45, 50, 51, 72, 281, 111, 121, 131, 112,
                                           122, 132, 61, 170}));
  EXPECT_EQ(values_of(g, 51), std::vector<std::string>{"90.0"});
  EXPECT_EQ(values_of(g, 90), std::vector<std::string>{" 32768"});

  // 68: a stored status wins; else the number of an enabled viewport that is on, −1 when it is
  // not the active one; 0 when it is off.
  const auto status_and_id = [](const Viewport& x, const std::map<Handle, std::int16_t>& ids = {}) {
    DxfBufferSink sink;
    DxfTextWriter writer(sink, std::nullopt);
    DxfWriterContext ctx(writer, 0x100, 0x10000);
    ctx.viewport_ids = ids;
    CadDocument doc;
    EXPECT_TRUE(write_entity(ctx, doc, Boxed<Viewport>(x)));
    const Groups w = text_groups(as_text(sink.bytes()));
    return std::tuple(values_of(w, 68).at(0), values_of(w, 69).at(0), values_of(w, 90).at(0));
  };
  Viewport stored = viewport_for_writing(3);
  stored.status_override = 5;
  EXPECT_EQ(std::get<0>(status_and_id(stored)), "     5");
  EXPECT_EQ(status_and_id(viewport_for_writing(3)), std::tuple("     3", "     3", " 32768"));
  Viewport inactive = viewport_for_writing(3);
  inactive.not_active = true;
  EXPECT_EQ(std::get<0>(status_and_id(inactive)), "    -1");
  Viewport off = viewport_for_writing(3);
  off.status[viewport_status::viewport_off] = true;
  EXPECT_EQ(status_and_id(off), std::tuple("     0", "     3", "163840"));
  EXPECT_EQ(status_and_id(viewport_for_writing(0), {{0x70, 2}}), std::tuple("     2", "     2", " 32768"));
  EXPECT_EQ(status_and_id(viewport_for_writing(0)), std::tuple("     0", "     0", " 32768"));

  // The grid settings of bits 18 to 21 from AC1021; 170 from AC1018.
  Viewport grid = viewport_for_writing(1);
  grid.status[19] = true;
  for (const auto& [version, word, shade] : {std::tuple(CadVersion::AC1015, " 32768", false),
                                             std::tuple(CadVersion::AC1018, " 32768", true),
                                             std::tuple(CadVersion::AC1021, "557056", true)}) {
    const Groups w = own_groups(write_one(Boxed<Viewport>(grid), version).groups);
    EXPECT_EQ(values_of(w, 90), std::vector<std::string>{word}) << static_cast<int>(version);
    EXPECT_EQ(values_of(w, 170).size(), shade ? 1u : 0u) << static_cast<int>(version);
  }

  // Frozen layers but the zeros, and only the layers and clipping entity the file holds; UCS
  // groups when not all 0, 71 only when set, 146 when not 0.
  Viewport refs = viewport_for_writing(1);
  refs.frozen_layers = {0x1F, 0, 0x20};
  refs.clip_boundary_handle = 0x21;
  refs.ucs_origin = {0, 0, 1e-300};
  refs.ucs_x_axis = {0, 0, 0};
  refs.elevation = 2;
  const Groups all = own_groups(write_one(Boxed<Viewport>(refs)).groups);
  EXPECT_EQ(values_of(all, 331), (std::vector<std::string>{"1F", "20"}));
  EXPECT_EQ(values_of(all, 340), std::vector<std::string>{"21"});
  EXPECT_EQ(values_of(all, 130), std::vector<std::string>{"1.0000000000000000e-300"});
  EXPECT_TRUE(values_of(all, 111).empty());
  EXPECT_TRUE(values_of(all, 71).empty());
  EXPECT_EQ(values_of(all, 146), std::vector<std::string>{"2.0"});
  const Groups held = write_with_written_set(Boxed<Viewport>(refs), {0x20});
  EXPECT_EQ(values_of(held, 331), std::vector<std::string>{"20"});
  EXPECT_TRUE(values_of(held, 340).empty());
  refs.ucs_per_viewport = true;
  EXPECT_EQ(values_of(own_groups(write_one(Boxed<Viewport>(refs)).groups), 71), std::vector<std::string>{"     1"});
}

TEST(DxfEntitySections, ViewportsWithoutNumbersAreNumberedPerLayout) {
  CadDocument doc;
  std::vector<Handle> handles;
  for (const std::int16_t id : {0, 2, 0}) {
    Viewport v = new_viewport_entity();
    v.viewport_id = id;
    v.common.entity_mode = 1;
    handles.push_back(add(doc, Boxed<Viewport>(v)));
  }
  const auto written = write_dxf_to_bytes({doc, 255, false});
  ASSERT_TRUE(written) << written.error().text();
  EXPECT_EQ(values_of(text_groups(as_text(written->bytes)), 69), (std::vector<std::string>{"     1", "     2", "     3"}));
  // The entities keep their own numbers.
  EXPECT_EQ(std::get<Boxed<Viewport>>(doc.entity(handles[0])->record())->viewport_id, 0);

  // Past 32767 every later viewport gets 0.
  CadDocument many;
  std::vector<Handle> list;
  for (int i = 0; i < 32768; ++i) list.push_back(add(many, Boxed<Viewport>(new_viewport_entity())));
  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, 0x100, 0x10000);
  assign_viewport_ids(ctx, list, many);
  EXPECT_EQ(ctx.viewport_ids.at(list[0]), 1);
  EXPECT_EQ(ctx.viewport_ids.at(list[32765]), 32766);
  EXPECT_EQ(ctx.viewport_ids.at(list[32766]), 32767);
  EXPECT_EQ(ctx.viewport_ids.at(list[32767]), 0);
}

TEST(DxfEntitySections, EzdxfReadsBackHatchesAndViewports) {
  const std::string py = ovik_test::python_with_ezdxf();
  if (py.empty()) GTEST_SKIP() << "python3 with ezdxf is not installed";
  CadDocument doc;
  Hatch h = new_hatch_entity();
  h.solid_fill = false;
  h.pattern.name = "ANSI31";
  h.pattern.lines = {{std::numbers::pi / 4, 0, 0, -2.2, 2.2, {}}};
  HatchBoundaryPath edges;
  edges.flags = 1;
  edges.edges = {LineEdge{{0, 0}, {4, 0}}, CircularArcEdge{{4, 2}, 2, -std::numbers::pi / 2, std::numbers::pi / 2, true},
                 EllipticArcEdge{{2, 4}, {2, 0}, 0.5, 0, std::numbers::pi, true}, LineEdge{{0, 4}, {0, 0}}};
  HatchBoundaryPath polyline;
  polyline.flags = 2 | 16;
  polyline.edges = {PolylineEdge{{{1, 1, 0}, {2, 1, 0.5}, {2, 2, 0}}, true}};
  h.boundary_paths = {edges, polyline};
  h.gradient = true;
  h.gradient_name = "LINEAR";
  h.gradient_colors = {{std::nullopt, std::nullopt, 0, CadColor::rgb(200, 100, 50)},
                       {std::nullopt, std::nullopt, 1, CadColor::index(1)}};
  ASSERT_TRUE(doc.add_entity_to_space(Boxed<Hatch>(h)));
  Viewport v = new_viewport_entity();
  v.common.entity_mode = 1;
  v.center = {100, 50, 0};
  v.view_height = 40;
  ASSERT_TRUE(doc.add_entity_to_space(Boxed<Viewport>(v)));
  doc.next_handle_seed();
  const ovik_test::TempFolder dir;
  const std::string files = write_text_and_binary(doc, dir, {"HATCH", "VIEWPORT"});
  const auto script = dir.path() / "check.py";
  std::ofstream(script) << R"(import sys, ezdxf
bad = 0
def close(a, b): return abs(a - b) <= 1e-9
for f in sys.argv[1:]:
    doc = ezdxf.readfile(f)
    problems = [str(e.message) for e in doc.audit().errors]
    h = doc.modelspace().query('HATCH')[0]
    edges = h.paths[0].edges
    kinds = [type(e).__name__ for e in edges]
    if kinds != ['LineEdge', 'ArcEdge', 'EllipseEdge', 'LineEdge']: problems.append('edges %s' % kinds)
    elif not (close(edges[1].start_angle, -90) and close(edges[1].end_angle, 90) and close(edges[2].end_angle, 180)):
        problems.append('angles %s %s %s' % (edges[1].start_angle, edges[1].end_angle, edges[2].end_angle))
    poly = h.paths[1]
    if type(poly).__name__ != 'PolylinePath' or len(poly.vertices) != 3 or not close(poly.vertices[1][2], 0.5):
        problems.append('polyline path')
    if h.dxf.pattern_name != 'ANSI31' or len(h.pattern.lines) != 1 or not close(h.pattern.lines[0].angle, 45):
        problems.append('pattern')
    g = h.gradient
    if g is None or g.name != 'LINEAR' or tuple(g.color1) != (200, 100, 50):
        problems.append('gradient %s' % g)
    vp = [e for e in doc.active_layout() if e.dxftype() == 'VIEWPORT']
    if len(vp) != 1 or tuple(vp[0].dxf.center) != (100, 50, 0) or vp[0].dxf.view_height != 40 or vp[0].dxf.id != 1:
        problems.append('viewport')
    if problems:
        bad += 1
        print(f, problems)
sys.exit(1 if bad else 0)
)";
  const auto ran = ovik_test::run_shell(py + " '" + script.string() + "'" + files + " 2>&1");
  EXPECT_EQ(ran.status, 0) << ran.output;
}

}  // namespace dxf_entity_writer_test
