// Changes of entities by handle that the late passes of a DXF read make.

#include <gtest/gtest.h>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/table.hpp"
#include "doc/kinds/text.hpp"
#include "doc/kinds/viewport.hpp"
#include "doc/placement.hpp"
#include "io/dxf_read/entity_updates.hpp"

namespace dxf_entity_update_tests {

namespace doc = ovik::doc;
namespace io = ovik::io;

struct Fixture {
  doc::Drawing d = doc::new_drawing();
  doc::Handle line, table, text, viewport, block_table;

  Fixture() {
    line = *doc::add_entity(d, doc::SpaceRef::model(), doc::entity_common_default(), doc::make_kind(doc::Line{}));
    doc::Table t;
    t.style = "Old";
    t.textHeight = 1;
    table = *doc::add_entity(d, doc::SpaceRef::paper("Layout1"), doc::entity_common_default(), doc::make_kind(t));
    doc::EntityCommon annotative = doc::entity_common_default();
    annotative.annoScales_mut() = {doc::AnnoScale{"1:2", 1, 2}};
    annotative.annoOffsets_mut() = {doc::AnnoOffset{}};
    text = *doc::add_entity(d, doc::SpaceRef::model(), annotative, doc::make_kind(doc::Text{}));
    doc::Viewport v;
    v.annoScale = "1:1";
    viewport = *doc::add_entity(d, doc::SpaceRef::paper("Layout1"), doc::entity_common_default(), doc::make_kind(v));
    doc::Block b = doc::new_block("B");
    block_table = doc::Handle{d.handle_seed + 100};
    (void)doc::store_insert(b.entities, doc::entity_from_kind(doc::make_kind(t), block_table));
    d.blocks.insert(std::move(b));
  }
  const doc::Entity& get(doc::Handle h) const { return *doc::find_entity(d, h); }
  const doc::Table& table_of(doc::Handle h) const { return *doc::kind_if<doc::Table>(get(h).kind); }
};

TEST(EntityUpdates, SpaceOperationsFindTheHandleOrSayItIsMissing) {
  Fixture f;
  const doc::Drawing before = f.d;
  const doc::Entity line_before = f.get(f.line);

  // Another kind: success, unchanged.
  EXPECT_TRUE(io::set_table_style(f.d, f.line, std::string("New"), 2));
  EXPECT_TRUE(io::set_viewport_anno_scale(f.d, f.line, "1:4"));
  EXPECT_EQ(f.get(f.line), line_before);

  // A table: the style only when given, the height always.
  EXPECT_TRUE(io::set_table_style(f.d, f.table, std::nullopt, 2.5));
  EXPECT_EQ(f.table_of(f.table).style, "Old");
  EXPECT_EQ(f.table_of(f.table).textHeight, 2.5);
  EXPECT_TRUE(io::set_table_style(f.d, f.table, std::string("New"), 3));
  EXPECT_EQ(f.table_of(f.table).style, "New");

  // A viewport's scale is replaced.
  EXPECT_TRUE(io::set_viewport_anno_scale(f.d, f.viewport, "1:4"));
  EXPECT_EQ(doc::kind_if<doc::Viewport>(f.get(f.viewport).kind)->annoScale, std::optional<std::string>("1:4"));

  // Missing handles and handles only a block holds: the error, nothing changed.
  for (const doc::Handle missing : {doc::Handle{0xFFFF0}, f.block_table}) {
    const auto r = io::set_table_style(f.d, missing, std::string("X"), 9);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), doc::StoreError::no_such_entity(missing));
    EXPECT_TRUE(doc::store_error_text(r.error()).starts_with("no such entity "));
    EXPECT_FALSE(io::set_viewport_anno_scale(f.d, missing, "1:4"));
    EXPECT_FALSE(io::replace_multileader_in_space(f.d, missing, doc::MLeader{}));
  }
  EXPECT_EQ(doc::kind_if<doc::Table>(doc::store_find(f.d.blocks.find("B")->entities, f.block_table)->kind)->style, "Old");

  // The drawing copied before the changes still sees the entities as they were.
  EXPECT_EQ(doc::kind_if<doc::Table>(doc::find_entity(before, f.table)->kind)->style, "Old");
  EXPECT_EQ(doc::kind_if<doc::Viewport>(doc::find_entity(before, f.viewport)->kind)->annoScale,
            std::optional<std::string>("1:1"));
}

TEST(EntityUpdates, StoreOperations) {
  Fixture f;
  const doc::Drawing before = f.d;
  doc::EntityStore& model = f.d.model_space;
  const std::vector<doc::AnnoScale> scales{doc::AnnoScale{"1:5", 1, 5}};

  // Scales are replaced on the kinds that carry them, even by empty lists; a line is found and
  // left alone.
  EXPECT_TRUE(io::set_entity_anno_scales(model, f.text, {}, {}));
  EXPECT_TRUE(f.get(f.text).common.annoScales().empty());
  EXPECT_TRUE(f.get(f.text).common.annoOffsets().empty());
  EXPECT_TRUE(io::set_entity_anno_scales(model, f.line, scales, {}));
  EXPECT_TRUE(f.get(f.line).common.annoScales().empty());
  EXPECT_FALSE(io::set_entity_anno_scales(model, f.table, scales, {})) << "the table lives in a layout";
  EXPECT_EQ(doc::find_entity(before, f.text)->common.annoScales().size(), 1u);

  // A multileader replaces the kind data whatever the kind; handle and properties stay.
  doc::MLeader m;
  m.style = "Callout";
  const doc::EntityCommon common = f.get(f.line).common;
  EXPECT_TRUE(io::replace_multileader_in_store(model, f.line, m));
  const doc::Entity& replaced = f.get(f.line);
  ASSERT_TRUE(doc::kind_if<doc::MLeader>(replaced.kind));
  EXPECT_EQ(doc::kind_if<doc::MLeader>(replaced.kind)->style, "Callout");
  EXPECT_EQ(replaced.common, common);
  EXPECT_EQ(replaced.handle, f.line);
  EXPECT_FALSE(io::replace_multileader_in_store(model, doc::Handle{0xFFFF0}, m));
  EXPECT_TRUE(io::replace_multileader_in_space(f.d, f.table, m));
  EXPECT_TRUE(doc::kind_if<doc::MLeader>(f.get(f.table).kind));
  EXPECT_TRUE(doc::kind_if<doc::Line>(doc::find_entity(before, f.line)->kind));
}

}  // namespace dxf_entity_update_tests
