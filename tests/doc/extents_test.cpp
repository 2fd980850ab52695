#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "doc/extents.hpp"
#include "doc/kinds/all.hpp"
#include "doc/placement.hpp"
#include "doc/tables.hpp"
#include "test_util.hpp"

using namespace ovik;
using namespace ovik::doc;

namespace {

EntityCommon extents_common_on(const std::string& layer) {
  EntityCommon c = entity_common_default();
  c.layer = layer;
  return c;
}

Handle add_to_space(Drawing& d, EntityKind kind, const std::string& layer = "0", const SpaceRef& space = SpaceRef::model()) {
  auto h = add_entity(d, space, extents_common_on(layer), std::move(kind));
  EXPECT_TRUE(h.has_value());
  return h.value_or(Handle{});
}

void expect_extents(const geom::Box2& b, double x0, double y0, double x1, double y1) {
  EXPECT_DOUBLE_EQ(b.min.x, x0);
  EXPECT_DOUBLE_EQ(b.min.y, y0);
  EXPECT_DOUBLE_EQ(b.max.x, x1);
  EXPECT_DOUBLE_EQ(b.max.y, y1);
}

// Up to rounding (turned boxes carry sines of right angles).
#define EXPECT_BOX_NEAR(b, x0, y0, x1, y1)   \
  do {                                       \
    const geom::Box2 box_ = (b);             \
    EXPECT_NEAR(box_.min.x, (x0), 1e-9);     \
    EXPECT_NEAR(box_.min.y, (y0), 1e-9);     \
    EXPECT_NEAR(box_.max.x, (x1), 1e-9);     \
    EXPECT_NEAR(box_.max.y, (y1), 1e-9);     \
  } while (0)

constexpr double kQuarter = std::numbers::pi / 2;

Entity on_layer(EntityKind kind, const std::string& layer = "0") {
  Entity e = entity_from_kind(std::move(kind));
  e.common.layer = layer;
  return e;
}

// A block of the entities, given handles of their own.
void put_block(Drawing& d, const std::string& name, std::vector<Entity> entities, Vec3 base = {}) {
  static std::uint64_t next = 0x10000;
  Block b = new_block(name);
  b.base = base;
  for (Entity& e : entities) {
    e.handle = Handle{next++};
    ASSERT_TRUE(store_insert(b.entities, std::move(e)));
  }
  d.blocks.insert(std::move(b));
}

Insert reference_to(const std::string& block, Vec3 at = {}, double scale = 1, double rotation = 0) {
  Insert r;
  r.block = block;
  r.insert = at;
  r.scale = {scale, scale, scale};
  r.rotation = rotation;
  return r;
}

geom::Box2 measure(const Drawing& d, EntityKind kind, unsigned depth = 0, bool off_layers = false) {
  ExtentsCache cache;
  return entity_extents_by_kind(d, entity_from_kind(std::move(kind)), depth, cache, off_layers);
}

Text text_of(std::string value, Vec3 at, double height) {
  Text t;
  t.insert = at;
  t.height = height;
  t.value = std::move(value);
  t.widthFactor = 1;
  return t;
}

Attrib attdef_of(std::string tag, std::string value, Vec3 at, bool constant) {
  Attrib a;
  a.tag = std::move(tag);
  a.text = text_of(std::move(value), at, 1);
  a.constant = constant;
  return a;
}

}  // namespace

TEST(Extents, SpaceCountsVisibleEntitiesOnLayersThatAreNotFrozen) {
  Drawing d = new_drawing();
  EXPECT_FALSE(space_extents(d, SpaceRef::model()).is_valid());

  add_to_space(d, make_kind(Line{{0, 0, 0}, {10, 5, 0}}));
  add_to_space(d, make_kind(Circle{{20, 0, 0}, 2}), "OFF");
  layer_mut_by_name(d.layers, "OFF")->on = false;
  expect_extents(space_extents(d, SpaceRef::model()), 0, -2, 22, 5);

  // Frozen layers (looked up ignoring case), invisible and hidden entities do not count.
  add_to_space(d, make_kind(Line{{-100, 0, 0}, {-90, 0, 0}}), "Frozen");
  layer_mut_by_name(d.layers, "Frozen")->frozen = true;
  auto e = entity_from_kind(make_kind(Point{{0, 500, 0}, 0}));
  e.common.visible = false;
  ASSERT_TRUE(add_entity(d, SpaceRef::model(), e.common, e.kind));
  const Handle hidden = add_to_space(d, make_kind(Point{{0, -500, 0}, 0}));
  d.hidden_handles.insert(hidden);
  expect_extents(space_extents(d, SpaceRef::model()), 0, -2, 22, 5);

  // A space holding only a frozen entity is empty.
  Drawing only = new_drawing();
  add_to_space(only, make_kind(Line{{0, 0, 0}, {1, 1, 0}}), "F");
  layer_mut_by_name(only.layers, "F")->frozen = true;
  EXPECT_FALSE(space_extents(only, SpaceRef::model()).is_valid());
}

