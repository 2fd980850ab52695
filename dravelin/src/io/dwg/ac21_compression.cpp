#include "dravelin/src/io/dwg/ac21_compression.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace dravelin {

namespace {

// For each remainder length 1-31, the source position of each output byte. The rows are
// written as runs ("9 1-8 0") and expanded once.
struct LiteralOrder {
  std::array<std::array<std::uint8_t, 31>, 32> rows{};

  LiteralOrder() {
    constexpr std::array<std::string_view, 32> text = {
        "",
        "0", "1 0", "2 1 0", "0-3", "4 0-3", "5 1-4 0", "6 5 1-4 0", "0-7", "8 0-7", "9 1-8 0",
        "10 9 1-8 0", "8-11 0-7", "12 8-11 0-7", "13 9-12 1-8 0", "14 13 9-12 1-8 0", "8-15 0-7",
        "9-16 8 0-7", "17 9-16 1-8 0", "18 17 16 8-15 0-7", "16-19 8-15 0-7", "20 16-19 8-15 0-7",
        "21 20 16-19 8-15 0-7", "22 21 20 16-19 8-15 0-7", "16-23 8-15 0-7", "17-24 16 8-15 0-7",
        "25 17-24 16 8-15 0-7", "26 25 17-24 16 8-15 0-7", "24-27 16-23 8-15 0-7",
        "28 24-27 16-23 8-15 0-7", "29 28 24-27 16-23 8-15 0-7", "30 26-29 18-25 10-17 2-9 1 0",
    };
    for (std::size_t n = 1; n < 32; ++n) {
      std::size_t out = 0;
      std::string_view s = text[n];
      while (!s.empty()) {
        const auto sp = s.find(' ');
        const std::string_view item = s.substr(0, sp);
        s = sp == std::string_view::npos ? std::string_view() : s.substr(sp + 1);
        const auto dash = item.find('-');
        auto num = [](std::string_view v) {
          unsigned x = 0;
          for (char c : v) x = x * 10 + static_cast<unsigned>(c - '0');
          return x;
        };
        const unsigned a = num(item.substr(0, dash));
        const unsigned b = dash == std::string_view::npos ? a : num(item.substr(dash + 1));
        for (unsigned v = a; v <= b; ++v) rows[n][out++] = static_cast<std::uint8_t>(v);
      }
    }
  }
};

const LiteralOrder& literal_order() {
  static const LiteralOrder order;
  return order;
}

struct Instruction {
  std::uint32_t length = 0;
  std::uint32_t offset = 0;
  std::uint32_t literals = 0;
};

// Decodes the instruction byte c with its operands at p; none when they lie past the source.
std::optional<Instruction> decode_instruction(std::span<const std::uint8_t> src, std::uint64_t& p, std::uint8_t c) {
  auto have = [&](std::uint64_t n) { return p <= src.size() && src.size() - p >= n; };
  Instruction in;
  if (c <= 0x1F) {
    if (!have(2)) return std::nullopt;
    const std::uint32_t b1 = src[p], b2 = src[p + 1];
    p += 2;
    if (c <= 0x0F) {
      in.length = (c & 0x0Fu) + 19 + ((b2 & 0x80) ? 16 : 0);
      in.offset = (b1 | ((b2 & 0x78) << 5)) + 1;
    } else {
      in.length = (c & 0x0Fu) + 3;
      in.offset = (b1 | ((b2 & 0xF8) << 5)) + 1;
    }
    in.literals = b2 & 7;
  } else if (c <= 0x27) {
    if (!have(3)) return std::nullopt;
    const std::uint32_t b1 = src[p], b2 = src[p + 1], b3 = src[p + 2];
    p += 3;
    in.length = (b3 & 0xF8) | (c & 7u);
    in.offset = b1 | (b2 << 8);
    in.literals = b3 & 7;
  } else if (c <= 0x2F) {
    if (!have(4)) return std::nullopt;
    const std::uint32_t b1 = src[p], b2 = src[p + 1], b3 = src[p + 2], b4 = src[p + 3];
    p += 4;
    in.length = ((c & 7u) | (b3 << 3) | ((b4 & 0xF8) << 8)) + 256;
    in.offset = (b1 | (b2 << 8)) + 1;
    in.literals = b4 & 7;
  } else {
    if (!have(1)) return std::nullopt;
    const std::uint32_t b1 = src[p];
    p += 1;
    in.length = c >> 4;
    in.offset = ((c & 0x0Fu) | ((b1 & 0xF8) << 1)) + 1;
    in.literals = b1 & 7;
  }
  return in;
}

// The length of a literal run from its opcode, consuming the extension bytes; none when they
// run past the source.
std::optional<std::uint64_t> literal_length(std::span<const std::uint8_t> src, std::uint64_t& p, std::uint8_t op) {
  if (op != 0x0F) return std::uint64_t{op} + 8;
  if (p >= src.size()) return std::nullopt;
  const std::uint8_t t = src[p++];
  std::uint64_t n = 23 + std::uint64_t{t};
  if (t != 0xFF) return n;
  for (;;) {
    if (p > src.size() || src.size() - p < 2) return std::nullopt;
    const std::uint32_t v = src[p] | (src[p + 1] << 8);
    p += 2;
    n += v;
    if (v != 0xFFFF) return n;
  }
}

void decode_into(std::span<const std::uint8_t> src, std::uint64_t start, std::uint64_t csize,
                 std::span<std::uint8_t> dst) {
  std::uint64_t p = start + 1;
  const std::uint64_t end = start + csize;
  if (p >= end || start >= src.size()) return;
  const std::uint8_t c0 = src[start];
  std::uint8_t opcode = c0;
  std::uint32_t pending = 0;
  if (c0 >= 0x20 && c0 <= 0x2F) {
    if (start + 3 >= src.size()) return;
    pending = src[start + 3] & 7u;
    p = start + 4;
  }
  std::uint64_t o = 0;
  for (;;) {
    if (p >= end) return;
    std::uint64_t n = pending;
    if (n == 0) {
      const auto len = literal_length(src, p, opcode);
      if (!len) return;
      n = *len;
    }
    pending = 0;
    if (p > src.size() || src.size() - p < n || o > dst.size() || dst.size() - o < n) return;
    copy_ac21_literal_run(src, p, dst, o, n);
    p += n;
    o += n;
    if (p >= end || p >= src.size()) return;
    std::uint8_t c = src[p++];
    for (;;) {
      const auto in = decode_instruction(src, p, c);
      if (!in) return;
      if (in->offset <= o) {
        const std::uint64_t from = o - in->offset;
        const std::uint64_t room = o < dst.size() ? dst.size() - o : 0;
        const std::uint64_t count = std::min<std::uint64_t>(in->length, room);
        std::uint8_t* d = dst.data();
        if (in->offset >= count) {
          if (count) std::memmove(d + o, d + from, count);
        } else {
          for (std::uint64_t i = 0; i < count; ++i) d[o + i] = d[from + i];
        }
      }
      o += in->length;
      if (in->literals != 0 || p >= end) {
        pending = in->literals;
        break;
      }
      if (p >= src.size()) return;
      c = src[p++];
      if (c >= 0xF0) {
        c &= 0x0F;
        continue;
      }
      if (c <= 0x0F) {
        opcode = c;
        break;
      }
    }
    if (pending == 0 && p >= end) return;
  }
}

}  // namespace

