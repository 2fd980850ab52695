#include "dravelin/src/io/dwg/ac18_compression.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

namespace dravelin {

namespace {

constexpr std::uint64_t kInitialReserve = 0x400000;

// A long length: each 0x00 adds 255, the first non-zero byte ends it. None when the input ends
// first.
std::optional<std::uint64_t> read_long_length(std::span<const std::uint8_t> in, std::size_t& pos, std::uint64_t base) {
  std::uint64_t len = base;
  while (pos < in.size()) {
    const std::uint8_t t = in[pos++];
    if (t != 0) return len + t;
    len += 255;
  }
  return std::nullopt;
}

// Copies literal bytes, bounded by the input left and the output still lacking.
void copy_literals(std::span<const std::uint8_t> in, std::size_t& pos, std::uint64_t count,
                   std::vector<std::uint8_t>& out, std::uint64_t expected) {
  const std::uint64_t n = std::min({count, static_cast<std::uint64_t>(in.size() - pos), expected - out.size()});
  out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(pos), in.begin() + static_cast<std::ptrdiff_t>(pos + n));
  pos += static_cast<std::size_t>(n);
}

void copy_match(std::vector<std::uint8_t>& out, std::uint64_t offset, std::uint64_t length, std::uint64_t expected) {
  const std::uint64_t n = std::min(length, expected - out.size());
  const std::size_t start = out.size();
  // At the very start there is nothing to copy from: the match stands for zero bytes.
  out.resize(start + static_cast<std::size_t>(n));
  if (start == 0) return;
  const std::size_t src = offset > start ? 0 : start - static_cast<std::size_t>(offset);
  std::uint8_t* d = out.data();
  if (start - src >= n) {
    std::memcpy(d + start, d + src, static_cast<std::size_t>(n));
  } else {
    for (std::size_t i = 0; i < n; ++i) d[start + i] = d[src + i];
  }
}

}  // namespace

std::vector<std::uint8_t> decompress_ac18(std::span<const std::uint8_t> in, std::uint64_t expected) {
  std::vector<std::uint8_t> out;
  if (expected == 0) return out;
  out.reserve(static_cast<std::size_t>(std::min(expected, kInitialReserve)));
  std::size_t pos = 0;
  while (pos < in.size() && out.size() < expected) {
    const std::uint8_t op = in[pos++];
    if (op == 0x11) break;
    if (op <= 0x0F) {
      std::uint64_t len = op + 3u;
      if (op == 0) {
        const auto l = read_long_length(in, pos, 18);
        if (!l) break;
        len = *l;
      }
      copy_literals(in, pos, len, out, expected);
      continue;
    }
    std::uint64_t len = 0;
    std::uint64_t offset = 0;
    unsigned literals = 0;
    if (op < 0x40) {
      if (op == 0x10 || op == 0x18 || op == 0x20) {
        const auto l = read_long_length(in, pos, op == 0x20 ? 33 : 9);
        if (!l) break;
        len = *l;
      } else {
        len = op < 0x20 ? (op & 7u) + 2u : (op & 0x1Fu) + 2u;
      }
      if (in.size() - pos < 2) break;
      const std::uint8_t b1 = in[pos];
      const std::uint8_t b2 = in[pos + 1];
      pos += 2;
      const std::uint64_t field = (static_cast<std::uint64_t>(b2) << 6) | (b1 >> 2);
      offset = op < 0x20 ? 0x4000u + ((op & 0x08u) << 11) + field : field + 1;
      literals = b1 & 3u;
    } else {
      len = (op >> 4) - 1u;
      if (pos >= in.size()) break;
      const std::uint8_t b1 = in[pos++];
      offset = ((static_cast<std::uint64_t>(b1) << 2) | ((op >> 2) & 3u)) + 1;
      literals = op & 3u;
    }
    copy_match(out, offset, len, expected);
    if (literals != 0) copy_literals(in, pos, literals, out, expected);
  }
  return out;
}

void write_ac18_length(std::vector<std::uint8_t>& out, std::uint8_t base, std::uint64_t length, std::uint64_t threshold) {
  if (length <= threshold) {
    out.push_back(static_cast<std::uint8_t>(base | (length - 2)));
    return;
  }
  out.push_back(base);
  std::uint64_t r = length - threshold;
  while (r >= 256) {
    out.push_back(0);
    r -= 255;
  }
  out.push_back(static_cast<std::uint8_t>(r));
}

void encode_ac18_match(std::vector<std::uint8_t>& out, std::uint32_t offset, std::uint64_t length,
                       std::uint32_t literal_count) {
  const std::uint8_t c = literal_count <= 3 ? static_cast<std::uint8_t>(literal_count) : 0;
  if (length < 15 && offset <= 1024) {
    const auto op = static_cast<std::uint8_t>(((length << 4) | (((offset - 1) & 3) << 2)) + 0x10);
    out.push_back(static_cast<std::uint8_t>(op | c));
    out.push_back(static_cast<std::uint8_t>((offset - 1) >> 2));
  } else if (offset <= 0x4000) {
    write_ac18_length(out, 0x20, length, 33);
    out.push_back(static_cast<std::uint8_t>(((offset - 1) << 2) | c));
    out.push_back(static_cast<std::uint8_t>((offset - 1) >> 6));
  } else {
    const std::uint32_t o = offset - 0x4000;
    write_ac18_length(out, static_cast<std::uint8_t>(0x10 | ((o >> 11) & 0x08)), length, 9);
    out.push_back(static_cast<std::uint8_t>((o << 2) | c));
    out.push_back(static_cast<std::uint8_t>(o >> 6));
  }
}

}  // namespace dravelin
