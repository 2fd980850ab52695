// The blocks a save makes for dimensions (graphics blocks taken over or numbered *Dn, arrowhead
// blocks the styles name) and the DIMASSOC records of associative dimensions, read and written.

#include <gtest/gtest.h>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/kinds/image.hpp"
#include "doc/kinds/table.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/unknown.hpp"
#include "dxf/writer.hpp"
#include "dxf_read_test_util.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/dimassoc.hpp"
#include "io/dxf_write/arrowheads.hpp"
#include "io/dxf_write/dim_assoc_records.hpp"
#include "io/dxf_write/driver.hpp"
#include "io/dxf_write/enumerate.hpp"
#include "io/dxf_write/generated_blocks.hpp"
#include "io/save.hpp"

namespace dxf_dim_blocks_tests {

using namespace ovik;
using dxf_read_test::I;
using dxf_read_test::R;
using dxf_read_test::T;
using dxfw_test::add_to_model;
using dxfw_test::lines;

doc::Handle add_dimension(doc::Drawing& d, std::optional<std::string> block) {
  doc::Dimension dim;
  dim.block = std::move(block);
  return add_to_model(d, doc::make_kind(dim));
}

void add_block(doc::Drawing& d, const std::string& name, std::vector<doc::EntityKind> kinds = {}) {
  doc::Block b = doc::new_block(name);
  std::uint64_t h = 0x9000 + d.blocks.size() * 16;
  for (auto& k : kinds) {
    doc::Entity e;
    e.handle = doc::Handle{h++};
    e.kind = std::move(k);
    (void)doc::store_insert(b.entities, std::move(e));
  }
  d.blocks.insert(std::move(b));
}

doc::EntityKind insert_of(std::string name) {
  doc::Insert ins;
  ins.block = std::move(name);
  return doc::make_kind(ins);
}

TEST(DimensionBlockPlan, WhatIsDimensionOnlyAndWhoTakesItOver) {
  struct Case {
    std::string what;
    std::function<void(doc::Drawing&)> setup;
    std::vector<std::string> dimension_only;
    std::size_t reuse;
  };
  const std::vector<Case> cases = {
      {"an unreferenced *D block", [](doc::Drawing& d) { add_block(d, "*D12"); }, {"*D12"}, 0},
      {"referenced by a reference in any case",
       [](doc::Drawing& d) {
         add_block(d, "*D12");
         add_to_model(d, insert_of("*d12"));
       },
       {}, 0},
      {"named by a dimension inside a block",
       [](doc::Drawing& d) {
         add_block(d, "*D12");
         doc::Dimension dim;
         dim.block = "*D12";
         add_block(d, "HOLDER", {doc::make_kind(dim)});
         add_dimension(d, "*D12");
       },
       {}, 0},
      {"a plain name a top-level dimension names",
       [](doc::Drawing& d) {
         add_block(d, "DIMGFX");
         add_block(d, "OTHER");
         add_dimension(d, "dimgfx");
       },
       {"DIMGFX"}, 1},
      {"two dimensions naming one block", [](doc::Drawing& d) {
         add_block(d, "*D1");
         add_dimension(d, "*D1");
         add_dimension(d, "*D1");
       },
       {"*D1"}, 1},
      {"a missing block", [](doc::Drawing& d) { add_dimension(d, "*D5"); }, {}, 0},
      {"a kept dimension record names it",
       [](doc::Drawing& d) {
         add_block(d, "*D7");
         add_block(d, "*D8");
         doc::Unknown u;
         u.dxf_type = "ARC_DIMENSION";
         u.tags = {{100, "AcDbEntity"}, {100, " AcDbDimension "}, {2, " *D7 "}, {100, "AcDbArcDimension"}, {2, "*D8"}};
         add_to_model(d, doc::make_kind(u));
       },
       {"*D8"}, 0},
  };
  for (const auto& c : cases) {
    doc::Drawing d = doc::new_drawing();
    c.setup(d);
    const io::DimensionBlockPlan plan = io::plan_dimension_blocks(d);
    std::vector<std::string> only(plan.dimension_only.begin(), plan.dimension_only.end());
    std::sort(only.begin(), only.end());
    EXPECT_EQ(only, c.dimension_only) << c.what;
    EXPECT_EQ(plan.reuse.size(), c.reuse) << c.what;
  }
}

TEST(DimensionBlocks, TakeOverAndNumbering) {
  doc::Drawing d = doc::new_drawing();
  add_block(d, "*D1");
  add_block(d, "*D2");
  add_to_model(d, insert_of("*D1"));
  add_to_model(d, insert_of("*D2"));
  add_block(d, "*D7", {doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}})});
  const doc::Handle own = add_dimension(d, "*D7");
  const doc::Handle a = add_dimension(d, std::nullopt);
  const doc::Handle b = add_dimension(d, "*D7");  // the block is taken already
  io::DxfTagWriter w;
  w.next_handle = 0x1000;
  io::DxfWriteContext ctx;
  const auto plans = io::plan_generated_blocks(d, w, ctx);
  EXPECT_EQ(ctx.dimension_blocks.at(own.value), "*D7");
  EXPECT_EQ(ctx.dimension_blocks.at(a.value), "*D3");
  EXPECT_EQ(ctx.dimension_blocks.at(b.value), "*D4");
  ASSERT_EQ(plans.dimension_blocks.size(), 3u);
  ASSERT_EQ(plans.dimension_blocks[0].entities.size(), 1u);
  EXPECT_EQ(plans.dimension_blocks[0].entities[0].handle, doc::Handle{0x9000 + 2 * 16});
  EXPECT_EQ(plans.dimension_only_names, std::vector<std::string>{"*D7"});
  // The two blocks without graphics are named in the notes.
  std::uint64_t empty = 0;
  for (const auto& u : w.unwritten)
    if (u.record_type == io::kEmptyDimensionGraphics) empty += u.count;
  EXPECT_EQ(empty, 2u);
}

