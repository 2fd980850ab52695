// The entity branch of the record dispatch: what each decoded kind becomes, the value rules of
// the conversion, the side lists the builder joins later, and records that fail in their data.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/entity_constructors.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/record_completion.hpp"
#include "dwg_bits.hpp"

using namespace dravelin;
using dwg_test::BitWriter;

namespace dwg_entity_branch {

const TextEncoding kCp = TextEncoding::standard(StandardEncoding::Windows1252);

DwgReadContext context_of(CadVersion v) { return *new_read_context({}, v, {}); }

DwgMergedReader reader_of(const BitWriter& main, CadVersion v, const BitWriter& handles = BitWriter{}) {
  DwgMergedReader r(DwgBitReader::from_bytes(main.bytes(), v, kCp), kCp, v);
  r.main.set_end_bit(static_cast<std::int64_t>(main.size_bits()));
  r.handle = DwgBitReader::from_bytes(handles.bytes(), v, kCp);
  return r;
}

CadEntityCommon common_of(Handle h, Handle owner) {
  CadEntityCommon c = default_codec_entity_common();
  c.handle = h;
  c.owner = owner;
  c.layer = "L";
  return c;
}

// Decodes the data of one record of the given code, 2000 layouts unless told.
struct Decoded {
  DwgRecordBatch batch;
  bool handled = false;
  std::string error;
};
Decoded decode(std::uint16_t code, const BitWriter& main, const BitWriter& handles = BitWriter{},
               CadVersion v = CadVersion::AC1015, Handle h = 0x40, Handle owner = 0x30,
               const DwgHandleNames& names = {}) {
  Decoded d;
  auto r = reader_of(main, v, handles);
  const DwgReadContext c = context_of(v);
  d.handled = read_dwg_entity_data(c, code, code, r, common_of(h, owner), d.batch, names, DwgClassMaps{});
  if (const auto e = r.first_stream_error()) d.error = e->text();
  return d;
}

BitWriter& bd3(BitWriter& w, double x, double y, double z) { return w.bd(x).bd(y).bd(z); }

// A 2000 text body with the given alignments and value; every optional field left out but those.
BitWriter text_body(std::int16_t h_align, std::int16_t v_align, const std::string& value) {
  BitWriter w;
  w.rc(0x01 | 0x04 | 0x08 | 0x10 | 0x20).rd(1).rd(2).bits(3, 2).rd(5).bits(3, 2).rd(6);
  w.bit(true).bit(true).rd(2.5).tv(value);
  w.bs(static_cast<std::uint16_t>(h_align)).bs(static_cast<std::uint16_t>(v_align));
  return w;
}

TEST(DwgEntityBranch, TextAlignments) {
  struct Case {
    std::int16_t h, v;
    std::uint8_t stored_h, stored_v;
    bool has_alignment_point;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 0, false}, {7, 0, 0, 0, true}, {1, 0, 1, 0, true}, {0, 3, 0, 3, true}, {2, 4, 2, 0, true},
  };
  BitWriter style;
  style.rc(0x51).rc(0x11);
  DwgHandleNames names;
  names.text_styles[0x11] = "Mono";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "/" + std::to_string(c.v));
    const Decoded d = decode(1, text_body(c.h, c.v, "v"), style, CadVersion::AC1015, 0x40, 0x30, names);
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.batch.entities.size(), 1u);
    const auto& t = std::get<TextEntity>(d.batch.entities[0]->record());
    EXPECT_EQ(t.horizontal_alignment, c.stored_h);
    EXPECT_EQ(t.vertical_alignment, c.stored_v);
    EXPECT_EQ(t.alignment_point.has_value(), c.has_alignment_point);
    if (c.has_alignment_point) EXPECT_EQ(*t.alignment_point, (Vector3{5, 6, 0}));
    EXPECT_EQ(t.style_name, "Mono");
    EXPECT_EQ(t.common.layer, "L");
  }
  // An unknown style handle gives Standard.
  const Decoded d = decode(1, text_body(0, 0, "v"), style);
  EXPECT_EQ(std::get<TextEntity>(d.batch.entities[0]->record()).style_name, "Standard");
}

