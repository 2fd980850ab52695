#include "forms/cell_style.hpp"

#include "forms/entity_lists.hpp"
#include "forms/members.hpp"

namespace ovik::forms {

template <>
inline constexpr auto kEnumNames<doc::CellFormat> =
    NameList<4>{"enum CellFormat", {"general", "decimal", "percent", "text"}};
template <>
inline constexpr auto kEnumNames<doc::GripPart> =
    NameList<5>{"enum GripPart", {"base", "end", "at", "basex-endy", "basey-endx"}};
template <>
inline constexpr auto kEnumNames<doc::GripShape> =
    NameList<6>{"enum GripShape", {"linear", "point", "list", "rotation", "flip", "alignment"}};

template <>
struct Members<doc::CellBorder> {
  using T = doc::CellBorder;
  static constexpr auto list =
      std::tuple{member("visible", &T::visible), member("color", &T::color), member("lineweight", &T::lineweight)};
};

template <>
struct Members<doc::CellBorders> {
  using T = doc::CellBorders;
  static constexpr auto list = std::tuple{member("top", &T::top),       member("insideH", &T::insideH),
                                          member("bottom", &T::bottom), member("left", &T::left),
                                          member("insideV", &T::insideV), member("right", &T::right)};
};

template <>
struct Members<doc::CellStyle> {
  using T = doc::CellStyle;
  static constexpr auto list = std::tuple{
      member("name", &T::name),       member("textStyle", &T::textStyle), member("textHeight", &T::textHeight),
      member("textColor", &T::textColor), member("fill", &T::fill),       member("align", &T::align),
      member("marginH", &T::marginH), member("marginV", &T::marginV),     member("borders", &T::borders),
      member("format", &T::format),   member("precision", &T::precision), member("merge", &T::merge),
  };
};

using nlohmann::ordered_json;

ordered_json cell_style_to_json(const doc::CellStyle& style) { return Record<doc::CellStyle>::tree<ordered_json>(style); }

ordered_json cell_borders_to_json(const doc::CellBorders& borders) {
  return Record<doc::CellBorders>::tree<ordered_json>(borders);
}

ordered_json cell_border_to_json(const doc::CellBorder& border) {
  return Record<doc::CellBorder>::tree<ordered_json>(border);
}

std::string_view cell_format_name(doc::CellFormat format) { return Name<doc::CellFormat>::name_of(format); }

std::string_view grip_part_name(doc::GripPart part) { return Name<doc::GripPart>::name_of(part); }

std::string_view grip_shape_name(doc::GripShape shape) { return Name<doc::GripShape>::name_of(shape); }

}  // namespace ovik::forms
