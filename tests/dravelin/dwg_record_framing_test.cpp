#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/record_framing.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace {

std::string framing_text(const std::expected<DwgRecordFraming, CodecError>& r) {
  if (r) return "start=" + std::to_string(r->record_start) + " size=" + std::to_string(r->size) +
                " bits=" + std::to_string(r->handle_stream_bits);
  return std::get<codec_error::Parse>(r.error().kind()).text;
}

TEST(DwgRecordFraming, Cases) {
  const auto padded = [](Bytes b, std::size_t n) {
    b.resize(b.size() + n, 0);
    return b;
  };
  struct Case {
    const char* name;
    Bytes data;
    std::uint64_t offset;
    DwgVersionClass version;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"one word", padded({0x05, 0x00}, 5), 0, DwgVersionClass::AC15, "start=2 size=5 bits=0"},
      {"two words", padded({0x01, 0x80, 0x01, 0x00}, 0x8001), 0, DwgVersionClass::AC18, "start=4 size=32769 bits=0"},
      {"handle stream size from 2010", padded({0x03, 0x00, 0x81, 0x01}, 3), 0, DwgVersionClass::AC24,
       "start=4 size=3 bits=129"},
      {"at an offset", padded({0xFF, 0x02, 0x00}, 2), 1, DwgVersionClass::AC15, "start=3 size=2 bits=0"},
      {"offset outside the data", {0x01, 0x00}, 2, DwgVersionClass::AC15, "Object offset 2 out of range (data len 2)"},
      {"size cut", {0x05}, 0, DwgVersionClass::AC15, "Truncated DWG record framing"},
      {"continuation without a word", {0x05, 0x80}, 0, DwgVersionClass::AC15, "Truncated DWG record framing"},
      {"handle size cut", {0x01, 0x00, 0x80}, 0, DwgVersionClass::AC24, "Truncated DWG record framing"},
      {"size past 64 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x00}, 0, DwgVersionClass::AC15,
       "DWG record framing integer overflow"},
      {"handle size past 64 bits", {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, 0,
       DwgVersionClass::AC24, "DWG record framing integer overflow"},
      {"fifth word announcing a sixth", {0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0x01, 0x80, 0, 0}, 0,
       DwgVersionClass::AC15, "DWG record framing integer overflow"},
      {"fifth word announcing a sixth that is not there", {0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0x01, 0x80, 0}, 0,
       DwgVersionClass::AC15, "Truncated DWG record framing"},
      {"five words give 2^60", {0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80, 0x01, 0x00}, 0, DwgVersionClass::AC15,
       "Object record extends past data: offset=0, size=1152921504606846976, data_len=10"},
      {"record past the data", {0x09, 0x00, 1, 2, 3}, 0, DwgVersionClass::AC15,
       "Object record extends past data: offset=0, size=9, data_len=5"},
      {"largest size fits 64 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}, 0,
       DwgVersionClass::AC15, "Object record extends past data: offset=0, size=18446744073709551615, data_len=10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(framing_text(read_record_framing(c.data, c.offset, c.version)), c.expected);
  }
}

}  // namespace
