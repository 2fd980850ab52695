// The DWG bit writer that re-frames kept records, and the repairs of a read document before it
// is written as DXF.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "dravelin/src/conversion/dxf_repairs.hpp"
#include "dravelin/src/io/dwg/bit_writer.hpp"
#include "dravelin/src/io/dwg/record_framing.hpp"

namespace dravelin {
namespace {

TEST(DwgBitWriter, FramingReadsBackAsTheReaderReadsIt) {
  const std::uint64_t sizes[] = {0, 1, 0x7FFF, 0x8000, 0x3FFFFFFF, 1ull << 45, std::numeric_limits<std::uint64_t>::max()};
  const std::uint64_t handle_bits[] = {0, 0x7F, 0x80, 0x3FFF, 1ull << 40, std::numeric_limits<std::uint64_t>::max()};
  const std::vector<std::uint8_t> record{0xDE, 0xAD, 0xBE, 0xEF};
  for (std::uint64_t size : sizes) {
    for (std::uint64_t bits : handle_bits) {
      DwgBitWriter w(DwgVersionClass::AC24, CadVersion::AC1024);
      w.write_modular_short(size);
      w.write_modular_char(bits);
      const std::uint64_t head = w.bit_position() / 8;
      w.write_bytes(record);
      const std::vector<std::uint8_t> bytes = std::move(w).finish();
      const auto framing = read_record_framing(bytes, 0, DwgVersionClass::AC24);
      if (size <= record.size()) {
        ASSERT_TRUE(framing) << size << " " << bits;
        EXPECT_EQ(framing->size, size);
        EXPECT_EQ(framing->handle_stream_bits, bits);
        EXPECT_EQ(framing->record_start, head);
      } else {
        // Too large for the data: the reader refuses the record, not the numbers.
        ASSERT_FALSE(framing);
        EXPECT_NE(framing.error().text().find("extends past data"), std::string::npos) << framing.error().text();
      }
    }
  }
}

TEST(DwgBitWriter, WordAndByteLayout) {
  DwgBitWriter w(DwgVersionClass::AC21, CadVersion::AC1021);
  w.write_modular_short(0x8001);  // two words: 0x0001 with the top bit, then 0x0001
  w.write_modular_char(300);      // 0xAC, 0x02
  EXPECT_EQ(std::move(w).finish(), (std::vector<std::uint8_t>{0x01, 0x80, 0x01, 0x00, 0xAC, 0x02}));

  DwgBitWriter u(DwgVersionClass::AC24, CadVersion::AC1032);
  u.write_bit(true);
  const std::uint8_t bytes[] = {0xFF, 0x01};
  u.write_bytes(bytes);  // not aligned: shifted by one bit, the last byte padded
  EXPECT_EQ(u.bit_position(), 17u);
  EXPECT_EQ(std::move(u).finish(), (std::vector<std::uint8_t>{0xFF, 0x80, 0x80}));
}

TEST(DxfRepairs, HeaderStyleNamesFollowTheirHandles) {
  CadDocument doc;
  TextStyleRecord text("Annotative");
  text.handle = 0x40;
  doc.text_styles.insert(text);
  DimStyleRecord dim("ISO-25");
  dim.handle = 0x41;
  doc.dim_styles.insert(dim);
  doc.header.TEXTSTYLE = "Old";
  doc.header.DIMSTYLE = "OldDim";

  doc.header.current_text_style_handle = 0x40;
  doc.header.current_dim_style_handle = 0x99;  // names no record: the name stays
  set_header_style_names(doc);
  EXPECT_EQ(doc.header.TEXTSTYLE, "Annotative");
  EXPECT_EQ(doc.header.DIMSTYLE, "OldDim");

  doc.header.TEXTSTYLE = "Kept";
  doc.header.current_text_style_handle = 0;  // no handle: the name stays
  doc.header.current_dim_style_handle = 0x41;
  set_header_style_names(doc);
  EXPECT_EQ(doc.header.TEXTSTYLE, "Kept");
  EXPECT_EQ(doc.header.DIMSTYLE, "ISO-25");
}

}  // namespace
}  // namespace dravelin