TEST(ArrowheadBlocks, NamesStylesAndOverridesAsk) {
  doc::Drawing d = doc::new_drawing();
  add_block(d, "MYARROW");
  doc::DimStyle a = doc::standard_dim_style();
  a.name = "A";
  a.arrowBlock = "_ArchTick";
  a.arrowBlock1 = "MyArrow";
  doc::DimStyle b = a;
  b.name = "B";
  b.arrowBlock = "_archtick";
  b.leaderArrowBlock = "Not An Arrow";
  d.dim_styles.records_mut().push_back(a);
  d.dim_styles.records_mut().push_back(b);
  doc::Dimension dim;
  dim.overrides["DIMBLK2"] = std::string("_Dot");
  dim.overrides["DIMLDRBLK"] = 3.0;  // not a name
  add_to_model(d, doc::make_kind(dim));
  io::DxfTagWriter w;
  w.next_handle = 0x1000;
  io::DxfWriteContext ctx;
  ctx.user_block_handles["MYARROW"] = "77";
  std::vector<io::GeneratedBlock> out;
  io::plan_arrowhead_blocks(d, io::all_drawing_entities(io::space_stores(d), d.blocks), w, ctx, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].name, "_ArchTick");
  EXPECT_EQ(out[1].name, "_Dot");
  EXPECT_EQ(ctx.block_record_handles.at("_ARCHTICK"), out[0].record_handle);
  EXPECT_EQ(ctx.block_record_handles.at("MYARROW"), "77");
  EXPECT_EQ(ctx.block_record_handles.at("_DOT"), out[1].record_handle);
  EXPECT_FALSE(ctx.block_record_handles.contains("NOT AN ARROW"));
  EXPECT_EQ(out[0].entities, io::arrowhead_block_entities(render::ArrowheadKind::ArchTick));
}

// A saved arrowhead block reads back as the drawing's block of that name: the style keeps
// naming it, and every later save writes that block once, as it was.
TEST(ArrowheadBlocks, RoundTripOfAStyleNamingOne) {
  doc::Drawing d = doc::new_drawing();
  doc::DimStyle s = doc::standard_dim_style();
  s.name = "Arch";
  s.arrowBlock = "_ArchTick";
  d.dim_styles.records_mut().push_back(s);
  for (int round = 0; round < 3; ++round) {
    const auto saved = io::save_dxf_bytes(d, std::nullopt, io::DxfFileFormat::Text);
    EXPECT_TRUE(saved.notes.empty()) << saved.notes.front();
    auto again = io::open_drawing(saved.bytes, "arch.dxf");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->drawing.read_losses.empty()) << "a block written twice is a repeated block";
    const doc::Block* block = again->drawing.blocks.find("_ArchTick");
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->entities.empty());
    const doc::DimStyle* back = doc::find_dim_style(again->drawing.dim_styles, "Arch");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->arrowBlock, "_ArchTick");
    d = std::move(again->drawing);
  }
}

