#pragma once
// The inline format codes of multiline text turned into paragraphs of runs: backslash codes,
// braces that open and close format groups, caret controls and percent codes. No code is ever
// refused: what is not understood stays in the text, a number that does not read leaves the
// format as it was. The engine's text layout has a parser of its own; this one is the codec's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravelin {

struct MTextFont {
  std::string name;
  std::vector<std::string> options;  // the parts of a font code not recognised
  std::optional<std::uint16_t> charset;
  std::optional<std::uint8_t> pitch;
  std::optional<bool> bold;
  std::optional<bool> italic;

  friend bool operator==(const MTextFont&, const MTextFont&) = default;
};

enum class MTextHeightKind : std::uint8_t { unset, relative, absolute };
struct MTextHeight {
  MTextHeightKind kind = MTextHeightKind::unset;
  double value = 0.0;  // a factor when relative

  friend bool operator==(const MTextHeight&, const MTextHeight&) = default;
};

enum class MTextColorKind : std::uint8_t { index, by_layer, by_block };
struct MTextColor {
  MTextColorKind kind = MTextColorKind::index;
  std::uint8_t index = 0;  // 1 to 255 for an index colour

  friend bool operator==(const MTextColor&, const MTextColor&) = default;
};

// The character format in force.
struct MTextFormatState {
  std::optional<double> tracking;       // T
  std::optional<double> width_factor;   // W
  std::optional<double> oblique_angle;  // Q, as written
  MTextHeight height;                   // H
  std::optional<MTextFont> font;        // F, f
  std::optional<MTextColor> color;      // C
  std::optional<std::array<std::uint8_t, 3>> true_color;  // c: the three low bytes, least significant first
  std::optional<std::uint8_t> vertical_alignment;         // A: 0 bottom, 1 center, 2 top
  bool underline = false;      // L, l
  bool strikethrough = false;  // K, k, b
  bool overline = false;       // O, o

  // Field by field; a NaN equals nothing (the merge of runs relies on that).
  friend bool operator==(const MTextFormatState&, const MTextFormatState&) = default;
};

// A field-by-field copy, the font with all its parts.
MTextFormatState clone_mtext_format_state(const MTextFormatState& state);

struct MTextStack {
  std::string numerator;
  std::string denominator;
  std::uint8_t stack_kind = 0;  // 0 "/", 1 "#", 2 "^"

  friend bool operator==(const MTextStack&, const MTextStack&) = default;
};

struct MTextRun {
  MTextFormatState format;  // the format in force when the run was closed
  std::string text;         // empty for a stack
  std::optional<MTextStack> stacked;

  friend bool operator==(const MTextRun&, const MTextRun&) = default;
};

struct MTextTabStop {
  // 0 left, 1 center, 2 right, 3 decimal with the separator set last, 4 decimal with its own.
  std::uint32_t kind = 0;
  std::uint32_t separator = 0;  // the decimal separator's character code
  double position = 0.0;

  friend bool operator==(const MTextTabStop&, const MTextTabStop&) = default;
};

struct MTextLineSpacing {
  std::uint8_t kind = 0;  // 0 "s*", 1 "se", 2 "sm"
  double value = 0.0;

  friend bool operator==(const MTextLineSpacing&, const MTextLineSpacing&) = default;
};

struct MTextParagraph {
  std::optional<double> indent;  // first line
  std::optional<double> left_margin;
  std::optional<double> right_margin;
  std::optional<double> space_before;
  std::optional<double> space_after;
  std::optional<MTextLineSpacing> line_spacing;
  std::vector<MTextTabStop> tab_stops;
  // 1 left, 2 right, 3 center, 4 justified, 5 distributed, 0 any other letter.
  std::optional<std::uint8_t> alignment;
  std::vector<MTextRun> runs;
  bool column_break = false;  // opened by \N

  friend bool operator==(const MTextParagraph&, const MTextParagraph&) = default;
};

// Format groups nest at most this deep; a "{" beyond it is counted, not copied, and a "}" takes
// from that count first. A text nesting less deeply parses as if there were no limit.
inline constexpr std::size_t kMTextFormatDepthLimit = 1024;

// One text's parse: the code points and the place in them, the format stack (never empty; its
// top is in force), the run being collected, the paragraph being built and those finished.
struct MTextParser {
  std::vector<char32_t> code_points;
  std::size_t position = 0;
  std::vector<MTextFormatState> stack;
  std::size_t uncopied_groups = 0;  // "{" met beyond the depth limit and not yet closed
  std::string buffer;
  MTextParagraph current;
  std::vector<MTextParagraph> paragraphs;
};

// The parser of a text, as the entry builds it: the code points, the default format alone on the
// stack, or with a copy of it above when the text begins with "{" (consumed).
MTextParser new_mtext_parser(std::string_view text);

// Reads from the position to the end and leaves the finished paragraphs in the parser. With
// merging, a closed run joins the run before it when neither is a stack and their formats are
// equal.
void parse_mtext_format(MTextParser& parser, bool merge);

// The paragraphs of a text; an empty text gives none.
std::vector<MTextParagraph> parse_mtext_paragraphs(std::string_view text, bool merge);

// The runs' texts (a stack as numerator "/" denominator, or numerator, space, denominator for
// "^"), paragraphs joined by line feeds.
std::string format_result_plain_text(const std::vector<MTextParagraph>& paragraphs);

}  // namespace dravelin
