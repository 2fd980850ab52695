// Dimension settings in the HEADER (the current style's dimension variables) and the DIMSTYLE
// table. Both take each variable's member, group code and value type from the dimension-variable
// table; only the order of the variables and the release of each record group are the writer's.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/strings.hpp"
#include "forms/colour.hpp"
#include "forms/dimstyle.hpp"
#include "doc/dimstyle.hpp"
#include "io/dxf_write/header.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/dxf_write/tables.hpp"

namespace ovik::io {

namespace {

using Dim = doc::DimStyle;
using doc::DimVarType;

constexpr double kDegToRad = 0.017453292519943295;

bool dim_fits_i16(std::int64_t v) { return v >= -32768 && v <= 32767; }

// A member's value as the writer reads it: small integers and line weights widened.
using DimValue = std::variant<double, std::int64_t, bool, std::string, colour::Color>;

DimValue dim_value(const doc::DimVarField& f, const doc::DimStyle& s) {
  return std::visit(
      [&](auto m) -> DimValue {
        using T = std::remove_cvref_t<decltype(s.*m)>;
        if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int16_t>) return std::int64_t(s.*m);
        else return s.*m;
      },
      f.member);
}

// A finite real, in radians for an angle.
std::optional<double> dim_real(DimVarType type, const DimValue& v) {
  const double* r = std::get_if<double>(&v);
  if (!r || !std::isfinite(*r)) return std::nullopt;
  const double out = type == DimVarType::Angle ? *r * kDegToRad : *r;
  if (!std::isfinite(out)) return std::nullopt;
  return out;
}

// The code point of a character variable: its first character, "." for an empty text.
std::optional<std::int64_t> dim_character(const DimValue& v) {
  const auto* s = std::get_if<std::string>(&v);
  if (!s) return std::nullopt;
  if (s->empty()) return 46;
  std::size_t pos = 0;
  return std::int64_t(base::decode_utf8(*s, pos));
}

// The value of a variable as a group value of a DIMSTYLE record, or none.
std::optional<WriteValue> record_value(const doc::DimVarField& f, const doc::DimStyle& style,
                                       const DxfWriteContext& ctx) {
  const DimValue v = dim_value(f, style);
  const auto* text = std::get_if<std::string>(&v);
  switch (f.type) {
    case DimVarType::Real:
    case DimVarType::Angle:
      if (auto r = dim_real(f.type, v)) return WriteValue{*r};
      return std::nullopt;
    case DimVarType::Integer:
      if (const auto* i = std::get_if<std::int64_t>(&v); i && dim_fits_i16(*i)) return WriteValue{*i};
      return std::nullopt;
    case DimVarType::Flag:
      if (const auto* b = std::get_if<bool>(&v)) return WriteValue{std::int64_t(*b ? 1 : 0)};
      return std::nullopt;
    case DimVarType::Text:
      if (text) return WriteValue{*text};
      return std::nullopt;
    case DimVarType::Colour:
      if (const auto* c = std::get_if<colour::Color>(&v)) return WriteValue{color_to_aci(*c)};
      return std::nullopt;
    case DimVarType::Character:
      if (auto c = dim_character(v)) return WriteValue{*c};
      return std::nullopt;
    case DimVarType::TextStyleRef: {
      if (!text) return std::nullopt;
      auto it = ctx.text_style_handles.find(upper_key(*text));
      if (it == ctx.text_style_handles.end()) return std::nullopt;
      return WriteValue{HandleRef{it->second}};
    }
    case DimVarType::BlockRef: {
      if (!text) return std::nullopt;
      const std::string_view name = base::trim(*text);
      if (name.empty()) return WriteValue{HandleRef{"0"}};
      auto it = ctx.block_record_handles.find(upper_key(name));
      if (it == ctx.block_record_handles.end()) return std::nullopt;
      return WriteValue{HandleRef{it->second}};
    }
    case DimVarType::LinetypeRef: {
      if (!text) return std::nullopt;
      const std::string_view name = base::trim(*text);
      if (name.empty()) return std::nullopt;
      auto it = ctx.linetype_handles.find(upper_key(name));
      if (it == ctx.linetype_handles.end()) return std::nullopt;
      return WriteValue{HandleRef{it->second}};
    }
  }
  return std::nullopt;
}

const doc::DimStyle* current_dim_style(const doc::Drawing& d) {
  std::string name = "Standard";
  if (const doc::HeaderValue* v = doc::header_var(d.header, "DIMSTYLE"))
    if (const auto* t = std::get_if<std::string>(v)) name = *t;
  return doc::find_dim_style(d.dim_styles, name);
}

// The rows of the table for a list of members, in the list's order.
template <std::size_t N>
std::array<const doc::DimVarField*, N> dim_rows(const std::array<doc::DimStyleMember, N>& members) {
  std::array<const doc::DimVarField*, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = doc::dimvar_field(members[i]);
  return out;
}

// ---- HEADER ---------------------------------------------------------------------------------

// The header's dimension variables in the order written. DIMSCALE is written with the other
// header variables; the line types, DIMJAG and DIMBREAKSIZE are not written in the HEADER.
constexpr std::array<doc::DimStyleMember, 69> kHeaderDimVars{{
    &Dim::arrowSize, &Dim::extOffset, &Dim::extExtend, &Dim::textHeight, &Dim::textGap, &Dim::decimals,
    &Dim::angularDecimals, &Dim::linearFactor, &Dim::textAbove, &Dim::textInsideHorizontal,
    &Dim::textOutsideHorizontal, &Dim::arrowBlock, &Dim::arrowBlock1, &Dim::arrowBlock2, &Dim::tickSize,
    &Dim::dimLineColor, &Dim::extLineColor, &Dim::textColor, &Dim::textFill, &Dim::textFillColor, &Dim::textStyle,
    &Dim::post, &Dim::centerMark, &Dim::zeroSuppression, &Dim::linearUnit, &Dim::tolerance, &Dim::tolPlus,
    &Dim::tolMinus, &Dim::baselineSpacing, &Dim::dimLineExtend, &Dim::textJust, &Dim::round, &Dim::decimalSeparator,
    &Dim::fractionFormat, &Dim::limits, &Dim::tolDecimals, &Dim::tolScale, &Dim::tolZeroSuppression, &Dim::alt,
    &Dim::altFactor, &Dim::altDecimals, &Dim::altTolDecimals, &Dim::altTolZeroSuppression, &Dim::altPost,
    &Dim::altRound, &Dim::altUnit, &Dim::altZeroSuppression, &Dim::angularUnit, &Dim::suppressExt1,
    &Dim::suppressExt2, &Dim::suppressDim1, &Dim::suppressDim2, &Dim::fit, &Dim::textInside,
    &Dim::suppressOutsideArrows, &Dim::forceLineInside, &Dim::textMove, &Dim::textVerticalPos, &Dim::tolJust,
    &Dim::angularZeroSuppression, &Dim::arcSymbol, &Dim::leaderArrowBlock, &Dim::dimLineweight, &Dim::extLineweight,
    &Dim::fixedExt, &Dim::fixedExtLength, &Dim::jogAngle, &Dim::userPositionedText, &Dim::textDirection,
}};

// Written at the standard style's value only when the drawing's header itself holds them.
constexpr doc::DimStyleMember kHeaderOnlyWhenHeld[] = {&Dim::userPositionedText, &Dim::altTolDecimals,
                                                       &Dim::altTolZeroSuppression, &Dim::textDirection};

// The value tag of one header variable, read from the style's JSON form, or none when it is
// skipped.
std::optional<DxfTag> header_dim_tag(const doc::DimVarField& f, const nlohmann::json& form) {
  const auto it = form.find(std::string(f.field));
  if (it == form.end()) return std::nullopt;
  const nlohmann::json& v = *it;
  switch (f.type) {
    case DimVarType::Real:
    case DimVarType::Angle: {
      if (!v.is_number()) return std::nullopt;
      const double r = f.type == DimVarType::Angle ? v.get<double>() * kDegToRad : v.get<double>();
      if (!std::isfinite(r)) return std::nullopt;
      return DxfTag(40, DxfValue::from_real(r));
    }
    case DimVarType::Integer:
      if ((v.is_number_integer() || v.is_number_unsigned()) && v.get<std::int64_t>() >= -32768 &&
          v.get<std::int64_t>() <= 32767)
        return DxfTag(70, DxfValue::from_integer(v.get<std::int64_t>()));
      return std::nullopt;
    case DimVarType::Flag:
      if (v.is_boolean()) return DxfTag(70, DxfValue::from_integer(v.get<bool>() ? 1 : 0));
      return std::nullopt;
    case DimVarType::Colour:
      if (auto c = forms::color_from_json(v)) return DxfTag(70, DxfValue::from_integer(color_to_aci(*c)));
      return std::nullopt;
    case DimVarType::Character:
      if (auto c = v.is_string() ? dim_character(DimValue{v.get<std::string>()}) : std::nullopt; c && dim_fits_i16(*c))
        return DxfTag(70, DxfValue::from_integer(*c));
      return std::nullopt;
    case DimVarType::Text:
    case DimVarType::BlockRef:
      if (v.is_string()) return DxfTag(1, DxfValue::from_text(v.get<std::string>()));
      return std::nullopt;
    case DimVarType::TextStyleRef:
      if (v.is_string() && !base::trim(v.get_ref<const std::string&>()).empty())
        return DxfTag(7, DxfValue::from_text(v.get<std::string>()));
      return std::nullopt;
    case DimVarType::LinetypeRef:
      return std::nullopt;
  }
  return std::nullopt;
}

// ---- DIMSTYLE -------------------------------------------------------------------------------

// The groups of a DIMSTYLE record in the order written, each with the first release index that
// has it; the two marked are written at that release only when they differ from the standard
// style. A group a release lacks goes, when it differs, into the DIMVARS extended data instead.
struct RecordGroup {
  doc::DimStyleMember member;
  std::uint8_t release;
  bool only_when_differs = false;
};

constexpr RecordGroup kRecordGroups[] = {
    {&Dim::post, 0}, {&Dim::altPost, 0}, {&Dim::scale, 0}, {&Dim::arrowSize, 0}, {&Dim::extOffset, 0},
    {&Dim::baselineSpacing, 0}, {&Dim::extExtend, 0}, {&Dim::round, 0}, {&Dim::dimLineExtend, 0}, {&Dim::tolPlus, 0},
    {&Dim::tolMinus, 0}, {&Dim::textHeight, 0}, {&Dim::centerMark, 0}, {&Dim::tickSize, 0}, {&Dim::altFactor, 0},
    {&Dim::linearFactor, 0}, {&Dim::tolScale, 0}, {&Dim::textGap, 0}, {&Dim::altRound, 0}, {&Dim::tolerance, 0},
    {&Dim::limits, 0}, {&Dim::textInsideHorizontal, 0}, {&Dim::textOutsideHorizontal, 0}, {&Dim::suppressExt1, 0},
    {&Dim::suppressExt2, 0}, {&Dim::textAbove, 0}, {&Dim::zeroSuppression, 0}, {&Dim::alt, 0}, {&Dim::altDecimals, 0},
    {&Dim::altTolDecimals, 0}, {&Dim::dimLineColor, 0}, {&Dim::extLineColor, 0}, {&Dim::textColor, 0},
    {&Dim::angularDecimals, 0}, {&Dim::decimals, 0}, {&Dim::tolDecimals, 0}, {&Dim::altUnit, 0},
    {&Dim::angularUnit, 0}, {&Dim::fractionFormat, 0}, {&Dim::linearUnit, 0}, {&Dim::decimalSeparator, 0},
    {&Dim::textJust, 0}, {&Dim::tolZeroSuppression, 0}, {&Dim::altZeroSuppression, 0},
    {&Dim::altTolZeroSuppression, 0}, {&Dim::userPositionedText, 0}, {&Dim::textDirection, 2}, {&Dim::textStyle, 0},
    {&Dim::arrowBlock, 0}, {&Dim::arrowBlock1, 0}, {&Dim::arrowBlock2, 0}, {&Dim::fixedExtLength, 1},
    {&Dim::jogAngle, 1}, {&Dim::textFill, 2, true}, {&Dim::textFillColor, 2, true}, {&Dim::angularZeroSuppression, 0},
    {&Dim::arcSymbol, 1}, {&Dim::textVerticalPos, 0}, {&Dim::forceLineInside, 0}, {&Dim::textInside, 0},
    {&Dim::suppressOutsideArrows, 0}, {&Dim::textMove, 0}, {&Dim::suppressDim1, 0}, {&Dim::suppressDim2, 0},
    {&Dim::tolJust, 0}, {&Dim::fit, 0}, {&Dim::fixedExt, 1}, {&Dim::leaderArrowBlock, 0}, {&Dim::dimLinetype, 1},
    {&Dim::extLinetype1, 1}, {&Dim::extLinetype2, 1}, {&Dim::dimLineweight, 0}, {&Dim::extLineweight, 0},
};

// Appends a value as extended data to a list of groups.
void dim_push_xdata_value(std::vector<DxfTag>& out, const WriteValue& v) {
  DxfTagWriter scratch;
  write_value_group(scratch, 0, v, true);
  for (auto& t : scratch.tags) out.push_back(std::move(t));
}

// A variable kept only in extended data: (1070 code), (1040 value) when the style's value is a
// finite real that differs from the standard style's.
void push_xdata_only_variable(std::vector<DxfTag>& out, const doc::DimStyle& style, const doc::DimStyle& standard,
                              const doc::DimStyleMember& member) {
  const doc::DimVarField* f = doc::dimvar_field(member);
  if (!f || doc::same_member_value(member, style, standard)) return;
  const auto r = dim_real(f->type, dim_value(*f, style));
  if (!r) return;
  out.emplace_back(1070, DxfValue::from_integer(f->code));
  out.emplace_back(1040, DxfValue::from_real(*r));
}

void write_one_dimstyle(DxfTagWriter& w, const std::string& table, const doc::DimStyle& style,
                        const doc::DimStyle& standard, const DxfWriteContext& ctx, std::uint8_t version) {
  write_table_record_head(w, "DIMSTYLE", table, "AcDbDimStyleTableRecord");
  write_text_group(w, 2, style.name);
  write_int_group(w, 70, 0);
  std::vector<DxfTag> dimvars;
  std::vector<DxfTag> dstyle;
  for (const RecordGroup& g : kRecordGroups) {
    const doc::DimVarField* f = doc::dimvar_field(g.member);
    if (!f) continue;
    auto value = record_value(*f, style, ctx);
    if (!value) continue;
    if (f->code == 3 && std::holds_alternative<std::string>(*value)) {
      write_text_group(w, 3, std::get<std::string>(*value));
      continue;
    }
    const bool differs = !doc::same_member_value(g.member, style, standard);
    if (version >= g.release) {
      if (g.only_when_differs && !differs) continue;
      write_value_group(w, f->code, *value, false);
    } else if (differs) {
      dimvars.emplace_back(1070, DxfValue::from_integer(f->code));
      dim_push_xdata_value(dimvars, *value);
    }
  }
  push_xdata_only_variable(dimvars, style, standard, &Dim::jogHeight);
  push_xdata_only_variable(dstyle, style, standard, &Dim::jogHeight);
  push_xdata_only_variable(dimvars, style, standard, &Dim::breakSize);
  if (!base::trim(style.arrowBlock1).empty() || !base::trim(style.arrowBlock2).empty()) write_int_group(w, 173, 1);
  if (style.annotative) write_annotative_xdata(w);
  if (!dstyle.empty()) {
    write_text_group(w, 1001, "ACAD");
    write_text_group(w, 1000, "DSTYLE");
    write_text_group(w, 1002, "{");
    for (auto& t : dstyle) w.tags.push_back(std::move(t));
    write_text_group(w, 1002, "}");
  }
  std::vector<DxfTag> own;
  if (!dimvars.empty()) {
    own.emplace_back(1000, DxfValue::from_text("DIMVARS"));
    own.emplace_back(1002, DxfValue::from_text("{"));
    for (auto& t : dimvars) own.push_back(std::move(t));
    own.emplace_back(1002, DxfValue::from_text("}"));
  }
  // The true colours, which a group cannot hold, each named by its field.
  std::vector<std::pair<std::string_view, const colour::True*>> colours;
  for (const auto& row : doc::dimvar_fields()) {
    const auto* m = std::get_if<colour::Color Dim::*>(&row.member);
    if (row.type == DimVarType::Colour && m) colours.emplace_back(row.field, std::get_if<colour::True>(&(style.**m)));
  }
  bool any_true = false;
  for (const auto& [name, t] : colours) any_true = any_true || t != nullptr;
  if (any_true) {
    own.emplace_back(1000, DxfValue::from_text("TRUECOLORS"));
    own.emplace_back(1002, DxfValue::from_text("{"));
    for (const auto& [name, t] : colours) {
      if (!t) continue;
      own.emplace_back(1000, DxfValue::from_text(name));
      const std::int64_t rgb = std::int64_t(t->rgb.r) * 65536 + std::int64_t(t->rgb.g) * 256 + t->rgb.b;
      own.emplace_back(1071, DxfValue::from_integer(rgb));
    }
    own.emplace_back(1002, DxfValue::from_text("}"));
  }
  if (!own.empty()) {
    write_text_group(w, 1001, "OVIK");
    for (auto& t : own) w.tags.push_back(std::move(t));
  }
}

}  // namespace