TEST(Extents, LayoutsAreFoundByTheirExactName) {
  Drawing d = new_drawing();
  add_to_space(d, make_kind(Line{{1, 1, 0}, {2, 3, 0}}), "0", SpaceRef::paper("Layout1"));
  expect_extents(space_extents(d, SpaceRef::paper("Layout1")), 1, 1, 2, 3);
  EXPECT_FALSE(space_extents(d, SpaceRef::paper("layout1")).is_valid());
  EXPECT_FALSE(space_extents(d, SpaceRef::model()).is_valid());
}

TEST(Extents, AnnotativeEntitiesAsDisplayedAtTheCurrentScale) {
  Drawing d = new_drawing();
  d.anno_scales = {anno_scale_new("1:1", 1, 1), anno_scale_new("1:50", 1, 50)};
  set_header_text(d.header, "CANNOSCALE", "1:1");
  add_to_space(d, make_kind(Line{{0, 0, 0}, {1, 1, 0}}));

  Text t;
  t.insert = {100, 100, 0};
  t.height = 2.5;
  t.value = "A";  // 2.25 wide
  t.widthFactor = 1;
  EntityCommon c = entity_common_default();
  c.annoScales_mut() = {anno_scale_new("1:50", 1, 50)};
  ASSERT_TRUE(add_entity(d, SpaceRef::model(), c, make_kind(t)));

  // Not at the current scale: shown at its own scale while all annotation is visible...
  expect_extents(space_extents(d, SpaceRef::model()), 0, 0, 102.25, 102.5);
  // ...and left out when ANNOALLVISIBLE is 0.
  set_header_int(d.header, "ANNOALLVISIBLE", 0);
  expect_extents(space_extents(d, SpaceRef::model()), 0, 0, 1, 1);

  // At the current scale, measured where its offset for that scale puts it.
  set_header_text(d.header, "CANNOSCALE", " 1:50 ");
  Drawing moved = d;
  Text t2 = t;
  t2.insert = {10, 10, 0};
  EntityCommon c2 = c;
  c2.annoOffsets_mut() = {{"1:50", {5, -3}}};
  ASSERT_TRUE(add_entity(moved, SpaceRef::model(), c2, make_kind(t2)));
  expect_extents(space_extents(moved, SpaceRef::model()), 0, 0, 102.25, 102.5);
  const Entity& placed = *std::next(moved.model_space.begin(), 2);
  expect_extents(entity_extents_plain(moved, placed, 0), 15, 7, 17.25, 9.5);
  // Below the top level the entity is measured as stored.
  expect_extents(entity_extents_plain(moved, placed, 1), 10, 10, 12.25, 12.5);
}

TEST(Extents, OleFrames) {
  const std::vector<DxfGroup> groups = {{10, " 5 "}, {20, "1"}, {11, "2"}, {21, "7"}};
  EXPECT_TRUE(is_ole2frame("ole2frame"));
  EXPECT_FALSE(is_ole2frame("OLE2FRAMES"));
  const auto outline = ole_frame_outline(groups);
  ASSERT_TRUE(outline);
  const std::array<geom::Vec2, 5> want{geom::Vec2{5, 1}, {2, 1}, {2, 7}, {5, 7}, {5, 1}};
  EXPECT_EQ(*outline, want);

  // Groups inside a 102 application block are skipped; the first group of a code wins.
  const std::vector<DxfGroup> with_block = {{102, "{ACAD_XDICTIONARY"}, {10, "99"}, {102, "}"}, {10, "5"}, {10, "6"},
                                            {20, "1"}, {11, "2"}, {21, "7"}};
  EXPECT_EQ(ole_frame_corners(with_block)->at(0), (geom::Vec2{5, 1}));
  EXPECT_FALSE(ole_frame_corners(std::vector<DxfGroup>{{10, "5"}, {20, "x"}, {11, "2"}, {21, "7"}}));
  EXPECT_FALSE(ole_frame_corners(std::vector<DxfGroup>{{10, "5"}, {20, "inf"}, {11, "2"}, {21, "7"}}));
  EXPECT_FALSE(ole_frame_corners(std::vector<DxfGroup>{{10, "5"}, {20, "1"}, {11, "2"}}));

  // An OLE frame kept as a record is measured by its corners.
  Drawing d = new_drawing();
  add_to_space(d, make_kind(Unknown{"OLE2FRAME", groups, {}}));
  expect_extents(space_extents(d, SpaceRef::model()), 2, 1, 5, 7);
}

