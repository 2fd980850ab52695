// Feeds arbitrary bytes to the release-2007 page reader (de-interleaving, then decompression or
// the stored form) with file-like parameters, including ones that do not fit the data.

#include <cstddef>
#include <cstdint>
#include <span>

#include "dravelin/src/io/dwg/reed_solomon.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const bool system = data[0] & 1;
  const std::uint64_t k = system ? dravelin::kRsSystemBlock : dravelin::kRsDataBlock;
  const std::uint64_t csize = (std::uint64_t{data[1]} << 8) | data[2];
  const std::uint64_t dsize = (data[0] & 2) ? csize : ((std::uint64_t{data[3]} << 8) | data[4]);
  const std::uint64_t n = (csize + 7) / 8 * 8;
  // The factor the callers derive, or a wrong one now and then.
  const std::uint64_t factor = (data[0] & 4) ? 1 + data[5] % 16 : (n + k - 1) / k;
  const auto page = dravelin::read_rs_page(std::span<const std::uint8_t>(data + 6, size - 6), n, factor, k, csize, dsize);
  if (page.size() > dsize && page.size() > n) __builtin_trap();
  return 0;
}
