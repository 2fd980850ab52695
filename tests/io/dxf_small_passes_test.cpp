// The short passes of a DXF read: proxies of dimensions, viewport numbers, multiline styles and
// the snapshots of aligned and fitted texts, which a save then writes them from.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/mline.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/unknown.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/text_snapshots.hpp"
#include "dxf_read_test_util.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_read/small_passes.hpp"
#include "io/dxf_write/driver.hpp"
#include "io/dxf_write/text_records.hpp"

namespace dxf_small_pass_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;
using dxf_read_test::I;
using dxf_read_test::R;
using dxf_read_test::T;

doc::Entity proxy(std::uint64_t handle, std::vector<doc::DxfGroup> groups) {
  doc::Unknown u;
  u.dxf_type = "ACAD_PROXY_ENTITY";
  u.tags = std::move(groups);
  u.graphics.push_back(doc::entity_from_kind(doc::make_kind(doc::Circle{{0, 0, 0}, 1})));
  return doc::entity_from_kind(doc::make_kind(std::move(u)), doc::Handle{handle});
}

TEST(ProxyDimensions, BlockNamedAfterTheDimensionMarker) {
  doc::Drawing d = doc::new_drawing();
  doc::Block dim = doc::new_block("*D12");
  dim.base = {5, 6, 0};
  (void)doc::store_insert(dim.entities, doc::entity_from_kind(doc::make_kind(doc::Line{{0, 0, 0}, {3, 0, 0}}), doc::Handle{0x900}));
  d.blocks.insert(std::move(dim));
  d.blocks.insert(doc::new_block("*D13"));  // empty
  struct Case {
    const char* what;
    std::vector<doc::DxfGroup> groups;
    bool shows_block;
  };
  const Case cases[] = {
      {"marker then name", {{100, "AcDbEntity"}, {100, "AcDbDimension"}, {2, "*D12"}}, true},
      {"name in other case", {{100, "AcDbDimension"}, {70, "0"}, {2, "*d12"}}, true},
      {"another marker first", {{100, "AcDbDimension"}, {100, "AcDbAlignedDimension"}, {2, "*D12"}}, false},
      {"name before the marker", {{2, "*D12"}, {100, "AcDbDimension"}}, false},
      {"missing block", {{100, "AcDbDimension"}, {2, "*D99"}}, false},
      {"empty block", {{100, "AcDbDimension"}, {2, "*D13"}}, false},
      {"empty name", {{100, "AcDbDimension"}, {2, ""}}, false},
  };
  std::uint64_t h = 0x100;
  for (const auto& c : cases) (void)doc::store_insert(d.model_space, proxy(h++, c.groups));
  // The same proxy inside a block and in a layout.
  doc::Block holder = doc::new_block("HOLDER");
  (void)doc::store_insert(holder.entities, proxy(0x200, cases[0].groups));
  d.blocks.insert(std::move(holder));
  (void)doc::store_insert(d.layouts.records_mut().front().entities, proxy(0x300, cases[0].groups));
  const doc::Drawing before = d;

  io::apply_proxy_dimension_graphics(d);
  const auto graphics_of = [](const doc::EntityStore& s, std::uint64_t handle) {
    return doc::kind_if<doc::Unknown>(doc::store_find(s, doc::Handle{handle})->kind)->graphics;
  };
  h = 0x100;
  for (const auto& c : cases) {
    const auto g = graphics_of(d.model_space, h++);
    ASSERT_EQ(g.size(), 1u) << c.what;
    const auto* ref = doc::kind_if<doc::Insert>(g[0].kind);
    EXPECT_EQ(ref != nullptr, c.shows_block) << c.what;
    if (!ref) continue;
    EXPECT_EQ(ref->block, "*D12") << c.what;
    EXPECT_EQ(ref->insert, (ovik::geom::Vec3{5, 6, 0})) << c.what;
    EXPECT_EQ(g[0].common.layer, "0");
    EXPECT_EQ(g[0].common.color, ovik::colour::Color{ovik::colour::ByBlock{}});
    EXPECT_EQ(g[0].common.lineweight, doc::Lineweight{doc::LineweightByBlock{}});
    EXPECT_EQ(g[0].common.linetype, "ByBlock");
  }
  EXPECT_TRUE(doc::kind_if<doc::Insert>(graphics_of(d.blocks.find("HOLDER")->entities, 0x200)[0].kind));
  EXPECT_TRUE(doc::kind_if<doc::Insert>(graphics_of(d.layouts.records().front().entities, 0x300)[0].kind));
  // The drawing it was copied from keeps its proxies as they were.
  EXPECT_TRUE(doc::kind_if<doc::Circle>(graphics_of(before.blocks.find("HOLDER")->entities, 0x200)[0].kind));
  EXPECT_TRUE(doc::kind_if<doc::Circle>(graphics_of(before.model_space, 0x100)[0].kind));
  // Other kinds and absent handles.
  (void)doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(doc::Line{}), doc::Handle{0x400}));
  EXPECT_TRUE(io::set_proxy_graphics(d.model_space, doc::Handle{0x400}, doc::entity_from_kind(doc::make_kind(doc::Line{}))));
  EXPECT_FALSE(io::set_proxy_graphics(d.model_space, doc::Handle{0x401}, doc::entity_from_kind(doc::make_kind(doc::Line{}))));
}