TEST(Extents, TextWidthEstimate) {
  EXPECT_EQ(estimate_text_width("ABCD", 2.5), (TextWidthEstimate{9.0, 4}));
  EXPECT_EQ(estimate_text_width("Ωé✓", 1.0).count, 3u);
  EXPECT_EQ(estimate_text_width("", 3.0), (TextWidthEstimate{0.0, 0}));
}

TEST(EntityExtents, SingleLineTextEstimates) {
  // Height 2, two characters, 0.9 × height each: 3.6 wide.
  const Text ab = text_of("AB", {10, 5, 0}, 2);
  expect_extents(text_extents_estimate(ab, 2), 10, 5, 13.6, 7);

  struct Case {
    const char* name;
    HAlign h;
    VAlign v;
    bool align_point;
    double x0, y0, x1, y1;
  };
  // The alignment point (20, 30) is used unless the text is left and baseline, aligned or fit.
  const Case cases[] = {
      {"left baseline", HAlign::Left, VAlign::Baseline, true, 10, 5, 13.6, 7},
      {"bottom, a third of the height up", HAlign::Left, VAlign::Bottom, true, 20, 30 + 2.0 / 3, 23.6, 32 + 2.0 / 3},
      {"center middle", HAlign::Center, VAlign::Middle, true, 18.2, 29, 21.8, 31},
      {"right top", HAlign::Right, VAlign::Top, true, 16.4, 28, 20, 30},
      {"middle ignores the vertical", HAlign::Middle, VAlign::Top, true, 18.2, 29, 21.8, 31},
      {"aligned from the insertion point, topped", HAlign::Aligned, VAlign::Top, true, 10, 3, 13.6, 5},
      {"fit from the insertion point", HAlign::Fit, VAlign::Baseline, true, 10, 5, 13.6, 7},
      {"no alignment point stored", HAlign::Right, VAlign::Baseline, false, 6.4, 5, 10, 7},
  };
  for (const Case& c : cases) {
    Text t = ab;
    t.halign = c.h;
    t.valign = c.v;
    if (c.align_point) t.alignPt = Vec3{20, 30, 0};
    SCOPED_TRACE(c.name);
    EXPECT_BOX_NEAR(text_extents_estimate(t, 2), c.x0, c.y0, c.x1, c.y1);
  }

  // The example's bottom alignment at the alignment point (10, 5).
  Text bottom = ab;
  bottom.valign = VAlign::Bottom;
  bottom.alignPt = Vec3{10, 5, 0};
  const geom::Box2 b = text_extents_estimate(bottom, 2);
  EXPECT_NEAR(b.min.y, 5.6667, 1e-4);
  EXPECT_NEAR(b.max.y, 7.6667, 1e-4);

  // Turned a quarter about the insertion point; a width factor of 0 counts as 0.01; no
  // character counts as one.
  Text turned = ab;
  turned.rotation = kQuarter;
  EXPECT_BOX_NEAR(text_extents_estimate(turned, 2), 8, 5, 10, 8.6);
  Text thin = ab;
  thin.widthFactor = 0;
  EXPECT_BOX_NEAR(text_extents_estimate(thin, 2), 10, 5, 10.036, 7);
  EXPECT_BOX_NEAR(text_extents_estimate(ab, 0), 10, 5, 11.8, 7);
}

TEST(EntityExtents, BlankTextsAndAttributeDefinitions) {
  for (const char* blank : {"", "   ", "\\~", " \\~\t\\~", "\xE3\x80\x80"}) EXPECT_TRUE(is_blank_text(blank)) << blank;
  for (const char* text : {"a", "\\~x", "\\", "\\P"}) EXPECT_FALSE(is_blank_text(text)) << text;

  Drawing d = new_drawing();
  EXPECT_FALSE(measure(d, make_kind(text_of("   ", {1, 1, 0}, 2))).is_valid());
  EXPECT_FALSE(measure(d, make_kind(text_of("\\~", {1, 1, 0}, 2))).is_valid());
  // A text counts characters, not bytes.
  expect_extents(measure(d, make_kind(text_of("Ωé", {0, 0, 0}, 1))), 0, 0, 1.8, 1);
  // An attribute definition is measured by its tag, even with an empty default.
  expect_extents(measure(d, make_kind(AttDef(attdef_of("TAG", "", {0, 0, 0}, false)))), 0, 0, 2.7, 1);

  // The annotation-position mark measures the text unturned.
  Entity marked = entity_from_kind(make_kind([] {
    Text t = text_of("AB", {10, 5, 0}, 2);
    t.rotation = kQuarter;
    return t;
  }()));
  marked.common.xdata_mut() = {{1001, "ACADANNOPO"}, {1070, "1"}};
  ExtentsCache cache;
  EXPECT_BOX_NEAR(entity_extents_by_kind(d, marked, 0, cache, false), 10, 5, 13.6, 7);
  marked.common.xdata_mut() = {{1001, "AcadAnnoPO"}, {1070, "0"}};
  EXPECT_BOX_NEAR(entity_extents_by_kind(d, marked, 0, cache, false), 8, 5, 10, 8.6);
}