// ---- associations ---------------------------------------------------------------------------

struct AssocDrawing {
  doc::Drawing d = doc::new_drawing();
  doc::Handle line, arc, circle, open_poly, closed_poly, point, dim, radius;
  AssocDrawing() {
    line = add_to_model(d, doc::make_kind(doc::Line{{0, 0, 0}, {10, 0, 0}}));
    arc = add_to_model(d, doc::make_kind(doc::Arc{{5, 5, 0}, 2.0, 0.0, 1.0}));
    circle = add_to_model(d, doc::make_kind(doc::Circle{{20, 0, 0}, 1.0}));
    doc::LwPolyline open;
    open.vertices = {{{0, 0}, 0.0}, {{1, 0}, 0.0}, {{1, 1}, 0.0}};
    open_poly = add_to_model(d, doc::make_kind(open));
    doc::LwPolyline closed = open;
    closed.closed = true;
    closed.vertices[0].bulge = 0.5;
    closed_poly = add_to_model(d, doc::make_kind(closed));
    point = add_to_model(d, doc::make_kind(doc::Point{{3, 3, 0}, 0.0}));
    doc::Dimension linear;
    linear.p13 = {0, 0, 0};
    linear.p14 = {5, 0, 0};
    dim = add_to_model(d, doc::make_kind(linear));
    doc::Dimension r;
    r.kind = doc::DimRadius{};
    r.p15 = {20, 1, 0};
    radius = add_to_model(d, doc::make_kind(r));
  }
  const doc::Dimension& dimension(doc::Handle h) const {
    return *doc::kind_if<doc::Dimension>(doc::find_entity(d, h)->kind);
  }
};

std::string hex(doc::Handle h) { return doc::handle_hex(h); }

// A DIMASSOC record of the dimension with the flags and the references given as
// (osnap, object, point x, point y, extra groups).
std::vector<dxf::DxfTag> dimassoc(doc::Handle dim, std::int64_t flags,
                                  std::vector<std::vector<dxf::DxfTag>> refs) {
  std::vector<dxf::DxfTag> g{T(0, "DIMASSOC"), T(5, "F00"), T(330, "F01"), T(100, "AcDbDimAssoc"), T(330, hex(dim)),
                             I(90, flags), I(70, 0), I(71, 0)};
  for (auto& r : refs) {
    g.push_back(T(1, "AcDbOsnapPointRef"));
    g.insert(g.end(), r.begin(), r.end());
  }
  return g;
}

std::vector<dxf::DxfTag> ref(std::int64_t osnap, doc::Handle object, double x, double y,
                             std::vector<dxf::DxfTag> extra = {}) {
  std::vector<dxf::DxfTag> r{I(72, osnap), T(331, hex(object)), R(10, x), R(20, y)};
  r.insert(r.end(), extra.begin(), extra.end());
  return r;
}

