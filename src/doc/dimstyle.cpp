#include "doc/dimstyle.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <variant>

#include "base/json_errors.hpp"
#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "colour/json.hpp"
#include "base/real_text.hpp"

namespace ovik::doc {
namespace {

namespace je = base::json_errors;
using nlohmann::json;

// A pointer to one field of the record, by the field's type.
using Member = std::variant<std::string DimStyle::*, double DimStyle::*, std::uint8_t DimStyle::*,
                            bool DimStyle::*, colour::Color DimStyle::*, std::int16_t DimStyle::*>;

struct Field {
  std::string_view key;
  std::string_view variable;  // empty for `name` and `annotative`
  Member member;
};

// Every field in declaration order, which is also the order of the dimension-variable table.
const std::array<Field, 77> kFields{{
    {"name", "", &DimStyle::name},
    {"scale", "DIMSCALE", &DimStyle::scale},
    {"arrowSize", "DIMASZ", &DimStyle::arrowSize},
    {"extOffset", "DIMEXO", &DimStyle::extOffset},
    {"extExtend", "DIMEXE", &DimStyle::extExtend},
    {"textHeight", "DIMTXT", &DimStyle::textHeight},
    {"textGap", "DIMGAP", &DimStyle::textGap},
    {"decimals", "DIMDEC", &DimStyle::decimals},
    {"angularDecimals", "DIMADEC", &DimStyle::angularDecimals},
    {"linearFactor", "DIMLFAC", &DimStyle::linearFactor},
    {"textAbove", "DIMTAD", &DimStyle::textAbove},
    {"textInsideHorizontal", "DIMTIH", &DimStyle::textInsideHorizontal},
    {"textOutsideHorizontal", "DIMTOH", &DimStyle::textOutsideHorizontal},
    {"arrowBlock", "DIMBLK", &DimStyle::arrowBlock},
    {"tickSize", "DIMTSZ", &DimStyle::tickSize},
    {"dimLineColor", "DIMCLRD", &DimStyle::dimLineColor},
    {"extLineColor", "DIMCLRE", &DimStyle::extLineColor},
    {"textColor", "DIMCLRT", &DimStyle::textColor},
    {"textFill", "DIMTFILL", &DimStyle::textFill},
    {"textFillColor", "DIMTFILLCLR", &DimStyle::textFillColor},
    {"textStyle", "DIMTXSTY", &DimStyle::textStyle},
    {"post", "DIMPOST", &DimStyle::post},
    {"centerMark", "DIMCEN", &DimStyle::centerMark},
    {"zeroSuppression", "DIMZIN", &DimStyle::zeroSuppression},
    {"linearUnit", "DIMLUNIT", &DimStyle::linearUnit},
    {"tolerance", "DIMTOL", &DimStyle::tolerance},
    {"tolPlus", "DIMTP", &DimStyle::tolPlus},
    {"tolMinus", "DIMTM", &DimStyle::tolMinus},
    {"baselineSpacing", "DIMDLI", &DimStyle::baselineSpacing},
    {"annotative", "", &DimStyle::annotative},
    {"arrowBlock1", "DIMBLK1", &DimStyle::arrowBlock1},
    {"arrowBlock2", "DIMBLK2", &DimStyle::arrowBlock2},
    {"dimLineExtend", "DIMDLE", &DimStyle::dimLineExtend},
    {"textJust", "DIMJUST", &DimStyle::textJust},
    {"round", "DIMRND", &DimStyle::round},
    {"decimalSeparator", "DIMDSEP", &DimStyle::decimalSeparator},
    {"fractionFormat", "DIMFRAC", &DimStyle::fractionFormat},
    {"limits", "DIMLIM", &DimStyle::limits},
    {"tolDecimals", "DIMTDEC", &DimStyle::tolDecimals},
    {"tolScale", "DIMTFAC", &DimStyle::tolScale},
    {"tolZeroSuppression", "DIMTZIN", &DimStyle::tolZeroSuppression},
    {"alt", "DIMALT", &DimStyle::alt},
    {"altFactor", "DIMALTF", &DimStyle::altFactor},
    {"altDecimals", "DIMALTD", &DimStyle::altDecimals},
    {"altPost", "DIMAPOST", &DimStyle::altPost},
    {"altRound", "DIMALTRND", &DimStyle::altRound},
    {"altUnit", "DIMALTU", &DimStyle::altUnit},
    {"altZeroSuppression", "DIMALTZ", &DimStyle::altZeroSuppression},
    {"altTolDecimals", "DIMALTTD", &DimStyle::altTolDecimals},
    {"altTolZeroSuppression", "DIMALTTZ", &DimStyle::altTolZeroSuppression},
    {"angularUnit", "DIMAUNIT", &DimStyle::angularUnit},
    {"suppressExt1", "DIMSE1", &DimStyle::suppressExt1},
    {"suppressExt2", "DIMSE2", &DimStyle::suppressExt2},
    {"suppressDim1", "DIMSD1", &DimStyle::suppressDim1},
    {"suppressDim2", "DIMSD2", &DimStyle::suppressDim2},
    {"fit", "DIMATFIT", &DimStyle::fit},
    {"textInside", "DIMTIX", &DimStyle::textInside},
    {"suppressOutsideArrows", "DIMSOXD", &DimStyle::suppressOutsideArrows},
    {"forceLineInside", "DIMTOFL", &DimStyle::forceLineInside},
    {"textMove", "DIMTMOVE", &DimStyle::textMove},
    {"textVerticalPos", "DIMTVP", &DimStyle::textVerticalPos},
    {"tolJust", "DIMTOLJ", &DimStyle::tolJust},
    {"angularZeroSuppression", "DIMAZIN", &DimStyle::angularZeroSuppression},
    {"arcSymbol", "DIMARCSYM", &DimStyle::arcSymbol},
    {"leaderArrowBlock", "DIMLDRBLK", &DimStyle::leaderArrowBlock},
    {"dimLinetype", "DIMLTYPE", &DimStyle::dimLinetype},
    {"extLinetype1", "DIMLTEX1", &DimStyle::extLinetype1},
    {"extLinetype2", "DIMLTEX2", &DimStyle::extLinetype2},
    {"dimLineweight", "DIMLWD", &DimStyle::dimLineweight},
    {"extLineweight", "DIMLWE", &DimStyle::extLineweight},
    {"fixedExt", "DIMFXLON", &DimStyle::fixedExt},
    {"fixedExtLength", "DIMFXL", &DimStyle::fixedExtLength},
    {"jogAngle", "DIMJOGANG", &DimStyle::jogAngle},
    {"jogHeight", "DIMJAG", &DimStyle::jogHeight},
    {"breakSize", "DIMBREAKSIZE", &DimStyle::breakSize},
    {"userPositionedText", "DIMUPT", &DimStyle::userPositionedText},
    {"textDirection", "DIMTXTDIRECTION", &DimStyle::textDirection},
}};

const std::array<DimVarField, 75> kDimVars = [] {
  std::array<DimVarField, 75> out{};
  std::size_t n = 0;
  for (const auto& f : kFields)
    if (!f.variable.empty()) out[n++] = DimVarField{f.variable, f.key};
  return out;
}();

const Field* field_by_key(std::string_view key) {
  for (const auto& f : kFields)
    if (f.key == key) return &f;
  return nullptr;
}

// ---- reading one value ----------------------------------------------------------------------

base::Result<std::string> read_text(const json& v) {
  if (!v.is_string()) return base::fail(je::invalid_type(v, "a string"));
  return v.get<std::string>();
}

base::Result<double> read_real(const json& v) {
  if (!v.is_number()) return base::fail(je::invalid_type(v, "f64"));
  return v.get<double>();
}

base::Result<bool> read_flag(const json& v) {
  if (!v.is_boolean()) return base::fail(je::invalid_type(v, "a boolean"));
  return v.get<bool>();
}

// A JSON integer within [lo, hi]; a real, even a whole one, is a type error.
base::Result<std::int64_t> read_integer(const json& v, std::int64_t lo, std::int64_t hi, std::string_view expected) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) return base::fail(je::invalid_value(v, expected));
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < lo || i > hi) return base::fail(je::invalid_value(v, expected));
    return i;
  }
  return base::fail(je::invalid_type(v, expected));
}

