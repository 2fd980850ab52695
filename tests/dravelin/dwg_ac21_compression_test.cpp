#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/ac21_compression.hpp"
#include "dravelin/src/io/dwg/reed_solomon.hpp"
#include "dwg_page_coding.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace {

using dwg_test::cat;

Bytes decode_ac21(const Bytes& stream, std::size_t dst_size, std::uint32_t csize) {
  Bytes dst(dst_size);
  decompress_ac21(stream, 0, csize, dst);
  return dst;
}
Bytes decode_ac21(const Bytes& stream, std::size_t dst_size) {
  return decode_ac21(stream, dst_size, static_cast<std::uint32_t>(stream.size()));
}

const Bytes ten = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A};
// The ten bytes as a run of 10 places them.
const Bytes ten_out = {0x6A, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x61};

TEST(Ac21Decompression, Vectors) {
  struct Case {
    const char* name;
    Bytes stream;
    std::size_t dst_size;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"literal run then a short match", cat({{0x02}, ten, {0x41, 0x00}}), 16,
       cat({ten_out, {0x69, 0x61, 0x69, 0x61, 0, 0}})},
      {"first byte 0x21 with a literal count of 3", {0x21, 0xEE, 0xEE, 0x03, 'a', 'b', 'c'}, 4, {'c', 'b', 'a', 0}},
      {"after a bare match 0xF1 is a match of length 20", cat({{0x02}, ten, {0x41, 0x00, 0xF1, 0x00, 0x00}}), 34,
       cat({ten_out, {0x69, 0x61, 0x69, 0x61}, Bytes(20, 0x61)})},
      {"after a bare match 0x01 is a literal run of 9",
       cat({{0x02}, ten, {0x41, 0x00, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9}}), 23,
       cat({ten_out, {0x69, 0x61, 0x69, 0x61, 9, 1, 2, 3, 4, 5, 6, 7, 8}})},
      {"offset beyond the output copies nothing", cat({{0x02}, ten, {0x4F, 0xF8, 0x00}, {1, 2, 3, 4, 5, 6, 7, 8}}), 22,
       cat({ten_out, {0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}})},
      {"0x22 form: the offset as stored", cat({{0x02}, ten, {0x22, 0x03, 0x00, 0x00}}), 12,
       cat({ten_out, {0x68, 0x69}})},
      {"0x2A form: the offset plus one", cat({{0x02}, ten, {0x2A, 0x03, 0x00, 0x00, 0x00}}), 12,
       cat({ten_out, {0x67, 0x68}})},
      {"match literal count uses the literal order", cat({{0x02}, ten, {0x41, 0x02, 'x', 'y'}}), 16,
       cat({ten_out, {0x69, 0x61, 0x69, 0x61, 'y', 'x'}})},
      {"a 10-byte destination takes the first 10 bytes", cat({{0x02}, ten, {0x41, 0x00}}), 10, ten_out},
      {"match cut at the destination's end", cat({{0x02}, ten, {0x41, 0x00}}), 12, cat({ten_out, {0x69, 0x61}})},
      {"literal run past the source stops", cat({{0x05}, {1, 2, 3}}), 32, Bytes(32, 0)},
      {"operands past the source stop", cat({{0x02}, ten, {0x28, 0x01}}), 12, cat({ten_out, {0, 0}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_ac21(c.stream, c.dst_size), c.expected);
  }
  EXPECT_EQ(decode_ac21(cat({{0x02}, ten}), 16, 1), Bytes(16, 0)) << "a compressed size of 1 decodes nothing";
}

TEST(Ac21Decompression, LongLiteralRun) {
  Bytes src(283);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(1 + i % 250);
  const Bytes stream = cat({{0x0F, 0xFF, 0x05, 0x00}, src});  // 23 + 255 + 5 bytes
  const Bytes out = decode_ac21(stream, 300);
  for (int g = 0; g < 4; ++g)
    for (int b = 0; b < 8; ++b) EXPECT_EQ(out[g * 8 + b], src[(3 - g) * 8 + b]);
  EXPECT_EQ(out[256], src[256 + 26]) << "a remainder of 27 starts with its byte 26";
  EXPECT_EQ(out[282], src[256 + 7]);
  EXPECT_EQ(out[283], 0);
}

TEST(Ac21Decompression, EncoderPrimitives) {
  struct Case {
    std::uint32_t length, offset;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {4, 2, {0x41, 0x00}},
      {20, 100, {0x01, 0x63, 0x00}},
      {40, 4096, {0x05, 0xFF, 0xF8}},
      {16, 600, {0x1D, 0x57, 0x10}},
      {200, 9000, {0x20, 0x28, 0x23, 0xC8}},
      {300, 1, {0x2C, 0x00, 0x00, 0x05, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + "@" + std::to_string(c.offset));
    const auto m = encode_ac21_match(c.length, c.offset);
    EXPECT_EQ(Bytes(m.bytes.begin(), m.bytes.begin() + m.count), c.expected);
  }
  const std::vector<std::pair<std::uint64_t, Bytes>> lengths = {
      {8, {0x00}}, {22, {0x0E}}, {23, {0x0F, 0x00}}, {277, {0x0F, 0xFE}},
      {300, {0x0F, 0xFF, 0x16, 0x00}}, {278 + 0xFFFF, {0x0F, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
  };
  for (const auto& [n, expected] : lengths) {
    SCOPED_TRACE(n);
    Bytes out;
    write_ac21_literal_length(out, n);
    EXPECT_EQ(out, expected);
  }
}

std::vector<std::pair<std::string, Bytes>> ac21_sample_inputs() {
  std::mt19937 rng(2007);
  auto random_bytes = [&](std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
  };
  Bytes text;
  for (int i = 0; i < 2500; ++i) {
    const std::string line = "AcDbEntity " + std::to_string(i % 89) + " " + std::to_string(i % 13) + "\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  const Bytes block = random_bytes(9000);
  std::vector<std::pair<std::string, Bytes>> inputs = {
      {"one byte", {7}},
      {"thirty-one bytes", random_bytes(31)},
      {"zeros", Bytes(70000, 0)},
      {"text", text},
      {"random", random_bytes(5000)},
      {"far repeats", cat({block, random_bytes(100), block, random_bytes(20000), block})},
  };
  // Every literal count and run length around the placement rows.
  Bytes mixed;
  for (std::size_t n = 1; n < 70; ++n) {
    const Bytes r = random_bytes(n);
    mixed.insert(mixed.end(), r.begin(), r.end());
    mixed.insert(mixed.end(), text.begin() + static_cast<std::ptrdiff_t>(n), text.begin() + static_cast<std::ptrdiff_t>(n + 3 + n % 40));
  }
  inputs.emplace_back("mixed runs", mixed);
  return inputs;
}

TEST(Ac21Decompression, EncodedStreamsDecodeToTheirInput) {
  for (const auto& [name, input] : ac21_sample_inputs()) {
    SCOPED_TRACE(name);
    const Bytes stream = dwg_test::compress_ac21_for_test(input);
    EXPECT_EQ(decode_ac21(stream, input.size()), input);
  }
}

// A damaged stream is decoded inside its buffers: the destination sits between guard bytes that
// must keep their value, and the stream is decoded twice, each time followed by different bytes,
// which must not change what is decoded. The sanitizer build also catches any access outside.
TEST(Ac21Decompression, DamagedStreamsStayInsideTheirBuffers) {
  std::mt19937 rng(21);
  constexpr std::size_t kGuard = 64;
  constexpr std::uint8_t kGuardByte = 0xA5;
  int changed = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes stream(1 + rng() % 80);
    for (auto& b : stream) b = static_cast<std::uint8_t>(rng());
    const std::size_t dst_size = rng() % 100;
    const auto start = static_cast<std::uint32_t>(rng() % 4);
    const auto size = static_cast<std::uint32_t>(rng() % 200);
    Bytes first;
    for (const std::uint8_t follow : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
      Bytes source = stream;
      source.resize(stream.size() + kGuard, follow);
      Bytes buffer(dst_size + 2 * kGuard, kGuardByte);
      std::fill_n(buffer.begin() + kGuard, dst_size, std::uint8_t{0});
      decompress_ac21(std::span<const std::uint8_t>(source).first(stream.size()), start, size,
                      std::span<std::uint8_t>(buffer).subspan(kGuard, dst_size));
      for (std::size_t i = 0; i < kGuard; ++i) {
        ASSERT_EQ(buffer[i], kGuardByte) << "round " << round << ": written before the destination";
        ASSERT_EQ(buffer[kGuard + dst_size + i], kGuardByte) << "round " << round << ": written past the destination";
      }
      Bytes decoded(buffer.begin() + kGuard, buffer.begin() + static_cast<std::ptrdiff_t>(kGuard + dst_size));
      if (follow == 0x00) {
        first = std::move(decoded);
      } else {
        ASSERT_EQ(decoded, first) << "round " << round << ": the bytes after the stream were read";
      }
    }
    changed += std::any_of(first.begin(), first.end(), [](std::uint8_t b) { return b != 0; });
  }
  // Most damaged streams still decode something: the comparisons above are not of empty output.
  EXPECT_GT(changed, 100);
}

TEST(ReedSolomon, GeneratorsAndParity) {
  EXPECT_EQ(rs_generator_polynomial(251, kRsDataPolynomial), (Bytes{0x01, 0xBC, 0x58, 0x61, 0xE9}));
  EXPECT_EQ(rs_generator_polynomial(239, kRsSystemPolynomial),
            (Bytes{0x01, 0x90, 0x8A, 0xB8, 0xBB, 0xFE, 0xB1, 0x41, 0x6C, 0xAB, 0x53, 0x28, 0x3B, 0xE5, 0x23, 0xE3, 0x13}));
  struct Case {
    std::uint64_t k;
    std::uint16_t poly;
    Bytes parity;
  };
  const std::vector<Case> cases = {
      {239, kRsSystemPolynomial,
       {0x6A, 0xE3, 0x63, 0x1F, 0xA1, 0x24, 0x9E, 0x44, 0x13, 0x1E, 0x2F, 0xFC, 0xFD, 0xCE, 0xA9, 0xDB}},
      {251, kRsDataPolynomial, {0x74, 0xE7, 0xD8, 0x1E}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    Bytes word(255, 0xEE);
    ASSERT_TRUE(rs_encode(Bytes{0x01}, word, 1, c.k, c.poly).has_value());
    Bytes expected = cat({{0x01}, Bytes(c.k - 1, 0), c.parity});
    EXPECT_EQ(word, expected);
  }
}

TEST(ReedSolomon, EncoderContract) {
  Bytes out(764);
  auto r = rs_encode(Bytes(10), out, 3, 239, kRsSystemPolynomial);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(std::get<codec_error::InvalidFormat>(r.error().kind()).text,
            "buffer must be factor(3) \u00D7 255 = 765 bytes, got 764");
  Bytes out2(510);
  r = rs_encode(Bytes(503), out2, 2, 251, kRsDataPolynomial);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(std::get<codec_error::InvalidFormat>(r.error().kind()).text,
            "data length 503 exceeds factor(2) \u00D7 block_size(251) = 502");
}

TEST(ReedSolomon, Deinterleaving) {
  Bytes encoded(3 * 255);
  for (std::size_t i = 0; i < encoded.size(); ++i) encoded[i] = static_cast<std::uint8_t>(i * 13 + 5);
  Bytes data(3 * 239);
  rs_deinterleave(encoded, data, 3, 239);
  EXPECT_EQ(data[1], encoded[3]);
  EXPECT_EQ(data[239], encoded[1]);
  EXPECT_EQ(data[2 * 239 + 238], encoded[2 + 238 * 3]);

  // Stored as it is: the first 100 gathered bytes.
  const Bytes page = read_rs_page(encoded, 104, 1, 251, 100, 100);
  ASSERT_EQ(page.size(), 100u);
  Bytes gathered(104);
  rs_deinterleave(encoded, gathered, 1, 251);
  EXPECT_TRUE(std::equal(page.begin(), page.end(), gathered.begin()));

  // More data asked for than the words hold: zeros after.
  const Bytes more = read_rs_page(Bytes(encoded.begin(), encoded.begin() + 255), 300, 1, 251, 300, 300);
  ASSERT_EQ(more.size(), 300u);
  EXPECT_EQ(Bytes(more.begin() + 251, more.end()), Bytes(49, 0));

  // Encoded data shorter than the factor says: what is there, nothing read beyond.
  Bytes cut(encoded.begin(), encoded.begin() + 400);
  Bytes part(3 * 239);
  rs_deinterleave(cut, part, 3, 239);
  EXPECT_EQ(part[1], encoded[3]);
  EXPECT_EQ(part[200], 0);  // 200 × 3 is past the cut
}

TEST(ReedSolomon, EncodedPagesRoundTripAndParityIsIgnored) {
  for (const auto& [name, input] : ac21_sample_inputs()) {
    SCOPED_TRACE(name);
    const Bytes stream = dwg_test::compress_ac21_for_test(input);
    const std::uint64_t n = (stream.size() + 7) / 8 * 8;
    const std::uint64_t factor = (n + kRsDataBlock - 1) / kRsDataBlock;
    Bytes encoded(factor * 255);
    ASSERT_TRUE(rs_encode(stream, encoded, factor, kRsDataBlock, kRsDataPolynomial).has_value());
    EXPECT_EQ(read_rs_page(encoded, n, factor, kRsDataBlock, stream.size(), input.size()), input);

    Bytes parity_hit = encoded;
    parity_hit[0 + 252 * factor] ^= 0x5A;  // a parity byte of word 0
    EXPECT_EQ(read_rs_page(parity_hit, n, factor, kRsDataBlock, stream.size(), input.size()), input);
    Bytes data_hit = encoded;
    data_hit[4 * factor] ^= 0x5A;  // data byte 4 of word 0: a literal of the first run
    EXPECT_NE(read_rs_page(data_hit, n, factor, kRsDataBlock, stream.size(), input.size()), input);
  }
}

}  // namespace
