// The engine's entity-groups and object-groups hooks as the command-line program installs them:
// an entity written as DXF groups reads back as the same entity, and the drawing's records,
// kept objects included, come out as group lists.

#include <gtest/gtest.h>

#include "cli/router.hpp"
#include "doc/drawing.hpp"
#include "doc/kinds/all.hpp"
#include "doc/placement.hpp"
#include "engine/command/hooks.hpp"

namespace cli_entity_groups_tests {

using namespace ovik;

doc::Entity in_model(doc::Drawing& d, doc::EntityKind kind) {
  const auto h = doc::add_entity(d, doc::SpaceRef::model(), doc::entity_common_default(), std::move(kind));
  return *doc::store_find(d.model_space, *h);
}

TEST(CliEntityGroupsHooks, EveryModelledKindComesBackFromItsGroups) {
  cli::install_engine_hooks();
  const engine::EntityGroupsHooks* hooks = engine::entity_groups_hooks();
  ASSERT_NE(hooks, nullptr);
  ASSERT_NE(hooks->entity_to_groups, nullptr);
  ASSERT_NE(hooks->groups_to_entity, nullptr);

  doc::Drawing d = doc::new_imperial_drawing();
  doc::Text text;
  text.value = "A^B\tC";
  text.height = 2.5;
  doc::MText mtext;
  mtext.contents = "two\\Plines";
  mtext.height = 1;
  doc::LwPolyline lw;
  lw.vertices = {{{0, 0}, 0, 0, 0}, {{4, 0}, 0.5, 0, 0}, {{4, 3}, 0, 0, 0}};
  lw.closed = true;
  doc::Ellipse el;
  el.center = {1, 2, 0};
  el.major = {3, 0, 0};
  el.ratio = 0.5;
  el.start = 0;
  el.end = 6.283185307179586;
  const struct {
    const char* name;
    doc::EntityKind kind;
  } cases[] = {
      {"line", doc::make_kind(doc::Line{{0, 0, 0}, {3, 4, 0}})},
      {"circle", doc::make_kind(doc::Circle{{1, 2, 0}, 5})},
      {"arc", doc::make_kind(doc::Arc{{1, 2, 0}, 5, 0.25, 2.5})},
      {"point", doc::make_kind(doc::Point{{7, 8, 0}})},
      {"text with a caret and a tab", doc::make_kind(text)},
      {"mtext", doc::make_kind(mtext)},
      {"lwpolyline", doc::make_kind(lw)},
      {"ellipse", doc::make_kind(el)},
      {"solid", doc::make_kind(doc::Solid{{doc::Vec3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}})},
      {"3dface", doc::make_kind(doc::Face3d{{doc::Vec3{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const doc::Entity e = in_model(d, c.kind);
    const auto groups = hooks->entity_to_groups(d, e);
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.front().code, 0);
    for (const auto& g : groups) EXPECT_NE(g.code, 330);
    const auto back = hooks->groups_to_entity(groups);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->kind.index(), e.kind.index());
    // A paragraph text takes its box and spacing defaults from the reader; its text is the same.
    if (const auto* m = doc::kind_if<doc::MText>(e.kind)) EXPECT_EQ(doc::kind_if<doc::MText>(back->kind)->contents, m->contents);
    else EXPECT_EQ(back->kind, e.kind);
    EXPECT_EQ(back->common.layer, e.common.layer);
  }
  // A kind no reader models comes back kept; groups without their type are refused.
  const std::vector<dxf::DxfTag> region = {dxf::DxfTag(0, dxf::DxfValue::from_text("region")),
                                           dxf::DxfTag(8, dxf::DxfValue::from_text("0"))};
  const auto kept = hooks->groups_to_entity(region);
  ASSERT_TRUE(kept.has_value());
  ASSERT_TRUE(doc::kind_if<doc::Unknown>(kept->kind));
  EXPECT_EQ(doc::kind_if<doc::Unknown>(kept->kind)->dxf_type, "REGION");
  EXPECT_FALSE(hooks->groups_to_entity(std::vector<dxf::DxfTag>{dxf::DxfTag(8, dxf::DxfValue::from_text("0"))}));
}

TEST(CliEntityGroupsHooks, ObjectGroupsListTablesBlocksAndObjects) {
  cli::install_engine_hooks();
  const auto hook = engine::object_groups_hook();
  ASSERT_NE(hook, nullptr);
  doc::Drawing d = doc::new_imperial_drawing();
  // An XRECORD kept from a file whose root dictionary had the handle C.
  doc::KeptRecord rec{"XRECORD", {{5, "7A"}, {330, "C"}, {100, "AcDbXrecord"}, {1, "kept"}}, doc::Handle{0x7A}};
  doc::objects_mut(d).add(rec);
  doc::objects_mut(d).root_entries.push_back(doc::RootEntry{"MY_DATA", 0x7A});
  doc::objects_mut(d).source_contexts[0xC] = doc::HandleContext{"NOD", ""};
  const auto records = hook(d);
  ASSERT_FALSE(records.empty());
  bool layer_table = false, model_block = false, kept = false, endtab = false;
  for (const auto& r : records) {
    ASSERT_FALSE(r.empty());
    const std::string kind = dxf::dxf_value_to_string(r.front().value);
    endtab = endtab || kind == "ENDTAB" || kind == "ENDBLK";
    if (kind == "TABLE")
      for (const auto& g : r) layer_table = layer_table || (g.code == 2 && dxf::dxf_value_to_string(g.value) == "LAYER");
    if (kind == "BLOCK")
      for (const auto& g : r) model_block = model_block || (g.code == 2 && dxf::dxf_value_to_string(g.value) == "*Model_Space");
    if (kind == "XRECORD")
      for (const auto& g : r) kept = kept || (g.code == 1 && dxf::dxf_value_to_string(g.value) == "kept");
  }
  EXPECT_TRUE(layer_table);
  EXPECT_TRUE(model_block);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(endtab);
}

}  // namespace cli_entity_groups_tests