TEST(ViewportNumbers, NumberedOnlyWhereTheFileLeftThemOpen) {
  struct Case {
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> want;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 2, 3}}, {{0, 2, 3}, {1, 2, 3}}, {{2, 0}, {2, 0}}, {{5, 1}, {5, 1}}, {{0, 1}, {0, 1}}, {{}, {}},
  };
  for (const auto& c : cases) {
    doc::Drawing d = doc::new_drawing();
    std::uint64_t h = 0x100;
    for (auto id : c.ids) {
      doc::Viewport v;
      v.id = id;
      (void)doc::store_insert(d.layouts.records_mut()[0].entities, doc::entity_from_kind(doc::make_kind(v), doc::Handle{h++}));
      (void)doc::store_insert(d.layouts.records_mut()[1].entities, doc::entity_from_kind(doc::make_kind(v), doc::Handle{h++}));
    }
    // Layout 1 received its paper view from the file: it is left alone.
    io::number_paper_viewports(d, {1});
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> second;
    for (const auto& e : io::layout_viewports(d.layouts.records()[0].entities)) first.push_back(doc::kind_if<doc::Viewport>(e.kind)->id);
    for (const auto& e : io::layout_viewports(d.layouts.records()[1].entities)) second.push_back(doc::kind_if<doc::Viewport>(e.kind)->id);
    EXPECT_EQ(first, c.want);
    EXPECT_EQ(second, c.ids);
  }
}

doc::MLineStyle style_of(std::string name, std::size_t elements, std::string description) {
  doc::MLineStyle s;
  s.name = std::move(name);
  s.description = std::move(description);
  for (std::size_t i = 0; i < elements; ++i) s.elements.push_back(doc::MLineElement{0.5 - double(i), ovik::colour::Index{2}, "ByLayer"});
  return s;
}

TEST(MLineRefresh, TheFileStyleReplacesACopyOfTheSameShape) {
  struct Case {
    const char* what;
    std::string style;
    std::size_t elements;
    bool refreshed;
  };
  const Case cases[] = {
      {"same name and count", "STANDARD", 2, true},
      {"name in other case", "standard", 2, true},
      {"other element count", "STANDARD", 3, false},
      {"style missing", "WALLS", 2, false},
  };
  doc::Drawing d = doc::new_drawing();
  d.mline_styles = {style_of("Standard", 2, "from the file")};
  std::uint64_t h = 0x100;
  doc::Block block = doc::new_block("B");
  for (const auto& c : cases) {
    doc::MLine m;
    m.style = c.style;
    m.def = style_of(c.style, c.elements, "own copy");
    (void)doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(m), doc::Handle{h}));
    (void)doc::store_insert(block.entities, doc::entity_from_kind(doc::make_kind(m), doc::Handle{h + 0x100}));
    ++h;
  }
  d.blocks.insert(std::move(block));
  io::refresh_drawing_mlines(d);
  h = 0x100;
  for (const auto& c : cases) {
    for (const doc::EntityStore* s : {static_cast<const doc::EntityStore*>(&d.model_space), &d.blocks.find("B")->entities}) {
      const doc::Handle handle{s == &d.model_space ? h : h + 0x100};
      const auto& def = doc::kind_if<doc::MLine>(doc::store_find(*s, handle)->kind)->def;
      EXPECT_EQ(def.description, c.refreshed ? "from the file" : "own copy") << c.what;
      if (c.refreshed) EXPECT_EQ(def, d.mline_styles.front()) << c.what;
    }
    ++h;
  }
}

