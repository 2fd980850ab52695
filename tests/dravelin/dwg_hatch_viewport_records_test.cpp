// The HATCH, MPOLYGON and VIEWPORT readers on hand-made records of each release layout, the
// records turned into codec entities with their handles, and a gradient hatch read from DWG
// written to DXF with its gradient.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/hatch_readers.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"
#include "dravelin/src/io/dxf/writer/sink.hpp"
#include "dravelin/src/io/dxf/writer/text_writer.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dwg_bits.hpp"
#include "dwg_records.hpp"

using namespace dravelin;
using dwg_test::BitWriter;
using dwg_test::error_of;
using dwg_test::reader_of;

namespace dwg_hatch_viewport_records {

BitWriter& bd3(BitWriter& w, double x, double y, double z) { return w.bd(x).bd(y).bd(z); }
BitWriter& text(BitWriter& w, CadVersion v, const std::string& s) {
  if (v >= CadVersion::AC1021) return w.tu(std::u16string(s.begin(), s.end()));
  return w.tv(s);
}

// The record up to and including the solid-fill bit: the gradient part from 2004 on (none, or
// two colours named "LINEAR"), elevation 7, normal (0, 0, 1), the pattern name.
BitWriter& hatch_head(BitWriter& w, CadVersion v, const std::string& pattern, bool solid, bool gradient = false) {
  if (v >= CadVersion::AC1018) {
    w.bl(gradient ? 1 : 0).bl(0).bd(0.5).bd(0.25).bl(0).bd(0.75).bl(gradient ? 2 : 0);
    if (gradient) {
      w.bd(0).bs(0).bl(0xC2C86432).rc(0);  // (200, 100, 50)
      w.bd(1).bs(0).bl(0xC3000005).rc(0);  // index 5
    }
    text(w, v, gradient ? "LINEAR" : "");
  }
  w.bd(7);
  bd3(w, 0, 0, 1);
  text(w, v, pattern);
  return w.bit(solid);
}

// One edge path of one line edge with `handles` boundary objects.
BitWriter& line_path(BitWriter& w, std::uint32_t flags = 1, std::uint32_t handles = 0) {
  return w.bl(flags).bl(1).rc(1).rd(0).rd(0).rd(1).rd(0).bl(handles);
}

TEST(DwgHatchReader, LayoutsByRelease) {
  for (const CadVersion v : {CadVersion::AC1015, CadVersion::AC1018, CadVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(v));
    // Before 2004 the elevation opens the record; a solid fill reads no pattern values.
    BitWriter w;
    hatch_head(w, v, "SOLID", true).bit(true).bl(1);
    line_path(w).bs(1).bs(1).bl(1).rd(3).rd(4);
    auto r = reader_of(w, v);
    const DwgHatchData d = read_dwg_hatch(r, dwg_version_class(v), false);
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.remaining_bits(), 0);
    EXPECT_EQ(d.elevation, 7);
    EXPECT_EQ(d.pattern_name, "SOLID");
    EXPECT_TRUE(d.solid_fill && d.associative);
    EXPECT_FALSE(d.is_gradient);
    EXPECT_EQ(d.gradient_angle, v >= CadVersion::AC1018 ? 0.5 : 0.0);
    EXPECT_EQ(d.pattern_angle, 0.0);
    EXPECT_EQ(d.pattern_scale, 1.0);
    EXPECT_TRUE(d.pattern_lines.empty());
    ASSERT_EQ(d.paths.size(), 1u);
    EXPECT_EQ(std::get<LineEdge>(d.paths[0].edges[0]).end, (Vector2{1, 0}));
    EXPECT_EQ(d.hatch_style, 1);
    ASSERT_EQ(d.seed_points.size(), 1u);
    EXPECT_EQ(d.seed_points[0], (Vector2{3, 4}));
  }
}

