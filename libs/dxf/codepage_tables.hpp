#pragma once
// The built-in upper halves (bytes 0x80-0xFF) of the single-byte code pages.

#include <array>
#include <cstddef>

namespace ovik::dxf::tables {

inline constexpr std::size_t kSingleByteCount = 20;
inline constexpr std::size_t kDosCount = 13;
inline constexpr std::array<int, kDosCount> kDosNumbers = {437, 720, 737, 775, 850, 852, 855,
                                                           857, 860, 861, 863, 865, 869};

extern const char16_t kSingleByte[kSingleByteCount][128];
extern const char16_t kDos[kDosCount][128];
extern const char16_t kDos864[128];

inline constexpr std::size_t kMoreSingleByteCount = 5;
inline constexpr std::array<const char*, kMoreSingleByteCount> kMoreSingleByteNames = {
    "KOI8-R", "KOI8-U", "ISO-8859-10", "ISO-8859-13", "ISO-8859-14"};
extern const char16_t kMoreSingleByte[kMoreSingleByteCount][128];

}  // namespace ovik::dxf::tables
