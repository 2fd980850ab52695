// DIMENSION records: the record and extended data the writer makes, what the reader takes from
// them, and a dimension's round trip through a save at every release.

#include <gtest/gtest.h>

#include <numbers>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "dxf_read_test_util.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/dimension_xdata.hpp"
#include "io/dxf_write/dimension_records.hpp"
#include "io/save.hpp"

namespace dxf_dimensions_tests {

using namespace ovik;
using dxf_read_test::I;
using dxf_read_test::R;
using dxf_read_test::T;
using dxfw_test::has;
using dxfw_test::lines;

constexpr double kPi = std::numbers::pi;

// The fields in which two dimensions differ, for failure messages.
std::string differences(const doc::Dimension& a, const doc::Dimension& b) {
  std::string out;
  const auto note = [&](bool same, std::string_view what) {
    if (!same) out += std::string(what) + " ";
  };
  note(a.kind == b.kind, "kind");
  note(a.defpt == b.defpt, "defpt");
  note(a.textMid == b.textMid, "textMid");
  note(a.p13 == b.p13 && a.p14 == b.p14 && a.p15 == b.p15 && a.p16 == b.p16, "p13-p16");
  note(a.text == b.text, "text");
  note(a.style == b.style, "style");
  note(a.measurement == b.measurement, "measurement");
  note(a.textRotation == b.textRotation, "textRotation");
  note(a.userTextPos == b.userTextPos, "userTextPos");
  note(a.block == b.block, "block");
  note(a.insertionPoint == b.insertionPoint, "insertionPoint");
  note(a.overrides == b.overrides, "overrides");
  note(a.assoc == b.assoc, "assoc");
  note(a.marks.oblique == b.marks.oblique, "oblique");
  note(a.marks == b.marks, "marks");
  return out;
}

doc::Entity dimension_entity(doc::Dimension dim, std::uint64_t handle = 0x50) {
  doc::Entity e;
  e.handle = doc::Handle{handle};
  e.common.layer = "0";
  e.kind = doc::make_kind(std::move(dim));
  return e;
}

// The groups of one DIMENSION record as "code=value" lines.
std::vector<std::string> record_of(const doc::Dimension& dim, const io::DxfWriteContext& ctx = {},
                                   geom::Vec3 extrusion = {0, 0, 1}) {
  doc::Entity e = dimension_entity(dim);
  e.common.extrusion = extrusion;
  io::DxfTagWriter w;
  io::write_dimension_record(w, doc::new_drawing(), e, *doc::kind_if<doc::Dimension>(e.kind), "1F", false, ctx);
  return lines(w.tags);
}

std::string value_after(const std::vector<std::string>& r, std::string_view first) {
  for (std::size_t i = 0; i + 1 < r.size(); ++i)
    if (r[i] == first) return r[i + 1];
  return "";
}

std::string group(const std::vector<std::string>& r, int code) {
  const std::string prefix = std::to_string(code) + "=";
  for (const auto& l : r)
    if (l.starts_with(prefix)) return l.substr(prefix.size());
  return "<none>";
}

TEST(DxfDimensionRecord, PlainLinearDimension) {
  doc::Dimension dim;
  dim.style = "ISO-25";
  dim.measurement = 12.5;
  const auto r = record_of(dim);
  // From the subclass marker on: 2, 10, 11, 70, 42, 3, then the kind's groups.
  const auto from = std::find(r.begin(), r.end(), "100=AcDbDimension");
  ASSERT_NE(from, r.end());
  std::vector<std::string> codes;
  for (auto it = from + 1; it != r.end(); ++it) codes.push_back(it->substr(0, it->find('=')));
  EXPECT_EQ(codes, (std::vector<std::string>{"2", "10", "20", "30", "11", "21", "31", "70", "42", "3", "100", "13", "23",
                                             "33", "14", "24", "34", "50", "100"}));
  EXPECT_EQ(group(r, 2), "");
  EXPECT_EQ(group(r, 70), "32");
  EXPECT_EQ(group(r, 42), "12.5");
  EXPECT_EQ(group(r, 3), "ISO-25");
  EXPECT_EQ(r.back(), "100=AcDbRotatedDimension");
  for (int absent : {1, 12, 52, 53, 210, 1001}) EXPECT_EQ(group(r, absent), "<none>") << absent;
}

TEST(DxfDimensionRecord, TypeFlagsByKind) {
  struct Case {
    doc::DimKind kind;
    bool user_text;
    std::string flags;
    std::string subclass;
  };
  const std::vector<Case> cases = {
      {doc::DimLinear{}, false, "32", "AcDbRotatedDimension"},
      {doc::DimAligned{}, false, "33", "AcDbAlignedDimension"},
      {doc::DimArcLength{}, false, "33", "AcDbAlignedDimension"},
      {doc::DimAngular{}, false, "34", "AcDb2LineAngularDimension"},
      {doc::DimDiameter{}, false, "35", "AcDbDiametricDimension"},
      {doc::DimRadius{}, true, "164", "AcDbRadialDimension"},
      {doc::DimAngular3P{}, false, "37", "AcDb3PointAngularDimension"},
      {doc::DimOrdinate{false}, false, "38", "AcDbOrdinateDimension"},
      {doc::DimOrdinate{true}, false, "102", "AcDbOrdinateDimension"},
  };
  for (const auto& c : cases) {
    doc::Dimension dim;
    dim.kind = c.kind;
    dim.userTextPos = c.user_text;
    const auto r = record_of(dim);
    EXPECT_EQ(group(r, 70), c.flags) << c.flags;
    EXPECT_TRUE(has(r, "100=" + c.subclass)) << c.flags;
  }
}

TEST(DxfDimensionRecord, ObliqueAngleIsWrittenRelativeToTheDimensionLine) {
  struct Case {
    std::string what;
    doc::DimKind kind;
    std::optional<double> oblique;
    geom::Vec3 p14;
    std::string group52;
  };
  const std::vector<Case> cases = {
      {"rotated 90, oblique 180", doc::DimLinear{kPi / 2}, kPi, {}, "90.0"},
      {"rotated 90, oblique 0", doc::DimLinear{kPi / 2}, 0.0, {}, "270.0"},
      {"aligned up, oblique 0", doc::DimAligned{}, 0.0, {0, 1, 0}, "270.0"},
      {"arc length never", doc::DimArcLength{}, 0.5, {}, "<none>"},
      {"no oblique", doc::DimLinear{}, std::nullopt, {}, "<none>"},
      {"not finite", doc::DimLinear{}, std::numeric_limits<double>::infinity(), {}, "<none>"},
  };
  for (const auto& c : cases) {
    doc::Dimension dim;
    dim.kind = c.kind;
    dim.marks.oblique = c.oblique;
    dim.p14 = c.p14;
    EXPECT_EQ(group(record_of(dim), 52), c.group52) << c.what;
  }
}

TEST(DxfDimensionRecord, BlockNameInsertionPointAndRotation) {
  io::DxfWriteContext ctx;
  ctx.dimension_blocks[0x50] = "*D3";
  doc::Dimension dim;
  dim.block = "*D9";
  EXPECT_EQ(group(record_of(dim, ctx), 2), "*D3");
  EXPECT_EQ(group(record_of(dim), 2), "*D9");
  EXPECT_EQ(group(record_of(dim), 12), "<none>");  // its own block, at the origin
  dim.insertionPoint = {0, 0, 1};
  EXPECT_EQ(group(record_of(dim), 32), "1.0");
  dim.block.reset();
  EXPECT_EQ(group(record_of(dim), 12), "<none>");
  dim.textRotation = 0.5;
  EXPECT_EQ(group(record_of(dim), 53), "28.64788975654116");
  dim.textRotation = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(group(record_of(dim), 53), "0.0");
  dim.text = "a^b";
  EXPECT_EQ(group(record_of(dim), 1), "a^ b");
}

// Overrides in key order as DSTYLE pairs, the exact colours and the rest in the program's list.
TEST(DxfDimensionXdata, OverridesAndOwnList) {
  io::DxfWriteContext ctx;
  ctx.block_record_handles["MYARROW"] = "A1";
  ctx.linetype_handles["DASHED"] = "B2";
  struct Case {
    std::string what;
    std::map<std::string, doc::DimOverrideValue> overrides;
    std::vector<std::string> dstyle;  // the groups between the braces
  };
  const std::vector<Case> cases = {
      {"key order", {{"DIMDEC", std::int64_t(3)}, {"DIMASZ", 0.25}}, {"1070=41", "1040=0.25", "1070=271", "1070=3"}},
      {"separate arrows", {{"arrowBlock1", std::string("MyArrow")}}, {"1070=343", "1005=A1", "1070=173", "1070=1"}},
      {"no arrow", {{"DIMBLK", std::string(" ")}}, {"1070=342", "1005=0"}},
      {"unknown and empty line types", {{"DIMLTYPE", std::string("")}, {"DIMLTEX1", std::string("NOPE")}}, {}},
      {"line type", {{"DIMLTEX2", std::string("dashed")}}, {"1070=347", "1005=B2"}},
      {"jog angle in radians", {{"DIMJOGANG", 45.0}}, {"1070=50", "1040=0.7853981633974483"}},
      {"separator", {{"DIMDSEP", std::string(",")}}, {"1070=278", "1070=44"}},
      {"flag", {{"DIMTIX", true}}, {"1070=174", "1070=1"}},
      {"refused value", {{"DIMTXT", -1.0}}, {}},
      {"unknown key", {{"DIMFOO", 1.0}}, {}},
  };
  for (const auto& c : cases) {
    doc::Dimension dim;
    dim.overrides = c.overrides;
    io::DxfTagWriter w;
    io::write_dimension_xdata(w, dim, ctx, doc::Handle{0x50});
    const auto r = lines(w.tags);
    if (c.dstyle.empty()) {
      EXPECT_TRUE(r.empty()) << c.what;
      continue;
    }
    std::vector<std::string> want{"1001=ACAD", "1000=DSTYLE", "1002={"};
    want.insert(want.end(), c.dstyle.begin(), c.dstyle.end());
    want.push_back("1002=}");
    EXPECT_EQ(r, want) << c.what;
  }
}

TEST(DxfDimensionXdata, TrueColoursArcLengthAssociationsAndMarks) {
  doc::Dimension dim;
  dim.kind = doc::DimArcLength{};
  dim.p15 = {1, 2, 3};
  dim.overrides["DIMCLRT"] = std::string("255,128,0");
  dim.assoc.push_back(doc::DimAssoc{doc::SnapVertex{3000000000ULL}, "p13", doc::Handle{0xAB}});
  dim.assoc.push_back(doc::DimAssoc{doc::SnapIntersection{doc::Handle{0xCD}}, "defpt", doc::Handle{0xAB}});
  dim.marks.inspect = doc::DimInspect{1, "L", "100%"};
  io::DxfTagWriter w;
  io::write_dimension_xdata(w, dim, {}, doc::Handle{0x50});
  const auto r = lines(w.tags);
  const std::vector<std::string> own(std::find(r.begin(), r.end(), "1001=OVIK"), r.end());
  EXPECT_EQ(own, (std::vector<std::string>{
                     "1001=OVIK",  "1000=ARCLEN", "1002={",     "1010=1.0",     "1020=2.0",   "1030=3.0",
                     "1002=}",     "1000=ASSOC",  "1002={",     "1002={",       "1000=p13",   "1005=AB",
                     "1070=6",     "1071=2147483647", "1002=}", "1002={",       "1000=defpt", "1005=AB",
                     "1070=5",     "1005=CD",     "1002=}",     "1002=}",       "1000=MARKS", "1002={",
                     "1000=INSPECT", "1070=1",    "1000=L",     "1000=100%",    "1002=}",     "1000=TRUECOLORS",
                     "1002={",     "1000=textColor", "1071=16744448", "1002=}"}));
  // The palette colour in DSTYLE comes from the same override.
  EXPECT_EQ(value_after(r, "1070=178").substr(0, 5), "1070=");
}

TEST(DxfDimensionXdata, CappedBreaksAreNamedInTheNotes) {
  doc::Dimension dim;
  for (int i = 0; i < 600; ++i) dim.marks.breaks.push_back(doc::DimBreak{{}, {double(i), 0, 0}, 1.0, false});
  for (int i = 0; i < 20; ++i) dim.marks.breaks[0].objects.push_back(doc::Handle{std::uint64_t(0x100 + i)});
  io::DxfTagWriter w;
  io::write_dimension_xdata(w, dim, {}, doc::Handle{0x50});
  const auto r = lines(w.tags);
  EXPECT_EQ(std::count(r.begin(), r.end(), "1000=BREAK"), 512);
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const std::string& l) { return l.starts_with("1005="); }), 16);
  std::map<std::string, std::uint64_t> notes;
  for (const auto& u : w.unwritten) notes[u.record_type] += u.count;
  EXPECT_EQ(notes, (std::map<std::string, std::uint64_t>{{"dimension break with no room in the file", 88},
                                                         {"dimension break object with no room in the file", 4}}));
}