TEST(EntityExtents, MultilineTextEstimates) {
  MText m;
  m.height = 1;
  m.contents = "A\\PBCDE";
  m.attach = 1;
  // Two lines of 1.66, the longest four characters of 0.8.
  EXPECT_BOX_NEAR(mtext_extents_estimate(m), 0, -3.32, 3.2, 0);

  struct Case {
    std::uint8_t attach;
    double width;
    double x0, y0, x1, y1;
  };
  const Case cases[] = {
      {5, 0, -1.6, -1.66, 1.6, 1.66},  // middle centre
      {9, 0, -3.2, 0, 0, 3.32},        // bottom right
      {1, 2, 0, -3.32, 2, 0},          // a narrower reference width wraps
      {3, 10, -3.2, -3.32, 0, 0},      // a wider one does not widen
  };
  for (const Case& c : cases) {
    MText t = m;
    t.attach = c.attach;
    t.width = c.width;
    SCOPED_TRACE(testing::Message() << int(c.attach) << ' ' << c.width);
    EXPECT_BOX_NEAR(mtext_extents_estimate(t), c.x0, c.y0, c.x1, c.y1);
  }

  // Columns: three of width 2 with gutters of 0.5, as high as the tallest column.
  MText cols = m;
  cols.width = 2;
  cols.columns = MTextColumns{MTextColumnType::Dynamic, 3, 0.5, 4, false, {1, 6}, false};
  EXPECT_BOX_NEAR(mtext_extents_estimate(cols), 0, -6, 7, 0);

  Drawing d = new_drawing();
  MText blank = m;
  blank.contents = " \\~ ";
  EXPECT_FALSE(measure(d, make_kind(blank)).is_valid());
}

TEST(EntityExtents, PolylineWidths) {
  Drawing d = new_drawing();
  LwPolyline pl;
  pl.vertices = {{{0, 0}, 0, 0, 0}, {{10, 0}, 0, 0, 0}};
  pl.const_width = 1;
  expect_extents(measure(d, make_kind(pl)), 0, -0.5, 10, 0.5);

  // Without a constant width each segment tapers from its start width to its end width.
  pl.const_width = 0;
  pl.vertices = {{{0, 0}, 0, 2, 4}, {{10, 0}, 0, 0, 0}};
  expect_extents(measure(d, make_kind(pl)), 0, -2, 10, 2);
  // An infinite constant width widens nothing by itself.
  pl.const_width = kInf;
  expect_extents(measure(d, make_kind(pl)), 0, -2, 10, 2);

  // A half circle below the chord from (0, 0) to (2, 0), 0.2 wide: radius 1 ± 0.1, grown by the
  // chord tolerance (1.1e-4).
  LwPolyline arc;
  arc.vertices = {{{0, 0}, 1, 0, 0}, {{2, 0}, 0, 0, 0}};
  arc.const_width = 0.2;
  const geom::Box2 b = measure(d, make_kind(arc));
  EXPECT_NEAR(b.min.x, -0.1 - 1.1e-4, 1e-9);
  EXPECT_NEAR(b.max.x, 2.1 + 1.1e-4, 1e-9);
  // The flattened outline may fall short of the radius by its chord tolerance, which the growth
  // covers.
  EXPECT_LE(b.min.y, -1.1);
  EXPECT_NEAR(b.min.y, -1.1 - 1.1e-4, 1.2e-4);
  EXPECT_NEAR(b.max.y, 1.1e-4, 1e-9);
}

