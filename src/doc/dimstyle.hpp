#pragma once
// Dimension styles: every setting that decides how a dimension (and a tolerance frame) looks,
// the classic dimension-variable name of each setting (DIMASZ, ...), the JSON form of a style,
// and `apply_dim_style_json`, through which every partial change of a style passes.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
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

// One row of the dimension-variable table.
struct DimVarField {
  std::string_view variable;  // upper case, e.g. "DIMASZ"
  std::string_view field;     // e.g. "arrowSize"
};

// The 75 (variable, field) pairs, one for every field but `name` and `annotative`, in field
// order.
std::span<const DimVarField> dimvar_fields();

// The field a key names: a variable name or a field name of the table in any ASCII case (rows in
// order, the variable before the field of each row), else "name" or "annotative" in any case.
std::optional<std::string_view> dimvar_style_field(std::string_view key);

// One key per field; the order of keys carries no meaning.
nlohmann::json dimstyle_to_json(const DimStyle& style);
// Keys are matched exactly; unknown keys are skipped, missing ones take the "Standard" value.
// A value of the wrong JSON type or out of its field's range fails the read.
base::Result<DimStyle> dimstyle_from_json(const nlohmann::json& j);

// Applies an object of overrides keyed by field or dimension-variable names (any case).
// Returns the keys it could not apply, in the order met (ascending byte order of the keys);
// each of them leaves the style as it was. A value that is not an object changes nothing.
std::vector<std::string> apply_dim_style_json(DimStyle& style, const nlohmann::json& overrides);

// A copy of the style with the overrides applied; keys that cannot be applied are dropped.
DimStyle dim_style_with_overrides(const DimStyle& style, const nlohmann::json& overrides);

}  // namespace ovik::doc
