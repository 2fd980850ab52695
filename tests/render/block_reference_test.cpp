// Block references in the display list: placement over grids, what ByBlock and layer "0" take
// from the reference, nesting and budgets, attributes, proxies and dimension blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>

#include "doc/entity/attribs.hpp"
#include "render/block_reference.hpp"
#include "render/build.hpp"
#include "render_test_util.hpp"

namespace {

using namespace ovik;
using render::ItemKind;
using render::Vec2;

constexpr double kPi = std::numbers::pi;

doc::Entity make(doc::EntityKind kind, colour::Color c = colour::ByLayer{}, std::string layer = "0",
                 std::uint64_t handle = 0) {
  doc::Entity e = doc::entity_from_kind(std::move(kind), doc::Handle{handle});
  e.common.color = c;
  e.common.layer = std::move(layer);
  return e;
}

doc::Line line(Vec2 a, Vec2 b) {
  doc::Line l;
  l.a = {a.x, a.y, 0};
  l.b = {b.x, b.y, 0};
  return l;
}

void add_block(doc::Drawing& d, std::string name, std::vector<doc::Entity> entities, geom::Vec3 base = {}) {
  doc::Block blk;
  blk.name = std::move(name);
  blk.base = base;
  std::uint64_t h = 0x1000 + d.blocks.size() * 0x100;
  for (doc::Entity& e : entities) {
    if (e.handle.value == 0) e.handle = doc::Handle{h++};
    (void)doc::store_insert(blk.entities, std::move(e));
  }
  d.blocks.insert(std::move(blk));
}

doc::Insert ref(std::string block, Vec2 at = {}, double scale = 1.0, double rotation = 0.0) {
  doc::Insert r;
  r.block = std::move(block);
  r.insert = {at.x, at.y, 0};
  r.scale = {scale, scale, 1};
  r.rotation = rotation;
  return r;
}

// The points of an item.
std::vector<Vec2> points(const render::DisplayList& l, const render::DisplayItem& it) {
  const auto& v = l.points_of(it);
  return {v.begin() + it.first, v.begin() + it.first + it.count};
}

std::size_t count_kind(const render::DisplayList& l, ItemKind k) {
  return static_cast<std::size_t>(std::ranges::count_if(l.items, [&](const auto& it) { return it.kind == k; }));
}

void expect_near(Vec2 got, Vec2 want, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

render::DisplayList build(const doc::Drawing& d, render::RenderOptions o = {}) {
  return render::build_display_list(d, o, false, render::BuildMode::Sequential);
}

TEST(BlockReferences, BlockContentsLandWhereTheTransformPutsThem) {
  struct Case {
    const char* name;
    geom::Vec3 base;
    Vec2 at;
    double scale, rotation;
    Vec2 start, end;  // of the block's line (0,0)-(10,0)
  };
  const Case cases[] = {
      {"plain", {0, 0, 0}, {0, 0}, 1, 0, {0, 0}, {10, 0}},
      {"scaled and turned", {0, 0, 0}, {50, 50}, 2, kPi / 2, {50, 50}, {50, 70}},
      {"base point", {5, 0, 0}, {50, 50}, 1, 0, {45, 50}, {55, 50}},
      {"base point turned", {5, 0, 0}, {50, 50}, 2, kPi, {60, 50}, {40, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d;
    doc::Circle circle;
    circle.center = {5, 0, 0};
    circle.radius = 1;
    add_block(d, "B", {make(doc::make_kind(line({0, 0}, {10, 0}))), make(doc::make_kind(circle))}, c.base);
    render_test::Adder{d}.add(ref("B", c.at, c.scale, c.rotation));
    const render::DisplayList l = build(d);
    ASSERT_EQ(l.items.size(), 2u);
    const auto seg = points(l, l.items[0]);
    ASSERT_EQ(seg.size(), 2u);
    expect_near(seg[0], c.start);
    expect_near(seg[1], c.end);
    // The circle's centre and radius follow: every point at scale from the mapped centre.
    const Vec2 centre = (c.start + c.end) * 0.5;
    for (Vec2 p : points(l, l.items[1])) EXPECT_NEAR((p - centre).length(), c.scale, 1e-3 * c.scale);
    EXPECT_EQ(l.nested_entity_count, 3u);  // one cell and its two entities
  }
}

TEST(BlockReferences, GridCellsAlongTheTurnedAxesWhateverTheScale) {
  doc::Drawing d;
  add_block(d, "B", {make(doc::make_kind(line({0, 0}, {1, 0})))});
  doc::Insert r = ref("B", {7, 3}, 4.0, kPi / 2);
  r.scale.y = 0.5;
  r.rows = 2;
  r.cols = 3;
  r.colSpacing = 10;
  r.rowSpacing = 20;
  render_test::Adder{d}.add(r);
  const render::DisplayList l = build(d);
  ASSERT_EQ(l.items.size(), 6u);
  // Row-major: cell (r, c) is item 3r + c, offset by (-20r, 10c) from the first cell.
  const Vec2 first = points(l, l.items[0])[0];
  expect_near(first, {7, 3});
  for (std::uint32_t row = 0; row < 2; ++row)
    for (std::uint32_t col = 0; col < 3; ++col) {
      SCOPED_TRACE(testing::Message() << "cell " << row << "," << col);
      expect_near(points(l, l.items[row * 3 + col])[0] - first, {-20.0 * row, 10.0 * col});
    }
}

TEST(BlockReferences, GridCountsAreBounded) {
  struct Case {
    std::uint32_t rows, cols;
    std::size_t cells;
  };
  for (const Case c : {Case{0, 0, 1}, Case{1, 20000, 10000}, Case{0, 3, 3}}) {
    doc::Drawing d;
    add_block(d, "B", {make(doc::make_kind(line({0, 0}, {1, 0})))});
    doc::Insert r = ref("B");
    r.rows = c.rows;
    r.cols = c.cols;
    r.colSpacing = 2;
    render_test::Adder{d}.add(r);
    EXPECT_EQ(build(d).items.size(), c.cells) << c.rows << " x " << c.cols;
  }
}

// The colour index of the only stroke of a drawing.
int only_colour(const doc::Drawing& d) {
  const render::DisplayList l = build(d);
  if (l.items.size() != 1) return -1;
  const auto& it = l.items[0];
  return it.foreground ? 7 : (it.red << 16 | it.green << 8 | it.blue);
}

TEST(BlockReferences, ByBlockAndLayerZeroTakeTheReferenceProperties) {
  const int red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
  {
    SCOPED_TRACE("ByBlock colour takes the reference's colour");
    doc::Drawing d;
    add_block(d, "B", {make(doc::make_kind(line({0, 0}, {1, 0})), colour::ByBlock{})});
    render_test::Adder{d}.add(ref("B"), colour::Index{1});
    EXPECT_EQ(only_colour(d), red);
  }
  {
    SCOPED_TRACE("layer 0 ByLayer through two levels takes the outer reference's layer");
    doc::Drawing d;
    render_test::add_layer(d, "0", colour::Index{5});
    render_test::add_layer(d, "ROOF", colour::Index{3});
    add_block(d, "INNER", {make(doc::make_kind(line({0, 0}, {1, 0})))});
    add_block(d, "OUTER", {make(doc::make_kind(ref("INNER")))});
    render_test::Adder{d}.add(ref("OUTER"), colour::ByLayer{}, "ROOF");
    EXPECT_EQ(only_colour(d), green);
  }
  {
    SCOPED_TRACE("an entity on its own layer keeps that layer inside the reference");
    doc::Drawing d;
    render_test::add_layer(d, "ROOF", colour::Index{3});
    render_test::add_layer(d, "WALL", colour::Index{5});
    add_block(d, "B", {make(doc::make_kind(line({0, 0}, {1, 0})), colour::ByLayer{}, "WALL")});
    render_test::Adder{d}.add(ref("B"), colour::ByLayer{}, "ROOF");
    EXPECT_EQ(only_colour(d), blue);
  }
  {
    SCOPED_TRACE("ByBlock under a ByLayer reference on a missing layer is colour 7");
    doc::Drawing d;
    add_block(d, "B", {make(doc::make_kind(line({0, 0}, {1, 0})), colour::ByBlock{})});
    render_test::Adder{d}.add(ref("B"), colour::ByLayer{}, "NOWHERE");
    EXPECT_EQ(only_colour(d), 7);
  }
  {
    SCOPED_TRACE("ByBlock through a ByBlock nested reference takes the outer one's colour");
    doc::Drawing d;
    add_block(d, "INNER", {make(doc::make_kind(line({0, 0}, {1, 0})), colour::ByBlock{})});
    add_block(d, "OUTER", {make(doc::make_kind(ref("INNER")), colour::ByBlock{})});
    render_test::Adder{d}.add(ref("OUTER"), colour::Index{1});
    EXPECT_EQ(only_colour(d), red);
  }
}

TEST(BlockReferences, FrozenLayersHideContents) {
  for (const bool frozen_outer : {true, false}) {
    doc::Drawing d;
    render_test::add_layer(d, "ICE", colour::Index{1}, true, true);
    render_test::add_layer(d, "OK", colour::Index{2});
    add_block(d, "B", {make(doc::make_kind(line({0, 0}, {1, 0})))});
    render_test::Adder{d}.add(ref("B"), colour::ByLayer{}, frozen_outer ? "ICE" : "OK");
    EXPECT_EQ(build(d).items.size(), frozen_outer ? 0u : 1u);
  }
}

TEST(BlockReferences, WeightTypeAndScaleFlowIntoTheChildFrame) {
  doc::Drawing d;
  doc::Layer roof;
  roof.name = "ROOF";
  roof.lineweight = doc::LineweightMm100{70};
  roof.linetype = "DASHED";
  d.layers.push_back(roof);
  render::RenderFrame parent;
  parent.linetype_scale = 3.0;
  parent.byblock_lineweight = 35;
  parent.byblock_linetype = "CENTER";
  parent.byblock_color = colour::Index{4};
  doc::Entity e = make(doc::make_kind(ref("B")), colour::ByLayer{}, "ROOF");
  e.common.lineweight = doc::LineweightByLayer{};
  e.common.linetype = "bylayer";
  for (const double bad : {0.0, -2.0, std::nan("")}) {
    e.common.ltscale = bad;
    EXPECT_EQ(render::derive_child_frame(parent, d, e, {}).linetype_scale, 3.0) << bad;
  }
  e.common.ltscale = 2.0;
  render::RenderFrame child = render::derive_child_frame(parent, d, e, {});
  EXPECT_EQ(child.linetype_scale, 6.0);
  EXPECT_EQ(child.byblock_lineweight, 70);
  EXPECT_EQ(child.byblock_linetype, "DASHED");
  EXPECT_EQ(child.byblock_color, colour::Color{colour::Index{7}});  // ROOF has no colour of its own here
  EXPECT_EQ(child.block_layer, std::optional<std::string>("ROOF"));
  EXPECT_EQ(child.depth, 1u);

  e.common.layer = "0";
  e.common.lineweight = doc::LineweightByBlock{};
  e.common.linetype = "BYBLOCK";
  e.common.color = colour::ByBlock{};
  child = render::derive_child_frame(parent, d, e, {});
  EXPECT_EQ(child.byblock_lineweight, 35);
  EXPECT_EQ(child.byblock_linetype, "CENTER");
  EXPECT_EQ(child.byblock_color, colour::Color{colour::Index{4}});
  EXPECT_FALSE(child.block_layer);

  // The local map is applied first: turn, then move.
  render::Transform2 move;
  move.e = 10;
  render::RenderFrame moved = parent;
  moved.transform = move;
  render::Transform2 turn;
  turn.a = 0, turn.b = 1, turn.c = -1, turn.d = 0;
  expect_near(render::derive_child_frame(moved, d, e, turn).transform.apply({1, 0}), {10, 1});
}

TEST(BlockReferences, ByBlockLineWeightTakesTheReferenceWeight) {
  doc::Drawing d;
  doc::Entity inner = make(doc::make_kind(line({0, 0}, {1, 0})));
  inner.common.lineweight = doc::LineweightByBlock{};
  add_block(d, "B", {inner});
  doc::Entity outer = make(doc::make_kind(ref("B")), colour::Index{1}, "0", 0x100);
  outer.common.lineweight = doc::LineweightMm100{50};
  (void)doc::store_insert(d.model_space, outer);
  render::RenderOptions o;
  o.show_lineweights = true;
  const render::DisplayList l = build(d, o);
  ASSERT_EQ(l.items.size(), 1u);
  EXPECT_FLOAT_EQ(l.items[0].width_mm, 0.5f);
  EXPECT_EQ(l.items[0].source, 0x100u);  // items name the top-level entity
}

TEST(BlockReferences, ASelfReferencingBlockStopsAfterSixteenLevels) {
  doc::Drawing d;
  add_block(d, "SELF", {make(doc::make_kind(line({0, 0}, {1, 0}))), make(doc::make_kind(ref("SELF", {0, 1})))});
  render_test::Adder{d}.add(ref("SELF"));
  const render::DisplayList l = build(d);
  ASSERT_EQ(l.items.size(), 16u);
  EXPECT_FALSE(l.truncated);
  // Each copy nested in the previous one: one unit higher.
  for (std::size_t i = 0; i < l.items.size(); ++i) expect_near(points(l, l.items[i])[0], {0, double(i)});
  // What was left out is said, with why.
  EXPECT_EQ(l.warnings, (std::vector<std::string>{
                            "block `SELF` inserts itself: its references nested deeper than 16 levels were not drawn"}));
}

TEST(BlockReferences, ReferencesNestedDeeperThanSixteenLevelsAreNamed) {
  // B1 inserts B2, ..., B16 inserts B17, which holds the only line: the line is on the 17th level.
  doc::Drawing d;
  for (int i = 1; i <= 16; ++i) add_block(d, "B" + std::to_string(i), {make(doc::make_kind(ref("B" + std::to_string(i + 1))))});
  add_block(d, "B17", {make(doc::make_kind(line({0, 0}, {1, 0})))});
  // A and C insert each other: drawn to the 16th level, and named.
  add_block(d, "A", {make(doc::make_kind(line({0, 0}, {0, 1}))), make(doc::make_kind(ref("C")))});
  add_block(d, "C", {make(doc::make_kind(ref("A", {1, 0})))});
  render_test::Adder top{d};
  top.add(ref("B1"));
  top.add(ref("A", {100, 0}));
  for (const render::BuildMode mode : {render::BuildMode::Sequential, render::BuildMode::Parallel}) {
    const render::DisplayList l = render::build_display_list(d, {}, false, mode);
    EXPECT_EQ(l.items.size(), 8u);  // A on levels 1, 3, ..., 15
    std::vector<std::string> warnings = render::distinct_warnings(l);
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "block `A` inserts itself: its references nested deeper than 16 levels were not drawn",
                            "block `B17` is nested deeper than 16 levels: its references there were not drawn"}));
  }
}

TEST(BlockReferences, TheNestedEntityBudgetTruncates) {
  doc::Drawing d;
  add_block(d, "B", {make(doc::make_kind(line({0, 0}, {1, 0}))), make(doc::make_kind(line({0, 1}, {1, 1})))});
  render_test::Adder{d}.add(ref("B"));
  const doc::Entity& e = *d.model_space.begin();
  const auto& r = *doc::kind_if<doc::Insert>(e.kind);
  struct Case {
    std::uint64_t shared_before;  // of a parallel run; the maximum means a sequential build
    std::size_t items;
    bool truncated;
  };
  constexpr std::uint64_t kSeq = std::numeric_limits<std::uint64_t>::max();
  const Case cases[] = {
      {kSeq, 2, false},
      {render::kNestedEntityBudget - 3, 2, false},  // the cell and both lines fit exactly
      {render::kNestedEntityBudget - 2, 1, true},   // the second line does not
      {render::kNestedEntityBudget, 0, true},
  };
  for (const Case& c : cases) {
    render::DisplayListBuilder b;
    if (c.shared_before != kSeq) b.nested_shared = std::make_shared<std::atomic<std::uint64_t>>(c.shared_before);
    render::render_block_reference(b, d, render::top_level_frame(e), e, r, {}, 0.0f, 0);
    EXPECT_EQ(b.list.items.size(), c.items) << c.shared_before;
    EXPECT_EQ(b.list.truncated, c.truncated) << c.shared_before;
  }
  // Sequentially the list's own count is the budget.
  render::DisplayListBuilder b;
  b.list.nested_entity_count = render::kNestedEntityBudget - 1;
  render::render_block_reference(b, d, render::top_level_frame(e), e, r, {}, 0.0f, 0);
  EXPECT_TRUE(b.list.truncated);
  EXPECT_EQ(b.list.items.size(), 0u);
}

TEST(BlockReferences, ParallelBuildEqualsSequential) {
  doc::Drawing d;
  add_block(d, "B", {make(doc::make_kind(line({0, 0}, {1, 0})), colour::ByBlock{}), make(doc::make_kind(ref("C")))});
  add_block(d, "C", {make(doc::make_kind(line({0, 0}, {0, 1})))});
  render_test::Adder add{d};
  for (int i = 0; i < 1500; ++i) add.add(ref("B", {double(i % 40), double(i / 40)}), colour::Index{std::uint8_t(1 + i % 200)});
  const render::RenderOptions o;
  const render::DisplayList seq = render::build_display_list(d, o, false, render::BuildMode::Sequential);
  const render::DisplayList par = render::build_display_list(d, o, false, render::BuildMode::Parallel);
  EXPECT_EQ(seq.items.size(), 3000u);
  EXPECT_EQ(seq.nested_entity_count, 1500u * 5);
  EXPECT_TRUE(seq == par);
}

// An attribute with its text at x, tag and value given.
doc::Attrib attribute(std::string tag, double x, bool invisible = false) {
  doc::Attrib a;
  a.tag = std::move(tag);
  a.text.insert = {x, 0, 0};
  a.text.height = 2;
  a.text.value = "V";
  a.invisible = invisible;
  return a;
}

// Which of the x positions 0, 100 and 200 carry ink.
std::string inked_at(const render::DisplayList& l) {
  std::string s;
  for (double x : {0.0, 100.0, 200.0}) {
    bool any = false;
    for (const auto& it : l.items)
      for (Vec2 p : points(l, it)) any = any || (p.x >= x - 1 && p.x <= x + 10);
    s += any ? '1' : '0';
  }
  return s;
}

void set_attmode(doc::Drawing& d, std::optional<doc::HeaderValue> v) {
  if (v) doc::set_header_var(d.header, "ATTMODE", *v);
}

TEST(BlockAttributes, AttmodeDecidesWhichAreDrawn) {
  struct Case {
    std::optional<doc::HeaderValue> mode;
    const char* ink;  // visible attribute at 0, invisible one at 100, constant invisible definition at 200
  };
  const Case cases[] = {
      {doc::HeaderValue{std::int64_t{0}}, "000"},
      {doc::HeaderValue{std::int64_t{1}}, "100"},
      {doc::HeaderValue{std::int64_t{2}}, "111"},
      {std::nullopt, "100"},
      {doc::HeaderValue{std::string("often")}, "100"},
  };
  for (const Case& c : cases) {
    doc::Drawing d;
    set_attmode(d, c.mode);
    doc::Attrib def = attribute("FIXED", 200, true);
    def.constant = true;
    add_block(d, "B", {make(doc::make_kind(def))});
    doc::Insert r = ref("B");
    r.attribs = {attribute("SHOWN", 0), attribute("HIDDEN", 100, true)};
    render_test::Adder{d}.add(r);
    EXPECT_EQ(inked_at(build(d)), c.ink) << c.ink;
  }
  // With texts off no attribute is drawn, while the block's constant definitions still are.
  doc::Drawing d;
  set_attmode(d, doc::HeaderValue{std::int64_t{2}});
  doc::Attrib def = attribute("FIXED", 200, true);
  def.constant = true;
  add_block(d, "B", {make(doc::make_kind(def))});
  doc::Insert r = ref("B");
  r.attribs = {attribute("SHOWN", 0)};
  render_test::Adder{d}.add(r);
  render::RenderOptions o;
  o.show_text_and_shapes = false;
  EXPECT_EQ(inked_at(build(d, o)), "000");
}

TEST(BlockAttributes, ConstantDefinitionsGiveWayToTheReferenceTags) {
  doc::Drawing d;
  doc::Attrib part = attribute("Part", 0);
  part.constant = true;
  doc::Attrib other = attribute("OTHER", 100);
  other.constant = true;
  doc::Attrib prompt = attribute("ASKED", 200);  // not constant: only the reference's value shows
  add_block(d, "B", {make(doc::make_kind(part)), make(doc::make_kind(other)), make(doc::make_kind(prompt))});
  doc::Insert r = ref("B");
  doc::Attrib carried = attribute("PART", 300);
  r.attribs = {carried};
  render_test::Adder{d}.add(r);
  EXPECT_EQ(inked_at(build(d)), "010");
}

// The colour of every item, when they all share one; -1 otherwise.
int common_colour(const render::DisplayList& l) {
  int c = -2;
  for (const auto& it : l.items) {
    const int here = it.foreground ? 7 : (it.red << 16 | it.green << 8 | it.blue);
    if (c != -2 && c != here) return -1;
    c = here;
  }
  return c;
}

TEST(BlockAttributes, PropertiesFromOverridesDefinitionsAndTheReference) {
  struct Case {
    const char* name;
    std::optional<colour::Color> own;  // the attribute's colour override
    std::optional<colour::Color> def;  // the colour of a matching definition tagged "part"
    int colour;
  };
  const Case cases[] = {
      {"neither: the reference's colour", std::nullopt, std::nullopt, 0x00FF00},
      {"own colour only", colour::Color{colour::Index{5}}, std::nullopt, 0x0000FF},
      {"definition's colour", std::nullopt, colour::Color{colour::Index{1}}, 0xFF0000},
      {"ByBlock definition: the reference's colour", std::nullopt, colour::Color{colour::ByBlock{}}, 0x00FF00},
      {"own over definition", colour::Color{colour::Index{5}}, colour::Color{colour::Index{1}}, 0x0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc::Drawing d;
    std::vector<doc::Entity> block;
    if (c.def) block.push_back(make(doc::make_kind(attribute("part", 500)), *c.def));
    add_block(d, "B", block);
    doc::Insert r = ref("B");
    doc::Attrib a = attribute("PART", 0);
    if (c.own) a.props.color = *c.own;
    r.attribs = {a};
    render_test::Adder{d}.add(r, colour::Index{3});
    const render::DisplayList l = build(d);
    ASSERT_FALSE(l.items.empty());
    EXPECT_EQ(common_colour(l), c.colour);
  }
}

TEST(BlockAttributes, AttributesOfAGridAndOfAMissingBlockAreDrawnOnce) {
  for (const bool block_exists : {true, false}) {
    doc::Drawing d;
    if (block_exists) add_block(d, "B", {});
    doc::Insert r = ref("B");
    r.rows = r.cols = 2;
    r.colSpacing = r.rowSpacing = 50;
    r.attribs = {attribute("A", 0)};
    render_test::Adder{d}.add(r);
    doc::Drawing single = d;
    doc::Insert one = r;
    one.rows = one.cols = 1;
    single.model_space = {};
    render_test::Adder{single}.add(one);
    EXPECT_EQ(build(d).items.size(), build(single).items.size());
    EXPECT_EQ(inked_at(build(d)), "100");
  }
}

TEST(BlockAttributes, MultiLineAttributesShowTheirCurrentValue) {
  const auto drawing_with = [](std::string value, std::string contents, std::string read_as) {
    doc::Drawing d;
    add_block(d, "B", {});
    doc::Insert r = ref("B");
    doc::Attrib a = attribute("NOTE", 0);
    a.text.value = std::move(value);
    doc::AttribMultiline m;
    m.mtext.insert = {200, 0, 0};
    m.mtext.height = 2;
    m.mtext.contents = std::move(contents);
    m.readAs = std::move(read_as);
    a.multiline = std::move(m);
    r.attribs = {a, attribute("ONE", 100)};
    render_test::Adder{d}.add(r);
    return build(d);
  };
  // The multi-line form is drawn where it stands, and nothing is left undrawn.
  const render::DisplayList current = drawing_with("NEW\nLINE", "NEW\\PLINE", "NEW\nLINE");
  EXPECT_EQ(inked_at(current), "011");
  EXPECT_EQ(render::undrawn_summary(current), "");
  // Written for an older value, it shows the current one.
  const render::DisplayList stale = drawing_with("NEW\nLINE", "OLD", "OLD");
  EXPECT_EQ(stale.items, current.items);
  EXPECT_EQ(stale.stroke_points, current.stroke_points);
  EXPECT_NE(drawing_with("OLD", "OLD", "OLD").stroke_points, current.stroke_points);
}

TEST(BlockReferences, DimensionBlocksAndProxyGraphics) {
  doc::Drawing d;
  add_block(d, "*D1", {make(doc::make_kind(line({0, 0}, {5, 0})), colour::ByBlock{})});
  doc::Dimension with;
  with.block = "*D1";
  render_test::Adder add{d};
  add.add(with, colour::Index{1});
  add.add(doc::Dimension{});  // no block: waits for its own geometry
  doc::Unknown proxy;
  proxy.dxf_type = "ACAD_PROXY_ENTITY";
  proxy.graphics.push_back(make(doc::make_kind(line({0, 3}, {5, 3})), colour::ByBlock{}));
  add.add(proxy, colour::Index{5});
  const render::DisplayList l = build(d);
  ASSERT_EQ(l.items.size(), 2u);
  EXPECT_EQ(l.items[0].red, 255);
  EXPECT_EQ(l.items[1].blue, 255);
  expect_near(points(l, l.items[1])[0], {0, 3});
  EXPECT_EQ(render::undrawn_summary(l), "1 DIMENSION");
}

TEST(BlockReferences, AMissingBlockDrawsNothingAndIsNoError) {
  doc::Drawing d;
  render_test::Adder{d}.add(ref("GONE"));
  const render::DisplayList l = build(d);
  EXPECT_TRUE(l.items.empty());
  EXPECT_TRUE(l.undrawn.empty());
  EXPECT_FALSE(l.truncated);
}

}  // namespace
