#pragma once
// Dimension styles: every setting that decides how a dimension (and a tolerance frame) looks,
// and the dimension-variable table, which ties each setting but the name and the annotative
// flag to its classic variable (DIMASZ, ...): the member, its key in the JSON form, the type of
// its value and its group code in a DIMSTYLE record. The JSON form of a style and
// `apply_dim_style_json`, through which every partial change of a style passes, are in
// forms/dimstyle.hpp; the DXF writer reads the variables through the same table.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "colour/color.hpp"

namespace ovik::doc {

// Sizes are in drawing units and are multiplied by `scale` where they are used. Line weights
// are -1 by layer, -2 by block, -3 default, else hundredths of a millimetre (-3 to 211).
// The member initialisers are the "Standard" style, which is also every field's default.
struct DimStyle {
  std::string name = "Standard";
  double scale = 1.0;
  double arrowSize = 0.18;
  double extOffset = 0.0625;
  double extExtend = 0.18;
  double textHeight = 0.18;
  double textGap = 0.09;
  std::uint8_t decimals = 4;
  std::uint8_t angularDecimals = 0;
  double linearFactor = 1.0;
  std::uint8_t textAbove = 0;
  bool textInsideHorizontal = true;
  bool textOutsideHorizontal = true;
  std::string arrowBlock;
  double tickSize = 0.0;
  colour::Color dimLineColor = colour::ByBlock{};
  colour::Color extLineColor = colour::ByBlock{};
  colour::Color textColor = colour::ByBlock{};
  std::uint8_t textFill = 0;
  colour::Color textFillColor = colour::ByBlock{};
  std::string textStyle = "Standard";
  std::string post;
  double centerMark = 0.09;
  std::uint8_t zeroSuppression = 0;
  std::uint8_t linearUnit = 2;
  bool tolerance = false;
  double tolPlus = 0.0;
  double tolMinus = 0.0;
  double baselineSpacing = 0.38;
  bool annotative = false;
  std::string arrowBlock1;
  std::string arrowBlock2;
  double dimLineExtend = 0.0;
  std::uint8_t textJust = 0;
  double round = 0.0;
  std::string decimalSeparator = ".";
  std::uint8_t fractionFormat = 0;
  bool limits = false;
  std::uint8_t tolDecimals = 4;
  double tolScale = 1.0;
  std::uint8_t tolZeroSuppression = 0;
  bool alt = false;
  double altFactor = 25.4;
  std::uint8_t altDecimals = 2;
  std::string altPost;
  double altRound = 0.0;
  std::uint8_t altUnit = 2;
  std::uint8_t altZeroSuppression = 0;
  std::uint8_t altTolDecimals = 2;
  std::uint8_t altTolZeroSuppression = 0;
  std::uint8_t angularUnit = 0;
  bool suppressExt1 = false;
  bool suppressExt2 = false;
  bool suppressDim1 = false;
  bool suppressDim2 = false;
  std::uint8_t fit = 3;
  bool textInside = false;
  bool suppressOutsideArrows = false;
  bool forceLineInside = false;
  std::uint8_t textMove = 0;
  double textVerticalPos = 0.0;
  std::uint8_t tolJust = 1;
  std::uint8_t angularZeroSuppression = 0;
  std::uint8_t arcSymbol = 0;
  std::string leaderArrowBlock;
  std::string dimLinetype;
  std::string extLinetype1;
  std::string extLinetype2;
  std::int16_t dimLineweight = -2;
  std::int16_t extLineweight = -2;
  bool fixedExt = false;
  double fixedExtLength = 1.0;
  double jogAngle = 45.0;  // degrees
  double jogHeight = 1.5;
  double breakSize = 0.125;
  bool userPositionedText = false;
  std::uint8_t textDirection = 0;

  friend bool operator==(const DimStyle&, const DimStyle&) = default;
};

// The imperial built-in style "Standard".
DimStyle standard_dim_style();
// The metric built-in style "ISO-25".
DimStyle iso25_dim_style();

// A pointer to one member of the record, by the member's type.
using DimStyleMember = std::variant<std::string DimStyle::*, double DimStyle::*, std::uint8_t DimStyle::*,
                                    bool DimStyle::*, colour::Color DimStyle::*, std::int16_t DimStyle::*>;

// The type of a dimension variable's value in a drawing file. Angles are held in degrees and
// written in radians; the three references are names held here and handles in a file.
enum class DimVarType : std::uint8_t {
  Real, Integer, Flag, Text, Colour, Character, TextStyleRef, BlockRef, LinetypeRef, Angle
};

// One row of the dimension-variable table.
struct DimVarField {
  std::string_view variable;  // upper case, e.g. "DIMASZ"
  std::string_view field;     // the member's name and its key in the JSON form, e.g. "arrowSize"
  DimStyleMember member;
  DimVarType type;
  // The group code in a DIMSTYLE record. DIMJAG (388) and DIMBREAKSIZE (389) have no group of
  // their own: they travel only as (code, value) pairs in extended data.
  std::int16_t code;
};

// The 75 rows, one for every member but `name` and `annotative`, in member order.
std::span<const DimVarField> dimvar_fields();

// The row of a member; none for `name` and `annotative`.
const DimVarField* dimvar_field(const DimStyleMember& member);

// The field a key names: a variable name or a field name of the table in any ASCII case (rows in
// order, the variable before the field of each row), else "name" or "annotative" in any case.
std::optional<std::string_view> dimvar_style_field(std::string_view key);

// Whether two styles hold the same value in the member.
bool same_member_value(const DimStyleMember& member, const DimStyle& a, const DimStyle& b);

// Whether a dimension variable (or field) names an arrowhead block: DIMBLK, DIMBLK1, DIMBLK2 and
// DIMLDRBLK, in any ASCII case.
bool names_arrow_block(std::string_view variable);

class EntityStore;
struct Handle;
// Puts the dimension with the handle back on the style: the style name becomes `style`, its
// overrides are dropped and `updated` grows by one. Another kind of entity is left as it is.
// False when the store has no entity with the handle.
bool store_reset_dimension_style(EntityStore& store, Handle handle, std::string_view style, std::uint64_t& updated);

}  // namespace ovik::doc
