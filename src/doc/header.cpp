#include "doc/header.hpp"

#include <fmt/core.h>

#include <cmath>
#include <limits>

#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "base/real_text.hpp"

namespace ovik::doc {
namespace {

using geom::Vec2;
using geom::Vec3;

HeaderMap::const_iterator find_var(const HeaderMap& header, std::string_view name) {
  if (name.empty()) return header.find(name);
  return header.find(normalize_header_name(name));
}

std::string fixed4(double v) {
  if (std::isnan(v)) return "NaN";
  return fmt::format("{:.4f}", v);
}

// The part every new drawing shares, metric or not.
HeaderMap common_header_defaults() {
  HeaderMap h;
  auto text = [&](const char* n, const char* v) { h.insert_or_assign(n, HeaderValue{std::string(v)}); };
  auto integer = [&](const char* n, std::int64_t v) { h.insert_or_assign(n, HeaderValue{v}); };
  auto real = [&](const char* n, double v) { h.insert_or_assign(n, HeaderValue{v}); };
  auto point = [&](const char* n, Vec3 v) { h.insert_or_assign(n, HeaderValue{v}); };
  text("ACADVER", "AC1032");
  text("CLAYER", "0");
  integer("CECOLOR", 256);
  text("CELTYPE", "ByLayer");
  integer("CELWEIGHT", -1);
  real("CELTSCALE", 1.0);
  real("LTSCALE", 1.0);
  integer("PSLTSCALE", 1);
  text("TEXTSTYLE", "Standard");
  text("DIMSTYLE", "Standard");
  text("CMLEADERSTYLE", "Standard");
  text("CTABLESTYLE", "Standard");
  integer("LUNITS", 2);
  integer("LUPREC", 4);
  integer("AUNITS", 0);
  integer("AUPREC", 0);
  real("ANGBASE", 0.0);
  integer("ANGDIR", 0);
  integer("PDMODE", 0);
  real("PDSIZE", 0.0);
  integer("FILLMODE", 1);
  integer("MIRRTEXT", 0);
  integer("ATTMODE", 1);
  real("THICKNESS", 0.0);
  real("ELEVATION", 0.0);
  integer("LWDISPLAY", 0);
  point("INSBASE", {0, 0, 0});
  point("SNAPBASE", {0, 0, 0});
  real("SNAPANG", 0.0);
  point("SNAPUNIT", {0.5, 0.5, 0});
  point("GRIDUNIT", {0.5, 0.5, 0});
  text("CANNOSCALE", "1:1");
  integer("ANNOALLVISIBLE", 1);
  return h;
}

}  // namespace

std::string normalize_header_name(std::string_view name) {
  while (!name.empty() && name.front() == '$') name.remove_prefix(1);
  return base::to_ascii_upper(name);
}

const HeaderValue* header_var(const HeaderMap& header, std::string_view name) {
  auto it = find_var(header, name);
  return it == header.end() ? nullptr : &it->second;
}

void set_header_var(HeaderMap& header, std::string_view name, HeaderValue value) {
  header.insert_or_assign(normalize_header_name(name), std::move(value));
}

std::optional<HeaderValue> remove_header_var(HeaderMap& header, std::string_view name) {
  auto it = find_var(header, name);
  if (it == header.end()) return std::nullopt;
  HeaderValue v = std::move(it->second);
  header.erase(it);
  return v;
}

void set_header_text(HeaderMap& header, std::string_view name, std::string text) {
  set_header_var(header, name, HeaderValue{std::move(text)});
}
void set_header_real(HeaderMap& header, std::string_view name, double value) {
  set_header_var(header, name, HeaderValue{value});
}
void set_header_int(HeaderMap& header, std::string_view name, std::int64_t value) {
  set_header_var(header, name, HeaderValue{value});
}

std::optional<std::int64_t> header_value_as_int(const HeaderValue& value) {
  if (auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (auto* r = std::get_if<double>(&value)) {
    if (!std::isfinite(*r)) return std::nullopt;
    return base::saturating_cast<std::int64_t>(std::round(*r));
  }
  if (auto* t = std::get_if<std::string>(&value)) return base::parse_int_text(base::trim(*t));
  return std::nullopt;
}

std::optional<double> header_value_as_real(const HeaderValue& value) {
  if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  if (auto* r = std::get_if<double>(&value)) return *r;
  if (auto* t = std::get_if<std::string>(&value)) return base::parse_real_text(base::trim(*t));
  return std::nullopt;
}

std::string header_value_text(const HeaderValue& value) {
  if (auto* i = std::get_if<std::int64_t>(&value)) return fmt::format("{}", *i);
  if (auto* r = std::get_if<double>(&value)) return fixed4(*r);
  if (auto* t = std::get_if<std::string>(&value)) return "\"" + *t + "\"";
  const auto& p = std::get<Vec3>(value);
  return fixed4(p.x) + "," + fixed4(p.y) + "," + fixed4(p.z);
}

std::int64_t header_int(const HeaderMap& header, std::string_view name, std::int64_t fallback) {
  const HeaderValue* v = header_var(header, name);
  if (!v) return fallback;
  return header_value_as_int(*v).value_or(fallback);
}

double header_real(const HeaderMap& header, std::string_view name, double fallback) {
  const HeaderValue* v = header_var(header, name);
  if (!v) return fallback;
  const auto r = header_value_as_real(*v);
  if (!r || !std::isfinite(*r)) return fallback;
  return *r;
}

std::string header_text(const HeaderMap& header, std::string_view name, std::string_view fallback) {
  const HeaderValue* v = header_var(header, name);
  if (v)
    if (auto* t = std::get_if<std::string>(v)) return *t;
  return std::string(fallback);
}

std::optional<Vec3> header_point(const HeaderMap& header, std::string_view name) {
  const HeaderValue* v = header_var(header, name);
  if (v)
    if (auto* p = std::get_if<Vec3>(v)) return *p;
  return std::nullopt;
}

std::optional<HeaderView> header_view(const HeaderMap& header) {
  const auto centre = header_point(header, "VIEWCTR");
  if (!centre || !std::isfinite(centre->x) || !std::isfinite(centre->y)) return std::nullopt;
  const HeaderValue* sv = header_var(header, "VIEWSIZE");
  if (!sv) return std::nullopt;
  const auto size = header_value_as_real(*sv);
  if (!size || !std::isfinite(*size) || !(*size > 1e-9)) return std::nullopt;
  return HeaderView{centre->x, centre->y, *size};
}

void set_header_view(HeaderMap& header, double x, double y, double size) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(size) || !(size > 1e-9)) return;
  set_header_var(header, "VIEWCTR", HeaderValue{Vec3{x, y, 0.0}});
  set_header_var(header, "VIEWSIZE", HeaderValue{size});
}