TEST(DwgHatchReader, PatternLinesAndTheirCounts) {
  const CadVersion v = CadVersion::AC1015;
  // Two lines, the second without dashes; then a derived path brings the pixel size.
  BitWriter w;
  hatch_head(w, v, "ANGLE", false).bit(false).bl(1);
  line_path(w, 1 | 4).bs(0).bs(1).bd(0.25).bd(2).bit(true).bs(2);
  w.bd(0.5).bd(1).bd(2).bd(3).bd(4).bs(2).bd(0.75).bd(-0.25);
  w.bd(1).bd(0).bd(0).bd(0).bd(1).bs(0);
  w.bd(0.125).bl(0);
  auto r = reader_of(w, v);
  const DwgHatchData d = read_dwg_hatch(r, DwgVersionClass::AC15, false);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.main.remaining_bits(), 0);
  EXPECT_EQ(d.pattern_angle, 0.25);
  EXPECT_EQ(d.pattern_scale, 2);
  EXPECT_TRUE(d.pattern_double);
  ASSERT_EQ(d.pattern_lines.size(), 2u);
  EXPECT_EQ(d.pattern_lines[0], (HatchPatternLine{0.5, 1, 2, 3, 4, {0.75, -0.25}}));
  EXPECT_TRUE(d.pattern_lines[1].dashes.empty());
  EXPECT_EQ(d.pixel_size, 0.125);

  // A negative line count reads no lines; the seed count follows.
  BitWriter negative;
  hatch_head(negative, v, "ANGLE", false).bit(false).bl(0).bs(0).bs(1).bd(0).bd(1).bit(false);
  negative.bits(0, 2).rc(0x00).rc(0x80).bl(0);
  auto rn = reader_of(negative, v);
  EXPECT_TRUE(read_dwg_hatch(rn, DwgVersionClass::AC15, false).pattern_lines.empty());
  EXPECT_EQ(error_of(rn), "");
  EXPECT_EQ(rn.main.remaining_bits(), 0);

  // A dash count the record cannot hold: the message, and no dash appended past the end.
  BitWriter damaged;
  hatch_head(damaged, v, "ANGLE", false).bit(false).bl(0).bs(0).bs(1).bd(0).bd(1).bit(false).bs(1);
  damaged.bd(0).bd(0).bd(0).bd(0).bd(1).bs(30000);
  auto rd = reader_of(damaged, v);
  const DwgHatchData dd = read_dwg_hatch(rd, DwgVersionClass::AC15, false);
  EXPECT_NE(error_of(rd).find("Invalid DWG array count 30000"), std::string::npos) << error_of(rd);
  ASSERT_EQ(dd.pattern_lines.size(), 1u);
  EXPECT_TRUE(dd.pattern_lines[0].dashes.empty());
}

TEST(DwgHatchReader, BoundaryPaths) {
  // A polyline path with bulges, closed.
  BitWriter poly;
  poly.bit(true).bit(true).bl(2).rd(0).rd(0).bd(0.5).rd(1).rd(0).bd(0).bl(2);
  BitWriter two_handles;  // what the count stands for must be there
  two_handles.rc(0x51).rc(1).rc(0x51).rc(2);
  auto rp = reader_of(poly, CadVersion::AC1015, two_handles);
  const DwgHatchPath p = read_hatch_boundary_path(rp, DwgVersionClass::AC15, 2, true);
  EXPECT_EQ(rp.main.remaining_bits(), 0);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.polyline, (std::vector<HatchVertex>{{0, 0, 0.5}, {1, 0, 0}}));
  EXPECT_EQ(p.boundary_handle_count, 2);
  // Its model form: one polyline edge, flag 2.
  HatchBoundaryPath model = convert_hatch_path(DwgHatchPath{p});
  EXPECT_EQ(model.flags, 2u);
  ASSERT_EQ(model.edges.size(), 1u);
  EXPECT_EQ(std::get<PolylineEdge>(model.edges[0]).vertices.size(), 2u);

  // Every edge kind; type 5 stands for its byte alone; the spline's fit data only from 2010.
  for (const CadVersion v : {CadVersion::AC1021, CadVersion::AC1024}) {
    SCOPED_TRACE(static_cast<int>(v));
    for (const int fits : {0, 2}) {
      BitWriter w;
      w.bl(5);
      w.rc(2).rd(1).rd(2).bd(3).bd(0.5).bd(1.5).bit(false);
      w.rc(3).rd(1).rd(2).rd(4).rd(0).bd(0.5).bd(0).bd(3).bit(true);
      w.rc(5);
      w.rc(4).bl(2).bit(true).bit(false).bl(2).bl(2).bd(0).bd(1).rd(0).rd(0).bd(2).rd(5).rd(5).bd(3);
      if (v >= CadVersion::AC1024) {
        w.bl(static_cast<std::uint32_t>(fits));
        if (fits > 0) w.rd(0).rd(0).rd(5).rd(5).rd(1).rd(0).rd(0).rd(1);
      }
      w.rc(1).rd(9).rd(9).rd(8).rd(8);
      auto r = reader_of(w, v);
      const DwgHatchPath d = read_hatch_boundary_path(r, dwg_version_class(v), 1, false);
      EXPECT_EQ(error_of(r), "");
      EXPECT_EQ(r.main.remaining_bits(), 0);
      ASSERT_EQ(d.edges.size(), 4u);
      EXPECT_EQ(std::get<CircularArcEdge>(d.edges[0]), (CircularArcEdge{{1, 2}, 3, 0.5, 1.5, false}));
      EXPECT_EQ(std::get<EllipticArcEdge>(d.edges[1]), (EllipticArcEdge{{1, 2}, {4, 0}, 0.5, 0, 3, true}));
      const auto& s = std::get<SplineEdge>(d.edges[2]);
      EXPECT_EQ(s.degree, 2u);
      EXPECT_TRUE(s.rational);
      EXPECT_EQ(s.control_points, (std::vector<HatchSplinePoint>{{0, 0, 2}, {5, 5, 3}}));
      EXPECT_EQ(s.fit_points.size(), v >= CadVersion::AC1024 ? static_cast<std::size_t>(fits) : 0u);
      EXPECT_EQ(s.end_tangent, (v >= CadVersion::AC1024 && fits > 0 ? Vector2{0, 1} : Vector2{}));
      EXPECT_EQ(std::get<LineEdge>(d.edges[3]).start, (Vector2{9, 9}));
    }
  }
}

