#include "engine/json_form/values.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/json_form/text_writer.hpp"
#include "geom/json.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;

json form_real(double v) { return geom::json_real(v); }

void append_form_reals(std::string& out, const std::vector<double>& values) {
  JsonTextArray a(out);
  for (const double v : values) append_json_real(a.next(), v);
  a.end();
}

void append_form_points2(std::string& out, const std::vector<geom::Vec2>& points) {
  JsonTextArray a(out);
  for (const auto p : points) append_vec2_json(a.next(), p);
  a.end();
}

bool form_finite2(geom::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

void append_vec2_json(std::string& out, geom::Vec2 v) {
  JsonTextObject o(out);
  append_json_real(o.key("x"), v.x);
  append_json_real(o.key("y"), v.y);
  o.end();
}

void append_vec3_json(std::string& out, geom::Vec3 v) {
  JsonTextObject o(out);
  append_json_real(o.key("x"), v.x);
  append_json_real(o.key("y"), v.y);
  append_json_real(o.key("z"), v.z);
  o.end();
}

json header_value_to_json(const doc::HeaderValue& value) {
  struct V {
    json operator()(std::int64_t i) const { return json(i); }
    json operator()(double d) const { return form_real(d); }
    json operator()(const std::string& s) const { return json(s); }
    json operator()(const geom::Vec3& p) const { return geom::vec3_to_json(p); }
  };
  return std::visit(V{}, value);
}

std::string_view knot_param_json_name(geom::KnotParam k) {
  switch (k) {
    case geom::KnotParam::SqrtChord: return "SqrtChord";
    case geom::KnotParam::Uniform: return "Uniform";
    case geom::KnotParam::Chord: break;
  }
  return "Chord";
}

std::string_view helix_constrain_json_name(doc::HelixConstrain c) {
  switch (c) {
    case doc::HelixConstrain::Turns: return "turns";
    case doc::HelixConstrain::Height: return "height";
    case doc::HelixConstrain::TurnHeight: break;
  }
  return "turnHeight";
}

std::string_view valign_json_name(doc::VAlign a) {
  switch (a) {
    case doc::VAlign::Bottom: return "bottom";
    case doc::VAlign::Middle: return "middle";
    case doc::VAlign::Top: return "top";
    case doc::VAlign::Baseline: break;
  }
  return "baseline";
}

std::string_view mline_just_json_name(doc::MLineJust j) {
  switch (j) {
    case doc::MLineJust::Zero: return "zero";
    case doc::MLineJust::Bottom: return "bottom";
    case doc::MLineJust::Top: break;
  }
  return "top";
}

std::string_view mtext_column_type_json_name(doc::MTextColumnType t) {
  return t == doc::MTextColumnType::Dynamic ? "dynamic" : "static";
}


void append_fit_options_json(std::string& out, const geom::FitOptions& o) {
  JsonTextObject obj(out);
  append_json_string(obj.key("knots"), knot_param_json_name(o.knots));
  if (o.start_tangent) append_vec2_json(obj.key("start_tangent"), *o.start_tangent);
  else append_json_null(obj.key("start_tangent"));
  if (o.end_tangent) append_vec2_json(obj.key("end_tangent"), *o.end_tangent);
  else append_json_null(obj.key("end_tangent"));
  append_json_real(obj.key("tolerance"), o.tolerance);
  obj.end();
}


void append_spline_json(std::string& out, const geom::Spline& s) {
  JsonTextObject o(out);
  append_spline_members(o, s);
  o.end();
}

void append_spline_members(JsonTextObject& o, const geom::Spline& s) {
  append_json_uint(o.key("degree"), s.degree);
  append_form_reals(o.key("knots"), s.knots);
  append_form_points2(o.key("control"), s.control);
  append_form_reals(o.key("weights"), s.weights);
  append_form_points2(o.key("fit"), s.fit);
  append_json_bool(o.key("closed"), s.closed);
  append_fit_options_json(o.key("fit_opts"), s.fit_opts);
}

json helix_to_json(const doc::Helix& h) {
  return json{{"center", geom::vec3_to_json(h.center)},     {"baseRadius", form_real(h.baseRadius)},
              {"topRadius", form_real(h.topRadius)},  {"height", form_real(h.height)},
              {"turns", form_real(h.turns)},          {"startAngle", form_real(h.startAngle)},
              {"ccw", h.ccw},                         {"constrain", helix_constrain_json_name(h.constrain)}};
}

void append_helix_json(std::string& out, const doc::Helix& h) {
  JsonTextObject o(out);
  append_helix_members(o, h);
  o.end();
}

void append_helix_members(JsonTextObject& o, const doc::Helix& h) {
  append_vec3_json(o.key("center"), h.center);
  append_json_real(o.key("baseRadius"), h.baseRadius);
  append_json_real(o.key("topRadius"), h.topRadius);
  append_json_real(o.key("height"), h.height);
  append_json_real(o.key("turns"), h.turns);
  append_json_real(o.key("startAngle"), h.startAngle);
  append_json_bool(o.key("ccw"), h.ccw);
  append_json_string(o.key("constrain"), helix_constrain_json_name(h.constrain));
}

void append_corners_json(std::string& out, const std::array<geom::Vec3, 4>& corners) {
  JsonTextArray a(out);
  for (const auto& c : corners) append_vec3_json(a.next(), c);
  a.end();
}

bool fit_options_are_finite(const geom::FitOptions& o) {
  if (o.start_tangent && !form_finite2(*o.start_tangent)) return false;
  if (o.end_tangent && !form_finite2(*o.end_tangent)) return false;
  return std::isfinite(o.tolerance);
}

bool spline_is_finite(const geom::Spline& s) {
  for (const double k : s.knots)
    if (!std::isfinite(k)) return false;
  for (const auto p : s.control)
    if (!form_finite2(p)) return false;
  for (const double w : s.weights)
    if (!std::isfinite(w)) return false;
  for (const auto p : s.fit)
    if (!form_finite2(p)) return false;
  return fit_options_are_finite(s.fit_opts);
}

bool helix_is_finite(const doc::Helix& h) {
  return std::isfinite(h.center.x) && std::isfinite(h.center.y) && std::isfinite(h.center.z) &&
         std::isfinite(h.baseRadius) && std::isfinite(h.topRadius) && std::isfinite(h.height) &&
         std::isfinite(h.turns) && std::isfinite(h.startAngle);
}

}  // namespace ovik::engine
