#pragma once
// The built-in hatch-pattern library: the patterns hatching works with when no pattern file is
// loaded, and the names a hatch-pattern setting may take. Values are in inches (imperial
// drawing units).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/kinds/hatch.hpp"

namespace ovik::doc {

// A library entry: a pattern with no lines is a solid fill.
struct HatchPattern {
  std::string name;
  std::string description;
  std::string category;
  std::vector<PatternLine> lines;
  friend bool operator==(const HatchPattern&, const HatchPattern&) = default;
};

// The 48 library patterns, a new list in library order.
std::vector<HatchPattern> builtin_hatch_patterns();

// The first pattern of the list whose name equals `name` ignoring ASCII case.
std::optional<HatchPattern> hatch_pattern_by_name(std::vector<HatchPattern> patterns, std::string_view name);

// The library pattern of that name (ASCII case ignored), unscaled.
std::optional<HatchPattern> builtin_hatch_pattern(std::string_view name);

struct Drawing;
// The library pattern of that name, in millimetres for a metric drawing (MEASUREMENT 1).
std::optional<HatchPattern> builtin_hatch_pattern_for_units(const Drawing& d, std::string_view name);

}  // namespace ovik::doc
