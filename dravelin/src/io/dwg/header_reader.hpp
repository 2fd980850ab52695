#pragma once
// The AcDb:Header section: the drawing's header variables in the fixed order of the format,
// release by release.

#include <cstdint>
#include <expected>
#include <span>

#include "dravelin/src/document/header.hpp"
#include "dravelin/src/document/version.hpp"
#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/merged_reader.hpp"

namespace dravelin {

// A whole record or an error: a header cut short anywhere is never returned in part.
std::expected<HeaderVariables, CodecError> read_dwg_header_section(std::span<const std::uint8_t> section,
                                                                   CadVersion version,
                                                                   std::uint8_t maintenance_version,
                                                                   const TextEncoding& code_page);

// Every read that applies to the release, in order; errors stay in the reader.
void read_header_variables(HeaderStreamReader& reader, CadVersion version, HeaderVariables& h);

// The line weight of a 5-bit index, in hundredths of a millimetre; -1 by layer, -2 by block,
// -3 the default.
std::int16_t line_weight_from_index(std::uint8_t index) noexcept;

}  // namespace dravelin
