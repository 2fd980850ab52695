// The dimension readers on hand-made records of each release layout, and the dimension, spline
// and helix records turned into codec entities: the meaning given to the stored points, the
// shared part's value rules and the names found through handles.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/dimension_readers.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/record_completion.hpp"
#include "dwg_bits.hpp"
#include "dwg_records.hpp"

using namespace dravelin;
using dwg_test::BitWriter;
using dwg_test::error_of;
using dwg_test::reader_of;

namespace dwg_dimension_spline_records {

BitWriter& bd3(BitWriter& w, double x, double y, double z) { return w.bd(x).bd(y).bd(z); }
DwgPoint3 p3(double x, double y, double z) { return {x, y, z}; }

// The common data of a dimension record in the layout of the release; the user text "T", the
// elevation 7.
BitWriter& dimension_common(BitWriter& w, CadVersion v, std::uint8_t flags = 1, std::uint16_t attachment = 5) {
  if (v >= CadVersion::AC1024) w.rc(3);
  bd3(w, 0, 0, 1);
  w.rd(10).rd(20).bd(7).rc(flags);
  if (v >= CadVersion::AC1021) w.tu(u"T");
  else w.tv("T");
  w.bd(0.5).bd(0.25);
  bd3(w, 2, 2, 2).bd(0.125);
  if (v >= CadVersion::AC1015) w.bs(attachment).bs(2).bd(1.5).bd(42);
  if (v >= CadVersion::AC1021) w.bit(true).bit(false).bit(true);
  return w.rd(3).rd(4);
}

// Two handle references: the dimension style 0x11 and the block 0x12.
BitWriter style_and_block() {
  BitWriter h;
  h.rc(0x51).rc(0x11).rc(0x51).rc(0x12);
  return h;
}

TEST(DwgDimensionReaders, CommonDataByRelease) {
  struct Case {
    CadVersion version;
    std::uint8_t data_version;
    std::int16_t attachment, spacing_style;
    double spacing, measurement;
    bool spare, flip1, flip2;
  };
  const std::vector<Case> cases = {
      // Before 2000 no attachment or line spacing; before 2007 no arrow bits; the version byte only
      // from 2010 on, ahead of the extrusion.
      {CadVersion::AC1014, 0, 0, 1, 1.0, 0.0, false, false, false},
      {CadVersion::AC1018, 0, 5, 2, 1.5, 42, false, false, false},
      {CadVersion::AC1021, 0, 5, 2, 1.5, 42, true, false, true},
      {CadVersion::AC1024, 3, 5, 2, 1.5, 42, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.version));
    BitWriter w;
    dimension_common(w, c.version);
    auto r = reader_of(w, c.version, style_and_block());
    const DwgDimensionCommon d = read_dimension_common(r, dwg_version_class(c.version));
    EXPECT_EQ(error_of(r), "");
    EXPECT_EQ(r.main.remaining_bits(), 0u);
    EXPECT_EQ(d.version, c.data_version);
    EXPECT_EQ(d.normal, p3(0, 0, 1));
    // The elevation is the text midpoint's z and nothing else's.
    EXPECT_EQ(d.text_midpoint, p3(10, 20, 7));
    EXPECT_EQ(d.clone_insert_point, (std::array<double, 2>{3, 4}));
    EXPECT_EQ(d.dimension_flags, 1);
    EXPECT_EQ(d.user_text, "T");
    EXPECT_EQ(d.text_rotation, 0.5);
    EXPECT_EQ(d.horizontal_direction, 0.25);
    EXPECT_EQ(d.insert_scale, p3(2, 2, 2));
    EXPECT_EQ(d.insert_rotation, 0.125);
    EXPECT_EQ(d.attachment, c.attachment);
    EXPECT_EQ(d.line_spacing_style, c.spacing_style);
    EXPECT_EQ(d.line_spacing_factor, c.spacing);
    EXPECT_EQ(d.actual_measurement, c.measurement);
    EXPECT_EQ(d.spare_flag, c.spare);
    EXPECT_EQ(d.flip_arrow_1, c.flip1);
    EXPECT_EQ(d.flip_arrow_2, c.flip2);
    EXPECT_EQ(d.style_handle, 0x11u);
    EXPECT_EQ(d.block_handle, 0x12u);
  }
}

