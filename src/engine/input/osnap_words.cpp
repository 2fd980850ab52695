#include "engine/input/osnap_words.hpp"

#include <array>
#include <string>
#include <utility>

#include "base/strings.hpp"

namespace ovik::engine {
namespace {

struct OsnapOverrideWords {
  std::uint32_t modes;
  std::array<std::string_view, 2> words;  // an empty second word means one word
};

// In lookup order.
constexpr std::array<OsnapOverrideWords, 15> kOsnapOverrideWords{{
    {kSnapEndpoint, {"endpoint", ""}},
    {kSnapMidpoint, {"midpoint", ""}},
    {kSnapCenter, {"center", "centre"}},
    {kSnapGeometricCenter, {"gcenter", "gcentre"}},
    {kSnapNode, {"node", ""}},
    {kSnapQuadrant, {"quadrant", ""}},
    {kSnapIntersection, {"intersection", ""}},
    {kSnapApparentIntersection, {"apparent", "appint"}},
    {kSnapExtension, {"extension", ""}},
    {kSnapInsertion, {"insertion", ""}},
    {kSnapPerpendicular, {"perpendicular", ""}},
    {kSnapTangent, {"tangent", ""}},
    {kSnapNearest, {"nearest", ""}},
    {kSnapParallel, {"parallel", ""}},
    {0, {"none", ""}},
}};

// Bit order.
constexpr std::array<std::string_view, 14> kOsnapModeNames{
    "Endpoint", "Midpoint",      "Center",  "Node",     "Quadrant",         "Intersection",          "Insertion",
    "Perpendicular", "Tangent", "Nearest", "Geometric Center", "Apparent Intersection", "Extension", "Parallel"};

}  // namespace

std::optional<std::uint32_t> parse_osnap_override(std::string_view entry) {
  std::string_view s = base::trim(entry);
  while (!s.empty() && (s.front() == '_' || s.front() == '\'')) s.remove_prefix(1);
  const std::string word = base::to_ascii_lower(s);
  if (word.size() < 3) return std::nullopt;
  for (const auto& record : kOsnapOverrideWords) {
    for (const std::string_view candidate : record.words) {
      if (!candidate.empty() && candidate.starts_with(word)) return record.modes;
    }
  }
  return std::nullopt;
}

std::string_view snap_mode_name(std::uint32_t modes) noexcept {
  for (std::size_t bit = 0; bit < kOsnapModeNames.size(); ++bit) {
    if (modes == (1u << bit)) return kOsnapModeNames[bit];
  }
  return "None";
}

std::optional<PointFilter> parse_point_filter(std::string_view entry) {
  const std::string s = base::to_ascii_lower(base::trim(entry));
  if (s == ".x") return PointFilter{true, false, false};
  if (s == ".y") return PointFilter{false, true, false};
  if (s == ".z") return PointFilter{false, false, true};
  if (s == ".xy") return PointFilter{true, true, false};
  if (s == ".xz") return PointFilter{true, false, true};
  if (s == ".yz") return PointFilter{false, true, true};
  return std::nullopt;
}

}  // namespace ovik::engine