TEST(EntityExtents, BlockReferences) {
  Drawing d = new_drawing();
  put_block(d, "C", {on_layer(make_kind(Circle{{0, 0, 0}, 1}))});
  // Scale 2, a quarter turn, at (10, 0).
  Insert r = reference_to("C", {10, 0, 0}, 2, kQuarter);
  EXPECT_BOX_NEAR(measure(d, make_kind(r)), 8, -2, 12, 2);
  // Three columns 5 apart grow the box by 10 along the turned column direction.
  r.cols = 3;
  r.colSpacing = 5;
  EXPECT_BOX_NEAR(measure(d, make_kind(r)), 8, -2, 12, 12);
  // Rows go along the turned y axis.
  r.cols = 1;
  r.rows = 2;
  r.rowSpacing = 4;
  EXPECT_BOX_NEAR(measure(d, make_kind(r)), 4, -2, 12, 2);

  // The base point moves to the insertion point; the block name is found ignoring case.
  put_block(d, "Based", {on_layer(make_kind(Line{{5, 5, 0}, {7, 6, 0}}))}, {5, 5, 0});
  EXPECT_BOX_NEAR(measure(d, make_kind(reference_to("BASED", {1, 1, 0}))), 1, 1, 3, 2);

  // A reference to a missing block measures nothing (its attributes still count).
  EXPECT_FALSE(measure(d, make_kind(reference_to("Nope"))).is_valid());

  // Counts are limited to 10000 and sizes that overflow stay finite.
  Insert huge = reference_to("C");
  huge.cols = 4'000'000'000u;
  huge.colSpacing = 1e305;
  const geom::Box2 h = measure(d, make_kind(huge));
  EXPECT_TRUE(h.is_valid());
  EXPECT_TRUE(std::isfinite(h.max.x));
  EXPECT_GT(h.max.x, 1e308);
  // A NaN spacing adds nothing.
  huge.colSpacing = kNaN;
  EXPECT_BOX_NEAR(measure(d, make_kind(huge)), -1, -1, 1, 1);
}

TEST(EntityExtents, ClippedReferences) {
  Drawing d = new_drawing();
  put_block(d, "Sq", {on_layer(make_kind(Line{{0, 0, 0}, {10, 10, 0}}))});
  Insert r = reference_to("Sq", {100, 0, 0}, 2);
  r.clip = InsertClip{{{1, 1}, {3, 4}}, true, false};
  // The clip's rectangle, in block coordinates, replaces the block's box.
  EXPECT_BOX_NEAR(measure(d, make_kind(r)), 102, 2, 106, 8);
  for (const InsertClip& off : {InsertClip{{{1, 1}, {3, 4}}, false, false}, InsertClip{{{1, 1}, {3, 4}}, true, true},
                                InsertClip{{{1, 1}}, true, false}, InsertClip{{{1, 1}, {kInf, 4}}, true, false}}) {
    r.clip = off;
    EXPECT_BOX_NEAR(measure(d, make_kind(r)), 100, 0, 120, 20);
  }
}

TEST(EntityExtents, ReferenceAttributes) {
  Drawing d = new_drawing();
  ensure_layer(d, "Off");
  layer_mut_by_name(d.layers, "Off")->on = false;
  ensure_layer(d, "Frozen");
  layer_mut_by_name(d.layers, "Frozen")->frozen = true;
  // The block's definition of TAG lies on the layer that is off.
  put_block(d, "Tagged", {on_layer(make_kind(Point{{0, 0, 0}, 0})),
                          on_layer(make_kind(AttDef(attdef_of("TAG", "", {0, 0, 0}, false))), "Off")});

  const auto with = [](Attrib a) {
    Insert r = reference_to("Tagged");
    r.attribs = {std::move(a)};
    return r;
  };
  Attrib a = attdef_of("tag", "VALUE", {10, 0, 0}, false);  // five characters, height 1
  struct Case {
    const char* name;
    std::optional<std::string> own_layer;
    bool invisible;
    bool off_layers;
    bool counted;
  };
  const Case cases[] = {
      {"the definition's layer is off", std::nullopt, false, false, false},
      {"off layers asked for", std::nullopt, false, true, true},
      {"its own layer overrides", "0", false, false, true},
      {"its own layer is frozen", "Frozen", false, true, false},
      {"its own layer does not exist", "Nowhere", false, false, true},
      {"invisible", "0", true, false, false},
  };
  for (const Case& c : cases) {
    Attrib x = a;
    x.props.layer = c.own_layer;
    x.invisible = c.invisible;
    const geom::Box2 b = measure(d, make_kind(with(x)), 0, c.off_layers);
    SCOPED_TRACE(c.name);
    if (c.counted) {
      EXPECT_BOX_NEAR(b, 0, 0, 14.5, 1);
    } else {
      EXPECT_BOX_NEAR(b, 0, 0, 0, 0);
    }
  }

  // Without a definition of its tag an attribute is on layer "0"; a multiline one is measured
  // as a multiline text.
  Attrib other = attdef_of("OTHER", "x", {0, 0, 0}, false);
  other.multiline = AttribMultiline{MText{{0, 0, 0}, 1, 0, 1, 0, "", "AB\\PC", 0, false, std::nullopt}, "x"};
  other.text.value = "x";
  EXPECT_BOX_NEAR(measure(d, make_kind(with(other))), 0, -3.32, 1.6, 0);
}

