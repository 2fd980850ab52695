#pragma once
// The DWG releases the conversion bridge writes, the message that lists them, and the megabyte
// texts of the bridge's size messages.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "dravelin/src/document/version.hpp"

namespace dravelin {

// One of AC1015, AC1018, AC1021, AC1024, AC1027, AC1032 (white space around it and ASCII case
// do not matter); anything else gives `dwg_version_error_text` of the text as given.
std::expected<CadVersion, std::string> parse_dwg_version(std::string_view text);

// "DWG version `<text>` can't be written (this bridge writes 2000, 2004, ...)".
std::string dwg_version_error_text(std::string_view text);

// Bytes as mebibytes: one decimal below 100, none from 100 up, ties to even, then " MB".
std::string format_megabytes(std::uint64_t bytes);

}  // namespace dravelin
