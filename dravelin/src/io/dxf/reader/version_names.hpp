#pragma once
// Release names as $ACADVER, DWG file headers and conversion requests spell them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "dravelin/src/document/version.hpp"

namespace dravelin {

// Exactly "AC1009" ... "AC1032", or the same with "AD" in place of "AC"; case-sensitive, no
// trimming.
std::optional<CadVersion> parse_acad_version(std::string_view name) noexcept;

// As parse_acad_version, UNKNOWN for a name it does not know.
CadVersion parse_acad_version_or_unknown(std::string_view name) noexcept;

// The version class of the named release (see version_class), 255 for a name it does not know.
std::uint8_t acad_version_class(std::string_view name) noexcept;

}  // namespace dravelin
