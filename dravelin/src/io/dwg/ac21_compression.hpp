#pragma once
// The LZ77 coding of release-2007 files: the file header's data block, the page map, the section
// map and the data pages. Literal runs are stored in a fixed byte order of their own, which the
// copy routines below undo. The decoder and the writer's instruction encoders live together.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace dravelin {

// Decodes the stream of `compressed_size` bytes at `start` into `destination`, which the caller
// sizes and zero-fills: bytes the stream skips keep their value. Reports nothing; an instruction
// or literal run reaching past either buffer stops decoding there. A destination shorter than
// 32 bytes is decoded through a zeroed 32-byte scratch buffer.
void decompress_ac21(std::span<const std::uint8_t> source, std::uint32_t start, std::uint32_t compressed_size,
                     std::span<std::uint8_t> destination);

// Places n (1-31) literal bytes in output order. Both ranges must lie inside their buffers.
void copy_ac21_literals(std::span<const std::uint8_t> source, std::size_t source_pos,
                        std::span<std::uint8_t> destination, std::size_t destination_pos, std::size_t n);
// Places a whole literal run: blocks of 32 bytes with their four 8-byte groups reversed, then
// the remainder as copy_ac21_literals does. Both ranges must lie inside their buffers.
void copy_ac21_literal_run(std::span<const std::uint8_t> source, std::size_t source_pos,
                           std::span<std::uint8_t> destination, std::size_t destination_pos, std::size_t n);

struct Ac21MatchBytes {
  std::array<std::uint8_t, 5> bytes{};
  std::uint8_t count = 0;  // 2 to 5
};

// One match instruction, length 3..65791, offset at least 1; the low three bits of the last
// byte are left 0 for the literal count that follows.
Ac21MatchBytes encode_ac21_match(std::uint32_t length, std::uint32_t offset);

// The literal-length opcode of a run of at least 8 bytes, with its extension bytes.
void write_ac21_literal_length(std::vector<std::uint8_t>& out, std::uint64_t length);

}  // namespace dravelin
