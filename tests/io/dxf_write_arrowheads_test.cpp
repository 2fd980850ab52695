#include <gtest/gtest.h>

#include "doc/kinds/curves.hpp"
#include "doc/kinds/surface.hpp"
#include "io/dxf_write/arrowheads.hpp"

namespace dxf_arrowhead_tests {

namespace doc = ovik::doc;
using ovik::io::arrowhead_block_entities;
using ovik::io::normalise_arrow_block_name;
using ovik::render::ArrowheadKind;

TEST(ArrowBlockNames, StandardNamesAndTheBlockNameWritten) {
  const struct {
    const char* name;
    const char* block;  // nullptr: no arrowhead answers to the name
    ArrowheadKind kind;
  } cases[] = {
      {"_ARCHTICK", "_ARCHTICK", ArrowheadKind::ArchTick},
      {"Closed Filled", "_ClosedFilled", ArrowheadKind::ClosedFilled},
      {"_ClosedFilled", "_ClosedFilled", ArrowheadKind::ClosedFilled},
      {"filled", "_ClosedFilled", ArrowheadKind::ClosedFilled},
      {"MyArrow", nullptr, ArrowheadKind::ClosedFilled},
      {"   ", nullptr, ArrowheadKind::ClosedFilled},
      {"__Dot", "_Dot", ArrowheadKind::Dot},
      {" tick ", "_ArchTick", ArrowheadKind::ArchTick},
      {"_None", "_None", ArrowheadKind::None},
  };
  for (const auto& c : cases) {
    const auto got = normalise_arrow_block_name(c.name);
    if (!c.block) {
      EXPECT_FALSE(got.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->name, c.block) << c.name;
    EXPECT_EQ(got->kind, c.kind) << c.name;
  }
}

TEST(ArrowBlockEntities, LinesThenSolidsOnLayerZeroByBlock) {
  // Closed: a 4-point outline (3 lines, no closing segment added) and the base-to-tip segment.
  const auto closed = arrowhead_block_entities(ArrowheadKind::Closed);
  ASSERT_EQ(closed.size(), 4u);
  for (const auto& e : closed) {
    EXPECT_NE(doc::kind_if<doc::Line>(e.kind), nullptr);
    EXPECT_TRUE(e.handle.is_null());
    EXPECT_EQ(e.common.layer, "0");
    EXPECT_EQ(e.common.color, ovik::colour::Color{ovik::colour::ByBlock{}});
    doc::EntityCommon defaults;
    defaults.color = ovik::colour::ByBlock{};
    EXPECT_EQ(e.common, defaults);
  }
  // The dot: 24 solids whose fourth corner repeats the third, all at z 0.
  const auto dot = arrowhead_block_entities(ArrowheadKind::Dot);
  ASSERT_EQ(dot.size(), 24u);
  for (const auto& e : dot) {
    const auto* s = doc::kind_if<doc::Solid>(e.kind);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->corners[3], s->corners[2]);
    for (const auto& c : s->corners) EXPECT_EQ(c.z, 0.0);
  }
  // Origin 2: two closed circles of 25 points, 24 lines each.
  EXPECT_EQ(arrowhead_block_entities(ArrowheadKind::Origin2).size(), 48u);
  EXPECT_TRUE(arrowhead_block_entities(ArrowheadKind::None).empty());
}

}  // namespace dxf_arrowhead_tests
