#pragma once
// Line-type definition files (".lin"): a header line "*NAME,description" followed by one
// pattern line of dash lengths and embedded text elements. Reading never fails: whatever cannot
// be used becomes a warning naming its line, and reading goes on. The line reader, the header
// parser, the warning list and the number rules are shared with the hatch-pattern files.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovik::dxf {

struct LinetypeElement {
  double length = 0.0;  // positive: a dash; negative: a gap; 0: a dot
  std::optional<std::string> text;   // an embedded text
  std::optional<std::string> style;  // the text style of that text
  double scale = 1.0;
  double rotation = 0.0;  // radians
  bool absolute_rotation = false;
  double x_offset = 0.0;
  double y_offset = 0.0;
  friend bool operator==(const LinetypeElement&, const LinetypeElement&) = default;
};

struct LinetypeDefinition {
  std::string name;  // as written
  std::string description;
  std::vector<LinetypeElement> elements;  // at least one
  friend bool operator==(const LinetypeDefinition&, const LinetypeDefinition&) = default;
};

struct LinetypeFile {
  std::vector<LinetypeDefinition> linetypes;  // file order
  std::vector<std::string> warnings;          // "line N: ..." in the order met
};

inline constexpr std::size_t kPatternLineLimit = 4096;  // characters of a trimmed line
inline constexpr std::size_t kFileWarningLimit = 100;
inline constexpr std::size_t kLinetypeFileLimit = 4096;  // line types of one file
inline constexpr std::size_t kPatternFieldLimit = 512;
inline constexpr std::size_t kLinetypeElementLimit = 256;
inline constexpr double kPatternNumberLimit = 1000000.0;
inline constexpr double kPatternAngleLimit = 100000.0;

// The whole file as UTF-8 text.
LinetypeFile parse_linetype_file(std::string_view text);

// ---- shared with the hatch-pattern files ------------------------------------------------------

// The lines (after any byte-order marks) with their numbers from 1; a CR before each LF is
// dropped and a final LF starts no further line.
std::vector<std::pair<std::size_t, std::string_view>> file_lines(std::string_view text);

struct DefinitionHeader {
  std::string name;
  std::string description;
};
// The header line without its "*": the name before the first comma and the description after
// it, or the error text.
std::optional<DefinitionHeader> parse_definition_header(std::string_view rest, std::string& error);

// "line N: message" while fewer than 100 warnings are kept; then "more problems not listed"
// once; later ones are dropped.
void push_file_warning(std::vector<std::string>& warnings, std::size_t line, std::string_view message);

// A decimal real, trimmed, finite and of magnitude at most 1000000.
std::optional<double> parse_bounded_real(std::string_view text);

// An angle in degrees, or with a final "d", "g" (grads) or "r" (radians), in radians.
std::optional<double> parse_lin_angle(std::string_view text);

}  // namespace ovik::dxf
