// Entity records: common properties, the curve readers, and the entity section reader's owners,
// spaces, handles and sequences.

#include <gtest/gtest.h>

#include <fmt/core.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/unknown.hpp"
#include "dxf/sections.hpp"
#include "dxf_read_test_util.hpp"
#include "io/dxf_read/entity_reader.hpp"
#include "io/dxf_read/entity_section.hpp"
#include "geom/ellipse.hpp"
#include "io/save.hpp"

namespace dxf_read_entities_tests {

using namespace dxf_read_test;
namespace doc = ovik::doc;
namespace io = ovik::io;
using doc::KindIndex;

constexpr double kPiValue = std::numbers::pi;

std::optional<doc::Entity> entity_of(std::string_view kind, const std::vector<DxfTag>& tags) {
  std::uint64_t cells = 4'000'000, hatch = 16'000'000, coarse = 0;
  return io::read_dxf_entity(kind, tags, cells, hatch, coarse);
}

template <class K>
K kind_of(std::string_view kind, const std::vector<DxfTag>& tags) {
  auto e = entity_of(kind, tags);
  EXPECT_TRUE(e.has_value());
  const K* k = e ? doc::kind_if<K>(e->kind) : nullptr;
  EXPECT_NE(k, nullptr) << kind;
  return k ? *k : K{};
}

TEST(DxfEntityCommon, CommonRangeEndsAtTheFirstSubclassAfterAcDbEntity) {
  const auto c = io::read_entity_common(std::vector<DxfTag>{T(5, "2A"), T(330, "1F"), T(100, "AcDbEntity"), T(8, "Walls"),
                                                            I(62, 1), T(100, "AcDbLine"), T(8, "X"), I(62, 3), R(10, 1)});
  EXPECT_EQ(c.layer, "Walls");
  EXPECT_EQ(c.color, doc::Color(ovik::colour::Index{1}));
  // Without subclass markers (older files) the whole record counts.
  EXPECT_EQ(io::read_entity_common(std::vector<DxfTag>{R(10, 1), T(8, "Old"), T(6, "DASHED")}).layer, "Old");
  // A 100 or 101 inside an application group does not end the range.
  const auto braced = io::read_entity_common(std::vector<DxfTag>{T(102, "{ACAD_REACTORS"), T(100, "Other"), T(101, "Embedded"),
                                                                 T(102, "}"), T(100, "AcDbEntity"), T(8, "Inner")});
  EXPECT_EQ(braced.layer, "Inner");
  // An embedded-object marker ends it.
  EXPECT_EQ(io::read_entity_common(std::vector<DxfTag>{T(101, "Embedded Object"), T(8, "Late")}).layer, "0");
  // Thickness and extrusion are read anywhere.
  const auto ex = io::read_entity_common(std::vector<DxfTag>{T(100, "AcDbEntity"), T(100, "AcDbCircle"), R(39, 2.5), R(210, 1.0)});
  EXPECT_EQ(ex.thickness, 2.5);
  EXPECT_EQ(ex.extrusion, (doc::Vec3{1.0, 0.0, 1.0}));
}

// Several programs write the common groups after the subclass marker. A kind whose own data
// does not use them takes them wherever they stand; a code the kind uses keeps its meaning.
TEST(DxfEntityCommon, PropertiesAfterTheSubclassMarker) {
  const std::vector<DxfTag> late{T(5, "2A"),      T(100, "AcDbEntity"), T(100, "AcDbLine"),   T(8, "Walls"),
                                 T(6, "DASHED"),  I(62, 3),             I(370, 25),           R(48, 2.0),
                                 I(420, 0x00FF00), I(440, 0x02000080),  I(60, 1),             R(10, 1),
                                 T(102, "{APP"),  T(8, "Inside"),       T(102, "}"),          T(1001, "APP")};
  const auto c = io::read_entity_common(late, "LINE");
  EXPECT_EQ(c.layer, "Walls");
  EXPECT_EQ(c.linetype, "DASHED");
  EXPECT_EQ(c.color, doc::Color(ovik::colour::True{{0, 255, 0}}));
  EXPECT_EQ(c.lineweight, doc::Lineweight(doc::LineweightMm100{25}));
  EXPECT_EQ(c.ltscale, 2.0);
  EXPECT_EQ(c.transparency, doc::Transparency(doc::TransparencyPercent{50}));
  EXPECT_FALSE(c.visible);
  // The same groups through the entity reader, for every curve kind.
  for (const char* kind : {"LINE", "POINT", "CIRCLE", "ARC", "ELLIPSE", "RAY", "XLINE"}) {
    const auto e = entity_of(kind, late);
    ASSERT_TRUE(e.has_value()) << kind;
    EXPECT_EQ(e->common, c) << kind;
  }

  // A group in the common range wins over a later one; an embedded object and the extended
  // data end the search.
  EXPECT_EQ(io::read_entity_common(std::vector<DxfTag>{T(100, "AcDbEntity"), T(8, "Front"), T(100, "AcDbLine"), T(8, "Back")},
                                   "LINE").layer,
            "Front");
  EXPECT_EQ(io::read_entity_common(std::vector<DxfTag>{T(100, "AcDbEntity"), T(100, "AcDbText"), T(101, "Embedded Object"),
                                                       T(8, "Embedded")},
                                   "ATTRIB").layer,
            "0");
  EXPECT_EQ(io::read_entity_common(std::vector<DxfTag>{T(100, "AcDbEntity"), T(100, "AcDbLine"), T(1001, "APP"), I(1070, 8)},
                                   "LINE").layer,
            "0");

  // MTEXT's own 48 is a column width and 420 a background colour; its layer still counts.
  const auto mtext = io::read_entity_common(
      std::vector<DxfTag>{T(100, "AcDbEntity"), T(100, "AcDbMText"), T(8, "Notes"), R(48, 30.0), I(420, 0xFF0000)}, "MTEXT");
  EXPECT_EQ(mtext.layer, "Notes");
  EXPECT_EQ(mtext.ltscale, 1.0);
  EXPECT_EQ(mtext.color, doc::Color(ovik::colour::ByLayer{}));
  // Kinds whose data may use these codes read the common range only.
  EXPECT_EQ(io::read_entity_common(std::vector<DxfTag>{T(100, "AcDbEntity"), T(100, "AcDbHatch"), T(8, "X"), I(62, 5)}, "HATCH").layer,
            "0");
}

// A file with the properties after the subclass marker keeps them through a save.
TEST(DxfEntityCommon, PropertiesAfterTheSubclassMarkerSurviveASave) {
  Dxf d;
  d.section("ENTITIES")
      .add({T(0, "LINE"), T(5, "2A"), T(100, "AcDbEntity"), T(100, "AcDbLine"), T(8, "Walls"), I(62, 1), I(370, 35),
            R(10, 0), R(20, 0), R(30, 0), R(11, 5), R(21, 5), R(31, 0)})
      .endsec()
      .eof();
  const auto first = read_ok(d.text());
  ASSERT_EQ(first.drawing.model_space.size(), 1u);
  const auto saved = ovik::io::save_dxf_bytes(first.drawing, std::nullopt, ovik::io::DxfFileFormat::Text);
  const auto again = read_ok(saved.bytes);
  ASSERT_EQ(again.drawing.model_space.size(), 1u);
  const doc::EntityCommon& c = again.drawing.model_space.begin()->common;
  EXPECT_EQ(c.layer, "Walls");
  EXPECT_EQ(c.color, doc::Color(ovik::colour::Index{1}));
  EXPECT_EQ(c.lineweight, doc::Lineweight(doc::LineweightMm100{35}));
  EXPECT_NE(again.drawing.layers.find("Walls"), nullptr);
}

TEST(DxfEntityCommon, ValueTables) {
  using ovik::colour::ByBlock;
  using ovik::colour::ByLayer;
  using ovik::colour::Index;
  using ovik::colour::True;
  const auto color = [](std::vector<DxfTag> t) { return io::read_entity_common(t).color; };
  EXPECT_EQ(color({I(62, 0)}), doc::Color(ByBlock{}));
  EXPECT_EQ(color({I(62, 256)}), doc::Color(ByLayer{}));
  EXPECT_EQ(color({I(62, 7)}), doc::Color(Index{7}));
  EXPECT_EQ(color({I(62, -7)}), doc::Color(ByLayer{}));
  EXPECT_EQ(color({I(62, 7), I(420, 0xFF0000)}), doc::Color(True{{255, 0, 0}}));

  const auto weight = [](std::int64_t w) { return io::read_entity_common(std::vector<DxfTag>{I(370, w)}).lineweight; };
  EXPECT_EQ(weight(-3), doc::Lineweight(doc::LineweightDefault{}));
  EXPECT_EQ(weight(-2), doc::Lineweight(doc::LineweightByBlock{}));
  EXPECT_EQ(weight(-1), doc::Lineweight(doc::LineweightByLayer{}));
  EXPECT_EQ(weight(25), doc::Lineweight(doc::LineweightMm100{25}));
  EXPECT_EQ(weight(300), doc::Lineweight(doc::LineweightByLayer{}));

  const auto ltscale = [](double s) { return io::read_entity_common(std::vector<DxfTag>{R(48, s)}).ltscale; };
  EXPECT_EQ(ltscale(0.0), 1.0);
  EXPECT_EQ(ltscale(-2.0), 1.0);
  EXPECT_EQ(ltscale(0.5), 0.5);

  const auto transparency = [](std::int64_t t) { return io::read_entity_common(std::vector<DxfTag>{I(440, t)}).transparency; };
  EXPECT_EQ(transparency(0x020000FF), doc::Transparency(doc::TransparencyPercent{0}));
  EXPECT_EQ(transparency(0x02000000), doc::Transparency(doc::TransparencyPercent{90}));
  EXPECT_EQ(transparency(0x02000080), doc::Transparency(doc::TransparencyPercent{50}));
  EXPECT_EQ(transparency(0x01000000), doc::Transparency(doc::TransparencyByBlock{}));
  EXPECT_EQ(transparency(0x00000033), doc::Transparency(doc::TransparencyByLayer{}));

  EXPECT_FALSE(io::read_entity_common(std::vector<DxfTag>{I(60, 1)}).visible);
  EXPECT_TRUE(io::read_entity_common(std::vector<DxfTag>{I(60, 2)}).visible);
}

TEST(DxfEntityReader, CurveKinds) {
  const std::vector<DxfTag> down{R(210, 0), R(220, 0), R(230, -1)};
  auto with = [](std::vector<DxfTag> a, const std::vector<DxfTag>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  EXPECT_EQ(kind_of<doc::Circle>("CIRCLE", with({R(10, 5), R(20, 2), R(30, 0), R(40, -3)}, down)),
            (doc::Circle{{-5, 2, 0}, 3.0}));
  EXPECT_EQ(kind_of<doc::Circle>("CIRCLE", {R(10, 5), R(20, 2)}), (doc::Circle{{5, 2, 0}, 1.0}));

  const auto arc = kind_of<doc::Arc>("ARC", with({R(10, 5), R(20, 2), R(40, 1), R(50, 0), R(51, 90)}, down));
  EXPECT_EQ(arc.center, (doc::Vec3{-5, 2, 0}));
  EXPECT_DOUBLE_EQ(arc.start, kPiValue / 2);
  EXPECT_DOUBLE_EQ(arc.end, kPiValue);
  EXPECT_DOUBLE_EQ(kind_of<doc::Arc>("ARC", {R(50, 370)}).start, 6.457718232379019);
  EXPECT_EQ(kind_of<doc::Arc>("ARC", {R(50, 10)}).end, 6.283185307179586);

  EXPECT_EQ(kind_of<doc::Ellipse>("ELLIPSE", {R(40, 0)}).ratio, 1e-9);
  EXPECT_EQ(kind_of<doc::Ellipse>("ELLIPSE", {R(40, 1.5)}).ratio, 1.0);
  const auto flipped = kind_of<doc::Ellipse>("ELLIPSE", with({R(11, 1), R(40, 0.5), R(41, 0), R(42, kPiValue / 2)}, down));
  EXPECT_DOUBLE_EQ(flipped.start, 3 * kPiValue / 2);
  EXPECT_EQ(flipped.end, 0.0);
  const auto full = kind_of<doc::Ellipse>("ELLIPSE", with({R(41, 0), R(42, 2 * kPiValue)}, down));
  EXPECT_EQ(full.start, 0.0);
  EXPECT_EQ(full.end, 2 * kPiValue);

  EXPECT_EQ(kind_of<doc::Line>("LINE", with({R(10, 1), R(20, 2), R(10, 9), R(11, 3)}, down)), (doc::Line{{1, 2, 0}, {3, 0, 0}}));
  EXPECT_EQ(kind_of<doc::XLine>("XLINE", {R(10, 1)}), (doc::XLine{{1, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(kind_of<doc::Ray>("RAY", {R(11, 2), R(21, 0)}), (doc::Ray{{0, 0, 0}, {2, 0, 0}}));
  const auto point = kind_of<doc::Point>("POINT", {R(10, 1), R(50, 450)});
  EXPECT_DOUBLE_EQ(point.angle, 450 * kPiValue / 180);

  EXPECT_EQ(kind_of<doc::Circle>("CIRCLE", {T(40, " 2.5 ")}).radius, 2.5);
  EXPECT_EQ(kind_of<doc::Circle>("CIRCLE", {T(40, "abc")}).radius, 0.0);
}

// An ELLIPSE whose ratio is above 1 (its "minor" axis the longer one) is the same curve with the
// axes swapped: the minor axis becomes the major one, the ratio 1/r, the parameters a quarter
// turn back. Clamping the ratio to 1 would change its shape.
TEST(DxfEntityReader, EllipseWithRatioAboveOneKeepsItsCurve) {
  const auto file_point = [](double cx, double cy, double mx, double my, double r, double z, double t) {
    // The file's curve: c + M cos t + r (N x M) sin t, N = (0, 0, z).
    return doc::Vec2{cx + mx * std::cos(t) - z * r * my * std::sin(t), cy + my * std::cos(t) + z * r * mx * std::sin(t)};
  };
  struct Case { double mx, my, r, p0, p1, z; };
  const Case cases[] = {
      {3.0, 1.0, 1.0095, 0.0, 2 * kPiValue, 1.0},  // full
      {3.0, 1.0, 1.0095, 0.3, 2.0, 1.0},           // an arc
      {-2.0, 0.5, 4.0, 5.5, 1.0, 1.0},             // an arc across parameter 0
      {2.0, 0.0, 1.5, 0.2, 1.2, -1.0},             // extrusion pointing down
  };
  for (const auto& c : cases) {
    std::vector<DxfTag> groups{R(10, 1.0), R(20, 2.0), R(11, c.mx), R(21, c.my), R(40, c.r), R(41, c.p0), R(42, c.p1)};
    if (c.z < 0) groups.insert(groups.end(), {R(210, 0), R(220, 0), R(230, -1)});
    const auto e = kind_of<doc::Ellipse>("ELLIPSE", groups);
    EXPECT_NEAR(e.ratio, 1.0 / c.r, 1e-12);
    EXPECT_NEAR(std::hypot(e.major.x, e.major.y), std::hypot(c.mx, c.my) * c.r, 1e-12);
    const ovik::geom::EllipticArc arc{{e.center.x, e.center.y}, {e.major.x, e.major.y}, e.ratio, e.start, e.end};
    double span = std::fmod(c.p1 - c.p0, 2 * kPiValue);
    if (span <= 1e-9) span += 2 * kPiValue;
    double read_span = std::fmod(e.end - e.start, 2 * kPiValue);
    if (read_span <= 1e-9) read_span += 2 * kPiValue;
    EXPECT_NEAR(read_span, span, 1e-9);
    // Every point of the file's curve lies on the ellipse read, and the arc's ends are the file's
    // (an extrusion pointing down runs the parameter the other way).
    for (int i = 0; i <= 8; ++i) {
      const doc::Vec2 p = file_point(1.0, 2.0, c.mx, c.my, c.r, c.z, c.p0 + span * i / 8);
      const doc::Vec2 on = ovik::geom::ellipse_point(arc, ovik::geom::ellipse_param_of_point(arc, p));
      EXPECT_NEAR(on.x, p.x, 1e-9) << c.r << " " << i;
      EXPECT_NEAR(on.y, p.y, 1e-9) << c.r << " " << i;
    }
    if (span < 2 * kPiValue - 1e-9) {
      const doc::Vec2 first = file_point(1.0, 2.0, c.mx, c.my, c.r, c.z, c.p0);
      const doc::Vec2 got = ovik::geom::ellipse_point(arc, c.z < 0 ? e.end : e.start);
      EXPECT_NEAR(got.x, first.x, 1e-9) << c.r;
      EXPECT_NEAR(got.y, first.y, 1e-9) << c.r;
    }
  }

  // The swapped ellipse saves and reads back as it was.
  Dxf d;
  d.section("ENTITIES")
      .add({T(0, "ELLIPSE"), T(5, "2B"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbEllipse"), R(10, 1), R(20, 2), R(30, 0),
            R(11, 3), R(21, 1), R(31, 0), R(40, 1.0095), R(41, 0.3), R(42, 2.0)})
      .endsec()
      .eof();
  const auto first = read_ok(d.text());
  ASSERT_EQ(first.drawing.model_space.size(), 1u);
  const auto again =
      read_ok(ovik::io::save_dxf_bytes(first.drawing, std::nullopt, ovik::io::DxfFileFormat::Text).bytes);
  ASSERT_EQ(again.drawing.model_space.size(), 1u);
  const auto* a = doc::kind_if<doc::Ellipse>(first.drawing.model_space.begin()->kind);
  const auto* b = doc::kind_if<doc::Ellipse>(again.drawing.model_space.begin()->kind);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
}

TEST(DxfEntityReader, KindsWithoutAReaderAreKeptWhole) {
  const std::vector<DxfTag> groups{T(5, "2A"), T(100, "AcDbEntity"), T(8, "Walls"), R(10, 1.5), I(70, 3)};
  for (const char* kind : {"Line", "REGION", "POLYLINE", "VERTEX", "ATTRIB", "SEQEND", "HATCH", "MY_OWN"}) {
    auto e = entity_of(kind, groups);
    ASSERT_TRUE(e.has_value()) << kind;
    const auto* u = doc::kind_if<doc::Unknown>(e->kind);
    ASSERT_NE(u, nullptr) << kind;
    EXPECT_EQ(u->dxf_type, kind);
    EXPECT_EQ(u->tags, (std::vector<doc::DxfGroup>{{5, "2A"}, {100, "AcDbEntity"}, {8, "Walls"}, {10, "1.5"}, {70, "3"}}));
    EXPECT_EQ(e->common.layer, "Walls");
  }
  // A paper-view viewport gives no entity at all.
  EXPECT_FALSE(entity_of("VIEWPORT", {T(1001, " ovik "), T(1000, "PaperView")}).has_value());
  EXPECT_TRUE(entity_of("VIEWPORT", {T(1001, "OVIK"), T(1000, "Other")}).has_value());
}

TEST(DxfEntityReader, AnglesAndCarets) {
  EXPECT_DOUBLE_EQ(io::norm_angle(-kPiValue / 2), 3 * kPiValue / 2);
  EXPECT_EQ(io::norm_angle(2 * kPiValue), 0.0);
  EXPECT_DOUBLE_EQ(io::norm_angle(7 * kPiValue), kPiValue);
  EXPECT_EQ(io::norm_angle(kNaN), 0.0);
  struct Case {
    const char* in;
    bool lf;
    const char* out;
  };
  const Case cases[] = {{"plain", false, "plain"}, {"a^ b", false, "a^b"}, {"a^Ib", false, "a\tb"},
                        {"a^Jb", true, "a\nb"},    {"a^Jb", false, "a^Jb"}, {"^^ ", false, "^^"},
                        {"^M", false, "^M"},       {"end^", false, "end^"}, {"^\xC3\xA9", false, "^\xC3\xA9"}};
  for (const auto& c : cases) EXPECT_EQ(io::decode_caret_codes(c.in, c.lf), c.out) << c.in;
}

// ---- the entity section reader ------------------------------------------------------------

struct SectionRead {
  doc::Drawing drawing = doc::new_drawing();
  io::DxfReadState state;
  io::HandleSet assigned;
  io::HandleSet section_handles;
  std::uint64_t skipped = 0;
  std::uint64_t cells = 4'000'000;

  std::vector<io::ReadEntity> read(const std::vector<DxfTag>& tags, bool entities_section = true) {
    const auto records = ovik::dxf::split_dxf_records(tags);
    return io::read_dxf_entity_list(records, drawing, state, skipped, cells,
                                    io::HandleSets{assigned, section_handles, entities_section});
  }
};

TEST(DxfEntitySection, HandlesAreKeptOnceAndFreshOnesClashWithNothing) {
  SectionRead s;
  s.drawing.handle_seed = 0x10;
  s.section_handles = {0x1A, 0x1B, 0x30};
  auto out = s.read({T(0, "LINE"), T(5, "1a"), T(0, "LINE"), T(5, "1A"), T(0, "LINE"), T(0, "LINE"), T(5, "zz"),
                     T(0, "LINE"), T(5, "0"), T(0, "LINE"), T(5, "FFFFFFFF00000010")});
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].entity->handle, doc::Handle{0x1A});
  // The seed passed the written handle, and fresh handles avoid every handle of the section.
  std::set<std::uint64_t> seen;
  for (const auto& e : out) {
    EXPECT_FALSE(e.entity->handle.is_null());
    EXPECT_TRUE(seen.insert(e.entity->handle.value).second);
  }
  for (std::size_t i : {1, 2, 3, 4}) {
    EXPECT_GE(out[i].entity->handle.value, 0x1Cu);
    EXPECT_FALSE(s.section_handles.contains(out[i].entity->handle.value));
  }
  EXPECT_EQ(out[5].entity->handle, doc::Handle{0xFFFFFFFF00000010ull});
  EXPECT_LT(s.drawing.handle_seed, 0xFFFFFFFF00000000ull);
  EXPECT_EQ(s.state.renumbered_handles, 1u);
}

TEST(DxfEntitySection, BlockEntitiesGiveWayToEntitiesSectionHandles) {
  SectionRead s;
  s.section_handles = {0x40};
  auto block = s.read({T(0, "LINE"), T(5, "40"), T(0, "LINE"), T(5, "41")}, false);
  auto model = s.read({T(0, "LINE"), T(5, "40")}, true);
  ASSERT_EQ(block.size(), 2u);
  EXPECT_NE(block[0].entity->handle, doc::Handle{0x40});
  EXPECT_EQ(block[1].entity->handle, doc::Handle{0x41});
  EXPECT_EQ(model[0].entity->handle, doc::Handle{0x40});
}

TEST(DxfEntitySection, OwnersSpacesAndSequences) {
  SectionRead s;
  s.state.plot_style_handles["2C"] = "Thin";
  auto out = s.read({
      T(0, "LINE"), T(102, "{ACAD_REACTORS"), T(330, "99"), T(102, "}"), T(330, "1f"), T(100, "AcDbEntity"), I(67, 1),
      T(390, " 2c "),
      T(0, "POLYLINE"), T(330, "1F"), I(70, 64), T(0, "VERTEX"), T(0, "VERTEX"), T(0, "SEQEND"),
      T(0, "INSERT"), I(66, 1), T(2, "Door"), T(0, "ATTRIB"), T(0, "ATTRIB"), T(0, "SEQEND"),
      T(0, "INSERT"), I(66, 0), T(0, "ATTRIB"), T(0, "ATTRIB"),
      T(0, "VERTEX"), T(0, "SEQEND"),
      T(0, "CIRCLE"), T(100, "AcDbEntity"), I(380, 1), I(67, 2),
  });
  std::vector<std::string> kinds;
  for (const auto& e : out) kinds.emplace_back(doc::kind_dxf_type(e.entity->kind));
  // The ATTRIBs and the SEQEND of a reference belong to it; those of a POLYLINE kept as a record
  // (a polyface mesh without faces reads as nothing) are kept as records of their own.
  EXPECT_EQ(kinds, (std::vector<std::string>{"LINE", "POLYLINE", "VERTEX", "VERTEX", "SEQEND", "INSERT", "INSERT", "CIRCLE"}));
  EXPECT_EQ(s.state.owners.at(out[0].owner), "1f");
  EXPECT_TRUE(out[0].paper_space);
  EXPECT_EQ(out[0].entity->common.plotStyle, "Thin");
  // The members of a sequence go where their head goes.
  EXPECT_EQ(s.state.owners.at(out[3].owner), "1F");
  EXPECT_EQ(out.back().entity->common.plotStyle, "ByBlock");
  EXPECT_FALSE(out.back().paper_space);
  // Two ATTRIBs of an INSERT without attributes and a stray VERTEX; the stray SEQEND is not counted.
  EXPECT_EQ(s.skipped, 3u);
}

TEST(DxfEntitySection, PaperViewsAndUnderlayDefinitions) {
  SectionRead s;
  s.state.current_block = "*PAPER_SPACE0";
  auto out = s.read({T(0, "VIEWPORT"), T(330, "22"), I(67, 1), T(1001, "OVIK"), T(1000, " paperview "),
                     T(0, "PDFUNDERLAY"), T(5, "2F"), T(340, " a1 ")});
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(s.state.paper_views.size(), 1u);
  EXPECT_EQ(s.state.paper_views[0].owner, "22");
  EXPECT_TRUE(s.state.paper_views[0].paper_space);
  EXPECT_EQ(s.state.paper_views[0].block, "*PAPER_SPACE0");
  EXPECT_EQ(s.state.underlay_definitions.at(0x2F), "A1");
}

}  // namespace

namespace dxf_read_entities_tests {

TEST(DxfHandleSet, DenseAndSparseHandles) {
  io::HandleSet set(1000);
  std::set<std::uint64_t> model;
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t h = i % 3 == 0 ? rng() % 1200 : (i % 3 == 1 ? rng() : rng() % 64);
    EXPECT_EQ(set.insert(h), model.insert(h).second) << h;
  }
  EXPECT_EQ(set.size(), model.size());
  for (std::uint64_t h : {0ull, 1ull, 999ull, 1000ull, 1001ull, 0xFFFFFFFF00000010ull, ~0ull})
    EXPECT_EQ(set.contains(h), model.contains(h)) << h;
  for (std::uint64_t h : model) EXPECT_TRUE(set.contains(h));
}

// Lines and circles with default properties, read on one thread and on many, own nothing on
// the heap beyond their record: names are shared, the rarely used lists left absent.
TEST(DxfEntityReader, DefaultLinesAndCirclesHoldNoExtras) {
  Dxf d;
  d.section("ENTITIES");
  for (int i = 0; i < 3000; ++i) {
    const std::string handle = fmt::format("{:X}", 0x100 + i);
    const std::string layer = fmt::format("Layer {}", i % 7);
    if (i % 2 == 0) {
      d.add(line(handle, layer, i, 0, i, 1));
    } else {
      d.add({T(0, "CIRCLE"), T(5, handle), T(100, "AcDbEntity"), T(8, layer), T(100, "AcDbCircle"), R(10, i),
             R(20, 0), R(30, 0), R(40, 1.5)});
    }
  }
  d.endsec().eof();
  const std::string text = d.text();
  for (const int threads : {1, 4}) {
    tbb::task_arena arena(threads);
    const auto opened = arena.execute([&] { return read_ok(text); });
    ASSERT_EQ(opened.drawing.model_space.size(), 3000u) << threads;
    std::size_t i = 0;
    for (const doc::Entity& e : opened.drawing.model_space) {
      EXPECT_EQ(e.common.extras.get(), nullptr) << i;
      EXPECT_EQ(e.raw.get(), nullptr) << i;
      EXPECT_EQ(e.common.layer, fmt::format("Layer {}", i % 7)) << i;
      EXPECT_EQ(&e.common.layer.str(), &doc::Name(fmt::format("Layer {}", i % 7)).str()) << i;
      EXPECT_EQ(e.common.linetype, "ByLayer");
      EXPECT_EQ(e.common.plotStyle, "ByLayer");
      ++i;
    }
  }
}

}  // namespace