void push_header_dim_variables(DxfTagWriter& w, const doc::Drawing& d) {
  const doc::DimStyle* current = current_dim_style(d);
  if (!current) return;
  const doc::DimStyle style = style_with_dimvar_overrides(d, *current);
  const doc::DimStyle standard = doc::standard_dim_style();
  const nlohmann::json form = forms::dimstyle_to_json(style);
  static const auto rows = dim_rows(kHeaderDimVars);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const doc::DimVarField* row = rows[i];
    if (!row) continue;
    const doc::DimStyleMember& member = kHeaderDimVars[i];
    if (std::ranges::find(kHeaderOnlyWhenHeld, member) != std::ranges::end(kHeaderOnlyWhenHeld) &&
        doc::same_member_value(member, style, standard) && !doc::header_var(d.header, row->variable))
      continue;
    auto tag = header_dim_tag(*row, form);
    if (!tag) continue;
    std::string name = "$";
    name += row->variable;
    write_text_group(w, 9, name);
    w.tags.push_back(std::move(*tag));
  }
}

void write_dimstyle_table(DxfTagWriter& w, const doc::Drawing& d, const DxfWriteContext& ctx, std::uint8_t version) {
  const std::string table = allocate_handle_text(w);
  write_text_group(w, 0, "TABLE");
  write_text_group(w, 2, "DIMSTYLE");
  write_text_group(w, 5, table);
  write_text_group(w, 330, "0");
  write_text_group(w, 100, "AcDbSymbolTable");
  write_int_group(w, 70, std::int64_t(d.dim_styles.size()));
  write_text_group(w, 100, "AcDbDimStyleTable");
  write_int_group(w, 71, 0);
  const doc::DimStyle standard = doc::standard_dim_style();
  for (const auto& style : d.dim_styles) write_one_dimstyle(w, table, style, standard, ctx, version);
  write_text_group(w, 0, "ENDTAB");
}

}  // namespace ovik::io