TEST(EntityExtents, ConstantAttributeDefinitions) {
  Drawing d = new_drawing();
  // A constant definition counts for references without an attribute of its tag.
  put_block(d, "K", {on_layer(make_kind(Point{{0, 0, 0}, 0})),
                     on_layer(make_kind(AttDef(attdef_of("Fixed", "ABCD", {1, 0, 0}, true))))});
  Insert plain = reference_to("K");
  EXPECT_BOX_NEAR(measure(d, make_kind(plain)), 0, 0, 4.6, 1);
  Insert carrying = plain;
  carrying.attribs = {attdef_of("FIXED", "", {0, 0, 0}, false)};
  carrying.attribs[0].invisible = true;
  EXPECT_BOX_NEAR(measure(d, make_kind(carrying)), 0, 0, 0, 0);

  // ATTMODE 0 hides every constant definition; an invisible one shows only under ATTMODE 2.
  set_header_int(d.header, "ATTMODE", 0);
  EXPECT_BOX_NEAR(measure(d, make_kind(plain)), 0, 0, 0, 0);
  put_block(d, "Hidden", {on_layer(make_kind(Point{{0, 0, 0}, 0})), on_layer(make_kind([] {
                            Attrib a = attdef_of("H", "AB", {1, 0, 0}, true);
                            a.invisible = true;
                            return AttDef(a);
                          }()))});
  set_header_int(d.header, "ATTMODE", 1);
  EXPECT_BOX_NEAR(measure(d, make_kind(reference_to("Hidden"))), 0, 0, 0, 0);
  set_header_int(d.header, "ATTMODE", 2);
  EXPECT_BOX_NEAR(measure(d, make_kind(reference_to("Hidden"))), 0, 0, 2.8, 1);
}

TEST(EntityExtents, NestedEntitiesHiddenByTheirLayers) {
  Drawing d = new_drawing();
  ensure_layer(d, "Off");
  layer_mut_by_name(d.layers, "Off")->on = false;
  ensure_layer(d, "Frozen");
  layer_mut_by_name(d.layers, "Frozen")->frozen = true;
  put_block(d, "L", {on_layer(make_kind(Point{{0, 0, 0}, 0})), on_layer(make_kind(Point{{1, 1, 0}, 0}), "Off"),
                     on_layer(make_kind(Point{{2, 2, 0}, 0}), "Frozen"), on_layer(make_kind(Point{{-1, -1, 0}, 0}), "Missing")});
  Entity invisible = on_layer(make_kind(Point{{5, 5, 0}, 0}));
  invisible.common.visible = false;
  put_block(d, "I", {on_layer(make_kind(Point{{0, 0, 0}, 0})), invisible});

  EXPECT_BOX_NEAR(measure(d, make_kind(reference_to("L"))), -1, -1, 0, 0);
  EXPECT_BOX_NEAR(measure(d, make_kind(reference_to("L")), 0, true), -1, -1, 1, 1);
  EXPECT_BOX_NEAR(measure(d, make_kind(reference_to("I")), 0, true), 0, 0, 0, 0);

  // In a space a layer that is only off still counts, and nested entities on off layers too.
  add_to_space(d, make_kind(reference_to("L")), "Off");
  expect_extents(space_extents(d, SpaceRef::model()), -1, -1, 1, 1);
}

