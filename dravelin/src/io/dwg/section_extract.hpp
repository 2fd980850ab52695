#pragma once
// The bytes of one named section as one buffer. Release-2000 files name a plain byte range per
// section; in failsafe mode a range cut short by the end of the file keeps what exists, with a
// note and a diagnostic. The paged layouts of 2004 and later are not read by this build.

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/dwg/dwg_reader.hpp"
#include "dravelin/src/io/dwg/file_header.hpp"

namespace dravelin {

std::expected<std::vector<std::uint8_t>, CodecError> extract_section(DwgReader& reader, const DwgFileHeader& header,
                                                                     std::string_view name);

}  // namespace dravelin