TEST(DimAssocRead, ReferencesBecomeAssociations) {
  struct Case {
    std::string what;
    std::function<std::vector<dxf::DxfTag>(const AssocDrawing&)> record;
    std::function<std::vector<doc::DimAssoc>(const AssocDrawing&)> want;
  };
  using A = doc::DimAssoc;
  const std::vector<Case> cases = {
      {"mid of a line for the second point",
       [](const AssocDrawing& a) { return dimassoc(a.dim, 2, {ref(2, a.line, 5, 0)}); },
       [](const AssocDrawing& a) { return std::vector<A>{{doc::SnapMid{}, "p14", a.line}}; }},
      {"end point at the origin is the end", [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(1, a.line, 0, 0)}); },
       [](const AssocDrawing& a) { return std::vector<A>{{doc::SnapEnd{}, "p13", a.line}}; }},
      {"end point near the start", [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(1, a.line, 0.1, 0)}); },
       [](const AssocDrawing& a) { return std::vector<A>{{doc::SnapStart{}, "p13", a.line}}; }},
      {"equal distances give the start", [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(1, a.line, 5, 0)}); },
       [](const AssocDrawing& a) { return std::vector<A>{{doc::SnapStart{}, "p13", a.line}}; }},
      {"arc ends", [](const AssocDrawing& a) { return dimassoc(a.dim, 3, {ref(1, a.arc, 0, 0), ref(13, a.arc, 0, 0)}); },
       [](const AssocDrawing& a) { return std::vector<A>{{doc::SnapEnd{}, "p13", a.arc}, {doc::SnapStart{}, "p14", a.arc}}; }},
      {"an end point on a circle is nothing",
       [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(1, a.circle, 0, 0)}); },
       [](const AssocDrawing&) { return std::vector<A>{}; }},
      {"nearest on a circle", [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(10, a.circle, 20, 1)}); },
       [](const AssocDrawing& a) { return std::vector<A>{{doc::SnapOnCircle{std::atan2(1.0, 0.0)}, "p13", a.circle}}; }},
      {"a point's start", [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(13, a.point, 3, 3)}); },
       [](const AssocDrawing& a) { return std::vector<A>{{doc::SnapStart{}, "p13", a.point}}; }},
      {"edge 3 of an open polyline of 3 vertices",
       [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(1, a.open_poly, 0, 0, {I(73, 2), I(91, 3)})}); },
       [](const AssocDrawing&) { return std::vector<A>{}; }},
      {"edge 3 of a closed one", [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(1, a.closed_poly, 0, 0, {I(73, 2), I(91, 3)})}); },
       [](const AssocDrawing& a) { return std::vector<A>{{doc::SnapVertex{0}, "p13", a.closed_poly}}; }},
      {"nearest vertex of a polyline", [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(1, a.open_poly, 0.9, 0.8)}); },
       [](const AssocDrawing& a) { return std::vector<A>{{doc::SnapVertex{2}, "p13", a.open_poly}}; }},
      {"intersection without a second object", [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(6, a.line, 0, 0)}); },
       [](const AssocDrawing&) { return std::vector<A>{}; }},
      {"intersection", [](const AssocDrawing& a) { return dimassoc(a.dim, 1, {ref(6, a.line, 0, 0, {T(332, hex(a.arc))})}); },
       [](const AssocDrawing& a) { return std::vector<A>{{doc::SnapIntersection{a.arc}, "p13", a.line}}; }},
      {"radius from the second reference",
       [](const AssocDrawing& a) { return dimassoc(a.radius, 0, {ref(1, a.circle, 0, 0), ref(3, a.circle, 0, 0)}); },
       [](const AssocDrawing& a) {
         return std::vector<A>{{doc::SnapCenter{}, "defpt", a.circle}, {doc::SnapOnCircle{std::atan2(1.0, 0.0)}, "p15", a.circle}};
       }},
  };
  for (const auto& c : cases) {
    AssocDrawing a;
    const auto record = c.record(a);
    const doc::Handle dim = doc::parse_handle_hex(record[4].value.text()).value();
    io::apply_dimassoc_object(a.d, record);
    EXPECT_EQ(a.dimension(dim).assoc, c.want(a)) << c.what;
  }
  // A dimension with associations of its own keeps them.
  AssocDrawing a;
  const std::vector<doc::DimAssoc> own{{doc::SnapEnd{}, "p13", a.point}};
  ASSERT_TRUE(io::set_dimension_assoc(a.d, a.dim, own));
  io::apply_dimassoc_object(a.d, dimassoc(a.dim, 2, {ref(2, a.line, 5, 0)}));
  EXPECT_EQ(a.dimension(a.dim).assoc, own);
  EXPECT_FALSE(io::set_dimension_assoc(a.d, doc::Handle{0xFFFFF}, own));
}