TEST(EntityExtents, NestingStopsAtDepthSixteen) {
  Drawing d = new_drawing();
  // A block that holds a point and a reference to itself one unit to the right.
  put_block(d, "Self", {on_layer(make_kind(Point{{0, 0, 0}, 0})), on_layer(make_kind(reference_to("Self", {1, 0, 0})))});
  // References at depths 0 to 15 are entered: the points at x = 0 .. 15.
  EXPECT_BOX_NEAR(measure(d, make_kind(reference_to("Self"))), 0, 0, 15, 0);
  EXPECT_BOX_NEAR(measure(d, make_kind(reference_to("Self")), 15), 0, 0, 0, 0);
  EXPECT_FALSE(measure(d, make_kind(reference_to("Self")), 16).is_valid());

  // Each block is measured once per depth.
  ExtentsCache cache;
  (void)entity_extents_by_kind(d, entity_from_kind(make_kind(reference_to("Self"))), 0, cache, false);
  EXPECT_EQ(cache.size(), 16u);
  EXPECT_TRUE(cache.contains(std::pair<std::string, unsigned>{"Self", 15}));

  // Proxy graphics nest under the same limit.
  Entity inner = entity_from_kind(make_kind(Point{{3, 4, 0}, 0}));
  for (int i = 0; i < 20; ++i) inner = entity_from_kind(make_kind(Unknown{"X", {}, {inner}}));
  EXPECT_FALSE(measure(d, inner.kind).is_valid());
  Entity shallow = entity_from_kind(make_kind(Unknown{"X", {}, {entity_from_kind(make_kind(Point{{3, 4, 0}, 0}))}}));
  EXPECT_BOX_NEAR(measure(d, shallow.kind), 3, 4, 3, 4);
}

TEST(EntityExtents, Dimensions) {
  Drawing d = new_drawing();
  Dimension dim;
  dim.kind = DimLinear{};
  dim.defpt = {0, 0, 0};
  dim.p13 = {10, 0, 0};
  dim.p14 = {10, 5, 0};
  dim.p15 = {100, 100, 0};  // not a point of a linear dimension
  dim.style = "Missing";

  // Without its style and without DIMSCALE: grown by 2.5 × 0.18 = 0.45.
  remove_header_var(d.header, "DIMSCALE");
  EXPECT_BOX_NEAR(measure(d, make_kind(dim)), -0.45, -0.45, 10.45, 5.45);
  set_header_real(d.header, "DIMSCALE", 2);
  EXPECT_BOX_NEAR(measure(d, make_kind(dim)), -0.9, -0.9, 10.9, 5.9);

  // With its style: the text height times the style's scale, or DIMSCALE when that is 0.
  dim.style = "standard";
  EXPECT_BOX_NEAR(measure(d, make_kind(dim)), -0.45, -0.45, 10.45, 5.45);
  DimStyle* standard = &d.dim_styles.records_mut()[0];
  standard->scale = 0;
  EXPECT_BOX_NEAR(measure(d, make_kind(dim)), -0.9, -0.9, 10.9, 5.9);
  // The dimension's own overrides: of the keys for one field the last in byte order counts.
  dim.overrides = {{"DIMTXT", 1.0}, {"dimscale", std::string(" 3 ")}, {"DIMSCALE", std::int64_t{5}}};
  EXPECT_BOX_NEAR(measure(d, make_kind(dim)), -7.5, -7.5, 17.5, 12.5);
  dim.overrides = {{"DIMTXT", -1.0}};  // out of range: ignored
  EXPECT_BOX_NEAR(measure(d, make_kind(dim)), -0.9, -0.9, 10.9, 5.9);
  dim.overrides.clear();

  // The text position counts when the user placed it; an ordinate uses p13 and p14 only.
  dim.userTextPos = true;
  dim.textMid = {20, 1, 0};
  EXPECT_BOX_NEAR(measure(d, make_kind(dim)), -0.9, -0.9, 20.9, 5.9);
  dim.userTextPos = false;
  Dimension ord = dim;
  ord.kind = DimOrdinate{};
  EXPECT_BOX_NEAR(measure(d, make_kind(ord)), 9.1, -0.9, 10.9, 5.9);
  Dimension radius = dim;
  radius.kind = DimRadius{};
  EXPECT_BOX_NEAR(measure(d, make_kind(radius)), -0.9, -0.9, 100.9, 100.9);

  // The dimension's block, moved by its insertion point.
  put_block(d, "*D1", {on_layer(make_kind(Line{{0, 0, 0}, {1, 30, 0}}))});
  dim.block = "*D1";
  EXPECT_BOX_NEAR(measure(d, make_kind(dim)), -0.9, -0.9, 10.9, 30);
  dim.insertionPoint = {0, -40, 0};
  EXPECT_BOX_NEAR(measure(d, make_kind(dim)), -0.9, -40, 10.9, 5.9);
}