TEST(DwgHatchReader, MultiPolygons) {
  // A version short, no associative bit, no style, then the fill colour, the direction and the
  // second paths; no pixel size, no seeds. A last vertex equal to the first is dropped.
  const CadVersion v = CadVersion::AC1015;
  BitWriter w;
  w.bs(1);
  hatch_head(w, v, "SOLID", true).bl(2);
  w.bit(false).bit(false).bl(3).rd(0).rd(0).rd(1).rd(0).rd(0).rd(0);
  w.bit(false).bit(false).bl(1).rd(5).rd(5);
  w.bs(1).bs(3).rd(0.5).rd(0.25).bl(1);
  w.bit(false).bit(false).bit(false).bl(2).rd(1).rd(1).rd(1).rd(1);
  auto r = reader_of(w, v);
  const DwgHatchData d = read_dwg_mpolygon_record(r, DwgVersionClass::AC15);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.main.remaining_bits(), 0);
  EXPECT_TRUE(d.is_mpolygon);
  EXPECT_EQ(d.mpolygon_version, 1);
  EXPECT_FALSE(d.associative);
  EXPECT_EQ(d.hatch_style, 0);
  EXPECT_EQ(d.pattern_type, 1);
  ASSERT_EQ(d.paths.size(), 2u);
  EXPECT_EQ(d.paths[0].polyline.size(), 2u);
  EXPECT_EQ(d.paths[0].polyline[1].bulge, 0.0);
  EXPECT_EQ(d.paths[1].polyline.size(), 1u);
  EXPECT_EQ(d.paths[0].flags, 2u);
  EXPECT_EQ(d.fill_color, CadColor::index(3));
  EXPECT_EQ(d.x_direction, (std::array<double, 2>{0.5, 0.25}));
  ASSERT_EQ(d.mpolygon_loops.size(), 1u);
  EXPECT_EQ(d.mpolygon_loops[0].polyline.size(), 1u);
}

