#pragma once
// Drawing-format releases as the codec names them ($ACADVER, DWG file headers).

#include <cstdint>
#include <string_view>

namespace dravelin {

// One byte; the numbers are stored in files of the codec's own (raw records keep them).
enum class CadVersion : std::uint8_t {
  UNKNOWN = 0,
  AC1009 = 1,
  AC1012 = 2,
  AC1014 = 3,
  AC1015 = 4,
  AC1018 = 5,
  AC1021 = 6,
  AC1024 = 7,
  AC1027 = 8,
  AC1032 = 9,
};

// The byte that raw records and undecoded entities store when they know no version.
inline constexpr std::uint8_t kNoVersionByte = 255;

constexpr std::uint8_t version_byte(CadVersion v) noexcept { return static_cast<std::uint8_t>(v); }

// "AC1032" and so on; "Unknown" for UNKNOWN.
std::string_view version_name(CadVersion v) noexcept;

// The class that the readers and writers branch on: 0 AC1009; 1 AC1012 and AC1014; 2 AC1015;
// 3 AC1018; 4 AC1021; 5 AC1024 and later; 255 for UNKNOWN.
std::uint8_t version_class(CadVersion v) noexcept;

}  // namespace dravelin
