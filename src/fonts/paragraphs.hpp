#pragma once
// Paragraph formatting of MTEXT: the paragraph code (\p...;) read into `ParagraphProps` and
// written back, the split of contents into paragraphs with the properties of each, and the
// contents of bulleted, numbered and lettered lists.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ovik::fonts {

struct TabStop {
  enum Kind : std::uint8_t { Left = 0, Centre = 1, Right = 2, Decimal = 3 };
  double position = 0.0;  // from the left edge, never negative
  std::uint8_t kind = Left;
  friend bool operator==(const TabStop&, const TabStop&) = default;
};

enum class ParagraphAlignment : std::uint8_t { NotSet = 0, Left, Centre, Right, Justified, Distributed };

// Lengths in drawing units as written in the code.
struct ParagraphProps {
  std::vector<TabStop> tabs;  // ascending by position, at most 64
  double first_indent = 0.0;  // relative to the left indent; may be negative
  double left_indent = 0.0;
  double right_indent = 0.0;
  double space_before = 0.0;
  double space_after = 0.0;
  ParagraphAlignment alignment = ParagraphAlignment::NotSet;
  friend bool operator==(const ParagraphProps&, const ParagraphProps&) = default;
};

inline constexpr std::size_t kMaxTabStops = 64;
inline constexpr std::size_t kMaxParagraphProps = 10'000;

struct MtextParagraphs {
  std::vector<ParagraphProps> props;           // entry 0 is the default
  std::vector<std::size_t> paragraph_props;    // one per paragraph, at least one
  std::vector<std::uint8_t> column_break;      // 1 when the paragraph ended with \N
};

// Applies the argument of one paragraph code (between "p" and ";") to the record; what cannot
// be read is skipped.
void parse_paragraph_code(ParagraphProps& props, std::string_view argument);
// A paragraph takes the properties in effect at its end.
MtextParagraphs split_mtext_paragraphs(std::string_view contents);
// "\px" and the items: first and left indent always, the others when set, then the tab stops.
std::string format_paragraph_code(const ParagraphProps& props);
// Four decimals at most, trailing zeros and point removed, never "-0".
std::string format_code_number(double v);

// List kinds: 1 numbers, 2 lower-case letters, 3 upper-case letters, anything else bullets.
std::string mtext_list_text(std::span<const std::string> items, std::uint8_t kind, double indent);
std::string list_item_label(std::uint8_t kind, std::uint64_t index);
// Bijective base 26 from 1: 1 "a.", 26 "z.", 27 "aa.".
std::string letter_label(std::uint64_t number, bool upper);

}  // namespace ovik::fonts