// What the reader takes from a DIMENSION record's extended data and group 52.
TEST(DxfDimensionRead, ExtendedDataCases) {
  using Groups = std::vector<dxf::DxfTag>;
  const auto own = [](Groups body) {
    Groups out{T(1001, "OVIK")};
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  const auto assoc = [&](Groups sub) {
    Groups body{T(1000, "ASSOC"), T(1002, "{"), T(1002, "{")};
    body.insert(body.end(), sub.begin(), sub.end());
    body.push_back(T(1002, "}"));
    body.push_back(T(1002, "}"));
    return own(body);
  };
  io::DxfReadState state;
  const auto read = [&](Groups tags, doc::DimKind kind = doc::DimLinear{}) {
    doc::Dimension dim;
    dim.kind = kind;
    dim.p14 = {1, 0, 0};
    io::post_read_dimension(tags, dim, state);
    return dim;
  };
  doc::Dimension plain;
  plain.p14 = {1, 0, 0};
  EXPECT_EQ(read({}), plain);
  auto d = read(assoc({T(1000, "defpt"), T(1005, "A"), I(1070, 5), T(1005, "B")}));
  ASSERT_EQ(d.assoc.size(), 1u);
  EXPECT_EQ(d.assoc[0], (doc::DimAssoc{doc::SnapIntersection{doc::Handle{0xB}}, "defpt", doc::Handle{0xA}}));
  EXPECT_TRUE(read(assoc({T(1000, "defpt"), T(1005, "A"), I(1070, 5)})).assoc.empty());
  d = read(assoc({T(1000, "p15"), T(1005, "A"), I(1070, 4), R(1040, 0.5)}));
  ASSERT_EQ(d.assoc.size(), 1u);
  EXPECT_EQ(d.assoc[0].snap, doc::AssocSnap{doc::SnapOnCircle{0.5}});
  EXPECT_TRUE(read(assoc({T(1000, "p15"), T(1005, "A"), I(1070, 7)})).assoc.empty());
  EXPECT_TRUE(read(assoc({T(1000, "P13"), T(1005, "A"), I(1070, 1)})).assoc.empty());
  d = read(assoc({T(1000, "p13"), T(1005, "A"), I(1070, 3)}));
  ASSERT_EQ(d.assoc.size(), 1u);
  EXPECT_EQ(d.assoc[0].snap, doc::AssocSnap{doc::SnapCenter{}});

  d = read(own({T(1000, "MARKS"), T(1002, "{"), T(1000, "BREAK"), R(1010, 1), R(1020, 2), R(1030, 0), R(1040, 2.5),
                I(1070, 1), T(1005, "1"), T(1005, "zz"), T(1005, "3"), T(1005, "4"), T(1000, "BREAK"), R(1010, 1),
                R(1020, 2), R(1030, 0), R(1040, 0.0), T(1000, "JOGGED"), R(1010, 1), R(1020, 2), R(1030, 3),
                T(1002, "}")}));
  ASSERT_EQ(d.marks.breaks.size(), 1u);
  EXPECT_EQ(d.marks.breaks[0].objects, (std::vector<doc::Handle>{doc::Handle{1}, doc::Handle{3}, doc::Handle{4}}));
  EXPECT_TRUE(d.marks.breaks[0].auto_);
  EXPECT_FALSE(d.marks.jogged);

  d = read(own({T(1000, "ARCLEN"), T(1002, "{"), R(1010, 4), R(1020, 5), T(1002, "}")}));
  EXPECT_EQ(d.kind, doc::DimKind{doc::DimArcLength{}});
  EXPECT_EQ(d.p15, (geom::Vec3{4, 5, 0}));

  EXPECT_DOUBLE_EQ(*read({R(52, 30.0)}).marks.oblique, 0.5235987755982988);
  EXPECT_FALSE(read({R(52, 180.0)}).marks.oblique);
  EXPECT_FALSE(read({R(52, 30.0)}, doc::DimRadius{}).marks.oblique);

  // Exact colours win over the DSTYLE palette colour of the same variable.
  d = read({T(1001, "ACAD"), T(1000, "DSTYLE"), T(1002, "{"), I(1070, 178), I(1070, 1), I(1070, 140), R(1040, 2.5),
            T(1002, "}"), T(1001, "OVIK"), T(1000, "TRUECOLORS"), T(1002, "{"), T(1000, "textColor"),
            I(1071, 16744448), T(1002, "}")});
  EXPECT_EQ(d.overrides, (std::map<std::string, doc::DimOverrideValue>{{"textColor", std::string("255,128,0")},
                                                                       {"textHeight", 2.5}}));
}

// A dimension with everything the record and its extended data carry comes back whole from a
// save at every release, text and binary; its own DIMTXT override included.
TEST(DxfDimensionRoundTrip, EveryReleaseKeepsTheDimension) {
  doc::Drawing d = doc::new_drawing();
  const doc::Handle line = dxfw_test::add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {10, 0, 0}}));
  doc::Dimension dim;
  dim.kind = doc::DimLinear{0.25};
  dim.defpt = {0, 5, 0};
  dim.textMid = {5, 5, 0};
  dim.p13 = {0, 0, 0};
  dim.p14 = {10, 0, 0};
  dim.text = "<> mm";
  dim.style = "Standard";
  dim.measurement = 10.0;
  dim.textRotation = 0.1;
  dim.userTextPos = true;
  dim.overrides = {{"textHeight", 2.5}, {"decimals", std::int64_t(3)}, {"textInside", true},
                   {"dimLineColor", std::string("10,20,30")}};
  dim.assoc = {doc::DimAssoc{doc::SnapStart{}, "p13", line}, doc::DimAssoc{doc::SnapEnd{}, "p14", line}};
  dim.marks.oblique = 1.0;
  dim.marks.jogLine = geom::Vec3{1, 2, 3};
  dim.marks.breaks.push_back(doc::DimBreak{{line}, {1, 1, 0}, 0.5, true});
  dim.marks.inspect = doc::DimInspect{2, "A", "B"};
  dxfw_test::add_to_model(d, doc::make_kind(dim));
  for (auto v : dxfw_test::kAllReleases) {
    for (auto f : {io::DxfFileFormat::Text, io::DxfFileFormat::Binary}) {
      const auto saved = io::save_dxf_bytes(d, v, f);
      auto again = io::open_drawing(saved.bytes, "dims.dxf");
      ASSERT_TRUE(again) << again.error().text();
      const doc::Dimension* back = nullptr;
      for (const auto& e : again->drawing.model_space)
        if (const auto* x = doc::kind_if<doc::Dimension>(e.kind)) back = x;
      ASSERT_NE(back, nullptr);
      doc::Dimension want = dim;
      want.block = back->block;  // named by the save
      // Angles travel in degrees.
      EXPECT_NEAR(back->textRotation, dim.textRotation, 1e-15);
      want.textRotation = back->textRotation;
      ASSERT_TRUE(back->marks.oblique);
      EXPECT_NEAR(*back->marks.oblique, *dim.marks.oblique, 1e-14);
      want.marks.oblique = back->marks.oblique;
      ASSERT_TRUE(back->block);
      EXPECT_TRUE(back->block->starts_with("*D"));
      EXPECT_TRUE(*back == want) << dxf::dxf_version_ac_name(v) << ": " << differences(*back, want);
    }
  }
}

