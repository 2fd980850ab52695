// Feeds arbitrary bytes to the release-2007 page decoder, with the start, compressed size and
// destination size taken from the input: nothing may be read or written outside the buffers.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dravelin/src/io/dwg/ac21_compression.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint32_t start = data[0] % 8;
  const std::uint32_t csize = (std::uint32_t{data[1]} << 8) | data[2];
  std::vector<std::uint8_t> dst((std::size_t{data[3]} << 8) | data[4]);
  dravelin::decompress_ac21(std::span<const std::uint8_t>(data + 5, size - 5), start, csize, dst);
  return 0;
}
