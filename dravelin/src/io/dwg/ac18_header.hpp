#pragma once
// The release-2004 layout (also that of 2010 to 2018): a scrambled inner header after the fixed
// one says where the page map and the section map lie; both are system pages, usually
// compressed.

#include <array>
#include <cstdint>
#include <expected>

#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/dwg/dwg_reader.hpp"
#include "dravelin/src/io/dwg/file_header.hpp"

namespace dravelin {

// The format's 256-byte scrambling sequence.
const std::array<std::uint8_t, 256>& ac18_header_sequence();

// The inner header at 0x80, then the page map and the section map.
std::expected<void, CodecError> read_file_header_ac18(DwgReader& reader, DwgFileHeader& header);
std::expected<void, CodecError> read_page_map_ac18(DwgReader& reader, DwgFileHeader& header, std::uint64_t position);
std::expected<void, CodecError> read_section_map_ac18(DwgReader& reader, DwgFileHeader& header, std::int32_t page);

}  // namespace dravelin