TEST(DimAssocRead, TagPointAndNearestVertex) {
  const std::vector<dxf::DxfTag> g{T(10, "1.5"), T(20, "x")};
  EXPECT_EQ(io::tag_point(g, 10), (geom::Vec3{1.5, 0, 0}));
  const std::vector<doc::BulgeVertex> v{{{0, 0}, 0.0}, {{std::nan(""), 0}, 0.0}, {{2, 0}, 0.0}, {{2, 0}, 0.0}};
  EXPECT_EQ(io::nearest_vertex(v, 5, 2.1, 0), 7u);
  EXPECT_EQ(io::nearest_vertex({}, 0, 0, 0), std::nullopt);
}

TEST(DimAssocWrite, PointReferences) {
  AssocDrawing a;
  const auto plan = [&](doc::DimKind kind, std::vector<doc::DimAssoc> assoc) {
    doc::Dimension dim = a.dimension(a.dim);
    dim.kind = kind;
    dim.assoc = std::move(assoc);
    return io::dim_assoc_point_refs(a.d, dim);
  };
  auto p = plan(doc::DimLinear{}, {{doc::SnapEnd{}, "p13", a.line}, {doc::SnapMid{}, "p14", a.line}});
  EXPECT_EQ(p.assoc_mask, 3u);
  ASSERT_EQ(p.point_refs.size(), 2u);
  EXPECT_EQ(p.point_refs[0].osnap_type, 1);
  EXPECT_EQ(p.point_refs[0].parameter, 1.0);
  EXPECT_EQ(p.point_refs[1].osnap_type, 2);
  EXPECT_EQ(p.point_refs[1].point, (geom::Vec3{5, 0, 0}));
  EXPECT_EQ(plan(doc::DimLinear{}, {{doc::SnapMid{}, "p14", a.line}}).assoc_mask, 2u);
  // The first link of a point decides, even when its object is gone; upper case matches nothing.
  EXPECT_TRUE(plan(doc::DimLinear{}, {{doc::SnapEnd{}, "p13", doc::Handle{0xFFFF}}, {doc::SnapEnd{}, "p13", a.line}})
                  .point_refs.empty());
  EXPECT_TRUE(plan(doc::DimLinear{}, {{doc::SnapEnd{}, "P13", a.line}}).point_refs.empty());
  EXPECT_TRUE(plan(doc::DimOrdinate{}, {{doc::SnapEnd{}, "p14", a.line}}).point_refs.empty());
  p = plan(doc::DimRadius{}, {{doc::SnapEnd{}, "p13", a.line}, {doc::SnapEnd{}, "x", a.arc}});
  ASSERT_EQ(p.point_refs.size(), 1u);
  EXPECT_EQ(p.assoc_mask, 2u);
  EXPECT_EQ(p.point_refs[0].osnap_type, 3);
  EXPECT_EQ(p.point_refs[0].point, (geom::Vec3{5, 5, 0}));
  EXPECT_EQ(plan(doc::DimLinear{}, {{doc::SnapStart{}, "p13", a.point}}).point_refs[0].osnap_type, 1);
  EXPECT_EQ(plan(doc::DimLinear{}, {{doc::SnapStart{}, "p13", a.line}}).point_refs[0].osnap_type, 13);
  EXPECT_EQ(plan(doc::DimLinear{}, {{doc::SnapCenter{}, "p13", a.point}}).point_refs[0].osnap_type, 4);
  EXPECT_TRUE(plan(doc::DimLinear{}, {{doc::SnapIntersection{a.open_poly}, "p13", a.line}}).point_refs.empty());
  EXPECT_EQ(*plan(doc::DimLinear{}, {{doc::SnapIntersection{a.arc}, "p13", a.line}}).point_refs[0].intersection, a.arc.value);
  // Polylines: (snap, segment, type, parameter).
  struct Poly {
    doc::Handle h;
    doc::AssocSnap snap;
    std::int64_t segment, type;
    double parameter;
  };
  for (const Poly& c : {Poly{a.open_poly, doc::SnapStart{}, 1, 13, 0.0}, Poly{a.open_poly, doc::SnapEnd{}, 2, 1, 1.0},
                        Poly{a.open_poly, doc::SnapVertex{1}, 1, 1, 1.0}, Poly{a.closed_poly, doc::SnapVertex{1}, 2, 13, 0.0},
                        Poly{a.closed_poly, doc::SnapStart{}, 3, 1, 1.0}}) {
    const auto got = plan(doc::DimLinear{}, {{c.snap, "p13", c.h}});
    ASSERT_EQ(got.point_refs.size(), 1u) << c.segment;
    EXPECT_EQ(got.point_refs[0].gs_marker, c.segment);
    EXPECT_EQ(got.point_refs[0].osnap_type, c.type);
    EXPECT_EQ(got.point_refs[0].parameter, c.parameter);
  }
  EXPECT_TRUE(plan(doc::DimLinear{}, {{doc::SnapVertex{3}, "p13", a.open_poly}}).point_refs.empty());
}

