#include <gtest/gtest.h>

#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"

using namespace ovik::doc;

namespace {

constexpr std::uint64_t kMax = 0xFFFFFFFFFFFFFFFFull;

EntityKind a_line(double x = 0) { return make_kind(Line{{x, 0, 0}, {x + 1, 1, 0}}); }

EntityCommon on_layer(std::string layer) {
  EntityCommon c = entity_common_default();
  c.layer = std::move(layer);
  return c;
}

Handle add_line(Drawing& d, const SpaceRef& s = SpaceRef::model(), std::string layer = "0") {
  auto h = add_entity(d, s, on_layer(std::move(layer)), a_line());
  EXPECT_TRUE(h) << (h ? "" : store_error_text(h.error()));
  return h.value_or(Handle{});
}

Entity line_with_handle(std::uint64_t h) { return entity_from_kind(a_line(), Handle{h}); }

}  // namespace

TEST(HandleAllocation, NewDrawingStartsAt256) {
  Drawing d = new_imperial_drawing();
  EXPECT_EQ(add_line(d), Handle{256});
  EXPECT_EQ(add_line(d), Handle{257});
  EXPECT_EQ(d.handle_seed, 258u);
  EXPECT_EQ(alloc_handle(d), Handle{258});
  EXPECT_EQ(d.handle_seed, 258u);  // alloc does not advance
}

TEST(HandleAllocation, SkipsZeroObjectsAndReserved) {
  Drawing d = new_drawing();
  d.handle_seed = 0;
  EXPECT_EQ(alloc_handle(d), Handle{1});

  objects_mut(d).add(KeptRecord{"DICTIONARY", {}, Handle{0x300}});
  objects_mut(d).add(KeptRecord{"DICTIONARY", {}, Handle{0x301}});
  d.handle_seed = 0x300;
  EXPECT_EQ(next_handle(d), Handle{0x302});
  EXPECT_EQ(d.handle_seed, 0x303u);

  reserve_handle(d, Handle{0x500});  // not in the reserved range: ignored
  EXPECT_TRUE(d.reserved_handles.empty());
}

TEST(HandleAllocation, ProbesEveryStoreForOrdinaryHandles) {
  // Entities placed with handles of their own, above the seed, are never handed out again.
  Drawing d = new_drawing();
  ASSERT_TRUE(store_insert(d.model_space, line_with_handle(0x100)));
  ASSERT_TRUE(store_insert(d.layouts.records_mut()[1].entities, line_with_handle(0x101)));
  Block b = new_block("B");
  ASSERT_TRUE(store_insert(b.entities, line_with_handle(0x102)));
  d.blocks.insert(std::move(b));

  EXPECT_EQ(add_line(d), Handle{0x103});
  // Nothing was replaced.
  EXPECT_EQ(store_len(d.model_space), 2u);
  EXPECT_EQ(store_len(d.layouts[1].entities), 1u);
  EXPECT_EQ(store_len(d.blocks.find("B")->entities), 1u);
  // A store refuses a handle it already holds instead of replacing.
  EXPECT_FALSE(store_insert(d.model_space, line_with_handle(0x100)));
}

TEST(HandleAllocation, ReservedRangeCycles) {
  Drawing d = new_drawing();
  d.handle_seed = kMax;
  EXPECT_EQ(next_handle(d), Handle{kMax});
  EXPECT_EQ(d.handle_seed, kReservedHandleStart);

  // The next calls skip what any space, block or the reserved set holds.
  reserve_handle(d, Handle{kReservedHandleStart});
  ASSERT_TRUE(store_insert(d.model_space, line_with_handle(kReservedHandleStart + 1)));
  ASSERT_TRUE(store_insert(d.layouts.records_mut()[0].entities, line_with_handle(kReservedHandleStart + 2)));
  Block b = new_block("B");
  ASSERT_TRUE(store_insert(b.entities, line_with_handle(kReservedHandleStart + 3)));
  d.blocks.insert(std::move(b));
  EXPECT_EQ(next_handle(d), Handle{kReservedHandleStart + 4});

  // Wrapping from the top goes back to the start of the reserved range, not to 0.
  d.handle_seed = kMax;
  ASSERT_TRUE(store_insert(d.model_space, line_with_handle(kMax)));
  EXPECT_EQ(alloc_handle(d), Handle{kReservedHandleStart + 4});
}