TEST(DwgEntityBranch, AttributesGoToTheirOwner) {
  const auto attrib = [](const std::string& value, std::uint8_t flags) {
    BitWriter w = text_body(0, 0, value);
    w.tv("TAG").bs(0).rc(flags);
    return w;
  };
  BitWriter style;
  style.rc(0x51).rc(0x11);
  DwgRecordBatch batch;
  for (const auto& [h, value] : std::vector<std::pair<Handle, std::string>>{{0x41, "a\\Pb\\Pc"}, {0x42, ""}}) {
    auto r = reader_of(attrib(value, 0x80 | 0x08 | 0x01), CadVersion::AC1015, style);
    ASSERT_TRUE(read_dwg_entity_data(context_of(CadVersion::AC1015), 2, 2, r, common_of(h, 0x30), batch, {}, {}));
  }
  EXPECT_TRUE(batch.entities.empty());
  ASSERT_EQ(batch.attributes.at(0x30).size(), 2u);
  const Attribute& first = batch.attributes.at(0x30)[0];
  EXPECT_EQ(first.common.handle, 0x41u);
  EXPECT_EQ(first.tag, "TAG");
  EXPECT_EQ(first.line_count, 3);
  EXPECT_EQ(batch.attributes.at(0x30)[1].line_count, 1);
  EXPECT_TRUE(first.invisible);
  EXPECT_TRUE(first.preset);
  EXPECT_TRUE(first.flag_128);
  EXPECT_FALSE(first.constant);
  EXPECT_EQ(first.attribute_type, 0);
  EXPECT_FALSE(first.is_multiline);
}