TEST(DwgDimensionReaders, OrdinateTypeByte) {
  for (const auto& [byte, x_type] : std::vector<std::pair<std::uint8_t, bool>>{{1, true}, {0, false}, {3, false}}) {
    BitWriter w;
    dimension_common(w, CadVersion::AC1015);
    bd3(w, 1, 2, 3);
    bd3(w, 4, 5, 6);
    bd3(w, 7, 8, 9).rc(byte);
    auto r = reader_of(w, CadVersion::AC1015, style_and_block());
    const DwgDimensionData d = read_dwg_dimension_ordinate(r, DwgVersionClass::AC15);
    EXPECT_EQ(error_of(r), "");
    const auto& k = std::get<DwgOrdinateDimensionData>(d.kind);
    EXPECT_EQ(k.is_x_type, x_type) << int(byte);
    EXPECT_EQ(k.feature_point, p3(4, 5, 6));
  }
}

// Decodes one record's data through the entity branch, 2000 layouts unless told.
std::vector<std::shared_ptr<EntityType>> decode(std::uint16_t code, const BitWriter& main, const BitWriter& handles,
                                                CadVersion v = CadVersion::AC1015, const DwgHandleNames& names = {},
                                                std::string* error = nullptr) {
  auto r = reader_of(main, v, handles);
  const DwgReadContext c = *new_read_context({}, v, {});
  DwgRecordBatch batch;
  CadEntityCommon common;
  common.handle = 0x40;
  common.layer = "L";
  EXPECT_TRUE(read_dwg_entity_data(c, code, code, r, common, batch, names, DwgClassMaps{}));
  if (error) *error = error_of(r);
  return batch.entities;
}

TEST(DwgDimensionRecords, RadiusAndDiameterGiveTheSameBytesTheirOwnMeaning) {
  BitWriter w;
  dimension_common(w, CadVersion::AC1015);
  bd3(w, 1, 0, 0);
  bd3(w, 4, 4, 0).bd(2.5);
  const auto radius = decode(25, w, style_and_block());
  const auto diameter = decode(26, w, style_and_block());
  ASSERT_EQ(radius.size(), 1u);
  ASSERT_EQ(diameter.size(), 1u);
  // Radius: the centre, then the point on the curve, which the definition point mirrors.
  const auto& r = std::get<RadialDimension>(std::get<Boxed<DimensionType>>(radius[0]->record())->kind);
  EXPECT_EQ(r.center, (Vector3{1, 0, 0}));
  EXPECT_EQ(r.chord_point, (Vector3{4, 4, 0}));
  EXPECT_EQ(r.geometry.definition_point, r.chord_point);
  EXPECT_EQ(r.leader_length, 2.5);
  // Diameter: the point on the curve, then the far end (group 10), which the definition point mirrors.
  const auto& d = std::get<DiametricDimension>(std::get<Boxed<DimensionType>>(diameter[0]->record())->kind);
  EXPECT_EQ(d.chord_point, (Vector3{1, 0, 0}));
  EXPECT_EQ(d.far_chord_point, (Vector3{4, 4, 0}));
  EXPECT_EQ(d.geometry.definition_point, d.far_chord_point);
  EXPECT_EQ(radius[0]->type_name(), "DIMENSION_RADIUS");
  EXPECT_EQ(diameter[0]->type_name(), "DIMENSION_DIAMETER");
}

