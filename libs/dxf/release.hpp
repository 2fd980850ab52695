#pragma once
// The drawing-file releases the DXF library knows, AC1015 (2000) to AC1032 (2018), by index.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ovik::dxf {

// The release index 0 to 5; releases compare by index (AC1021 or later is index 2 or more).
enum class DxfVersion : std::uint8_t { AC1015 = 0, AC1018 = 1, AC1021 = 2, AC1024 = 3, AC1027 = 4, AC1032 = 5 };

// "AC1015" ... "AC1032".
std::string_view dxf_version_ac_name(DxfVersion v) noexcept;
// "2000" ... "2018"; also the display form of a release.
std::string_view dxf_version_year_name(DxfVersion v) noexcept;

// From files ($ACADVER) and save paths: AC names, and any other AC number mapped to the newest
// known release not newer than it (older releases give AC1015).
std::optional<DxfVersion> parse_dxf_version(std::string_view text) noexcept;

// From users naming a release: the exact AC names, or a year name with an optional R in front.
std::optional<DxfVersion> parse_release_name(std::string_view text) noexcept;

}  // namespace ovik::dxf
