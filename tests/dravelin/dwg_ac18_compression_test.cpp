#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/ac18_compression.hpp"
#include "dwg_page_coding.hpp"

using namespace dravelin;
using Bytes = std::vector<std::uint8_t>;

namespace {

using dwg_test::cat;

const Bytes abcd = {'a', 'b', 'c', 'd'};

TEST(Ac18Decompression, Vectors) {
  const Bytes run278(278, 0x5A);
  Bytes big(0x8000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  Bytes big_stream = {0x00};
  for (std::uint64_t r = 0x8000 - 18; r >= 256; r -= 255) big_stream.push_back(0);
  big_stream.push_back(static_cast<std::uint8_t>((0x8000 - 18) % 255 == 0 ? 255 : (0x8000 - 18) % 255));
  big_stream.insert(big_stream.end(), big.begin(), big.end());
  big_stream.insert(big_stream.end(), {0x1F, 0x00, 0x00, 0x11});
  Bytes big_expected = big;
  big_expected.insert(big_expected.end(), big.begin(), big.begin() + 9);

  struct Case {
    const char* name;
    Bytes stream;
    std::uint64_t expected_size;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"expected size 0 reads nothing", {0x01, 1, 2, 3, 4, 0x11}, 0, {}},
      {"end opcode alone", {0x11}, 100, {}},
      {"short literal run", cat({{0x01}, abcd, {0x11}}), 100, abcd},
      {"long literal run 18 + 255 + 5", cat({{0x00, 0x00, 0x05}, run278, {0x11}}), 1000, run278},
      {"short match repeating the last byte", cat({{0x01}, abcd, {0xF0, 0x00}}), 18,
       cat({abcd, Bytes(14, 'd')})},
      {"far match 0x8000 back", big_stream, 0x8000 + 9, big_expected},
      {"offset beyond the output copies from its start", cat({{0x01}, abcd, {0x40 | (1 << 2), 0x02, 0x11}}), 100,
       cat({abcd, {'a', 'b', 'c'}})},
      {"match with two trailing literals", cat({{0x01}, abcd, {0x42, 0x00, 'x', 'y', 0x11}}), 100,
       cat({abcd, {'d', 'd', 'd', 'x', 'y'}})},
      {"match on an empty output stands for zeros", {0x40, 0x00, 0x11}, 100, {0, 0, 0}},
      {"offset bytes missing end decoding", cat({{0x01}, abcd, {0x21}}), 100, abcd},
      {"long length running to the end", cat({{0x01}, abcd, {0x20, 0x00, 0x00}}), 100, abcd},
      {"literal run cut by the input's end", {0x0F, 1, 2, 3}, 100, {1, 2, 3}},
      {"output cut at the expected size", cat({{0x01}, abcd, {0xF0, 0x00, 0x11}}), 6, {'a', 'b', 'c', 'd', 'd', 'd'}},
      {"no end opcode", cat({{0x01}, abcd}), 100, abcd},
      {"bytes after the end opcode are ignored", cat({{0x01}, abcd, {0x11, 0x01}, abcd}), 100, abcd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decompress_ac18(c.stream, c.expected_size), c.expected);
  }
}

TEST(Ac18Decompression, EncoderPrimitives) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> emit;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"short match with two literals", [](Bytes& o) { encode_ac18_match(o, 1, 3, 2); }, {0x42, 0x00}},
      {"far match just past 0x4000", [](Bytes& o) { encode_ac18_match(o, 0x4001, 4, 0); }, {0x12, 0x04, 0x00}},
      {"far match with bit 14", [](Bytes& o) { encode_ac18_match(o, 0xBFFF, 9, 1); }, {0x1F, 0xFD, 0xFF}},
      {"near match with a long length", [](Bytes& o) { encode_ac18_match(o, 0x4000, 34, 7); }, {0x20, 0x01, 0xFC, 0xFF}},
      {"long length", [](Bytes& o) { write_ac18_length(o, 0x20, 300, 33); }, {0x20, 0x00, 0x0C}},
      {"long length ending on 255", [](Bytes& o) { write_ac18_length(o, 0x20, 33 + 255, 33); }, {0x20, 0xFF}},
      {"long length of exactly 256 more", [](Bytes& o) { write_ac18_length(o, 0x20, 33 + 256, 33); }, {0x20, 0x00, 0x01}},
      {"literal run of 18", [](Bytes& o) { write_ac18_length(o, 0, 17, 17); }, {0x0F}},
      {"literal run of 19", [](Bytes& o) { write_ac18_length(o, 0, 18, 17); }, {0x00, 0x01}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    c.emit(out);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(Ac18Decompression, EncodedStreamsDecodeToTheirInput) {
  std::mt19937 rng(46);
  auto random_bytes = [&](std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
  };
  Bytes text;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "LINE " + std::to_string(i % 97) + " layer-" + std::to_string(i % 7) + "\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  const Bytes block = random_bytes(20000);  // repeats 20000 and 40000 back: far matches
  const std::vector<std::pair<const char*, Bytes>> inputs = {
      {"four bytes", {1, 2, 3, 4}},
      {"runs of one byte", Bytes(5000, 0)},
      {"text", text},
      {"random", random_bytes(3000)},
      {"repeated random block", cat({block, random_bytes(333), block, block})},
      {"mixed", cat({random_bytes(7), Bytes(700, 9), random_bytes(2), text, random_bytes(65)})},
  };
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    const Bytes stream = dwg_test::compress_ac18_for_test(input);
    EXPECT_EQ(decompress_ac18(stream, input.size()), input);
  }
}

TEST(Ac18Decompression, DamagedStreamsStayInsideTheirBounds) {
  // Whatever the bytes, the output never exceeds the expected size and nothing is read outside
  // the input (the sanitizer build checks the latter).
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    Bytes stream(rng() % 64);
    for (auto& b : stream) b = static_cast<std::uint8_t>(rng());
    const std::uint64_t expected = rng() % 300;
    EXPECT_LE(decompress_ac18(stream, expected).size(), expected);
  }
  // A huge announced size is not allocated up front.
  EXPECT_EQ(decompress_ac18(Bytes{0x11}, std::uint64_t{1} << 40).capacity(), std::size_t{0x400000});
}

}  // namespace