void copy_ac21_literals(std::span<const std::uint8_t> source, std::size_t sp, std::span<std::uint8_t> destination,
                        std::size_t dp, std::size_t n) {
  if (n == 0 || n > 31) return;
  const auto& row = literal_order().rows[n];
  for (std::size_t j = 0; j < n; ++j) destination[dp + j] = source[sp + row[j]];
}

void copy_ac21_literal_run(std::span<const std::uint8_t> source, std::size_t sp, std::span<std::uint8_t> destination,
                           std::size_t dp, std::size_t n) {
  const std::uint8_t* s = source.data() + sp;
  std::uint8_t* d = destination.data() + dp;
  while (n >= 32) {
    std::memcpy(d, s + 24, 8);
    std::memcpy(d + 8, s + 16, 8);
    std::memcpy(d + 16, s + 8, 8);
    std::memcpy(d + 24, s, 8);
    s += 32;
    d += 32;
    n -= 32;
  }
  if (n) copy_ac21_literals(std::span<const std::uint8_t>(s, n), 0, std::span<std::uint8_t>(d, n), 0, n);
}

void decompress_ac21(std::span<const std::uint8_t> source, std::uint32_t start, std::uint32_t compressed_size,
                     std::span<std::uint8_t> destination) {
  if (destination.size() < 32) {
    std::array<std::uint8_t, 32> scratch{};
    decode_into(source, start, compressed_size, scratch);
    std::copy_n(scratch.begin(), destination.size(), destination.begin());
    return;
  }
  decode_into(source, start, compressed_size, destination);
}

Ac21MatchBytes encode_ac21_match(std::uint32_t n, std::uint32_t d) {
  Ac21MatchBytes m;
  auto put = [&](std::uint32_t v) { m.bytes[m.count++] = static_cast<std::uint8_t>(v); };
  if (n < 15 && d <= 512) {
    put((n << 4) | ((d - 1) & 0x0F));
    put(((d - 1) >> 4) << 3);
  } else if (n >= 19 && n <= 50 && d <= 4096) {
    put((n + 13) & 0x0F);
    put((d - 1) & 0xFF);
    put(((((d - 1) >> 8) & 0x0F) << 3) | (n >= 35 ? 0x80 : 0));
  } else if (n <= 18 && d <= 8192) {
    put(0x10 | (n - 3));
    put((d - 1) & 0xFF);
    put((((d - 1) >> 8) & 0x1F) << 3);
  } else if (n <= 255) {
    put(0x20 | (n & 7));
    put(d & 0xFF);
    put((d >> 8) & 0xFF);
    put(n & 0xF8);
  } else {
    const std::uint32_t e = n - 256;
    put(0x28 | (n & 7));
    put((d - 1) & 0xFF);
    put(((d - 1) >> 8) & 0xFF);
    put((e >> 3) & 0xFF);
    put((e >> 8) & 0xF8);
  }
  return m;
}

void write_ac21_literal_length(std::vector<std::uint8_t>& out, std::uint64_t n) {
  if (n >= 8 && n <= 22) {
    out.push_back(static_cast<std::uint8_t>(n - 8));
    return;
  }
  out.push_back(0x0F);
  if (n - 23 < 255) {
    out.push_back(static_cast<std::uint8_t>(n - 23));
    return;
  }
  out.push_back(0xFF);
  std::uint64_t r = n - 278;
  while (r >= 0xFFFF) {
    out.push_back(0xFF);
    out.push_back(0xFF);
    r -= 0xFFFF;
  }
  out.push_back(static_cast<std::uint8_t>(r & 0xFF));
  out.push_back(static_cast<std::uint8_t>(r >> 8));
}

}  // namespace dravelin