base::Result<void> read_field(DimStyle& s, const Field& f, const json& v) {
  struct Reader {
    DimStyle& s;
    const json& v;
    base::Result<void> operator()(std::string DimStyle::*m) const {
      auto r = read_text(v);
      if (!r) return std::unexpected(r.error());
      s.*m = std::move(*r);
      return {};
    }
    base::Result<void> operator()(double DimStyle::*m) const {
      auto r = read_real(v);
      if (!r) return std::unexpected(r.error());
      s.*m = *r;
      return {};
    }
    base::Result<void> operator()(std::uint8_t DimStyle::*m) const {
      auto r = read_integer(v, 0, 255, "u8");
      if (!r) return std::unexpected(r.error());
      s.*m = static_cast<std::uint8_t>(*r);
      return {};
    }
    base::Result<void> operator()(bool DimStyle::*m) const {
      auto r = read_flag(v);
      if (!r) return std::unexpected(r.error());
      s.*m = *r;
      return {};
    }
    base::Result<void> operator()(colour::Color DimStyle::*m) const {
      auto r = colour::color_from_json(v);
      if (!r) return std::unexpected(r.error());
      s.*m = *r;
      return {};
    }
    base::Result<void> operator()(std::int16_t DimStyle::*m) const {
      auto r = read_integer(v, -32768, 32767, "i16");
      if (!r) return std::unexpected(r.error());
      s.*m = static_cast<std::int16_t>(*r);
      return {};
    }
  };
  return std::visit(Reader{s, v}, f.member);
}

