#pragma once
// The byte-oriented LZ77 coding of release-2004 files (and of 2010 to 2018, which share their
// structure): page map, section map and every compressed data page. The decoder and the two
// instruction encoders the writer uses live together so that both sides agree on every bit.

#include <cstdint>
#include <span>
#include <vector>

namespace dravelin {

// Decodes one stream into at most `expected_size` bytes. Never fails: a stream that ends inside
// an instruction, lacks its end opcode or is damaged gives a shorter result; a back-reference
// before the start of the output copies from its first byte. Every read and write is bounded
// per instruction, whatever the stream says.
std::vector<std::uint8_t> decompress_ac18(std::span<const std::uint8_t> compressed, std::uint64_t expected_size);

// Appends an opcode with its length: one byte `base | (length - 2)` up to `threshold`, else
// `base`, zero bytes worth 255 each and a final non-zero byte.
void write_ac18_length(std::vector<std::uint8_t>& out, std::uint8_t base, std::uint64_t length,
                       std::uint64_t threshold);

// Appends one match instruction. Offset 1..0xBFFF, length at least 3 (at least 4 past 0x4000);
// a literal count of 0-3 is carried in the instruction, a larger one is left to a literal run.
void encode_ac18_match(std::vector<std::uint8_t>& out, std::uint32_t offset, std::uint64_t length,
                       std::uint32_t literal_count);

}  // namespace dravelin
