#include "doc/dimstyle.hpp"

#include <array>

#include "base/strings.hpp"
#include "doc/kinds/dimension.hpp"
#include "doc/store.hpp"

namespace ovik::doc {
namespace {

// Every member but `name` and `annotative`, in member order.
const std::array<DimVarField, 75> kDimVars{{
    {"DIMSCALE", "scale", &DimStyle::scale, DimVarType::Real, 40},
    {"DIMASZ", "arrowSize", &DimStyle::arrowSize, DimVarType::Real, 41},
    {"DIMEXO", "extOffset", &DimStyle::extOffset, DimVarType::Real, 42},
    {"DIMEXE", "extExtend", &DimStyle::extExtend, DimVarType::Real, 44},
    {"DIMTXT", "textHeight", &DimStyle::textHeight, DimVarType::Real, 140},
    {"DIMGAP", "textGap", &DimStyle::textGap, DimVarType::Real, 147},
    {"DIMDEC", "decimals", &DimStyle::decimals, DimVarType::Integer, 271},
    {"DIMADEC", "angularDecimals", &DimStyle::angularDecimals, DimVarType::Integer, 179},
    {"DIMLFAC", "linearFactor", &DimStyle::linearFactor, DimVarType::Real, 144},
    {"DIMTAD", "textAbove", &DimStyle::textAbove, DimVarType::Integer, 77},
    {"DIMTIH", "textInsideHorizontal", &DimStyle::textInsideHorizontal, DimVarType::Flag, 73},
    {"DIMTOH", "textOutsideHorizontal", &DimStyle::textOutsideHorizontal, DimVarType::Flag, 74},
    {"DIMBLK", "arrowBlock", &DimStyle::arrowBlock, DimVarType::BlockRef, 342},
    {"DIMTSZ", "tickSize", &DimStyle::tickSize, DimVarType::Real, 142},
    {"DIMCLRD", "dimLineColor", &DimStyle::dimLineColor, DimVarType::Colour, 176},
    {"DIMCLRE", "extLineColor", &DimStyle::extLineColor, DimVarType::Colour, 177},
    {"DIMCLRT", "textColor", &DimStyle::textColor, DimVarType::Colour, 178},
    {"DIMTFILL", "textFill", &DimStyle::textFill, DimVarType::Integer, 69},
    {"DIMTFILLCLR", "textFillColor", &DimStyle::textFillColor, DimVarType::Colour, 70},
    {"DIMTXSTY", "textStyle", &DimStyle::textStyle, DimVarType::TextStyleRef, 340},
    {"DIMPOST", "post", &DimStyle::post, DimVarType::Text, 3},
    {"DIMCEN", "centerMark", &DimStyle::centerMark, DimVarType::Real, 141},
    {"DIMZIN", "zeroSuppression", &DimStyle::zeroSuppression, DimVarType::Integer, 78},
    {"DIMLUNIT", "linearUnit", &DimStyle::linearUnit, DimVarType::Integer, 277},
    {"DIMTOL", "tolerance", &DimStyle::tolerance, DimVarType::Flag, 71},
    {"DIMTP", "tolPlus", &DimStyle::tolPlus, DimVarType::Real, 47},
    {"DIMTM", "tolMinus", &DimStyle::tolMinus, DimVarType::Real, 48},
    {"DIMDLI", "baselineSpacing", &DimStyle::baselineSpacing, DimVarType::Real, 43},
    {"DIMBLK1", "arrowBlock1", &DimStyle::arrowBlock1, DimVarType::BlockRef, 343},
    {"DIMBLK2", "arrowBlock2", &DimStyle::arrowBlock2, DimVarType::BlockRef, 344},
    {"DIMDLE", "dimLineExtend", &DimStyle::dimLineExtend, DimVarType::Real, 46},
    {"DIMJUST", "textJust", &DimStyle::textJust, DimVarType::Integer, 280},
    {"DIMRND", "round", &DimStyle::round, DimVarType::Real, 45},
    {"DIMDSEP", "decimalSeparator", &DimStyle::decimalSeparator, DimVarType::Character, 278},
    {"DIMFRAC", "fractionFormat", &DimStyle::fractionFormat, DimVarType::Integer, 276},
    {"DIMLIM", "limits", &DimStyle::limits, DimVarType::Flag, 72},
    {"DIMTDEC", "tolDecimals", &DimStyle::tolDecimals, DimVarType::Integer, 272},
    {"DIMTFAC", "tolScale", &DimStyle::tolScale, DimVarType::Real, 146},
    {"DIMTZIN", "tolZeroSuppression", &DimStyle::tolZeroSuppression, DimVarType::Integer, 284},
    {"DIMALT", "alt", &DimStyle::alt, DimVarType::Flag, 170},
    {"DIMALTF", "altFactor", &DimStyle::altFactor, DimVarType::Real, 143},
    {"DIMALTD", "altDecimals", &DimStyle::altDecimals, DimVarType::Integer, 171},
    {"DIMAPOST", "altPost", &DimStyle::altPost, DimVarType::Text, 4},
    {"DIMALTRND", "altRound", &DimStyle::altRound, DimVarType::Real, 148},
    {"DIMALTU", "altUnit", &DimStyle::altUnit, DimVarType::Integer, 273},
    {"DIMALTZ", "altZeroSuppression", &DimStyle::altZeroSuppression, DimVarType::Integer, 285},
    {"DIMALTTD", "altTolDecimals", &DimStyle::altTolDecimals, DimVarType::Integer, 274},
    {"DIMALTTZ", "altTolZeroSuppression", &DimStyle::altTolZeroSuppression, DimVarType::Integer, 286},
    {"DIMAUNIT", "angularUnit", &DimStyle::angularUnit, DimVarType::Integer, 275},
    {"DIMSE1", "suppressExt1", &DimStyle::suppressExt1, DimVarType::Flag, 75},
    {"DIMSE2", "suppressExt2", &DimStyle::suppressExt2, DimVarType::Flag, 76},
    {"DIMSD1", "suppressDim1", &DimStyle::suppressDim1, DimVarType::Flag, 281},
    {"DIMSD2", "suppressDim2", &DimStyle::suppressDim2, DimVarType::Flag, 282},
    {"DIMATFIT", "fit", &DimStyle::fit, DimVarType::Integer, 289},
    {"DIMTIX", "textInside", &DimStyle::textInside, DimVarType::Flag, 174},
    {"DIMSOXD", "suppressOutsideArrows", &DimStyle::suppressOutsideArrows, DimVarType::Flag, 175},
    {"DIMTOFL", "forceLineInside", &DimStyle::forceLineInside, DimVarType::Flag, 172},
    {"DIMTMOVE", "textMove", &DimStyle::textMove, DimVarType::Integer, 279},
    {"DIMTVP", "textVerticalPos", &DimStyle::textVerticalPos, DimVarType::Real, 145},
    {"DIMTOLJ", "tolJust", &DimStyle::tolJust, DimVarType::Integer, 283},
    {"DIMAZIN", "angularZeroSuppression", &DimStyle::angularZeroSuppression, DimVarType::Integer, 79},
    {"DIMARCSYM", "arcSymbol", &DimStyle::arcSymbol, DimVarType::Integer, 90},
    {"DIMLDRBLK", "leaderArrowBlock", &DimStyle::leaderArrowBlock, DimVarType::BlockRef, 341},
    {"DIMLTYPE", "dimLinetype", &DimStyle::dimLinetype, DimVarType::LinetypeRef, 345},
    {"DIMLTEX1", "extLinetype1", &DimStyle::extLinetype1, DimVarType::LinetypeRef, 346},
    {"DIMLTEX2", "extLinetype2", &DimStyle::extLinetype2, DimVarType::LinetypeRef, 347},
    {"DIMLWD", "dimLineweight", &DimStyle::dimLineweight, DimVarType::Integer, 371},
    {"DIMLWE", "extLineweight", &DimStyle::extLineweight, DimVarType::Integer, 372},
    {"DIMFXLON", "fixedExt", &DimStyle::fixedExt, DimVarType::Flag, 290},
    {"DIMFXL", "fixedExtLength", &DimStyle::fixedExtLength, DimVarType::Real, 49},
    {"DIMJOGANG", "jogAngle", &DimStyle::jogAngle, DimVarType::Angle, 50},
    {"DIMJAG", "jogHeight", &DimStyle::jogHeight, DimVarType::Real, 388},
    {"DIMBREAKSIZE", "breakSize", &DimStyle::breakSize, DimVarType::Real, 389},
    {"DIMUPT", "userPositionedText", &DimStyle::userPositionedText, DimVarType::Flag, 288},
    {"DIMTXTDIRECTION", "textDirection", &DimStyle::textDirection, DimVarType::Integer, 294},
}};

}  // namespace

DimStyle standard_dim_style() { return DimStyle{}; }

DimStyle iso25_dim_style() {
  DimStyle s;
  s.name = "ISO-25";
  s.arrowSize = 2.5;
  s.extOffset = 0.625;
  s.extExtend = 1.25;
  s.textHeight = 2.5;
  s.textGap = 0.625;
  s.decimals = 2;
  s.textAbove = 1;
  s.textInsideHorizontal = false;
  s.textOutsideHorizontal = false;
  s.centerMark = 2.5;
  s.zeroSuppression = 8;
  s.baselineSpacing = 3.75;
  s.forceLineInside = true;
  s.tolJust = 0;
  return s;
}

std::span<const DimVarField> dimvar_fields() { return kDimVars; }

const DimVarField* dimvar_field(const DimStyleMember& member) {
  for (const auto& row : kDimVars)
    if (row.member == member) return &row;
  return nullptr;
}

std::optional<std::string_view> dimvar_style_field(std::string_view key) {
  for (const auto& row : kDimVars) {
    if (base::iequals_ascii(key, row.variable) || base::iequals_ascii(key, row.field)) return row.field;
  }
  if (base::iequals_ascii(key, "name")) return std::string_view("name");
  if (base::iequals_ascii(key, "annotative")) return std::string_view("annotative");
  return std::nullopt;
}

bool same_member_value(const DimStyleMember& member, const DimStyle& a, const DimStyle& b) {
  return std::visit([&](auto m) { return a.*m == b.*m; }, member);
}

bool names_arrow_block(std::string_view variable) {
  const auto field = dimvar_style_field(variable);
  return field && (field->starts_with("arrowBlock") || *field == "leaderArrowBlock");
}

bool store_reset_dimension_style(EntityStore& store, Handle handle, std::string_view style, std::uint64_t& updated) {
  const Entity* found = store_find(store, handle);
  if (!found) return false;
  // Only a dimension changes, so only a dimension is made private.
  if (!kind_if<Dimension>(found->kind)) return true;
  Dimension* dim = kind_if<Dimension>(store_get_mut(store, handle)->kind);
  dim->style = std::string(style);
  dim->overrides.clear();
  ++updated;
  return true;
}

}  // namespace ovik::doc
