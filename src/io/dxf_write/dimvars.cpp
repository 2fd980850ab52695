// Dimension settings in the HEADER (the current style's dimension variables) and the DIMSTYLE
// table: both read a style through its JSON form.
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "base/strings.hpp"
#include "colour/json.hpp"
#include "doc/dimstyle.hpp"
#include "io/dxf_write/header.hpp"
#include "io/dxf_write/seams.hpp"
#include "io/dxf_write/tables.hpp"

namespace ovik::io {

namespace {

using nlohmann::json;

enum class DimValueKind : std::uint8_t { Real, Angle, Integer, Bool, Text, Colour, Character, TextStyle, Block, Linetype };

constexpr double kDegToRad = 0.017453292519943295;

// A JSON integer within the signed 64-bit range.
std::optional<std::int64_t> dim_json_integer(const json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return std::int64_t(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

std::optional<double> dim_json_real(const json& v) {
  if (!v.is_number()) return std::nullopt;
  const double r = v.get<double>();
  if (!std::isfinite(r)) return std::nullopt;
  return r;
}

bool dim_fits_i16(std::int64_t v) { return v >= -32768 && v <= 32767; }

std::optional<std::int64_t> dim_json_character(const json& v) {
  if (!v.is_string()) return std::nullopt;
  const auto& s = v.get_ref<const std::string&>();
  if (s.empty()) return 46;
  std::size_t pos = 0;
  return std::int64_t(base::decode_utf8(s, pos));
}

std::optional<std::int64_t> dim_json_colour_index(const json& v) {
  auto c = colour::color_from_json(v);
  if (!c) return std::nullopt;
  return color_to_aci(*c);
}

// The JSON dim_member as a group value of its kind, or none.
std::optional<WriteValue> json_to_dxf_value(DimValueKind kind, const json& v, const DxfWriteContext& ctx) {
  switch (kind) {
    case DimValueKind::Real:
      if (auto r = dim_json_real(v)) return WriteValue{*r};
      return std::nullopt;
    case DimValueKind::Angle:
      if (auto r = dim_json_real(v)) {
        const double a = *r * kDegToRad;
        if (std::isfinite(a)) return WriteValue{a};
      }
      return std::nullopt;
    case DimValueKind::Integer:
      if (auto i = dim_json_integer(v); i && dim_fits_i16(*i)) return WriteValue{*i};
      return std::nullopt;
    case DimValueKind::Bool:
      if (v.is_boolean()) return WriteValue{std::int64_t(v.get<bool>() ? 1 : 0)};
      return std::nullopt;
    case DimValueKind::Text:
      if (v.is_string()) return WriteValue{v.get<std::string>()};
      return std::nullopt;
    case DimValueKind::Colour:
      if (auto c = dim_json_colour_index(v)) return WriteValue{*c};
      return std::nullopt;
    case DimValueKind::Character:
      if (auto c = dim_json_character(v)) return WriteValue{*c};
      return std::nullopt;
    case DimValueKind::TextStyle: {
      if (!v.is_string()) return std::nullopt;
      auto it = ctx.text_style_handles.find(upper_key(v.get_ref<const std::string&>()));
      if (it == ctx.text_style_handles.end()) return std::nullopt;
      return WriteValue{HandleRef{it->second}};
    }
    case DimValueKind::Block: {
      if (!v.is_string()) return std::nullopt;
      const std::string_view name = base::trim(v.get_ref<const std::string&>());
      if (name.empty()) return WriteValue{HandleRef{"0"}};
      auto it = ctx.block_record_handles.find(upper_key(name));
      if (it == ctx.block_record_handles.end()) return std::nullopt;
      return WriteValue{HandleRef{it->second}};
    }
    case DimValueKind::Linetype: {
      if (!v.is_string()) return std::nullopt;
      const std::string_view name = base::trim(v.get_ref<const std::string&>());
      if (name.empty()) return std::nullopt;
      auto it = ctx.linetype_handles.find(upper_key(name));
      if (it == ctx.linetype_handles.end()) return std::nullopt;
      return WriteValue{HandleRef{it->second}};
    }
  }
  return std::nullopt;
}

const json* dim_member(const json& obj, std::string_view name) {
  auto it = obj.find(name);
  return it == obj.end() ? nullptr : &*it;
}

bool dim_json_differs(const json& style, const json& standard, std::string_view name) {
  const json* a = dim_member(style, name);
  const json* b = dim_member(standard, name);
  if (!a || !b) return a != b;
  return *a != *b;
}

const doc::DimStyle* current_dim_style(const doc::Drawing& d) {
  std::string name = "Standard";
  if (const doc::HeaderValue* v = doc::header_var(d.header, "DIMSTYLE"))
    if (const auto* t = std::get_if<std::string>(v)) name = *t;
  return doc::find_dim_style(d.dim_styles, name);
}

// ---- HEADER ---------------------------------------------------------------------------------

enum class HeaderEnc : std::uint8_t { None, Real, Angle, Integer, Flag, Colour, Character, Text, Block, Style };

struct HeaderDimVar {
  std::string_view variable;
  std::string_view member;
  HeaderEnc enc;
};

constexpr HeaderDimVar kHeaderDimVars[] = {
    {"DIMSCALE", "scale", HeaderEnc::Real},
    {"DIMASZ", "arrowSize", HeaderEnc::Real},
    {"DIMEXO", "extOffset", HeaderEnc::Real},
    {"DIMEXE", "extExtend", HeaderEnc::Real},
    {"DIMTXT", "textHeight", HeaderEnc::Real},
    {"DIMGAP", "textGap", HeaderEnc::Real},
    {"DIMDEC", "decimals", HeaderEnc::Integer},
    {"DIMADEC", "angularDecimals", HeaderEnc::Integer},
    {"DIMLFAC", "linearFactor", HeaderEnc::Real},
    {"DIMTAD", "textAbove", HeaderEnc::Integer},
    {"DIMTIH", "textInsideHorizontal", HeaderEnc::Flag},
    {"DIMTOH", "textOutsideHorizontal", HeaderEnc::Flag},
    {"DIMBLK", "arrowBlock", HeaderEnc::Block},
    {"DIMBLK1", "arrowBlock1", HeaderEnc::Block},
    {"DIMBLK2", "arrowBlock2", HeaderEnc::Block},
    {"DIMTSZ", "tickSize", HeaderEnc::Real},
    {"DIMCLRD", "dimLineColor", HeaderEnc::Colour},
    {"DIMCLRE", "extLineColor", HeaderEnc::Colour},
    {"DIMCLRT", "textColor", HeaderEnc::Colour},
    {"DIMTFILL", "textFill", HeaderEnc::Integer},
    {"DIMTFILLCLR", "textFillColor", HeaderEnc::Colour},
    {"DIMTXSTY", "textStyle", HeaderEnc::Style},
    {"DIMPOST", "post", HeaderEnc::Text},
    {"DIMCEN", "centerMark", HeaderEnc::Real},
    {"DIMZIN", "zeroSuppression", HeaderEnc::Integer},
    {"DIMLUNIT", "linearUnit", HeaderEnc::Integer},
    {"DIMTOL", "tolerance", HeaderEnc::Flag},
    {"DIMTP", "tolPlus", HeaderEnc::Real},
    {"DIMTM", "tolMinus", HeaderEnc::Real},
    {"DIMDLI", "baselineSpacing", HeaderEnc::Real},
    {"DIMDLE", "dimLineExtend", HeaderEnc::Real},
    {"DIMJUST", "textJust", HeaderEnc::Integer},
    {"DIMRND", "round", HeaderEnc::Real},
    {"DIMDSEP", "decimalSeparator", HeaderEnc::Character},
    {"DIMFRAC", "fractionFormat", HeaderEnc::Integer},
    {"DIMLIM", "limits", HeaderEnc::Flag},
    {"DIMTDEC", "tolDecimals", HeaderEnc::Integer},
    {"DIMTFAC", "tolScale", HeaderEnc::Real},
    {"DIMTZIN", "tolZeroSuppression", HeaderEnc::Integer},
    {"DIMALT", "alt", HeaderEnc::Flag},
    {"DIMALTF", "altFactor", HeaderEnc::Real},
    {"DIMALTD", "altDecimals", HeaderEnc::Integer},
    {"DIMALTTD", "altTolDecimals", HeaderEnc::Integer},
    {"DIMALTTZ", "altTolZeroSuppression", HeaderEnc::Integer},
    {"DIMAPOST", "altPost", HeaderEnc::Text},
    {"DIMALTRND", "altRound", HeaderEnc::Real},
    {"DIMALTU", "altUnit", HeaderEnc::Integer},
    {"DIMALTZ", "altZeroSuppression", HeaderEnc::Integer},
    {"DIMAUNIT", "angularUnit", HeaderEnc::Integer},
    {"DIMSE1", "suppressExt1", HeaderEnc::Flag},
    {"DIMSE2", "suppressExt2", HeaderEnc::Flag},
    {"DIMSD1", "suppressDim1", HeaderEnc::Flag},
    {"DIMSD2", "suppressDim2", HeaderEnc::Flag},
    {"DIMATFIT", "fit", HeaderEnc::Integer},
    {"DIMTIX", "textInside", HeaderEnc::Flag},
    {"DIMSOXD", "suppressOutsideArrows", HeaderEnc::Flag},
    {"DIMTOFL", "forceLineInside", HeaderEnc::Flag},
    {"DIMTMOVE", "textMove", HeaderEnc::Integer},
    {"DIMTVP", "textVerticalPos", HeaderEnc::Real},
    {"DIMTOLJ", "tolJust", HeaderEnc::Integer},
    {"DIMAZIN", "angularZeroSuppression", HeaderEnc::Integer},
    {"DIMARCSYM", "arcSymbol", HeaderEnc::Integer},
    {"DIMLDRBLK", "leaderArrowBlock", HeaderEnc::Block},
    {"DIMLTYPE", "dimLinetype", HeaderEnc::None},
    {"DIMLTEX1", "extLinetype1", HeaderEnc::None},
    {"DIMLTEX2", "extLinetype2", HeaderEnc::None},
    {"DIMLWD", "dimLineweight", HeaderEnc::Integer},
    {"DIMLWE", "extLineweight", HeaderEnc::Integer},
    {"DIMFXLON", "fixedExt", HeaderEnc::Flag},
    {"DIMFXL", "fixedExtLength", HeaderEnc::Real},
    {"DIMJOGANG", "jogAngle", HeaderEnc::Angle},
    {"DIMUPT", "userPositionedText", HeaderEnc::Flag},
    {"DIMTXTDIRECTION", "textDirection", HeaderEnc::Integer},
    {"DIMJAG", "jogHeight", HeaderEnc::None},
    {"DIMBREAKSIZE", "breakSize", HeaderEnc::None},
};

// The value tag of one dimension variable, or none when it is skipped.
std::optional<DxfTag> header_dim_tag(HeaderEnc enc, const json& v) {
  switch (enc) {
    case HeaderEnc::None:
      return std::nullopt;
    case HeaderEnc::Real:
      if (auto r = dim_json_real(v)) return DxfTag(40, DxfValue::from_real(*r));
      return std::nullopt;
    case HeaderEnc::Angle:
      if (auto r = dim_json_real(v); r && std::isfinite(*r * kDegToRad)) return DxfTag(40, DxfValue::from_real(*r * kDegToRad));
      return std::nullopt;
    case HeaderEnc::Integer:
      if (auto i = dim_json_integer(v); i && dim_fits_i16(*i)) return DxfTag(70, DxfValue::from_integer(*i));
      return std::nullopt;
    case HeaderEnc::Flag:
      if (v.is_boolean()) return DxfTag(70, DxfValue::from_integer(v.get<bool>() ? 1 : 0));
      return std::nullopt;
    case HeaderEnc::Colour:
      if (auto c = dim_json_colour_index(v)) return DxfTag(70, DxfValue::from_integer(*c));
      return std::nullopt;
    case HeaderEnc::Character:
      if (auto c = dim_json_character(v); c && dim_fits_i16(*c)) return DxfTag(70, DxfValue::from_integer(*c));
      return std::nullopt;
    case HeaderEnc::Text:
    case HeaderEnc::Block:
      if (v.is_string()) return DxfTag(1, DxfValue::from_text(v.get_ref<const std::string&>()));
      return std::nullopt;
    case HeaderEnc::Style:
      if (v.is_string() && !base::trim(v.get_ref<const std::string&>()).empty())
        return DxfTag(7, DxfValue::from_text(v.get_ref<const std::string&>()));
      return std::nullopt;
  }
  return std::nullopt;
}

// ---- DIMSTYLE -------------------------------------------------------------------------------

struct DimField {
  std::int32_t code;
  std::string_view member;
  DimValueKind kind;
  std::uint8_t release;  // the first release index that has the group
  bool only_when_differs = false;
};

constexpr DimField kDimFields[] = {
    {3, "post", DimValueKind::Text, 0},
    {4, "altPost", DimValueKind::Text, 0},
    {40, "scale", DimValueKind::Real, 0},
    {41, "arrowSize", DimValueKind::Real, 0},
    {42, "extOffset", DimValueKind::Real, 0},
    {43, "baselineSpacing", DimValueKind::Real, 0},
    {44, "extExtend", DimValueKind::Real, 0},
    {45, "round", DimValueKind::Real, 0},
    {46, "dimLineExtend", DimValueKind::Real, 0},
    {47, "tolPlus", DimValueKind::Real, 0},
    {48, "tolMinus", DimValueKind::Real, 0},
    {140, "textHeight", DimValueKind::Real, 0},
    {141, "centerMark", DimValueKind::Real, 0},
    {142, "tickSize", DimValueKind::Real, 0},
    {143, "altFactor", DimValueKind::Real, 0},
    {144, "linearFactor", DimValueKind::Real, 0},
    {146, "tolScale", DimValueKind::Real, 0},
    {147, "textGap", DimValueKind::Real, 0},
    {148, "altRound", DimValueKind::Real, 0},
    {71, "tolerance", DimValueKind::Bool, 0},
    {72, "limits", DimValueKind::Bool, 0},
    {73, "textInsideHorizontal", DimValueKind::Bool, 0},
    {74, "textOutsideHorizontal", DimValueKind::Bool, 0},
    {75, "suppressExt1", DimValueKind::Bool, 0},
    {76, "suppressExt2", DimValueKind::Bool, 0},
    {77, "textAbove", DimValueKind::Integer, 0},
    {78, "zeroSuppression", DimValueKind::Integer, 0},
    {170, "alt", DimValueKind::Bool, 0},
    {171, "altDecimals", DimValueKind::Integer, 0},
    {274, "altTolDecimals", DimValueKind::Integer, 0},
    {176, "dimLineColor", DimValueKind::Colour, 0},
    {177, "extLineColor", DimValueKind::Colour, 0},
    {178, "textColor", DimValueKind::Colour, 0},
    {179, "angularDecimals", DimValueKind::Integer, 0},
    {271, "decimals", DimValueKind::Integer, 0},
    {272, "tolDecimals", DimValueKind::Integer, 0},
    {273, "altUnit", DimValueKind::Integer, 0},
    {275, "angularUnit", DimValueKind::Integer, 0},
    {276, "fractionFormat", DimValueKind::Integer, 0},
    {277, "linearUnit", DimValueKind::Integer, 0},
    {278, "decimalSeparator", DimValueKind::Character, 0},
    {280, "textJust", DimValueKind::Integer, 0},
    {284, "tolZeroSuppression", DimValueKind::Integer, 0},
    {285, "altZeroSuppression", DimValueKind::Integer, 0},
    {286, "altTolZeroSuppression", DimValueKind::Integer, 0},
    {288, "userPositionedText", DimValueKind::Bool, 0},
    {294, "textDirection", DimValueKind::Integer, 2},
    {340, "textStyle", DimValueKind::TextStyle, 0},
    {342, "arrowBlock", DimValueKind::Block, 0},
    {343, "arrowBlock1", DimValueKind::Block, 0},
    {344, "arrowBlock2", DimValueKind::Block, 0},
    {49, "fixedExtLength", DimValueKind::Real, 1},
    {50, "jogAngle", DimValueKind::Angle, 1},
    {69, "textFill", DimValueKind::Integer, 2, true},
    {70, "textFillColor", DimValueKind::Colour, 2, true},
    {79, "angularZeroSuppression", DimValueKind::Integer, 0},
    {90, "arcSymbol", DimValueKind::Integer, 1},
    {145, "textVerticalPos", DimValueKind::Real, 0},
    {172, "forceLineInside", DimValueKind::Bool, 0},
    {174, "textInside", DimValueKind::Bool, 0},
    {175, "suppressOutsideArrows", DimValueKind::Bool, 0},
    {279, "textMove", DimValueKind::Integer, 0},
    {281, "suppressDim1", DimValueKind::Bool, 0},
    {282, "suppressDim2", DimValueKind::Bool, 0},
    {283, "tolJust", DimValueKind::Integer, 0},
    {289, "fit", DimValueKind::Integer, 0},
    {290, "fixedExt", DimValueKind::Bool, 1},
    {341, "leaderArrowBlock", DimValueKind::Block, 0},
    {345, "dimLinetype", DimValueKind::Linetype, 1},
    {346, "extLinetype1", DimValueKind::Linetype, 1},
    {347, "extLinetype2", DimValueKind::Linetype, 1},
    {371, "dimLineweight", DimValueKind::Integer, 0},
    {372, "extLineweight", DimValueKind::Integer, 0},
};

// Appends a value as extended data to a list of groups.
void dim_push_xdata_value(std::vector<DxfTag>& out, const WriteValue& v) {
  DxfTagWriter scratch;
  write_value_group(scratch, 0, v, true);
  for (auto& t : scratch.tags) out.push_back(std::move(t));
}

void write_one_dimstyle(DxfTagWriter& w, const std::string& table, const doc::DimStyle& style, const json& standard,
                        const DxfWriteContext& ctx, std::uint8_t version) {
  write_table_record_head(w, "DIMSTYLE", table, "AcDbDimStyleTableRecord");
  write_text_group(w, 2, style.name);
  write_int_group(w, 70, 0);
  const json sj = doc::dimstyle_to_json(style);
  std::vector<DxfTag> dimvars;
  std::vector<DxfTag> dstyle;
  for (const DimField& f : kDimFields) {
    const json* v = dim_member(sj, f.member);
    if (!v) continue;
    auto value = json_to_dxf_value(f.kind, *v, ctx);
    if (!value) continue;
    if (f.code == 3 && std::holds_alternative<std::string>(*value)) {
      write_text_group(w, 3, std::get<std::string>(*value));
      continue;
    }
    if (version >= f.release) {
      if (f.only_when_differs && !dim_json_differs(sj, standard, f.member)) continue;
      write_value_group(w, f.code, *value, false);
    } else if (dim_json_differs(sj, standard, f.member)) {
      dimvars.emplace_back(1070, DxfValue::from_integer(f.code));
      dim_push_xdata_value(dimvars, *value);
    }
  }
  if (dim_json_differs(sj, standard, "jogHeight")) {
    if (auto r = dim_json_real(sj.value("jogHeight", json()))) {
      for (auto* list : {&dimvars, &dstyle}) {
        list->emplace_back(1070, DxfValue::from_integer(388));
        list->emplace_back(1040, DxfValue::from_real(*r));
      }
    }
  }
  if (dim_json_differs(sj, standard, "breakSize")) {
    if (auto r = dim_json_real(sj.value("breakSize", json()))) {
      dimvars.emplace_back(1070, DxfValue::from_integer(389));
      dimvars.emplace_back(1040, DxfValue::from_real(*r));
    }
  }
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
  const std::pair<std::string_view, const doc::Color*> colours[] = {{"dimLineColor", &style.dimLineColor},
                                                                    {"extLineColor", &style.extLineColor},
                                                                    {"textColor", &style.textColor},
                                                                    {"textFillColor", &style.textFillColor}};
  bool any_true = false;
  for (const auto& [name, c] : colours) any_true = any_true || std::holds_alternative<colour::True>(*c);
  if (any_true) {
    own.emplace_back(1000, DxfValue::from_text("TRUECOLORS"));
    own.emplace_back(1002, DxfValue::from_text("{"));
    for (const auto& [name, c] : colours) {
      if (const auto* t = std::get_if<colour::True>(c)) {
        own.emplace_back(1000, DxfValue::from_text(name));
        own.emplace_back(1071, DxfValue::from_integer(std::int64_t(t->rgb.r) * 65536 + std::int64_t(t->rgb.g) * 256 + t->rgb.b));
      }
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
  const doc::DimStyle* style = current_dim_style(d);
  if (!style) return;
  json obj = doc::dimstyle_to_json(*style);
  const json overrides = dimvar_overrides(d);
  if (overrides.is_object())
    for (const auto& [k, v] : overrides.items()) obj[k] = v;
  for (const HeaderDimVar& row : kHeaderDimVars) {
    if (row.variable == "DIMSCALE") continue;
    const json* v = dim_member(obj, row.member);
    if (!v || row.enc == HeaderEnc::None) continue;
    const bool held = doc::header_var(d.header, row.variable) != nullptr;
    if (!held) {
      const auto i = dim_json_integer(*v);
      if (row.variable == "DIMUPT" && v->is_boolean() && !v->get<bool>()) continue;
      if (row.variable == "DIMALTTD" && i && *i == 2) continue;
      if ((row.variable == "DIMALTTZ" || row.variable == "DIMTXTDIRECTION") && i && *i == 0) continue;
    }
    auto tag = header_dim_tag(row.enc, *v);
    if (!tag) continue;
    std::string name = "$";
    name += row.variable;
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
  const json standard = doc::dimstyle_to_json(doc::standard_dim_style());
  for (const auto& style : d.dim_styles) write_one_dimstyle(w, table, style, standard, ctx, version);
  write_text_group(w, 0, "ENDTAB");
}

}  // namespace ovik::io
