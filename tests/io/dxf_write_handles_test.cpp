// Handles: one allocator that never hands out 0, a handle in use, or a wrapped-around value;
// the writer's handle base; the hatch reactor map; the handle seed of a saved file.
#include <gtest/gtest.h>

#include <limits>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/hatch.hpp"
#include "dxf_write_check.hpp"
#include "dxf_write_test_util.hpp"
#include "io/dxf_write/handle_base.hpp"
#include "io/save.hpp"

using namespace ovik;
using namespace dxfw_test;

namespace {
constexpr std::uint64_t kMaxHandle = std::numeric_limits<std::uint64_t>::max();
}

TEST(DxfWriteHandles, AllocatorSkipsHandlesInUseAndZero) {
  io::DxfTagWriter w;
  w.used_handles = {1, 2, 3};
  w.next_handle = 1;
  EXPECT_EQ(io::allocate_handle(w), 4u);
  EXPECT_EQ(io::allocate_handle(w), 5u);
  EXPECT_TRUE(w.used_handles.contains(5));

  io::DxfTagWriter z;
  z.next_handle = 0;
  EXPECT_EQ(io::allocate_handle(z), 1u);
}

TEST(DxfWriteHandles, AllocatorNeverWrapsAtTheTopOfTheRange) {
  io::DxfTagWriter w;
  w.used_handles = {kMaxHandle - 1, 1, 3};
  w.next_handle = kMaxHandle - 2;
  std::vector<std::uint64_t> got;
  for (int i = 0; i < 4; ++i) got.push_back(io::allocate_handle(w));
  // The top value is kept free for the handle seed; then the lowest free handles follow.
  EXPECT_EQ(got, (std::vector<std::uint64_t>{kMaxHandle - 2, 2, 4, 5}));
  EXPECT_EQ(io::writer_handle_seed(w, kMaxHandle - 1), kMaxHandle);
}

TEST(DxfWriteHandles, HandleBase) {
  doc::Drawing d = doc::new_imperial_drawing();
  d.handle_seed = 0x2A;
  EXPECT_EQ(io::writer_handle_base(d), 0x1100u);
  d.handle_seed = 0x4000;
  doc::Block b = doc::new_block("B");
  (void)doc::store_insert(b.entities, make_entity(doc::make_kind(doc::Line{}), 0x5000));
  d.blocks.insert(std::move(b));
  EXPECT_EQ(io::writer_handle_base(d), 0x6001u);
  d.handle_seed = kMaxHandle;
  EXPECT_EQ(io::writer_handle_base(d), kMaxHandle);
}

TEST(DxfWriteHandles, DrawingWithAHandleNearTheTopSavesWithUniqueHandlesBelowTheSeed) {
  doc::Drawing d = doc::new_imperial_drawing();
  (void)doc::store_insert(d.model_space, make_entity(doc::make_kind(doc::Line{{0, 0, 0}, {1, 0, 0}}), kMaxHandle - 16));
  (void)doc::store_insert(d.model_space, make_entity(doc::make_kind(doc::Circle{{0, 0, 0}, 1}), 0x101));
  for (DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1032}) {
    const auto saved = io::save_dxf_bytes(d, v, io::DxfFileFormat::Text);
    EXPECT_EQ(dxf_check::check_file(saved.bytes, dxf::dxf_version_ac_name(v)), std::vector<std::string>{});
    const auto tags = io::save_dxf(d, v);
    EXPECT_EQ(header_value(tags, "$HANDSEED"), "FFFFFFFFFFFFFFF0");
  }
}

TEST(DxfWriteHandles, HandleSeedIsTheNextHandleOfTheCounter) {
  doc::Drawing d = doc::new_imperial_drawing();
  d.handle_seed = 0;
  const auto tags = io::save_dxf(d, DxfVersion::AC1032);
  const std::string seed = header_value(tags, "$HANDSEED");
  EXPECT_NE(seed, "0");
  std::uint64_t highest = 0;
  for (const auto& t : tags)
    if (t.code == 5 || t.code == 105)
      if (auto h = dxf_check::hex(str(t)); h && str(t) != seed) highest = std::max(highest, *h);
  EXPECT_EQ(*dxf_check::hex(seed), highest + 1);
  // The first handle the writer takes is the model space's block record, at the handle base.
  EXPECT_EQ(record(tags, "BLOCK_RECORD")[1], "5=1100");
}

TEST(DxfWriteHandles, HatchReactorMap) {
  doc::Drawing d = doc::new_imperial_drawing();
  const doc::Handle a = add_to_model(d, doc::make_kind(doc::Circle{}));
  const doc::Handle b = add_to_model(d, doc::make_kind(doc::Circle{}));
  doc::Block blk = doc::new_block("B");
  (void)doc::store_insert(blk.entities, make_entity(doc::make_kind(doc::Line{}), 0x7000));
  d.blocks.insert(std::move(blk));
  auto hatch = [](std::vector<std::vector<doc::Handle>> loops, bool assoc) {
    doc::Hatch h;
    h.associative = assoc;
    for (auto& s : loops) {
      doc::BoundaryLoop l;
      l.sources = s;
      h.loops.push_back(l);
    }
    return h;
  };
  const doc::Handle h1 = add_to_model(d, doc::make_kind(hatch({{a, a}, {a, b, doc::Handle{0x7000}, doc::Handle{0x9999}}}, true)));
  const doc::Handle h2 = add_to_model(d, doc::make_kind(hatch({{a}}, true)));
  add_to_model(d, doc::make_kind(hatch({{b}}, false)));
  // A hatch naming itself adds nothing for itself.
  const doc::Handle self = doc::Handle{d.handle_seed};
  add_to_model(d, doc::make_kind(hatch({{self}}, true)));

  const auto map = io::hatch_reactor_map(d);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at(a.value), (std::vector<std::string>{doc::handle_hex(h1), doc::handle_hex(h2)}));
  EXPECT_EQ(map.at(b.value), (std::vector<std::string>{doc::handle_hex(h1)}));
}