TEST(DimAssocWrite, RecordsInHandleOrder) {
  io::DxfWriteContext ctx;
  EXPECT_TRUE(io::write_dim_assoc_records(ctx).empty());
  io::OsnapPointRefEntry r;
  r.osnap_type = 6;
  r.object = 0x30;
  r.gs_marker = 5;
  r.parameter = std::nan("");
  r.intersection = 0x31;
  ctx.dim_assoc[0x1F0] = io::DimAssocEntry{"D1", "R1", {}, 0};
  ctx.dim_assoc[0x2A] = io::DimAssocEntry{"D2", "R2", {r}, 1};
  const auto l = lines(io::write_dim_assoc_records(ctx));
  const std::vector<std::string> want = {
      "0=DICTIONARY", "5=D2", "102={ACAD_REACTORS", "330=2A", "102=}", "330=2A", "100=AcDbDictionary", "280=1",
      "281=1", "3=ACAD_DIMASSOC", "360=R2", "0=DIMASSOC", "5=R2", "102={ACAD_REACTORS", "330=D2", "102=}", "330=D2",
      "100=AcDbDimAssoc", "330=2A", "90=1", "70=0", "71=0", "1=AcDbOsnapPointRef", "72=6", "331=30", "73=2", "91=5",
      "301=", "40=0.0", "10=0.0", "20=0.0", "30=0.0", "332=31", "74=0", "92=0", "302=", "75=0", "0=DICTIONARY", "5=D1"};
  ASSERT_GE(l.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + want.size()), want);
  EXPECT_EQ(l.back(), "71=0");  // no references: the record ends at group 71
}

// Saved associations read back from the DIMASSOC records alone (without the program's own list)
// are the same.
TEST(DimAssocRoundTrip, TheRecordsAloneGiveTheSameAssociations) {
  AssocDrawing a;
  const std::vector<doc::DimAssoc> links{{doc::SnapEnd{}, "p13", a.line}, {doc::SnapMid{}, "p14", a.line}};
  ASSERT_TRUE(io::set_dimension_assoc(a.d, a.dim, links));
  const std::vector<doc::DimAssoc> radial{{doc::SnapCenter{}, "defpt", a.circle},
                                          {doc::SnapOnCircle{std::atan2(1.0, 0.0)}, "p15", a.circle}};
  ASSERT_TRUE(io::set_dimension_assoc(a.d, a.radius, radial));
  auto out = io::document_to_dxf_tags(a.d, 5, 5, false, false);
  // Drop the program's ASSOC list from the records.
  std::vector<dxf::DxfTag> tags;
  bool skipping = false;
  int depth = 0;
  for (auto& t : out.tags) {
    if (!skipping && t.code == 1000 && t.value.text() == "ASSOC") {
      skipping = true;
      depth = 0;
      continue;
    }
    if (skipping) {
      if (t.code == 1002 && t.value.text() == "{") ++depth;
      if (t.code == 1002 && t.value.text() == "}" && --depth == 0) skipping = false;
      continue;
    }
    tags.push_back(std::move(t));
  }
  auto again = io::open_drawing(dxf::dxf_tags_to_text(tags, true), "assoc.dxf");
  ASSERT_TRUE(again);
  EXPECT_EQ(doc::kind_if<doc::Dimension>(doc::find_entity(again->drawing, a.dim)->kind)->assoc, links);
  EXPECT_EQ(doc::kind_if<doc::Dimension>(doc::find_entity(again->drawing, a.radius)->kind)->assoc, radial);
  EXPECT_TRUE(again->drawing.read_losses.empty()) << again->drawing.read_losses.begin()->first;
}

}  // namespace dxf_dim_blocks_tests
