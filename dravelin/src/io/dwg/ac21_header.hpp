#pragma once
// The release-2007 layout: a Reed-Solomon coded header block at 0x80 whose 272 bytes of header
// data say where the page map and the section map lie; both are coded, compressed system pages
// in the page area that starts at 0x480.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/dwg/dwg_reader.hpp"
#include "dravelin/src/io/dwg/file_header.hpp"

namespace dravelin {

inline constexpr std::int64_t kAc21PageAreaStart = 0x480;

using Ac21HeaderData = std::array<std::uint8_t, 0x110>;

// The unsigned 64-bit field at `offset` (0x00 … 0x108) of the header data.
std::uint64_t ac21_header_field(const Ac21HeaderData& data, std::size_t offset) noexcept;

// The coded header block from the reader's position (0x80), then both maps.
std::expected<void, CodecError> read_file_header_ac21(DwgReader& reader, DwgFileHeader& header);
std::expected<void, CodecError> read_page_map_ac21(DwgReader& reader, DwgFileHeader& header,
                                                   const Ac21HeaderData& data);
std::expected<void, CodecError> read_section_map_ac21(DwgReader& reader, DwgFileHeader& header,
                                                      const Ac21HeaderData& data);

// One coded system page at `offset` from the page area: `compressed` bytes widened to a whole
// number of 8-byte units times the correction factor, in (255, 239) code words.
std::expected<std::vector<std::uint8_t>, CodecError> read_section_pages_ac21(DwgReader& reader, std::uint64_t offset,
                                                                             std::uint64_t compressed,
                                                                             std::uint64_t decompressed,
                                                                             std::uint64_t factor);

// The aligned size of a coded page: (compressed + 7) down to a multiple of 8, times the factor;
// outside 8 .. 100000007 (or on overflow) the "Invalid page buffer size" error.
std::expected<std::uint64_t, CodecError> ac21_aligned_page_size(std::uint64_t compressed, std::uint64_t factor);

}  // namespace dravelin