TEST(HandleAllocation, SkipsALongRunInUse) {
  // The budget (every handle any holder counts) covers each in-use candidate on the way.
  Drawing d = new_drawing();
  d.handle_seed = kReservedHandleStart;
  for (std::uint64_t i = 0; i < 50; ++i) ASSERT_TRUE(store_insert(d.model_space, line_with_handle(kReservedHandleStart + i)));
  EXPECT_EQ(alloc_handle(d), Handle{kReservedHandleStart + 50});
}

TEST(EntityPlacement, UnknownSpaceChangesNothing) {
  Drawing d = new_drawing();
  const auto seed = d.handle_seed;
  const auto layers = d.layers.size();
  auto r = add_entity(d, SpaceRef::paper("layout1"), on_layer("NewLayer"), a_line());
  ASSERT_FALSE(r);
  EXPECT_EQ(store_error_text(r.error()), "no such space Paper(\"layout1\")");
  EXPECT_EQ(d.handle_seed, seed);
  EXPECT_EQ(d.layers.size(), layers);
  EXPECT_TRUE(d.model_space.empty() && d.layouts[0].entities.empty());
  // Layout lookups elsewhere ignore case; the space does not.
  EXPECT_TRUE(drawing_find_layout(d, "layout1"));
  EXPECT_EQ(space_store(d, SpaceRef::paper("layout1")), nullptr);
  EXPECT_EQ(space_store_mut(d, SpaceRef::paper("layout1")), nullptr);
}

TEST(EntityPlacement, SpaceDebugTexts) {
  EXPECT_EQ(space_ref_debug(SpaceRef::model()), "Model");
  EXPECT_EQ(space_ref_debug(SpaceRef::paper("Layout1")), "Paper(\"Layout1\")");
  EXPECT_EQ(space_ref_debug(SpaceRef::paper("a\"b\\c\nd\x01\xc3\xa4")), "Paper(\"a\\\"b\\\\c\\nd\\u{1}\xc3\xa4\")");
}

TEST(EntityPlacement, LayersAreCreatedWhenMissing) {
  Drawing d = new_drawing();
  d.layers.push_back(new_layer("WALLS"));
  const auto n = d.layers.size();
  add_line(d, SpaceRef::model(), "Walls");
  EXPECT_EQ(d.layers.size(), n);
  add_line(d, SpaceRef::model(), "Doors");
  ASSERT_EQ(d.layers.size(), n + 1);
  EXPECT_EQ(d.layers.records().back(), new_layer("Doors"));
  EXPECT_FALSE(ensure_layer(d, "doors"));
  EXPECT_TRUE(ensure_layer(d, "Windows"));

  Layer* l = find_layer_mut(d, "WINDOWS");
  ASSERT_TRUE(l);
  l->on = false;
  EXPECT_FALSE(drawing_find_layer(d, "windows")->on);
  EXPECT_EQ(find_layer_mut(d, "nothing"), nullptr);
}

TEST(EntityPlacement, FindRemoveAndSpaces) {
  Drawing d = new_drawing();
  const Handle m = add_line(d);
  const Handle p = add_line(d, SpaceRef::paper("Layout2"));
  Block b = new_block("B");
  ASSERT_TRUE(store_insert(b.entities, line_with_handle(0x9000)));
  d.blocks.insert(std::move(b));

  EXPECT_EQ(entity_space(d, m), SpaceRef::model());
  EXPECT_EQ(entity_space(d, p), SpaceRef::paper("Layout2"));
  EXPECT_EQ(find_entity(d, p)->handle, p);
  EXPECT_EQ(space_store(d, SpaceRef::paper("Layout2"))->size(), 1u);
  // Block contents are reached through the block only.
  EXPECT_EQ(find_entity(d, Handle{0x9000}), nullptr);
  EXPECT_EQ(entity_space(d, Handle{0x9000}), std::nullopt);
  EXPECT_EQ(remove_entity(d, Handle{0x9000}), nullptr);
  EXPECT_EQ(store_len(d.blocks.find("B")->entities), 1u);

  auto removed = remove_entity(d, p);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->handle, p);
  EXPECT_EQ(find_entity(d, p), nullptr);
  EXPECT_EQ(remove_entity(d, p), nullptr);
  EXPECT_EQ(remove_entity(d, Handle{0}), nullptr);
  EXPECT_TRUE(remove_entity(d, m));
  EXPECT_TRUE(d.model_space.empty());
}