TEST(DwgHatchReader, ContextPatternPart) {
  const CadVersion v = CadVersion::AC1018;
  BitWriter w;
  w.bs(1).bd(0).bd(0).bd(0).bd(0).bd(1).bs(1).bd(0.5);
  w.bd(2);
  bd3(w, 1, 2, 3).bl(2).bl(1).bit(true).bl(2).bit(false);
  w.bit(false).bit(true).bl(1).rd(4).rd(4);
  auto r = reader_of(w, v);
  const DwgHatchContextData d = read_hatch_context_pattern(r, DwgVersionClass::AC18);
  EXPECT_EQ(error_of(r), "");
  EXPECT_EQ(r.main.remaining_bits(), 0);
  ASSERT_EQ(d.pattern_lines.size(), 1u);
  EXPECT_EQ(d.pattern_lines[0].dashes, std::vector<double>{0.5});
  EXPECT_EQ(d.value_after_lines, 2);
  EXPECT_EQ(d.vector_after_lines, (DwgPoint3{1, 2, 3}));
  ASSERT_EQ(d.loops.size(), 2u);
  EXPECT_TRUE(d.loops[0].path_absent);
  EXPECT_FALSE(d.loops[1].path_absent);
  EXPECT_EQ(d.loops[1].path.flags, 2u);
  // Here a negative line count is a damaged one.
  BitWriter negative;
  negative.bits(0, 2).rc(0x00).rc(0x80);
  auto rn = reader_of(negative, v);
  EXPECT_TRUE(read_hatch_context_pattern(rn, DwgVersionClass::AC18).pattern_lines.empty());
  EXPECT_NE(error_of(rn), "");
}

struct Decoded {
  std::vector<std::shared_ptr<EntityType>> entities;
  std::string error;
};

Decoded decode(std::uint16_t code, const BitWriter& main, const BitWriter& handles, CadVersion v) {
  auto r = reader_of(main, v, handles);
  const DwgReadContext c = *new_read_context({}, v, {});
  DwgRecordBatch batch;
  CadEntityCommon common;
  common.handle = 0x40;
  EXPECT_TRUE(read_dwg_entity_data(c, code, code, r, common, batch, DwgHandleNames{}, DwgClassMaps{}));
  return {batch.entities, error_of(r)};
}

BitWriter handle_refs(std::initializer_list<std::uint8_t> handles) {
  BitWriter h;
  for (const std::uint8_t x : handles) {
    if (x == 0) h.rc(0x50);
    else h.rc(0x51).rc(x);
  }
  return h;
}

TEST(DwgHatchRecords, ModelValuesAndBoundaryObjects) {
  const CadVersion v = CadVersion::AC1015;
  // Style 5 and pattern type 7 are none of theirs; a path of three boundary objects keeps those
  // that are not 0.
  BitWriter w;
  hatch_head(w, v, "SOLID", true).bit(true).bl(2);
  line_path(w, 1, 3);
  line_path(w, 1, 0);
  w.bs(5).bs(7).bl(0);
  const Decoded d = decode(78, w, handle_refs({0x2A, 0, 0x2B}), v);
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.entities.size(), 1u);
  const Hatch& h = *std::get<Boxed<Hatch>>(d.entities[0]->record());
  EXPECT_EQ(h.common.handle, 0x40u);
  EXPECT_EQ(h.hatch_style, 0);
  EXPECT_EQ(h.pattern_type, 1);
  EXPECT_EQ(h.elevation, 7);
  EXPECT_TRUE(h.associative);
  EXPECT_FALSE(h.is_mpolygon);
  ASSERT_EQ(h.boundary_paths.size(), 2u);
  EXPECT_EQ(h.boundary_paths[0].source_handles, (std::vector<Handle>{0x2A, 0x2B}));
  EXPECT_TRUE(h.boundary_paths[1].source_handles.empty());
  // Styles 1 and 2 and pattern types 0 and 2 are kept.
  BitWriter kept;
  hatch_head(kept, v, "U", false).bit(false).bl(0).bs(2).bs(2).bd(0).bd(1).bit(false).bs(0).bl(0);
  const Decoded k = decode(78, kept, BitWriter{}, v);
  ASSERT_EQ(k.entities.size(), 1u);
  EXPECT_EQ(std::get<Boxed<Hatch>>(k.entities[0]->record())->hatch_style, 2);
  EXPECT_EQ(std::get<Boxed<Hatch>>(k.entities[0]->record())->pattern_type, 2);

  // More boundary objects than the handle stream holds: the record fails, no hatch is kept.
  const Decoded cut = decode(78, w, handle_refs({0x2A}), v);
  EXPECT_NE(cut.error, "");
  EXPECT_TRUE(cut.entities.empty());

  // A multi-polygon becomes a hatch so marked, with its second paths.
  BitWriter m;
  m.bs(1);
  hatch_head(m, v, "SOLID", true).bl(1);
  m.bit(false).bit(false).bl(1).rd(1).rd(1);
  m.bs(1).bs(0).rd(0).rd(0).bl(1).bit(false).bit(false).bit(false).bl(1).rd(2).rd(2);
  const Decoded mp = decode(0xFFE4, m, BitWriter{}, v);
  EXPECT_EQ(mp.error, "");
  ASSERT_EQ(mp.entities.size(), 1u);
  const Hatch& mh = *std::get<Boxed<Hatch>>(mp.entities[0]->record());
  EXPECT_TRUE(mh.is_mpolygon);
  EXPECT_EQ(mh.boundary_paths[0].flags, 2u);
  EXPECT_EQ(mh.degenerate_paths.size(), 1u);
  EXPECT_EQ(mp.entities[0]->type_name(), "HATCH");
  EXPECT_EQ(entity_class_name(*mp.entities[0]), "MPOLYGON");
}