TEST(DwgDimensionRecords, SharedPartRules) {
  DwgHandleNames names;
  names.dim_styles[0x11] = "ISO-25";
  names.block_records[0x12] = "*D3";
  struct Case {
    const char* what;
    CadVersion version;
    std::uint8_t flags;
    std::uint16_t attachment;
    bool known_names;
    std::uint8_t want_attachment;
    bool want_user_text;
  };
  const std::vector<Case> cases = {
      {"R14 stores no attachment", CadVersion::AC1014, 1, 0, true, 5, false},
      {"attachment 12", CadVersion::AC1015, 1, 12, true, 5, false},
      {"attachment 0", CadVersion::AC1015, 1, 0, true, 5, false},
      {"attachment 9, text placed by the user", CadVersion::AC1015, 0, 9, true, 9, true},
      {"unknown style and block", CadVersion::AC1015, 3, 1, false, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BitWriter w;
    dimension_common(w, c.version, c.flags, c.attachment);
    bd3(w, 1, 0, 0);
    bd3(w, 2, 0, 0);
    bd3(w, 1.5, 1, 0).bd(0).bd(0.75);
    const auto got = decode(21, w, style_and_block(), c.version, c.known_names ? names : DwgHandleNames{});
    ASSERT_EQ(got.size(), 1u);
    const auto& k = std::get<LinearDimension>(std::get<Boxed<DimensionType>>(got[0]->record())->kind);
    const DimensionGeometry& g = k.geometry;
    EXPECT_EQ(got[0]->handle(), 0x40u);
    EXPECT_EQ(got[0]->layer(), "L");
    EXPECT_EQ(g.attachment_point, c.want_attachment);
    EXPECT_EQ(g.user_text_position, c.want_user_text);
    EXPECT_EQ(g.dwg_flags, c.flags);
    EXPECT_EQ(g.style_name, c.known_names ? "ISO-25" : "Standard");
    EXPECT_EQ(g.block_name, c.known_names ? "*D3" : "*U18");
    EXPECT_EQ(g.text, "T");
    EXPECT_FALSE(g.text_override);
    EXPECT_EQ(g.text_middle_point, (Vector3{10, 20, 7}));
    EXPECT_EQ(g.insertion_point, (Vector3{3, 4, 0}));
    EXPECT_EQ(g.dimension_type, 0);
    EXPECT_EQ(k.rotation, 0.75);
    EXPECT_EQ(k.dimension_line_point, (Vector3{1.5, 1, 0}));
    EXPECT_EQ(g.definition_point, k.dimension_line_point);
    EXPECT_EQ(g.measurement, c.version >= CadVersion::AC1015 ? 42.0 : 0.0);
  }
}

TEST(DwgDimensionRecords, EveryKindAndTheClassKinds) {
  struct Case {
    std::uint16_t code;
    std::size_t kind;
    int points;  // 3BD points after the common data (the two-line angular adds a 2RD first)
    int reals;
  };
  // The layouts: ordinate 3 points and a byte; linear 3 points, 2 reals; aligned 3 points, 1 real;
  // three-point angular 4 points; two-line angular 2RD and 4 points; large radial 2 points, a
  // real, 2 points; arc 4 points, a bit, 2 reals, a bit, 2 points.
  for (const std::uint16_t code : {20, 21, 22, 23, 24, 0xFFED, 0xFFEE}) {
    SCOPED_TRACE(code);
    BitWriter w;
    dimension_common(w, CadVersion::AC1018);
    double n = 1;
    const auto point = [&] { bd3(w, n, n + 0.5, 0), n += 1; };
    switch (code) {
      case 20: point(), point(), point(), w.rc(1); break;
      case 21: point(), point(), point(), w.bd(0.1).bd(0.2); break;
      case 22: point(), point(), point(), w.bd(0.1); break;
      case 23: point(), point(), point(), point(); break;
      case 24: w.rd(9).rd(9.5), point(), point(), point(), point(); break;
      case 0xFFED: point(), point(), w.bd(3), point(), point(); break;
      default: point(), point(), point(), point(), w.bit(true).bd(0.5).bd(1.5).bit(true), point(), point();
    }
    std::string error;
    const auto got = decode(code, w, style_and_block(), CadVersion::AC1018, {}, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(got.size(), 1u);
    const DimensionType& d = *std::get<Boxed<DimensionType>>(got[0]->record());
    // The definition point mirrors the primary point: always the first stored point but for the
    // linear and aligned kinds (their third) and the two-line angular kind (its last).
    const Vector3 primary = primary_point(d);
    EXPECT_EQ(dimension_geometry(d).definition_point, primary);
    if (code == 21 || code == 22) EXPECT_EQ(primary, (Vector3{3, 3.5, 0}));
    else if (code == 24) EXPECT_EQ(primary, (Vector3{4, 4.5, 0}));
    else EXPECT_EQ(primary, (Vector3{1, 1.5, 0}));
    if (code == 20) EXPECT_TRUE(std::get<OrdinateDimension>(d.kind).x_type);
    if (code == 24) EXPECT_EQ(std::get<Angular2LineDimension>(d.kind).arc_point, (Vector3{9, 9.5, 0}));
    if (code == 0xFFED) {
      const auto& k = std::get<LargeRadialDimension>(d.kind);
      EXPECT_EQ(k.leader_length, 3);
      EXPECT_EQ(k.jog_point, (Vector3{3, 3.5, 0}));
      EXPECT_EQ(k.override_center, (Vector3{4, 4.5, 0}));
      EXPECT_EQ(dimension_geometry(d).dimension_type, 9);
    }
    if (code == 0xFFEE) {
      const auto& k = std::get<ArcDimension>(d.kind);
      EXPECT_TRUE(k.is_partial && k.has_leader);
      EXPECT_EQ(k.start_parameter, 0.5);
      EXPECT_EQ(k.end_parameter, 1.5);
      EXPECT_EQ(k.second_leader_point, (Vector3{6, 6.5, 0}));
      EXPECT_EQ(got[0]->type_name(), "ARC_DIMENSION");
    }
  }
}

// The spline data of a control-point spline (degree 3, two knots, one weighted point) in the 2000
// layout, as SPLINE and HELIX records start.
BitWriter& spline_data(BitWriter& w) {
  w.bl(1).bl(3).bit(true).bit(false).bit(false).bd(0).bd(0).bl(2).bl(1).bit(true).bd(0).bd(1);
  return bd3(w, 1, 2, 3).bd(0.5);
}

TEST(DwgSplineRecords, HelixIsItsSplineAndTenValues) {
  BitWriter spline;
  spline_data(spline);
  BitWriter helix = spline;
  helix.bl(27).bl(4);
  bd3(helix, 1, 1, 0);
  bd3(helix, 6, 1, 0);
  bd3(helix, 0, 0, 2).bd(5).bd(2.5).bd(4).bit(false).rc(3);
  const auto s = decode(36, spline, BitWriter{});
  const auto h = decode(0xFFF1, helix, BitWriter{});
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(h.size(), 1u);
  const auto& se = std::get<SplineEntity>(s[0]->record());
  const HelixEntity& he = *std::get<Boxed<HelixEntity>>(h[0]->record());
  EXPECT_EQ(se.common.handle, 0x40u);
  EXPECT_EQ(he.common.handle, 0x40u);
  // The helix's curve is what the SPLINE record gives, without the entity's common data.
  SplineEntity curve = se;
  curve.common = default_codec_entity_common();
  EXPECT_EQ(he.spline, curve);
  EXPECT_EQ(se.scenario, 1);
  EXPECT_TRUE(se.rational);
  EXPECT_EQ(se.weights, std::vector<double>{0.5});
  EXPECT_EQ(he.major_release, 27);
  EXPECT_EQ(he.maintenance_release, 4);
  EXPECT_EQ(he.axis_base_point, (Vector3{1, 1, 0}));
  EXPECT_EQ(he.start_point, (Vector3{6, 1, 0}));
  EXPECT_EQ(he.axis_vector, (Vector3{0, 0, 2}));
  EXPECT_EQ(he.radius, 5);
  EXPECT_EQ(he.turns, 2.5);
  EXPECT_EQ(he.turn_height, 4);
  EXPECT_EQ(he.handedness, 0);
  EXPECT_EQ(he.constraint, 0);  // 3 is none of the kinds
  EXPECT_EQ(h[0]->type_name(), "HELIX");

  // Cut short in its own values, or in its spline, a helix adds nothing, not even a spline.
  for (const std::size_t keep : {helix.bytes().size() - 2, spline.bytes().size() - 3}) {
    BitWriter cut;
    for (std::size_t i = 0; i < keep; ++i) cut.rc(helix.bytes()[i]);
    std::string error;
    EXPECT_TRUE(decode(0xFFF1, cut, BitWriter{}, CadVersion::AC1015, {}, &error).empty()) << keep;
    EXPECT_NE(error, "");
  }
}

TEST(DwgSplineRecords, FlagsOf2013) {
  // A fit spline of 2013 whose flag word marks it closed and with the 512 bit (value 2).
  BitWriter w;
  w.bl(1).bl(0x08 | 0x04 | 0x02 | 0x01).bl(2).bl(3).bd(0.5);
  bd3(w, 1, 0, 0);
  bd3(w, 0, 1, 0).bl(1);
  bd3(w, 4, 5, 6);
  const auto got = decode(36, w, BitWriter{}, CadVersion::AC1027);
  ASSERT_EQ(got.size(), 1u);
  const auto& s = std::get<SplineEntity>(got[0]->record());
  EXPECT_EQ(s.scenario, 2);
  EXPECT_EQ(s.spline_flags, 0x0Fu);
  EXPECT_EQ(s.knot_parameterization, 2);
  EXPECT_TRUE(s.closed);
  EXPECT_TRUE(s.flag_512);
  EXPECT_EQ(s.fit_points, std::vector<Vector3>{(Vector3{4, 5, 6})});
  EXPECT_EQ(s.start_tangent, (Vector3{1, 0, 0}));
  EXPECT_EQ(s.fit_tolerance, 0.5);
}

}  // namespace dwg_dimension_spline_records