TEST(EntityPlacement, CopyIsIndependent) {
  Drawing d = new_drawing();
  std::vector<Handle> hs;
  for (int i = 0; i < 3000; ++i) hs.push_back(add_line(d));
  const Drawing original = d;
  EXPECT_TRUE(store_shares_chunks(original.model_space, d.model_space));

  Entity* e = store_get_mut(*space_store_mut(d, SpaceRef::model()), hs[1500]);
  ASSERT_TRUE(e);
  kind_if<Line>(e->kind)->a.x = 99;
  EXPECT_EQ(kind_if<Line>(find_entity(d, hs[1500])->kind)->a.x, 99);
  EXPECT_EQ(kind_if<Line>(find_entity(original, hs[1500])->kind)->a.x, 0);
  EXPECT_FALSE(store_shares_chunks(original.model_space, d.model_space));
  // Chunks not touched are still the same shared chunks.
  EXPECT_EQ(original.model_space.chunks()[0], d.model_space.chunks()[0]);

  add_line(d);
  EXPECT_EQ(store_len(original.model_space), 3000u);
  EXPECT_EQ(store_len(d.model_space), 3001u);
}

TEST(NameServices, UniqueBlockName) {
  Drawing d = new_drawing();
  d.blocks.insert(new_block("*U1"));
  d.blocks.insert(new_block("*u2"));
  EXPECT_EQ(unique_block_name(d, "*U"), "*U3");
  EXPECT_EQ(unique_block_name(d, "A$"), "A$1");
}

TEST(NameServices, UniqueBlockNameExhausted) {
  Drawing d = new_drawing();
  for (int n = 1; n <= 1000001; ++n) d.blocks.insert(new_block("X" + std::to_string(n)));
  EXPECT_EQ(unique_block_name(d, "x"), std::nullopt);
  d.blocks.erase("X1000001");
  EXPECT_EQ(unique_block_name(d, "x"), "x1000001");
}

TEST(NameServices, ParseHandleHex) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> want;
  };
  const Case cases[] = {
      {"  1a2B ", 0x1A2B}, {"0", 0}, {"FFFFFFFFFFFFFFFF", kMax}, {"00000000000000001", 1},
      {"10000000000000000", std::nullopt}, {"+1A", std::nullopt}, {"-1", std::nullopt},
      {"0x1A", std::nullopt}, {"1 2", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
      {"G", std::nullopt},
  };
  for (const auto& c : cases) {
    auto h = parse_handle_hex(c.text);
    if (c.want) {
      ASSERT_TRUE(h) << c.text;
      EXPECT_EQ(h->value, *c.want) << c.text;
    } else {
      EXPECT_FALSE(h) << c.text;
    }
  }
  EXPECT_EQ(handle_hex(Handle{0x1A2B}), "1A2B");
  EXPECT_EQ(store_error_text(StoreError::no_such_entity(Handle{0x1000})), "no such entity Handle(4096)");
  EXPECT_EQ(store_error_text(StoreError::no_such_layer("L")), "no such layer `L`");
  EXPECT_EQ(store_error_text(StoreError::no_such_block("B")), "no such block `B`");
}

TEST(NameServices, DrawingLookups) {
  Drawing d = new_metric_drawing();
  d.blocks.insert(new_block("Door"));
  EXPECT_EQ(drawing_find_block(d, "DOOR")->name, "Door");
  EXPECT_EQ(drawing_find_linetype(d, "continuous")->description, "Solid line");
  EXPECT_EQ(drawing_find_dim_style(d, "ISO-25")->name, "ISO-25");
  EXPECT_EQ(drawing_find_layer(d, "defpoints")->name, "Defpoints");
  EXPECT_EQ(drawing_find_layout(d, "LAYOUT2")->name, "Layout2");
  EXPECT_EQ(drawing_find_block(d, "Window"), nullptr);
}
