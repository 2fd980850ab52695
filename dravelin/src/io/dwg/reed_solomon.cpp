#include "dravelin/src/io/dwg/reed_solomon.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "dravelin/src/io/dwg/ac21_compression.hpp"

namespace dravelin {

namespace {

struct GaloisField {
  std::array<std::uint8_t, 510> exp{};
  std::array<std::uint8_t, 256> log{};

  explicit GaloisField(std::uint16_t polynomial) {
    unsigned e = 1;
    for (unsigned i = 0; i < 255; ++i) {
      exp[i] = static_cast<std::uint8_t>(e);
      log[e] = static_cast<std::uint8_t>(i);
      e <<= 1;
      if (e >= 256) e ^= polynomial;
      e &= 0xFF;
    }
    std::copy_n(exp.begin(), 255, exp.begin() + 255);
  }
  std::uint8_t mul(std::uint8_t a, std::uint8_t b) const {
    return a == 0 || b == 0 ? 0 : exp[log[a] + log[b]];
  }
};

std::vector<std::uint8_t> generator(const GaloisField& f, std::uint64_t k) {
  std::vector<std::uint8_t> g{1};
  for (std::uint64_t j = 0; k + j < 255; ++j) {
    const std::uint8_t root = f.exp[(k + j) % 255];
    g.push_back(0);
    for (std::size_t i = g.size() - 1; i >= 1; --i) g[i] ^= f.mul(root, g[i - 1]);
  }
  return g;
}

}  // namespace

void rs_deinterleave(std::span<const std::uint8_t> encoded, std::span<std::uint8_t> destination, std::uint64_t factor,
                     std::uint64_t k) {
  std::uint64_t d = 0;
  std::uint64_t remaining = destination.size();
  for (std::uint64_t i = 0; i < factor && remaining > 0; ++i) {
    if (i >= encoded.size()) break;  // later words lie further out still
    const std::uint64_t m = std::min(k, remaining);
    for (std::uint64_t j = 0; j < m; ++j) {
      // i + j × factor, checked: a word cut off by the end of the data gives what it holds.
      std::uint64_t pos = 0;
      if (__builtin_mul_overflow(j, factor, &pos) || __builtin_add_overflow(pos, i, &pos) || pos >= encoded.size())
        break;
      destination[d + j] = encoded[pos];
    }
    d += m;
    remaining -= m;
  }
}

std::vector<std::uint8_t> read_rs_page(std::span<const std::uint8_t> encoded, std::uint64_t n, std::uint64_t factor,
                                       std::uint64_t k, std::uint64_t compressed_size,
                                       std::uint64_t decompressed_size) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(n) + (compressed_size == decompressed_size ? 0 : 64));
  rs_deinterleave(encoded, std::span<std::uint8_t>(data.data(), static_cast<std::size_t>(n)), factor, k);
  if (compressed_size == decompressed_size) {
    data.resize(static_cast<std::size_t>(std::min(n, compressed_size)));
    return data;
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(decompressed_size) + 64);
  decompress_ac21(data, 0, static_cast<std::uint32_t>(compressed_size), out);
  out.resize(static_cast<std::size_t>(decompressed_size));
  return out;
}

std::vector<std::uint8_t> rs_generator_polynomial(std::uint64_t k, std::uint16_t polynomial) {
  return generator(GaloisField(polynomial), k);
}

std::expected<void, CodecError> rs_encode(std::span<const std::uint8_t> data, std::span<std::uint8_t> output,
                                          std::uint64_t factor, std::uint64_t k, std::uint16_t polynomial) {
  std::uint64_t words = 0;
  if (__builtin_mul_overflow(factor, std::uint64_t{255}, &words) || words != output.size())
    return std::unexpected(CodecError(codec_error::InvalidFormat{
        "buffer must be factor(" + std::to_string(factor) + ") \u00D7 255 = " + std::to_string(factor * 255) +
        " bytes, got " + std::to_string(output.size())}));
  std::uint64_t capacity = 0;
  if (k == 0 || k > 255 || __builtin_mul_overflow(factor, k, &capacity) || data.size() > capacity)
    return std::unexpected(CodecError(codec_error::InvalidFormat{
        "data length " + std::to_string(data.size()) + " exceeds factor(" + std::to_string(factor) +
        ") \u00D7 block_size(" + std::to_string(k) + ") = " + std::to_string(factor * k)}));
  const GaloisField f(polynomial);
  const auto g = generator(f, k);
  const std::size_t r = static_cast<std::size_t>(255 - k);
  std::fill(output.begin(), output.end(), std::uint8_t{0});
  std::vector<std::uint8_t> reg(r);
  std::array<std::uint8_t, 255> word{};
  for (std::uint64_t m = 0; m < factor; ++m) {
    word.fill(0);
    const std::uint64_t from = m * k;
    const std::uint64_t to = std::min<std::uint64_t>((m + 1) * k, data.size());
    if (from < to) std::copy(data.begin() + static_cast<std::ptrdiff_t>(from), data.begin() + static_cast<std::ptrdiff_t>(to), word.begin());
    std::fill(reg.begin(), reg.end(), std::uint8_t{0});
    for (std::size_t b = 0; b < k; ++b) {
      const std::uint8_t fb = word[b] ^ (r ? reg[0] : 0);
      if (r) {
        std::copy(reg.begin() + 1, reg.end(), reg.begin());
        reg[r - 1] = 0;
      }
      if (fb != 0)
        for (std::size_t i = 0; i < r; ++i) reg[i] ^= f.mul(fb, g[i + 1]);
    }
    std::copy(reg.begin(), reg.end(), word.begin() + static_cast<std::ptrdiff_t>(k));
    for (std::size_t j = 0; j < 255; ++j) output[m + j * factor] = word[j];
  }
  return {};
}

}  // namespace dravelin
