// Records of damaged DWG files: values no sound file holds, and the faults damaged input once
// reached in the readers, each on a small hand-made record.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/record_completion.hpp"
#include "dravelin/src/io/dwg/text_readers.hpp"

using namespace dravelin;

namespace dwg_damage {

// A column type other than 0, 1 or 2 only comes from damage; a DXF reader refuses the text that
// carries it, so the text is converted without columns.
TEST(DwgDamagedRecords, MTextColumnTypes) {
  struct Case {
    std::int16_t stored;
    std::int16_t kept;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {85, 0}, {-1, 0}, {256, 0}};
  for (const Case& c : cases) {
    DwgMTextData d;
    d.text = "x";
    d.column_type = c.stored;
    d.column_count = 2;
    d.column_width = 5.0;
    d.column_heights = {1.0, 2.0};
    const MText m = new_embedded_mtext(d, DwgHandleNames{});
    EXPECT_EQ(m.column_type, c.kept) << c.stored;
    const bool columns = c.stored >= 0 && c.stored <= 2;
    EXPECT_EQ(m.column_heights.size(), columns ? 2u : 0u) << c.stored;
    EXPECT_EQ(m.column_count, columns ? 2 : 0) << c.stored;
    EXPECT_EQ(m.value, "x") << c.stored;
  }
}

}  // namespace dwg_damage
