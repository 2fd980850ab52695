// Feeds arbitrary bytes to the release-2004 page decoder: whatever the stream says, the output
// stays within the size asked for and nothing is read outside the input.

#include <cstddef>
#include <cstdint>
#include <span>

#include "dravelin/src/io/dwg/ac18_compression.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // The first two bytes pick the expected size (up to 256 KiB, so that long matches matter).
  const std::uint64_t expected = (std::uint64_t{data[0]} << 10) | (std::uint64_t{data[1]} << 2);
  const auto out = dravelin::decompress_ac18(std::span<const std::uint8_t>(data + 2, size - 2), expected);
  if (out.size() > expected) __builtin_trap();
  return 0;
}