doc::Text aligned_text(double height) {
  doc::Text t;
  t.insert = {0, 0, 0};
  t.alignPt = ovik::geom::Vec3{10, 0, 0};
  t.height = height;
  t.value = "ABC";
  t.widthFactor = 1.0;
  t.style = "Standard";
  t.halign = doc::HAlign::Aligned;
  return t;
}

TEST(TextSnapshots, OnlyEntitiesWithAnAlignedOrFittedRecord) {
  doc::Drawing d = doc::new_drawing();
  d.text_snapshots = std::make_shared<const doc::TextSnapshotMap>(doc::TextSnapshotMap{{doc::Handle{0x999}, {}}});
  doc::Text left = aligned_text(1);
  left.halign = doc::HAlign::Left;
  doc::Text fit = aligned_text(1);
  fit.halign = doc::HAlign::Fit;
  fit.style = "Missing";
  (void)doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(left), doc::Handle{0x100}));
  (void)doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(aligned_text(2)), doc::Handle{0x101}));
  doc::Insert ref;
  ref.block = "B";
  ref.attribs.resize(2);
  ref.attribs[0].text = left;
  ref.attribs[1].text = fit;
  (void)doc::store_insert(d.model_space, doc::entity_from_kind(doc::make_kind(ref), doc::Handle{0x102}));
  io::rebuild_text_snapshots(d);
  ASSERT_TRUE(d.text_snapshots);
  const auto& map = *d.text_snapshots;
  EXPECT_EQ(map.size(), 2u);
  EXPECT_FALSE(map.contains(doc::Handle{0x100}));
  EXPECT_FALSE(map.contains(doc::Handle{0x999}));
  ASSERT_EQ(map.at(doc::Handle{0x102}).size(), 2u);
  EXPECT_EQ(map.at(doc::Handle{0x102})[0].text, left);
  EXPECT_EQ(map.at(doc::Handle{0x102})[1].style, doc::standard_text_style());
  EXPECT_EQ(map.at(doc::Handle{0x101})[0].text.height, 2.0);

  doc::Drawing empty = doc::new_drawing();
  empty.text_snapshots = d.text_snapshots;
  io::rebuild_text_snapshots(empty);
  EXPECT_FALSE(empty.text_snapshots);
}

