#pragma once
// The words typed at a point prompt that steer the next point: object snap override words and
// point filters.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ovik::engine {

// Object snap mode bits (OSMODE).
inline constexpr std::uint32_t kSnapEndpoint = 1;
inline constexpr std::uint32_t kSnapMidpoint = 2;
inline constexpr std::uint32_t kSnapCenter = 4;
inline constexpr std::uint32_t kSnapNode = 8;
inline constexpr std::uint32_t kSnapQuadrant = 16;
inline constexpr std::uint32_t kSnapIntersection = 32;
inline constexpr std::uint32_t kSnapInsertion = 64;
inline constexpr std::uint32_t kSnapPerpendicular = 128;
inline constexpr std::uint32_t kSnapTangent = 256;
inline constexpr std::uint32_t kSnapNearest = 512;
inline constexpr std::uint32_t kSnapGeometricCenter = 1024;
inline constexpr std::uint32_t kSnapApparentIntersection = 2048;
inline constexpr std::uint32_t kSnapExtension = 4096;
inline constexpr std::uint32_t kSnapParallel = 8192;
// Object snap is suspended: no hit at all.
inline constexpr std::uint32_t kSnapSuspended = 16384;
// Hatches take part in object snap (OSNAPHATCH).
inline constexpr std::uint32_t kSnapHatch = 65536;

// The snap modes an override word stands for ("end", "_int", "'tan", "non" for none, which is
// 0); none when the entry is no such word. The entry is trimmed, leading "_" and "'" dropped,
// ASCII-lower-cased, and must be at least three bytes and a prefix of a word.
std::optional<std::uint32_t> parse_osnap_override(std::string_view entry);

// The display name of a single snap mode ("Endpoint", "Geometric Center"); "None" for any
// other value.
std::string_view snap_mode_name(std::uint32_t modes) noexcept;

// Which coordinates a point filter takes from its filter point.
struct PointFilter {
  bool x = false, y = false, z = false;
  friend bool operator==(const PointFilter&, const PointFilter&) = default;
};
// ".x", ".y", ".z", ".xy", ".xz", ".yz" (ASCII case ignored); none otherwise.
std::optional<PointFilter> parse_point_filter(std::string_view entry);

}  // namespace ovik::engine
