#include "dravelin/src/io/dwg/handle_map.hpp"

namespace dravelin {

namespace {

// Modular chars: 7 bits per byte, lowest first, the high bit asking for another byte. Sums and
// shifts wrap (shift modulo 64): over-long values from a damaged file are taken as they come.
std::uint64_t modular_unsigned(std::span<const std::uint8_t> in, std::size_t& pos) {
  std::uint64_t v = 0;
  unsigned shift = 0;
  while (pos < in.size()) {
    const std::uint8_t b = in[pos++];
    v |= std::uint64_t{b & 0x7Fu} << (shift % 64);
    shift += 7;
    if ((b & 0x80) == 0) break;
  }
  return v;
}

std::int64_t modular_signed(std::span<const std::uint8_t> in, std::size_t& pos) {
  std::uint64_t v = 0;
  unsigned shift = 0;
  std::uint8_t last = 0;
  while (pos < in.size()) {
    const std::uint8_t b = in[pos++];
    last = b;
    if (b & 0x80) {
      v |= std::uint64_t{b & 0x7Fu} << (shift % 64);
      shift += 7;
      continue;
    }
    v |= std::uint64_t{b & 0x3Fu} << (shift % 64);
    break;
  }
  if (last & 0x40) v = 0 - v;
  return static_cast<std::int64_t>(v);
}

}  // namespace

DwgHandleMap read_handle_map(std::span<const std::uint8_t> in) {
  DwgHandleMap map;
  std::size_t cursor = 0;
  while (in.size() >= 2 && cursor <= in.size() - 2) {
    const std::size_t size = (std::size_t{in[cursor]} << 8) | in[cursor + 1];
    if (size < 3 || size > 2048) break;
    const std::size_t end = std::min(cursor + size, in.size());
    std::uint64_t handle = 0;
    std::uint64_t offset = 0;
    std::size_t pos = cursor + 2;
    while (pos < end) {
      handle += modular_unsigned(in, pos);
      offset += static_cast<std::uint64_t>(modular_signed(in, pos));
      map.insert_or_assign(handle, static_cast<std::int64_t>(offset));
    }
    cursor = in.size() - pos >= 2 ? pos + 2 : pos;
    if (cursor >= in.size()) break;
  }
  return map;
}

}  // namespace dravelin