json field_to_json(const DimStyle& s, const Field& f) {
  struct Writer {
    const DimStyle& s;
    json operator()(std::string DimStyle::*m) const { return s.*m; }
    json operator()(double DimStyle::*m) const { return s.*m; }
    json operator()(std::uint8_t DimStyle::*m) const { return static_cast<std::uint64_t>(s.*m); }
    json operator()(bool DimStyle::*m) const { return s.*m; }
    json operator()(colour::Color DimStyle::*m) const { return colour::color_to_json(s.*m); }
    json operator()(std::int16_t DimStyle::*m) const { return static_cast<std::int64_t>(s.*m); }
  };
  return std::visit(Writer{s}, f.member);
}

// ---- overrides --------------------------------------------------------------------------------

bool is_lineweight_field(std::string_view field) { return field == "dimLineweight" || field == "extLineweight"; }

// A given override value brought to the JSON type of the field's current value.
json coerce_override(const json& old, const json& given, std::string_view field) {
  if (old.is_boolean()) {
    if (given.is_boolean()) return given;
    if (given.is_number()) return given.get<double>() != 0.0;
    if (given.is_string()) {
      const std::string t = base::to_ascii_lower(given.get_ref<const std::string&>());
      return t == "1" || t == "on" || t == "yes" || t == "true";
    }
    return given;
  }
  if (old.is_number()) {
    if (given.is_number()) return given;
    if (given.is_boolean()) return given.get<bool>() ? 1 : 0;
    if (given.is_string()) {
      const std::string_view t = base::trim(given.get_ref<const std::string&>());
      if (auto r = base::parse_real_text(t)) {
        if (std::isfinite(*r)) return *r;
        return nullptr;
      }
      if (is_lineweight_field(field)) {
        const std::string lower = base::to_ascii_lower(t);
        if (lower == "bylayer") return -1;
        if (lower == "byblock") return -2;
        if (lower == "default") return -3;
      }
    }
    return given;
  }
  if (old.is_string()) {
    if (given.is_number()) return given.dump();
    return given;
  }
  if (old.is_object()) {  // a colour
    if (given.is_object()) return given;
    if (given.is_number_integer() || given.is_number_unsigned()) {
      // Colour numbers: 0 by block, 1..255 an index, anything else in 16 bits by layer.
      const bool in16 = given.is_number_unsigned() ? given.get<std::uint64_t>() <= 32767
                                                   : (given.get<std::int64_t>() >= -32768 &&
                                                      given.get<std::int64_t>() <= 32767);
      if (!in16) return given;
      const std::int64_t n = given.is_number_unsigned() ? static_cast<std::int64_t>(given.get<std::uint64_t>())
                                                        : given.get<std::int64_t>();
      if (n == 0) return colour::color_to_json(colour::ByBlock{});
      if (n >= 1 && n <= 255) return colour::color_to_json(colour::Index{static_cast<std::uint8_t>(n)});
      return colour::color_to_json(colour::ByLayer{});
    }
    if (given.is_string()) {
      if (auto c = colour::parse_color(given.get_ref<const std::string&>())) return colour::color_to_json(*c);
    }
    return given;
  }
  return given;
}

bool is_integer(const json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

double as_double(const json& v) { return v.get<double>(); }

// Brings a numeric value to the integer a small-integer or line-weight field holds; none when
// the value is refused.
std::optional<json> normalise_integer(const json& old, const json& value, std::string_view field) {
  if (is_lineweight_field(field)) {
    if (is_integer(value)) return value;
    return json(base::saturating_cast<std::int64_t>(std::round(as_double(value))));
  }
  const bool old_small_int = old.is_number_unsigned() || (old.is_number_integer() && old.get<std::int64_t>() >= 0);
  if (!old_small_int) return value;  // a real field: no change
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) return value;
  const double d = as_double(value);
  if (!std::isfinite(d)) return std::nullopt;
  const double r = std::round(d);
  // angularDecimals takes -1 (the classic "same as linear" value) and anything that rounds to
  // it; the other fields take no negative value at all, not even one that rounds to 0.
  if (field == "angularDecimals" ? r < -1.0 : d < 0.0) return std::nullopt;
  if (r > 255.0) return std::nullopt;
  if (r < 0.0) return json(0);
  return json(static_cast<std::uint64_t>(r));
}