Vec2 grid_unit(const HeaderMap& header) {
  if (auto p = header_point(header, "GRIDUNIT"))
    if (std::isfinite(p->x) && std::isfinite(p->y) && p->x >= 0.0 && p->y >= 0.0) return {p->x, p->y};
  return {0.5, 0.5};
}

Vec2 snap_unit(const HeaderMap& header) {
  if (auto p = header_point(header, "SNAPUNIT"))
    if (std::isfinite(p->x) && std::isfinite(p->y) && p->x > 0.0 && p->y > 0.0) return {p->x, p->y};
  return {0.5, 0.5};
}

HeaderMap imperial_header_defaults() {
  HeaderMap h = common_header_defaults();
  h.insert_or_assign("MEASUREMENT", HeaderValue{std::int64_t{0}});
  h.insert_or_assign("INSUNITS", HeaderValue{std::int64_t{1}});
  h.insert_or_assign("TEXTSIZE", HeaderValue{0.2});
  h.insert_or_assign("DIMSCALE", HeaderValue{1.0});
  h.insert_or_assign("FILLETRAD", HeaderValue{0.0});
  h.insert_or_assign("CHAMFERA", HeaderValue{0.0});
  h.insert_or_assign("CHAMFERB", HeaderValue{0.0});
  h.insert_or_assign("LIMMIN", HeaderValue{Vec3{0, 0, 0}});
  h.insert_or_assign("LIMMAX", HeaderValue{Vec3{12, 9, 0}});
  return h;
}

HeaderMap metric_header_defaults() {
  HeaderMap h = common_header_defaults();
  h.insert_or_assign("MEASUREMENT", HeaderValue{std::int64_t{1}});
  h.insert_or_assign("INSUNITS", HeaderValue{std::int64_t{4}});
  h.insert_or_assign("TEXTSIZE", HeaderValue{2.5});
  h.insert_or_assign("DIMSCALE", HeaderValue{1.0});
  h.insert_or_assign("FILLETRAD", HeaderValue{0.0});
  h.insert_or_assign("LIMMIN", HeaderValue{Vec3{0, 0, 0}});
  h.insert_or_assign("LIMMAX", HeaderValue{Vec3{420, 297, 0}});
  return h;
}

}  // namespace ovik::doc