TEST(DwgEntityBranch, InsertValues) {
  struct Case {
    const char* what;
    std::uint16_t code;
    double x, y, z;
    Vector3 scale;
  };
  const std::vector<Case> cases = {
      {"zero becomes 1e-12, negatives stay", 7, 0.0, 2.0, -3.0, {1e-12, 2.0, -3.0}},
      {"negative zero and tiny values", 7, -0.0, 1e-13, -1e-13, {1e-12, 1e-12, 1e-12}},
      {"MINSERT", 8, 1.0, 1.0, 1.0, {1.0, 1.0, 1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BitWriter w;
    bd3(w, 1, 2, 3).bits(0, 2).rd(c.x).bits(3, 2).rd(c.y).bits(3, 2).rd(c.z).bd(0.5);
    bd3(w, 0, 0, 1).bit(false);
    if (c.code == 8) w.bits(1, 2).rc(3).bits(1, 2).rc(2).bd(10).bd(20);
    BitWriter h;
    h.rc(0x52).rc(0x04).rc(0xD2);  // block record 1234
    const Decoded d = decode(c.code, w, h);
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.batch.entities.size(), 1u);
    const auto& in = std::get<Insert>(d.batch.entities[0]->record());
    EXPECT_EQ(in.scale, c.scale);
    EXPECT_EQ(in.block_name, "*U1234");
    EXPECT_EQ(in.rotation, 0.5);
    EXPECT_EQ(in.is_multiple, c.code == 8);
    if (c.code == 8) {
      EXPECT_EQ(in.column_count, 3);
      EXPECT_EQ(in.row_count, 2);
      EXPECT_EQ(in.row_spacing, 20.0);
    }
  }
}

TEST(DwgEntityBranch, MTextValueRules) {
  struct Case {
    std::int16_t attachment, direction, spacing;
    Vector3 x_axis;
    std::uint8_t stored_attachment, stored_direction;
    std::uint16_t stored_spacing;
    double rotation;
  };
  const std::vector<Case> cases = {
      {0, 2, 0, {0, 1, 0}, 1, 1, 1, std::numbers::pi / 2},
      {10, 3, 2, {1, 0, 0}, 1, 3, 2, 0.0},
      {9, 5, 3, {-1, 0, 0}, 9, 5, 1, std::numbers::pi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attachment);
    BitWriter w;
    bd3(w, 1, 2, 0);
    bd3(w, 0, 0, 1);
    bd3(w, c.x_axis.x, c.x_axis.y, c.x_axis.z).bd(10).bd(2.5);
    w.bs(static_cast<std::uint16_t>(c.attachment)).bs(static_cast<std::uint16_t>(c.direction)).bd(1).bd(5).tv("m");
    w.bs(static_cast<std::uint16_t>(c.spacing)).bd(1).bit(false);
    BitWriter h;
    h.rc(0x51).rc(0x11);
    const Decoded d = decode(44, w, h);
    ASSERT_EQ(d.error, "");
    const MText& m = *std::get<Boxed<MText>>(d.batch.entities.at(0)->record());
    EXPECT_EQ(m.attachment_point, c.stored_attachment);
    EXPECT_EQ(m.drawing_direction, c.stored_direction);
    EXPECT_EQ(m.line_spacing_style, c.stored_spacing);
    EXPECT_DOUBLE_EQ(m.rotation, c.rotation);
    EXPECT_FALSE(m.rect_height.has_value());  // 0 before 2007
    EXPECT_EQ(m.value, "m");
  }
}

TEST(DwgEntityBranch, PolylinesAndVerticesAreParked) {
  DwgRecordBatch batch;
  const DwgReadContext c = context_of(CadVersion::AC1018);
  {  // a 2D polyline with curve type 7 and four listed vertices
    BitWriter w;
    w.bits(1, 2).rc(1).bits(1, 2).rc(7).bd(0).bd(0).bit(true).bd(3).bit(true).bits(1, 2).rc(4);
    BitWriter h;
    for (std::uint8_t i = 0; i < 4; ++i) h.rc(0x51).rc(0x50 + i);
    auto r = reader_of(w, CadVersion::AC1018, h);
    ASSERT_TRUE(read_dwg_entity_data(c, 15, 15, r, common_of(0x40, 0x1F), batch, {}, {}));
  }
  {  // a 3D polyline, spline flags 2, closed flags 1, nothing listed
    BitWriter w;
    w.rc(2).rc(1).bits(2, 2);
    auto r = reader_of(w, CadVersion::AC1018);
    ASSERT_TRUE(read_dwg_entity_data(c, 16, 16, r, common_of(0x41, 0x1F), batch, {}, {}));
  }
  {  // a polygon mesh with flags 0x48 keeps none of them
    BitWriter w;
    w.bits(1, 2).rc(0x48).bits(1, 2).rc(6).bits(1, 2).rc(2).bits(1, 2).rc(3).bits(2, 2).bits(2, 2).bits(2, 2);
    auto r = reader_of(w, CadVersion::AC1018);
    ASSERT_TRUE(read_dwg_entity_data(c, 30, 30, r, common_of(0x42, 0x1F), batch, {}, {}));
  }
  for (Handle h = 0x50; h < 0x53; ++h) {  // three 2D vertices of the first polyline
    BitWriter w;
    w.rc(0);
    bd3(w, static_cast<double>(h), 0, 0).bits(2, 2).bits(2, 2).bd(0.25).bits(2, 2);
    auto r = reader_of(w, CadVersion::AC1018);
    ASSERT_TRUE(read_dwg_entity_data(c, 10, 10, r, common_of(h, 0x40), batch, {}, {}));
  }
  for (Handle h : {0x60, 0x61}) {  // two SEQENDs of one owner: the later one stays
    auto r = reader_of(BitWriter{}, CadVersion::AC1018);
    ASSERT_TRUE(read_dwg_entity_data(c, 6, 6, r, common_of(h, 0x40), batch, {}, {}));
  }
  EXPECT_TRUE(batch.entities.empty());
  ASSERT_EQ(batch.pending_polylines.size(), 3u);
  const auto& p2 = std::get<Polyline2D>(batch.pending_polylines[0].entity->record());
  EXPECT_EQ(p2.smooth_surface, SmoothSurfaceType::None);
  EXPECT_EQ(p2.elevation, 3.0);
  EXPECT_EQ(batch.owned_handles.at(0x40), (std::vector<Handle>{0x50, 0x51, 0x52, 0x53}));
  const auto& p3 = std::get<Polyline3D>(batch.pending_polylines[1].entity->record());
  EXPECT_EQ(batch.pending_polylines[1].kind, DwgPolylineKind::three_d);
  EXPECT_TRUE(p3.closed);
  EXPECT_TRUE(p3.spline_fit);
  EXPECT_EQ(p3.smooth_surface, SmoothSurfaceType::CubicBSpline);
  EXPECT_TRUE(batch.owned_handles.at(0x41).empty());
  const auto& mesh = std::get<PolygonMesh>(batch.pending_polylines[2].entity->record());
  EXPECT_EQ(mesh.flags, 0);
  EXPECT_EQ(mesh.smooth_surface, 6);
  EXPECT_EQ(mesh.n_vertex_count, 3);
  const auto& vertices = batch.vertices.at(0x40);
  ASSERT_EQ(vertices.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(vertices[i].handle, 0x50 + i);
    EXPECT_EQ(std::get<Vertex2D>(vertices[i].data).location.x, static_cast<double>(0x50 + i));
    EXPECT_EQ(std::get<Vertex2D>(vertices[i].data).bulge, 0.25);
  }
  EXPECT_EQ(batch.seqend_owners.at(0x40), 0x61u);
}

TEST(DwgEntityBranch, GeometryAndConstructors) {
  {  // rays are made unit length; a zero direction stays
    BitWriter w;
    bd3(w, 1, 1, 1);
    bd3(w, 0, 3, 4);
    const Decoded d = decode(40, w);
    EXPECT_EQ(std::get<RayEntity>(d.batch.entities.at(0)->record()).direction, (Vector3{0, 0.6, 0.8}));
    BitWriter z;
    bd3(z, 1, 1, 1);
    bd3(z, 0, 0, 0);
    const Decoded x = decode(41, z);
    EXPECT_EQ(std::get<XLineEntity>(x.batch.entities.at(0)->record()).direction, (Vector3{0, 0, 0}));
    EXPECT_EQ(x.batch.entities[0]->handle(), 0x40u);
  }
  {  // TRACE is a SOLID marked as a trace, at its elevation
    BitWriter w;
    w.bit(true).bd(5);
    for (int i = 0; i < 4; ++i) w.rd(i).rd(i);
    w.bit(true);
    const Decoded d = decode(32, w);
    const auto& s = std::get<Solid>(d.batch.entities.at(0)->record());
    EXPECT_TRUE(s.is_trace);
    EXPECT_EQ(s.corner4, (Vector3{3, 3, 5}));
  }
  {  // a SHAPE keeps a zero style handle as given
    BitWriter w;
    bd3(w, 0, 0, 0).bd(2).bd(0).bd(1).bd(0).bd(0).bs(5);
    bd3(w, 0, 0, 1);
    BitWriter h;
    h.rc(0x00);
    const Decoded d = decode(33, w, h);
    const auto& s = std::get<Shape>(d.batch.entities.at(0)->record());
    EXPECT_EQ(s.style_handle, std::optional<Handle>(0));
    EXPECT_EQ(s.shape_number, 5);
    EXPECT_EQ(s.size, 2.0);
  }
  const Shape shape = new_shape();
  EXPECT_EQ(shape.size, 1.0);
  EXPECT_EQ(shape.width_factor, 1.0);
  EXPECT_FALSE(shape.style_handle);
  EXPECT_EQ(new_spline().degree, 3);
  EXPECT_EQ(block_name_by_handle({}, 0x1F), "*U31");
  EXPECT_EQ(text_style_name_by_handle({}, 0x1F), "Standard");
  EXPECT_EQ(is_block_reference_class("acidblockreference"), std::optional<std::string>("acidblockreference"));
  EXPECT_FALSE(is_block_reference_class("ACIDBLOCKREFERENCES"));
}

TEST(DwgEntityBranch, RecordsFailingInTheirDataAddNothing) {
  // Each record cut one byte short of its data.
  struct Case {
    std::uint16_t code;
    BitWriter main;
  };
  std::vector<Case> cases;
  {
    BitWriter w;
    w.bit(true).rd(1);  // LINE
    cases.push_back({19, w});
  }
  {
    BitWriter w = text_body(0, 0, "x");  // ATTRIB without its tag
    cases.push_back({2, w});
  }
  {
    BitWriter w;
    w.rc(0);  // 2D vertex without its point
    cases.push_back({10, w});
  }
  {
    BitWriter w;
    w.rc(2).rc(1).bits(1, 2).rc(3);  // 3D polyline listing three handles it does not hold
    cases.push_back({16, w});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    BitWriter style;
    style.rc(0x51).rc(0x11);
    const Decoded d = decode(c.code, c.main, style, CadVersion::AC1018);
    EXPECT_TRUE(d.handled);
    EXPECT_NE(d.error, "");
    EXPECT_TRUE(d.batch.entities.empty());
    EXPECT_TRUE(d.batch.attributes.empty());
    EXPECT_TRUE(d.batch.vertices.empty());
    EXPECT_TRUE(d.batch.pending_polylines.empty());
    EXPECT_TRUE(d.batch.owned_handles.empty());
  }
  // Kinds without a reader are left to the caller.
  EXPECT_FALSE(decode(45, BitWriter{}).handled);
  EXPECT_FALSE(decode(47, BitWriter{}).handled);
}

}  // namespace dwg_entity_branch