TEST(EntityExtents, MultileadersTablesImagesAndLines) {
  Drawing d = new_drawing();
  put_block(d, "Dot", {on_layer(make_kind(Circle{{0, 0, 0}, 1}))});
  MLeader ml;
  ml.roots = {MLeaderRoot{{5, 5, 0}, 1, {{{0, 0, 0}, {4, 5, 0}}}}};
  EXPECT_BOX_NEAR(measure(d, make_kind(ml)), 0, 0, 5, 5);
  ml.text = MText{{6, 6, 0}, 1, 0, 1, 0, "", "AB", 0, false, std::nullopt};
  EXPECT_BOX_NEAR(measure(d, make_kind(ml)), 0, 0, 7.6, 6);
  ml.text->contents = " ";  // a blank text counts its location only
  ml.text->insert = {-1, 8, 0};
  EXPECT_BOX_NEAR(measure(d, make_kind(ml)), -1, 0, 5, 8);
  ml.blocks = {reference_to("Dot", {20, 0, 0})};
  EXPECT_BOX_NEAR(measure(d, make_kind(ml)), -1, -1, 21, 8);

  // A table grows right and down; a column sum that is not a number keeps x at the insertion.
  Table t;
  t.insert = {1, 1, 0};
  t.colWidths = {2, 3};
  t.rowHeights = {1, 1.5};
  expect_extents(measure(d, make_kind(t)), 1, -1.5, 6, 1);
  t.colWidths = {2, kNaN};
  expect_extents(measure(d, make_kind(t)), 1, -1.5, 1, 1);
  t.colWidths = {1e308, 1e308};
  EXPECT_TRUE(std::isfinite(measure(d, make_kind(t)).max.x));
  // Broken into parts of one row each, side by side.
  t.colWidths = {2, 3};
  t.breaks = TableBreak{true, TableBreakDirection::Right, false, false, 1.2, {}, 1, {}};
  expect_extents(measure(d, make_kind(t)), 1, -0.5, 12, 1);

  Image im;
  im.insert = {1, 2, 0};
  im.u = {0.5, 0, 0};
  im.v = {0, 0.25, 0};
  im.size = {10, 8};
  expect_extents(measure(d, make_kind(im)), 1, 2, 6, 4);

  EXPECT_FALSE(measure(d, make_kind(Ray{{1, 1, 0}, {1, 0, 0}})).is_valid());
  EXPECT_FALSE(measure(d, make_kind(XLine{{1, 1, 0}, {0, 1, 0}})).is_valid());
  expect_extents(measure(d, make_kind(Circle{{1, 1, 0}, -2})), -1, -1, 3, 3);
}

TEST(EntityExtents, ProxyGraphics) {
  Drawing d = new_drawing();
  ensure_layer(d, "Off");
  layer_mut_by_name(d.layers, "Off")->on = false;
  Entity hidden = on_layer(make_kind(Point{{50, 50, 0}, 0}));
  hidden.common.visible = false;
  const Unknown proxy{"ACAD_PROXY_ENTITY",
                      {},
                      {on_layer(make_kind(Line{{0, 0, 0}, {2, 1, 0}})), on_layer(make_kind(Point{{9, 9, 0}, 0}), "Off"),
                       hidden, on_layer(make_kind(AttDef(attdef_of("T", "", {-20, -20, 0}, false))))}};
  EXPECT_BOX_NEAR(measure(d, make_kind(proxy)), 0, 0, 2, 1);
  EXPECT_BOX_NEAR(measure(d, make_kind(proxy), 0, true), 0, 0, 9, 9);
  // Without graphics: an OLE frame by its corners, any other record not at all.
  EXPECT_BOX_NEAR(measure(d, make_kind(Unknown{"ole2frame", {{10, "5"}, {20, "1"}, {11, "2"}, {21, "7"}}, {}})), 2, 1, 5, 7);
  EXPECT_FALSE(measure(d, make_kind(Unknown{"OLE2FRAME", {{10, "5"}}, {}})).is_valid());
  EXPECT_FALSE(measure(d, make_kind(Unknown{"SOMETHING", {{10, "5"}, {20, "1"}, {11, "2"}, {21, "7"}}, {}})).is_valid());
}

TEST(EntityExtents, LoopAndLeaderPointBoxes) {
  const std::vector<BoundaryLoop> loops{BoundaryLoop{{{{0, 0}, 1, 0, 0}, {{4, 0}, 0, 0, 0}}, true, {}, {}},
                                        BoundaryLoop{{{{kNaN, 1}, 0, 0, 0}, {{-1, 3}, 0, 0, 0}}, false, {}, {}}};
  // Vertices only: the bulge of the first loop does not reach below y = 0.
  expect_extents(box_of_loop_vertices(loops), -1, 0, 4, 3);
  const std::vector<MLeaderRoot> roots{MLeaderRoot{{9, 9, 0}, 0, {{{1, 2, 0}}, {{-3, kInf, 0}, {0, -1, 0}}}}};
  expect_extents(box_of_mleader_points(roots), 0, -1, 9, 9);
}
