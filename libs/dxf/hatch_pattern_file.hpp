#pragma once
// Hatch-pattern definition files (".pat"): a header line "*NAME,description" followed by one
// line per line family ("angle, x, y, delta-x, delta-y [, dash ...]"). The files come from
// anywhere, so every count and number is bounded. Reading never fails: whatever cannot be used
// becomes a warning naming its line, a bad line family drops its whole pattern, and reading goes
// on to the end of the text. The line reader, the header parser, the warning list and the
// number rule are those of the line-type files.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovik::dxf {

// One family of parallel lines, its values in file order.
struct PatternLineFamily {
  double angle = 0.0;  // degrees, as written
  double origin_x = 0.0;
  double origin_y = 0.0;
  double delta_x = 0.0;  // the offset from one line of the family to the next
  double delta_y = 0.0;  // never within 1e-9 of 0
  std::vector<double> dashes;  // positive: a dash; negative: a gap; 0: a dot; empty: continuous
  friend bool operator==(const PatternLineFamily&, const PatternLineFamily&) = default;
};

struct HatchPatternDefinition {
  std::string name;  // ASCII letters upper-cased
  std::string description;
  std::vector<PatternLineFamily> families;  // at least one
  friend bool operator==(const HatchPatternDefinition&, const HatchPatternDefinition&) = default;
};

struct HatchPatternFile {
  std::vector<HatchPatternDefinition> patterns;  // file order
  std::vector<std::string> warnings;             // "line N: ..." in the order met
};

inline constexpr std::size_t kHatchPatternFileLimit = 4096;  // patterns of one file
inline constexpr std::size_t kPatternFamilyLimit = 1024;     // line families of one pattern
inline constexpr std::size_t kFamilyDashLimit = 256;         // dashes of one line family

// The whole file as UTF-8 text.
HatchPatternFile parse_hatch_pattern_file(std::string_view text);

// The pattern being read: its header, the families so far, the line of its header, and whether
// a bad line has rejected it.
struct PendingHatchPattern {
  std::string name;
  std::string description;
  std::vector<PatternLineFamily> families;
  std::size_t line = 0;
  bool rejected = false;
};

// Ends the current pattern, if any: stores it in the result unless it is rejected, has no line
// family, comes after the file's 4096th pattern or repeats a stored name (each with a warning at
// its header's line). There is no current pattern afterwards.
void finish_hatch_pattern(std::optional<PendingHatchPattern>& current, HatchPatternFile& file);

}  // namespace ovik::dxf
