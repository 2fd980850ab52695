#include "forms/values.hpp"

#include <nlohmann/json.hpp>

#include "forms/members.hpp"
#include "forms/value_lists.hpp"

namespace ovik::forms {

using nlohmann::json;

json json_real(double v) { return Real::tree<json>(v); }

base::Result<double> f64_from_json(const json& j) { return Real::read(j); }

json vec2_to_json(geom::Vec2 v) { return Point<geom::Vec2>::tree<json>(v); }
void append_vec2_json(std::string& out, geom::Vec2 v) { Point<geom::Vec2>::text(out, v); }
base::Result<geom::Vec2> vec2_from_json(const json& j) { return Point<geom::Vec2>::read(j); }

json vec3_to_json(geom::Vec3 v) { return Point<geom::Vec3>::tree<json>(v); }
void append_vec3_json(std::string& out, geom::Vec3 v) { Point<geom::Vec3>::text(out, v); }
base::Result<geom::Vec3> vec3_from_json(const json& j) { return Point<geom::Vec3>::read(j); }

json header_value_to_json(const doc::HeaderValue& value) {
  struct V {
    json operator()(std::int64_t i) const { return json(i); }
    json operator()(double d) const { return json_real(d); }
    json operator()(const std::string& s) const { return json(s); }
    json operator()(const geom::Vec3& p) const { return vec3_to_json(p); }
  };
  return std::visit(V{}, value);
}

json fit_options_to_json(const geom::FitOptions& o) { return Record<geom::FitOptions>::tree<json>(o); }
void append_fit_options_json(std::string& out, const geom::FitOptions& o) { Record<geom::FitOptions>::text(out, o); }

json spline_to_json(const geom::Spline& s) { return Record<geom::Spline>::tree<json>(s); }
void append_spline_json(std::string& out, const geom::Spline& s) { Record<geom::Spline>::text(out, s); }
base::Result<geom::Spline> spline_from_json(const json& j) { return Record<geom::Spline>::read(j); }

json helix_to_json(const doc::Helix& h) { return Record<doc::Helix>::tree<json>(h); }
void append_helix_json(std::string& out, const doc::Helix& h) { Record<doc::Helix>::text(out, h); }

void append_corners_json(std::string& out, const std::array<geom::Vec3, 4>& corners) {
  form_of<std::array<geom::Vec3, 4>>::text(out, corners);
}

std::string_view knot_param_json_name(geom::KnotParam k) { return Name<geom::KnotParam>::name_of(k); }
std::string_view helix_constrain_json_name(doc::HelixConstrain c) { return Name<doc::HelixConstrain>::name_of(c); }
std::string_view valign_json_name(doc::VAlign a) { return Name<doc::VAlign>::name_of(a); }
std::string_view mline_just_json_name(doc::MLineJust j) { return Name<doc::MLineJust>::name_of(j); }
std::string_view mtext_column_type_json_name(doc::MTextColumnType t) {
  return Name<doc::MTextColumnType>::name_of(t);
}

bool fit_options_are_finite(const geom::FitOptions& o) { return Record<geom::FitOptions>::finite(o); }
bool spline_is_finite(const geom::Spline& s) { return Record<geom::Spline>::finite(s); }
bool helix_is_finite(const doc::Helix& h) { return Record<doc::Helix>::finite(h); }

}  // namespace ovik::forms