TEST(DwgHatchRecords, AGradientReachesTheDxf) {
  const CadVersion v = CadVersion::AC1018;
  BitWriter w;
  hatch_head(w, v, "SOLID", true, true).bit(false).bl(1);
  line_path(w);
  w.bs(0).bs(1).bl(0);
  const Decoded d = decode(78, w, BitWriter{}, v);
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(d.entities.size(), 1u);
  const Hatch& h = *std::get<Boxed<Hatch>>(d.entities[0]->record());
  EXPECT_TRUE(h.gradient);
  EXPECT_EQ(h.gradient_name, "LINEAR");
  ASSERT_EQ(h.gradient_colors.size(), 2u);
  EXPECT_EQ(h.gradient_colors[0].color, CadColor::rgb(200, 100, 50));

  DxfBufferSink sink;
  DxfTextWriter writer(sink, std::nullopt);
  DxfWriterContext ctx(writer, 0x100, 0x10000);
  CadDocument doc;
  ASSERT_TRUE(write_entity(ctx, doc, *d.entities[0]));
  const std::string out(sink.bytes().begin(), sink.bytes().end());
  EXPECT_NE(out.find("450\r\n     1\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("421\r\n13132850\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 63\r\n     5\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("470\r\nLINEAR\r\n"), std::string::npos) << out;
}

// The view part of a VIEWPORT record from 2000 on, the release's fields included.
BitWriter& viewport_view(BitWriter& w, CadVersion v, std::uint32_t frozen, std::uint32_t status, std::uint8_t render) {
  bd3(w, 1, 2, 3);
  bd3(w, 0, 0, 1).bd(0.5).bd(40).bd(50).bd(0).bd(0).bd(0);
  w.rd(10).rd(20).rd(0).rd(0).rd(10).rd(10).rd(5).rd(5).bs(100);
  if (v >= CadVersion::AC1021) w.bs(7);
  w.bl(frozen).bl(status);
  text(w, v, "");
  w.rc(render).bit(false).bit(true);
  bd3(w, 1, 1, 1);
  bd3(w, 1, 0, 0);
  bd3(w, 0, 1, 0).bd(2).bs(0);
  if (v >= CadVersion::AC1018) w.bs(2);
  if (v >= CadVersion::AC1021) w.bit(false).rc(2).bd(0.5).bd(0.25).bs(0).bl(0xC3000005).rc(0);
  return w;
}

TEST(DwgViewportReader, LayoutsByRelease) {
  {  // R14: the frame alone, then the frozen layers (none) and one more handle
    BitWriter w;
    bd3(w, 1, 2, 0).bd(297).bd(210);
    auto r = reader_of(w, CadVersion::AC1014);
    const DwgViewportData d = read_dwg_viewport(r, DwgVersionClass::AC12);
    EXPECT_EQ(r.main.remaining_bits(), 0);
    EXPECT_EQ(d.center, (DwgPoint3{1, 2, 0}));
    EXPECT_EQ(d.width, 297);
    EXPECT_EQ(d.view_height, 0);
    EXPECT_EQ(d.style_sheet, "");
    EXPECT_EQ(d.ambient_color, CadColor::by_block());
    const Decoded e = decode(34, w, handle_refs({0x33}), CadVersion::AC1014);
    ASSERT_EQ(e.entities.size(), 1u);
    const Viewport& vp = *std::get<Boxed<Viewport>>(e.entities[0]->record());
    EXPECT_EQ(vp.height, 210);
    EXPECT_EQ(vp.view_height, 210);  // until its extended data gives the view
    EXPECT_EQ(vp.clip_boundary_handle, 0u);
  }
  for (const CadVersion v : {CadVersion::AC1015, CadVersion::AC1018, CadVersion::AC1021}) {
    SCOPED_TRACE(static_cast<int>(v));
    BitWriter w;
    bd3(w, 1, 2, 0).bd(297).bd(210);
    viewport_view(w, v, 3, 0x8000 | 0x20000 | 0x400000, 9);
    const std::initializer_list<std::uint8_t> refs = {0x1F, 0, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28};
    BitWriter handles = handle_refs(refs);
    auto r = reader_of(w, v, handles);
    const DwgViewportData d = read_dwg_viewport(r, dwg_version_class(v));
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.remaining_bits(), 0);
    EXPECT_EQ(d.view_center, (std::array<double, 2>{10, 20}));
    EXPECT_EQ(d.grid_major, v >= CadVersion::AC1021 ? 7 : 0);
    EXPECT_EQ(d.frozen_layer_count, 3);
    EXPECT_EQ(d.shade_plot_mode, v >= CadVersion::AC1018 ? 2 : 0);
    EXPECT_EQ(d.ambient_color, v >= CadVersion::AC1021 ? CadColor::index(5) : CadColor::by_block());

    const Decoded e = decode(34, w, handles, v);
    EXPECT_EQ(e.error, "");
    ASSERT_EQ(e.entities.size(), 1u);
    const Viewport& vp = *std::get<Boxed<Viewport>>(e.entities[0]->record());
    EXPECT_EQ(vp.view_center, (Vector3{10, 20, 0}));
    EXPECT_EQ(vp.view_height, 40);
    EXPECT_EQ(vp.twist_angle, 0.5);
    EXPECT_EQ(vp.circle_sides, 100);
    EXPECT_EQ(vp.render_mode, 0);  // 9 is none of the modes
    EXPECT_EQ(vp.frozen_layers, (std::vector<Handle>{0x1F, 0x20}));
    EXPECT_TRUE(vp.status[viewport_status::always_enabled] && vp.status[viewport_status::viewport_off]);
    EXPECT_EQ(std::count(vp.status.begin(), vp.status.end(), true), 2);  // 0x400000 sets nothing
    EXPECT_TRUE(vp.ucs_per_viewport);
    EXPECT_EQ(vp.elevation, 2);
    EXPECT_EQ(vp.clip_boundary_handle, 0x21u);
    // 2000 reads one handle more between the clip boundary and the UCS; 2007 four more after.
    EXPECT_EQ(vp.named_ucs_handle, v == CadVersion::AC1015 ? 0x23u : 0x22u);
    EXPECT_EQ(vp.base_ucs_handle, v == CadVersion::AC1015 ? 0x24u : 0x23u);
    EXPECT_EQ(vp.sun_handle, v >= CadVersion::AC1021 ? 0x27u : 0u);
    EXPECT_EQ(vp.grid_major, v >= CadVersion::AC1021 ? 7 : 5);
    EXPECT_EQ(vp.lighting_type, v >= CadVersion::AC1021 ? 2 : 1);
  }
  // A frozen-layer count the record cannot hold reads as 0, with the message kept.
  BitWriter damaged;
  bd3(damaged, 0, 0, 0).bd(1).bd(1);
  viewport_view(damaged, CadVersion::AC1018, 100000, 0, 0);
  auto r = reader_of(damaged, CadVersion::AC1018);
  EXPECT_EQ(read_dwg_viewport(r, DwgVersionClass::AC18).frozen_layer_count, 0);
  EXPECT_NE(error_of(r).find("Invalid DWG array count 100000"), std::string::npos) << error_of(r);
}

}  // namespace dwg_hatch_viewport_records