// A dimension in a tilted plane keeps the plane; its text point goes into the plane's own
// coordinates when the plane faces down, and comes back where it was.
TEST(DxfDimensionRoundTrip, TiltedPlanes) {
  for (const geom::Vec3 n : {geom::Vec3{0.6, 0, 0.8}, geom::Vec3{0.6, 0, -0.8}}) {
    doc::Drawing d = doc::new_drawing();
    doc::Dimension dim;
    dim.textMid = {1, 2, 3};
    dim.p13 = {4, 5, 6};
    doc::EntityCommon common;
    common.extrusion = n;
    ASSERT_TRUE(doc::add_entity(d, doc::SpaceRef::model(), common, doc::make_kind(dim)));
    const auto saved = io::save_dxf_bytes(d, std::nullopt, io::DxfFileFormat::Text);
    auto again = io::open_drawing(saved.bytes, "tilted.dxf");
    ASSERT_TRUE(again);
    const auto& e = *again->drawing.model_space.begin();
    EXPECT_NEAR(e.common.extrusion.x, n.x, 1e-12);
    EXPECT_NEAR(e.common.extrusion.z, n.z, 1e-12);
    const auto* back = doc::kind_if<doc::Dimension>(e.kind);
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->textMid.x, 1, 1e-9);
    EXPECT_NEAR(back->textMid.y, 2, 1e-9);
    EXPECT_NEAR(back->textMid.z, 3, 1e-9);
    EXPECT_EQ(back->p13, dim.p13);
  }
}

}  // namespace dxf_dimensions_tests
