// The entity record readers on small hand-made records, and the entity branch that turns their
// results into codec entities.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/entity_constructors.hpp"
#include "dravelin/src/io/dwg/entity_readers.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/record_access.hpp"
#include "dravelin/src/io/dwg/record_completion.hpp"
#include "dravelin/src/io/dwg/text_readers.hpp"
#include "dwg_bits.hpp"
#include "dwg_records.hpp"

using namespace dravelin;
using dwg_test::BitWriter;
using dwg_test::error_of;
using dwg_test::reader_of;

namespace dwg_entity_readers {

// Field writers beyond the plain codes.
BitWriter& dd_default(BitWriter& w) { return w.bits(0, 2); }
BitWriter& bd3(BitWriter& w, double x, double y, double z) { return w.bd(x).bd(y).bd(z); }
BitWriter& handle_ref(BitWriter& w, std::uint8_t code, std::uint8_t value) {
  return w.rc(static_cast<std::uint8_t>(code << 4 | 1)).rc(value);
}

DwgPoint3 p3(double x, double y, double z) { return {x, y, z}; }

TEST(DwgEntityReaders, LineLayouts) {
  {  // 2000: z-is-zero and both DD codes 0 take the start point; only two raw doubles read
    BitWriter w;
    w.bit(true).rd(1.5);
    dd_default(w).rd(-2.0);
    dd_default(w).bit(true).bit(true);
    auto r = reader_of(w, CadVersion::AC1015);
    const DwgLineData d = read_dwg_line(r, DwgVersionClass::AC15);
    EXPECT_EQ(d.start_point, p3(1.5, -2.0, 0.0));
    EXPECT_EQ(d.end_point, p3(1.5, -2.0, 0.0));
    EXPECT_EQ(d.normal, p3(0, 0, 1));
    EXPECT_EQ(r.main.bit_position(), 1 + 64 + 2 + 64 + 2 + 2);
    EXPECT_EQ(error_of(r), "");
  }
  {  // 2000 with z: raw start z and a full DD end z
    BitWriter w;
    w.bit(false).rd(1).bits(3, 2).rd(4).rd(2).bits(3, 2).rd(5).rd(3).bits(3, 2).rd(6).bit(true).bit(true);
    auto r = reader_of(w, CadVersion::AC1018);
    const DwgLineData d = read_dwg_line(r, DwgVersionClass::AC18);
    EXPECT_EQ(d.start_point, p3(1, 2, 3));
    EXPECT_EQ(d.end_point, p3(4, 5, 6));
  }
  {  // R14: two full points, no flag bit
    BitWriter w;
    bd3(w, 1, 2, 3);
    bd3(w, 4, 5, 6).bd(0.5);
    bd3(w, 0, 0, 1);
    auto r = reader_of(w, CadVersion::AC1014);
    const DwgLineData d = read_dwg_line(r, DwgVersionClass::AC12);
    EXPECT_EQ(d.start_point, p3(1, 2, 3));
    EXPECT_EQ(d.end_point, p3(4, 5, 6));
    EXPECT_EQ(d.thickness, 0.5);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // cut short: the DD end keeps its default, the error stays in the reader
    BitWriter w;
    w.bit(true).rd(7);
    auto r = reader_of(w, CadVersion::AC1015);
    const DwgLineData d = read_dwg_line(r, DwgVersionClass::AC15);
    EXPECT_EQ(d.end_point.x, 7.0);
    EXPECT_NE(error_of(r), "");
  }
}

TEST(DwgEntityReaders, FacesSolidsAndShapes) {
  {  // has-no-flags: no BS; every DD default repeats corner 1
    BitWriter w;
    w.bit(true).bit(true).rd(1).rd(2);
    for (int i = 0; i < 9; ++i) dd_default(w);
    auto r = reader_of(w, CadVersion::AC1015);
    const DwgFaceData d = read_dwg_3dface(r, DwgVersionClass::AC15);
    for (const auto& c : d.corners) EXPECT_EQ(c, p3(1, 2, 0));
    EXPECT_EQ(d.invisible_edges, 0);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // flags present: BS code 3 is 256
    BitWriter w;
    w.bit(false).bit(true).rd(1).rd(2);
    for (int i = 0; i < 9; ++i) dd_default(w);
    w.bits(3, 2);
    auto r = reader_of(w, CadVersion::AC1015);
    EXPECT_EQ(read_dwg_3dface(r, DwgVersionClass::AC15).invisible_edges, 256);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // SOLID: corners without z, the elevation gives it in the entity
    BitWriter w;
    w.bit(true).bd(5);
    for (int i = 0; i < 4; ++i) w.rd(i).rd(10 + i);
    w.bit(true);
    auto r = reader_of(w, CadVersion::AC1015);
    const DwgSolidData d = read_dwg_solid_trace(r);
    EXPECT_EQ(d.elevation, 5.0);
    EXPECT_EQ(d.corners[3], (std::array<double, 2>{3, 13}));
  }
  {  // SHAPE: thickness is a plain BD (two bits for 0.0), the style handle from the handle stream
    BitWriter w;
    bd3(w, 1, 2, 3).bits(1, 2).bits(2, 2).bits(1, 2).bits(2, 2).bits(2, 2).bits(1, 2).rc(42);
    bd3(w, 0, 0, 1);
    BitWriter h;
    handle_ref(h, 5, 0x11);
    auto r = reader_of(w, CadVersion::AC1015, h);
    const DwgShapeData d = read_dwg_shape(r);
    EXPECT_EQ(d.size, 1.0);
    EXPECT_EQ(d.thickness, 0.0);
    EXPECT_EQ(d.shape_number, 42);
    EXPECT_EQ(d.style_handle, 0x11u);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // ELLIPSE: the normal is three bit doubles also from 2000 on
    BitWriter w;
    bd3(w, 1, 1, 0);
    bd3(w, 2, 0, 0);
    bd3(w, 0, 0, 1).bd(0.5).bits(2, 2).bd(6.25);
    auto r = reader_of(w, CadVersion::AC1015);
    const DwgEllipseData d = read_dwg_ellipse(r);
    EXPECT_EQ(d.normal, p3(0, 0, 1));
    EXPECT_EQ(d.end_parameter, 6.25);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
}

TEST(DwgEntityReaders, InsertScaleFlags) {
  struct Case {
    const char* what;
    std::function<void(BitWriter&)> scale;
    std::array<double, 3> expected;
  };
  const std::vector<Case> cases = {
      {"0: x raw, y and z DD from x", [](BitWriter& w) { w.bits(0, 2).rd(2).bits(0, 2).bits(3, 2).rd(4); }, {2, 2, 4}},
      {"1: x is 1, DD from 1", [](BitWriter& w) { w.bits(1, 2).bits(0, 2).bits(0, 2); }, {1, 1, 1}},
      {"2: one raw value for all", [](BitWriter& w) { w.bits(2, 2).rd(2); }, {2, 2, 2}},
      {"3: nothing stored", [](BitWriter& w) { w.bits(3, 2); }, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BitWriter w;
    bd3(w, 1, 2, 3);
    c.scale(w);
    w.bd(0.25);
    bd3(w, 0, 0, 1).bit(true);
    BitWriter h;
    handle_ref(h, 5, 0x1F);
    auto r = reader_of(w, CadVersion::AC1015, h);
    const DwgInsertData d = read_dwg_insert(r, DwgVersionClass::AC15);
    EXPECT_EQ((std::array<double, 3>{d.x_scale, d.y_scale, d.z_scale}), c.expected);
    EXPECT_EQ(d.rotation, 0.25);
    EXPECT_TRUE(d.attributes_follow);
    EXPECT_EQ(d.block_handle, 0x1Fu);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
  {  // R14: three plain BD; MINSERT's array follows the attribute bit
    BitWriter w;
    bd3(w, 0, 0, 0).bd(2).bits(1, 2).bd(3).bits(2, 2);
    bd3(w, 0, 0, 1).bit(false).bits(1, 2).rc(3).bits(1, 2).rc(2).bd(1.5).bd(2.5);
    auto r = reader_of(w, CadVersion::AC1014);
    const DwgMInsertData d = read_dwg_minsert(r, DwgVersionClass::AC12);
    EXPECT_EQ((std::array<double, 3>{d.insert.x_scale, d.insert.y_scale, d.insert.z_scale}),
              (std::array<double, 3>{2, 1, 3}));
    EXPECT_EQ(d.column_count, 3);
    EXPECT_EQ(d.row_count, 2);
    EXPECT_EQ(d.row_spacing, 2.5);
  }
}

TEST(DwgEntityReaders, PolylinesAndVertices) {
  {  // a raw negative start width stands for both widths; no end width is read
    BitWriter w;
    w.rc(0x20);
    bd3(w, 1, 2, 0).bd(-2.5).bd(0.5).bd(0.75);
    auto r = reader_of(w, CadVersion::AC1018);
    const DwgVertex2dData d = read_dwg_vertex_2d(r, DwgVersionClass::AC18);
    EXPECT_EQ(d.start_width, 2.5);
    EXPECT_EQ(d.end_width, 2.5);
    EXPECT_EQ(d.bulge, 0.5);
    EXPECT_EQ(d.tangent_direction, 0.75);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // from 2010 a vertex id comes before the tangent
    BitWriter w;
    w.rc(0);
    bd3(w, 0, 0, 0).bits(2, 2).bits(2, 2).bits(2, 2).bits(1, 2).rc(9).bd(0.75);
    auto r = reader_of(w, CadVersion::AC1024);
    const DwgVertex2dData d = read_dwg_vertex_2d(r, DwgVersionClass::AC24);
    EXPECT_EQ(d.vertex_id, 9);
    EXPECT_EQ(d.tangent_direction, 0.75);
  }
  {  // the polyline's owned count from 2004 only
    BitWriter w;
    w.bits(1, 2).rc(1).bits(1, 2).rc(7).bd(0).bd(0).bit(true).bd(3).bit(true);
    auto r2000 = reader_of(w, CadVersion::AC1015);
    EXPECT_EQ(read_dwg_polyline_2d(r2000, DwgVersionClass::AC15).owned_count, 0);
    EXPECT_EQ(r2000.main.remaining_bits(), 0u);
    w.bits(1, 2).rc(4);
    auto r2004 = reader_of(w, CadVersion::AC1018);
    const DwgPolyline2dData d = read_dwg_polyline_2d(r2004, DwgVersionClass::AC18);
    EXPECT_EQ(d.owned_count, 4);
    EXPECT_EQ(d.curve_type, 7);
    EXPECT_EQ(d.elevation, 3.0);
  }
  {  // face records keep their signs
    BitWriter w;
    w.bits(1, 2).rc(1).bits(1, 2).rc(2).bs(static_cast<std::uint16_t>(-3)).bits(2, 2);
    auto r = reader_of(w, CadVersion::AC1015);
    EXPECT_EQ(read_dwg_pface_face(r).vertex_indices, (std::array<std::int16_t, 4>{1, 2, -3, 0}));
  }
}

TEST(DwgEntityReaders, LightPolylines) {
  {  // three compressed points with DD codes 0: three equal vertices from two raw doubles
    BitWriter w;
    w.bits(2, 2).bits(1, 2).rc(3).rd(1).rd(2);
    for (int i = 0; i < 4; ++i) dd_default(w);
    auto r = reader_of(w, CadVersion::AC1015);
    const DwgLwPolylineData d = read_dwg_lwpolyline_record(r, DwgVersionClass::AC15);
    ASSERT_EQ(d.vertices.size(), 3u);
    for (const auto& v : d.vertices) EXPECT_EQ((std::array<double, 2>{v.x, v.y}), (std::array<double, 2>{1, 2}));
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // the plain form reads every point raw, also in 2018; vertex ids whenever the flag says so
    BitWriter v;
    v.bs(0x0410).bits(1, 2).rc(2).bits(1, 2).rc(2).bits(1, 2).rc(1).rd(1).rd(2).rd(3).rd(4).bd(0.5).bd(-0.5)
        .bits(1, 2).rc(7);
    auto r = reader_of(v, CadVersion::AC1032);
    const DwgLwPolylineData d = read_dwg_lwpolyline_plain(r, DwgVersionClass::AC24);
    ASSERT_EQ(d.vertices.size(), 2u);
    EXPECT_EQ(d.vertices[1].x, 3.0);
    EXPECT_EQ(d.vertices[1].bulge, -0.5);
    EXPECT_EQ(d.vertices[0].id, 7);
    EXPECT_EQ(d.vertices[1].id, 0);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
    EXPECT_EQ(error_of(r), "");
  }
  {  // more bulges than points: an error and no vertices
    BitWriter w;
    w.bs(0x10).bits(1, 2).rc(2).bits(1, 2).rc(3).rd(1).rd(2);
    dd_default(w);
    dd_default(w).bd(1).bd(1).bd(1);
    auto r = reader_of(w, CadVersion::AC1015);
    const DwgLwPolylineData d = read_dwg_lwpolyline_record(r, DwgVersionClass::AC15);
    EXPECT_TRUE(d.vertices.empty());
    EXPECT_EQ(error_of(r), "Parse error: LWPOLYLINE optional array exceeds vertex count");
  }
  {  // a count of 0xFFFFFFFF is refused before anything is reserved
    BitWriter w;
    w.bs(0x10).bits(1, 2).rc(1).bl(0xFFFFFFFFu).rd(1).rd(2);
    auto r = reader_of(w, CadVersion::AC1015);
    const DwgLwPolylineData d = read_dwg_lwpolyline_record(r, DwgVersionClass::AC15);
    EXPECT_TRUE(d.vertices.empty());
    EXPECT_TRUE(error_of(r).starts_with("Parse error: Invalid DWG array count -1: ")) << error_of(r);
    EXPECT_TRUE(error_of(r).ends_with(" record bits remain")) << error_of(r);
  }
  {  // no points and no arrays pass the total check with 0 bits
    BitWriter w;
    w.bs(0).bits(2, 2);
    auto r = reader_of(w, CadVersion::AC1015);
    EXPECT_TRUE(read_dwg_lwpolyline_record(r, DwgVersionClass::AC15).vertices.empty());
    EXPECT_EQ(error_of(r), "");
  }
}

TEST(DwgEntityReaders, SplineLayouts) {
  struct Case {
    const char* what;
    CadVersion version;
    std::uint32_t stored, flags, parameterization;
    std::uint32_t scenario;
    bool closed;
  };
  const std::vector<Case> cases = {
      {"2013, fit flag", CadVersion::AC1027, 1, 0x08, 0, 2, false},
      {"2013, fit flag with parameterization 15", CadVersion::AC1027, 1, 0x08, 15, 1, false},
      {"2013, closed fit", CadVersion::AC1027, 1, 0x0C, 0, 2, true},
      {"2010, stored fit scenario", CadVersion::AC1024, 2, 0x0C, 0, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BitWriter w;
    w.bl(c.stored);
    if (c.version >= CadVersion::AC1027) w.bl(c.flags).bl(c.parameterization);
    w.bl(3);
    if (c.scenario == 1) {
      w.bit(false).bit(false).bit(false).bd(0).bd(0).bl(2).bl(1).bit(false).bd(0).bd(1);
      bd3(w, 1, 2, 3);
    } else {
      w.bd(0.5);
      bd3(w, 1, 0, 0);
      bd3(w, 0, 1, 0).bl(1);
      bd3(w, 4, 5, 6);
    }
    auto r = reader_of(w, c.version);
    const DwgSplineData d = read_dwg_spline(r, c.version);
    EXPECT_EQ(d.scenario, c.scenario);
    EXPECT_EQ(d.closed, c.closed);
    EXPECT_EQ(d.degree, 3);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
    EXPECT_EQ(error_of(r), "");
    if (c.scenario == 1) {
      EXPECT_EQ(d.knots, (std::vector<double>{0, 1}));
      EXPECT_TRUE(d.weights.empty());  // unweighted: no weights, not ones
    } else {
      ASSERT_EQ(d.fit_points.size(), 1u);
      EXPECT_EQ(d.fit_points[0], p3(4, 5, 6));
    }
  }
}

TEST(DwgTextReaders, TextBodies) {
  {  // data flags 0xFF: only insertion, extrusion, thickness, height and text are stored
    BitWriter w;
    w.rc(0xFF).rd(3).rd(4).bit(true).bit(true).rd(2.5).tv("hi");
    BitWriter h;
    handle_ref(h, 5, 0x11);
    auto r = reader_of(w, CadVersion::AC1015, h);
    const DwgTextData d = read_dwg_text(r, DwgVersionClass::AC15);
    EXPECT_EQ(d.insert_point, p3(3, 4, 0));
    EXPECT_EQ(d.alignment_point, p3(0, 0, 0));
    EXPECT_EQ(d.width_factor, 1.0);
    EXPECT_EQ(d.height, 2.5);
    EXPECT_EQ(d.text_value, "hi");
    EXPECT_EQ(d.style_handle, 0x11u);
    EXPECT_EQ(d.horizontal_alignment, 0);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // alignment stored with default DD codes: the insertion point; elevation in both z
    BitWriter w;
    w.rc(0xFF & ~0x02 & ~0x01).rd(7).rd(3).rd(4);
    dd_default(w);
    dd_default(w).bit(true).bit(true).rd(2.5).tv("");
    auto r = reader_of(w, CadVersion::AC1015);
    const DwgTextData d = read_dwg_text_body(r, DwgVersionClass::AC15);
    EXPECT_EQ(d.alignment_point, p3(3, 4, 7));
    EXPECT_EQ(d.insert_point, p3(3, 4, 7));
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // R14: all thirteen fields, no flags byte
    BitWriter w;
    w.bd(1).rd(2).rd(3).rd(4).rd(5);
    bd3(w, 0, 0, 1).bd(0).bd(0).bd(0.5).bd(2).bits(1, 2).tv("x").bs(2).bs(1).bs(3);
    auto r = reader_of(w, CadVersion::AC1014);
    const DwgTextData d = read_dwg_text_body(r, DwgVersionClass::AC12);
    EXPECT_EQ(d.insert_point, p3(2, 3, 1));
    EXPECT_EQ(d.alignment_point, p3(4, 5, 1));
    EXPECT_EQ(d.width_factor, 1.0);
    EXPECT_EQ(d.vertical_alignment, 3);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
}

// The body fields of an MTEXT up to its style handle, for 2018 texts in the main stream.
void mtext_head(BitWriter& w, const std::u16string& text) {
  bd3(w, 1, 2, 0);
  bd3(w, 0, 0, 1);
  bd3(w, 1, 0, 0).bd(10).bd(0).bd(2.5).bs(1).bs(1).bd(1).bd(5).tu(text);
}

TEST(DwgTextReaders, MTextLayouts) {
  {  // R14: no rectangle height, no spacing or background fields
    BitWriter w;
    bd3(w, 1, 2, 0);
    bd3(w, 0, 0, 1);
    bd3(w, 0, 1, 0).bd(10).bd(2.5).bs(7).bs(1).bd(1).bd(5).tv("t");
    auto r = reader_of(w, CadVersion::AC1014);
    const DwgMTextData d = read_dwg_mtext(r, DwgVersionClass::AC12, CadVersion::AC1014);
    EXPECT_EQ(d.rect_height, 0.0);
    EXPECT_EQ(d.line_spacing_style, 1);
    EXPECT_EQ(d.line_spacing_factor, 1.0);
    EXPECT_EQ(d.background_scale, 1.5);
    EXPECT_EQ(d.background_flags, 0u);
    EXPECT_EQ(d.text, "t");
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // 2004 with the frame bit only: no background block
    BitWriter w;
    bd3(w, 1, 2, 0);
    bd3(w, 0, 0, 1);
    bd3(w, 1, 0, 0).bd(10).bd(2.5).bs(1).bs(1).bd(1).bd(5).tv("t").bs(2).bd(1.5).bit(true).bl(0x10);
    auto r = reader_of(w, CadVersion::AC1018);
    const DwgMTextData d = read_dwg_mtext(r, DwgVersionClass::AC18, CadVersion::AC1018);
    EXPECT_EQ(d.background_flags, 0x10u);
    EXPECT_EQ(d.line_spacing_style, 2);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  const auto tail_2018 = [](BitWriter& w, std::uint32_t flags, bool block) {
    w.bs(1).bd(1).bit(false).bl(flags);
    if (block) w.bd(1.5).bs(0).bl(0xC3000001u).rc(0).bl(0);
    w.bit(false);  // annotative: no column data
  };
  BitWriter style;
  handle_ref(style, 5, 0x10);
  {  // 2018, fill and frame: one reading with the block
    BitWriter w;
    mtext_head(w, u"a");
    tail_2018(w, 0x11, true);
    auto r = reader_of(w, CadVersion::AC1032, style);
    const DwgMTextData d = read_dwg_mtext(r, DwgVersionClass::AC24, CadVersion::AC1032);
    EXPECT_EQ(d.background_color, CadColor::index(1));
    EXPECT_TRUE(d.annotative);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // 2018 frame only, the block stored: the second reading uses the record exactly and is kept
    BitWriter w;
    mtext_head(w, u"b");
    tail_2018(w, 0x10, true);
    auto r = reader_of(w, CadVersion::AC1032, style);
    const DwgMTextData d = read_dwg_mtext(r, DwgVersionClass::AC24, CadVersion::AC1032);
    EXPECT_EQ(d.background_color, CadColor::index(1));
    EXPECT_EQ(d.background_scale, 1.5);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // 2018 frame only, no block stored: the first reading is exact and kept
    BitWriter w;
    mtext_head(w, u"c");
    tail_2018(w, 0x10, false);
    auto r = reader_of(w, CadVersion::AC1032, style);
    const DwgMTextData d = read_dwg_mtext(r, DwgVersionClass::AC24, CadVersion::AC1032);
    EXPECT_EQ(d.background_color, CadColor::by_layer());
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  {  // 2018 frame only, fitting neither reading: the first one, and the error
    BitWriter w;
    mtext_head(w, u"d");
    tail_2018(w, 0x10, false);
    w.bits(0x5, 3);
    auto r = reader_of(w, CadVersion::AC1032, style);
    const DwgMTextData d = read_dwg_mtext(r, DwgVersionClass::AC24, CadVersion::AC1032);
    EXPECT_EQ(d.text, "d");
    EXPECT_EQ(error_of(r), "Parse error: Invalid frame-only MTEXT layout");
  }
  for (const bool auto_height : {false, true}) {  // columns: heights only when not auto height
    SCOPED_TRACE(auto_height);
    BitWriter w;
    mtext_head(w, u"e");
    w.bs(1).bd(1).bit(false).bl(0);
    w.bit(true).bs(4).bit(false).bl(1);
    bd3(w, 1, 0, 0);
    bd3(w, 0, 0, 0).bd(1).bd(1).bd(1).bd(1).bs(2).bl(3).bd(4).bd(0.5).bit(auto_height).bit(false);
    if (!auto_height) w.bd(1).bd(2).bd(3);
    BitWriter h;
    handle_ref(h, 5, 0x10);
    h.rc(0x50);  // the style handle came first; a registered application follows
    auto r = reader_of(w, CadVersion::AC1032, h);
    const DwgMTextData d = read_dwg_mtext(r, DwgVersionClass::AC24, CadVersion::AC1032);
    EXPECT_FALSE(d.annotative);
    EXPECT_EQ(d.column_type, 2);
    EXPECT_EQ(d.column_count, 3);
    const std::vector<double> heights = auto_height ? std::vector<double>{} : std::vector<double>{1, 2, 3};
    EXPECT_EQ(d.column_heights, heights);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
}

TEST(DwgTextReaders, Attributes) {
  const auto body = [](BitWriter& w) { w.rc(0xFF).rd(3).rd(4).bit(true).bit(true).rd(2.5).tu(u"body"); };
  {  // 2013: version byte, type 1 without embedded text, lock bit
    BitWriter w;
    body(w);
    w.rc(1).tu(u"TAG").bs(0).rc(8).bit(true);
    auto r = reader_of(w, CadVersion::AC1027);
    const DwgAttributeData d = read_dwg_attrib(r, DwgVersionClass::AC24, CadVersion::AC1027);
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.attribute_type, 1);
    EXPECT_FALSE(d.multiline_text);
    EXPECT_EQ(d.tag, "TAG");
    EXPECT_EQ(d.flags, 8);
    EXPECT_TRUE(d.lock_position);
    EXPECT_EQ(r.main.remaining_bits(), 0u);
  }
  for (const std::uint16_t annotative_size : {0, 3}) {  // 2018 multi-line: the embedded text wins
    SCOPED_TRACE(annotative_size);
    BitWriter w;
    body(w);
    w.rc(0).rc(2);
    // the embedded object's common part
    w.bits(2, 2).bl(0).bit(true).bit(false).bs(256).bd(1).bits(0, 2).bits(0, 2).rc(0).bits(0, 2);
    w.bit(false).bit(false).bit(false).bs(0).rc(0);
    mtext_head(w, u"multi\\Pline");
    w.bs(1).bd(1).bit(false).bl(0).bit(false);
    w.bs(annotative_size);
    if (annotative_size) w.rc(1).rc(2).rc(3).bs(9);
    w.tu(u"TAG").bs(0).rc(0).bit(false);
    w.rc(0).tu(u"prompt");  // an ATTDEF's version byte and prompt
    BitWriter h;
    handle_ref(h, 5, 0x10);  // the body's style
    handle_ref(h, 5, 0x20);  // the embedded layer
    handle_ref(h, 5, 0x10);  // the embedded style
    if (annotative_size) handle_ref(h, 5, 0x30);
    auto r = reader_of(w, CadVersion::AC1032, h);
    const DwgAttributeData d = read_dwg_attdef(r, DwgVersionClass::AC24, CadVersion::AC1032);
    ASSERT_TRUE(d.multiline_text);
    EXPECT_EQ(d.text.text_value, "multi\\Pline");
    // the embedded form stores the width first
    EXPECT_EQ(d.multiline_text->extents_width, 1.0);
    EXPECT_EQ(d.multiline_text->extents_height, 5.0);
    EXPECT_EQ(d.tag, "TAG");
    EXPECT_EQ(d.prompt, "prompt");
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.remaining_bits(), 0u);
    EXPECT_EQ(r.handle->remaining_bits(), 0u);
  }
}

TEST(DwgRecordAccess, TypesAndDefaults) {
  const auto context_of = [](std::vector<std::uint8_t> data, CadVersion v) {
    return *new_read_context(std::move(data), v, {});
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
    std::uint64_t offset;
    CadVersion version;
    std::string expected;
  };
  const auto type_text = [](const std::expected<std::uint16_t, CodecError>& t) {
    return t ? std::to_string(*t) : t.error().text();
  };
  const std::vector<Case> cases = {
      {"offset at the data length", {0x01, 0x00, 0x40}, 3, CadVersion::AC1015,
       "Parse error: Object offset 3 out of range (data len 3)"},
      {"one byte short", {0x03, 0x00, 0x40, 0x00}, 0, CadVersion::AC1015,
       "Parse error: Object record extends past data: offset=0, size=3, data_len=4"},
      {"empty record", {0x00, 0x00}, 0, CadVersion::AC1015, "Parse error: Object record at 0 has no type prefix"},
      {"0xC0 is 256 before 2010", {0x01, 0x00, 0xC0}, 0, CadVersion::AC1018, "256"},
      {"bits 01 and 0x02 give 498 from 2010", {0x02, 0x00, 0x85, 0x01, 0x40, 0x80}, 0, CadVersion::AC1024, "498"},
      {"2004 reads 85 01 as record data: BS code 2 is 0", {0x02, 0x00, 0x85, 0x01}, 0, CadVersion::AC1018, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(type_text(read_record_type(context_of(c.data, c.version), c.offset)), c.expected);
  }
  {  // DD code 2 keeps bits 48-63 of the default
    BitWriter w;
    w.bits(2, 2).rc(0x11).rc(0x22).rc(0x01).rc(0x02).rc(0x03).rc(0x04);
    auto r = reader_of(w, CadVersion::AC1015);
    const double d = read_default_double(r, 1.0);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    EXPECT_EQ(bits, 0x3FF0221104030201u);
  }
  {  // 3BD codes 1, 2, 3
    BitWriter w;
    w.bits(1, 2).bits(2, 2).bits(3, 2);
    auto r = reader_of(w, CadVersion::AC1015);
    EXPECT_EQ(read_3bd(r), p3(1, 0, 0));
  }
  {  // a snapshot moves apart from its reader
    BitWriter w;
    w.rc(1).rc(2);
    auto r = reader_of(w, CadVersion::AC1015);
    DwgMergedReader s = snapshot_record_reader(r);
    EXPECT_EQ(s.main.read_byte(), 1);
    EXPECT_EQ(r.main.bit_position(), 0);
    EXPECT_EQ(reader_bytes_to_vec(r), (std::vector<std::uint8_t>{1, 2}));
  }
}

}  // namespace dwg_entity_readers