TEST(TextSnapshots, WhenASaveTakesTheHeightFromTheSnapshot) {
  doc::Drawing d = doc::new_drawing();
  const doc::Text read = aligned_text(2.5);
  d.text_snapshots = std::make_shared<const doc::TextSnapshotMap>(
      doc::TextSnapshotMap{{doc::Handle{0x100}, {doc::TextSnapshot{read, doc::standard_text_style()}}}});
  struct Case {
    const char* what;
    void (*edit)(doc::Text&);
    std::optional<double> height;  // none: the snapshot does not apply
    double rotation = 0.25;
  };
  const Case cases[] = {
      {"unchanged", [](doc::Text&) {}, 2.5},
      {"stored height differs", [](doc::Text& t) { t.height = 9; }, 2.5},
      {"baseline doubled", [](doc::Text& t) { t.alignPt = ovik::geom::Vec3{20, 0, 0}; }, 5.0, 0.0},
      {"baseline turned", [](doc::Text& t) { t.alignPt = ovik::geom::Vec3{0, -10, 0}; }, 2.5, 4.71238898038469},
      {"value edited", [](doc::Text& t) { t.value = "ABD"; }, std::nullopt},
      {"other style", [](doc::Text& t) { t.style = "Other"; }, std::nullopt},
      {"width factor", [](doc::Text& t) { t.widthFactor = 0.8; }, std::nullopt},
      {"no alignment point", [](doc::Text& t) { t.alignPt.reset(); }, std::nullopt},
      {"zero baseline", [](doc::Text& t) { t.alignPt = t.insert; }, std::nullopt},
      {"fitted while the snapshot is aligned", [](doc::Text& t) { t.halign = doc::HAlign::Fit; }, std::nullopt},
  };
  for (const auto& c : cases) {
    doc::Text t = read;
    t.rotation = 0.25;  // kept while the points are those read
    c.edit(t);
    const auto out = io::text_from_snapshot(d, t, doc::Handle{0x100}, 0);
    EXPECT_EQ(out.has_value(), c.height.has_value()) << c.what;
    if (!out || !c.height) continue;
    EXPECT_DOUBLE_EQ(out->height, *c.height) << c.what;
    EXPECT_NEAR(out->rotation, c.rotation, 1e-12) << c.what;
  }
  EXPECT_FALSE(io::text_from_snapshot(d, read, doc::Handle{0x101}, 0)) << "another handle";
  EXPECT_FALSE(io::text_from_snapshot(d, read, doc::Handle{0x100}, 1)) << "another position";
  // A fitted text keeps its height while it agrees with the snapshot's.
  doc::Drawing fitted = doc::new_drawing();
  doc::Text fit = aligned_text(2.5);
  fit.halign = doc::HAlign::Fit;
  fitted.text_snapshots = std::make_shared<const doc::TextSnapshotMap>(
      doc::TextSnapshotMap{{doc::Handle{0x100}, {doc::TextSnapshot{fit, doc::standard_text_style()}}}});
  EXPECT_TRUE(io::text_from_snapshot(fitted, fit, doc::Handle{0x100}, 0));
  doc::Text taller = fit;
  taller.height = 3;
  EXPECT_FALSE(io::text_from_snapshot(fitted, taller, doc::Handle{0x100}, 0));
}

// An aligned TEXT of a file, with a stored height its baseline does not explain, read and saved.
TEST(TextSnapshots, AlignedTextReadAndSavedUnchangedKeepsItsHeight) {
  dxf_read_test::Dxf f;
  f.section("ENTITIES")
      .add({T(0, "TEXT"), T(5, "A0"), T(100, "AcDbEntity"), T(8, "0"), T(100, "AcDbText"), R(10, 1), R(20, 2), R(30, 0),
            R(40, 0.75), T(1, "Room 12"), T(7, "Standard"), I(72, 3), R(11, 9), R(21, 2), R(31, 0), T(100, "AcDbText")})
      .endsec()
      .eof();
  const auto read = dxf_read_test::read_ok(f.text());
  ASSERT_TRUE(read.drawing.text_snapshots);
  for (const auto release : dxfw_test::kAllReleases) {
    const auto tags = io::document_to_dxf_tags(read.drawing, static_cast<std::uint8_t>(release),
                                               static_cast<std::uint8_t>(release), false, false).tags;
    const auto text = dxfw_test::record(tags, "TEXT");
    EXPECT_TRUE(dxfw_test::has(text, "40=0.75")) << ::testing::PrintToString(text);
  }
  // Its baseline stretched to twice the length, the text is written twice as high.
  doc::Drawing stretched = read.drawing;
  const doc::Handle handle = stretched.model_space.begin()->handle;
  doc::kind_if<doc::Text>(doc::store_get_mut(stretched.model_space, handle)->kind)->alignPt = ovik::geom::Vec3{17, 2, 0};
  const auto tags = io::document_to_dxf_tags(stretched, 5, 5, false, false).tags;
  EXPECT_TRUE(dxfw_test::has(dxfw_test::record(tags, "TEXT"), "40=1.5"));
}

}  // namespace dxf_small_pass_tests