struct Range {
  double lo;
  bool lo_open;
  double hi;
};

std::optional<Range> field_range(std::string_view f) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (f == "scale" || f == "arrowSize" || f == "tickSize" || f == "breakSize" || f == "fixedExtLength")
    return Range{0.0, false, inf};
  if (f == "textHeight" || f == "tolScale") return Range{0.0, true, inf};
  if (f == "decimals" || f == "tolDecimals" || f == "altDecimals" || f == "altTolDecimals")
    return Range{0.0, false, 8.0};
  if (f == "fit" || f == "angularZeroSuppression") return Range{-inf, false, 3.0};
  if (f == "tolJust" || f == "textMove" || f == "textFill" || f == "arcSymbol") return Range{-inf, false, 2.0};
  if (f == "textDirection") return Range{0.0, false, 1.0};
  if (f == "jogAngle") return Range{5.0, false, 90.0};
  if (f == "jogHeight") return Range{0.1, false, 10.0};
  if (is_lineweight_field(f)) return Range{-3.0, false, 211.0};
  return std::nullopt;
}

bool in_range(std::string_view field, const json& v) {
  const auto r = field_range(field);
  if (!r) return true;
  // Compare integers exactly; the bounds are small, so a double compare is exact for them too.
  const double d = as_double(v);
  if (r->lo_open ? !(d > r->lo) : !(d >= r->lo)) return false;
  return d <= r->hi;
}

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

std::optional<std::string_view> dimvar_style_field(std::string_view key) {
  for (const auto& row : kDimVars) {
    if (base::iequals_ascii(key, row.variable) || base::iequals_ascii(key, row.field)) return row.field;
  }
  if (base::iequals_ascii(key, "name")) return std::string_view("name");
  if (base::iequals_ascii(key, "annotative")) return std::string_view("annotative");
  return std::nullopt;
}

json dimstyle_to_json(const DimStyle& style) {
  json j = json::object();
  for (const auto& f : kFields) j[std::string(f.key)] = field_to_json(style, f);
  return j;
}

base::Result<DimStyle> dimstyle_from_json(const json& j) {
  if (!j.is_object()) return base::fail(je::invalid_type(j, "struct DimStyle"));
  DimStyle s = standard_dim_style();
  for (const auto& [key, value] : j.items()) {
    const Field* f = field_by_key(key);
    if (!f) continue;
    if (auto r = read_field(s, *f, value); !r) return std::unexpected(r.error());
  }
  return s;
}

std::vector<std::string> apply_dim_style_json(DimStyle& style, const json& overrides) {
  std::vector<std::string> ignored;
  if (!overrides.is_object() || overrides.empty()) return ignored;

  json working = dimstyle_to_json(style);

  // One key per field: the last in byte order wins.
  std::map<std::string_view, std::string_view> chosen;
  for (const auto& [key, value] : overrides.items()) {
    const auto field = dimvar_style_field(key);
    if (!field || *field == "name") continue;
    chosen.insert_or_assign(*field, std::string_view(key));
  }

  for (const auto& [key, given] : overrides.items()) {
    const auto field = dimvar_style_field(key);
    if (!field || *field == "name") {
      ignored.push_back(key);
      continue;
    }
    if (chosen.at(*field) != key) continue;

    json& slot = working[std::string(*field)];
    const json old = slot;
    json value = coerce_override(old, given, *field);
    if (old.is_number() && value.is_number()) {
      auto n = normalise_integer(old, value, *field);
      if (!n) {
        ignored.push_back(key);
        continue;
      }
      value = std::move(*n);
    }
    if (value.is_number() && !in_range(*field, value)) {
      ignored.push_back(key);
      continue;
    }
    slot = std::move(value);
    if (auto read = dimstyle_from_json(working)) {
      style = std::move(*read);
    } else {
      ignored.push_back(key);
      working[std::string(*field)] = old;
    }
  }
  return ignored;
}

DimStyle dim_style_with_overrides(const DimStyle& style, const json& overrides) {
  DimStyle copy = style;
  if (overrides.is_object() && !overrides.empty()) apply_dim_style_json(copy, overrides);
  return copy;
}

}  // namespace ovik::doc
