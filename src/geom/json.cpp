#include "geom/json.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "base/json_errors.hpp"
#include "geom/spline.hpp"
#include <fmt/core.h>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ovik::geom {

namespace je = base::json_errors;
using nlohmann::json;

base::Result<double> f64_from_json(const json& j) {
  if (!j.is_number()) return base::fail(je::invalid_type(j, "f64"));
  return j.get<double>();
}

namespace {

// Reads a record of f64 fields given either as an object or as an array of the same length.
template <std::size_t N>
base::Result<std::array<double, N>> read_f64_record(const json& j, const char* const (&names)[N],
                                                    std::string_view struct_name) {
  std::array<double, N> out{};
  if (j.is_array()) {
    const std::string expected = fmt::format("struct {} with {} elements", struct_name, N);
    if (j.size() != N) return base::fail(je::invalid_length(j.size(), expected));
    for (std::size_t i = 0; i < N; ++i) {
      auto v = f64_from_json(j[i]);
      if (!v) return std::unexpected(v.error());
      out[i] = *v;
    }
    return out;
  }
  if (!j.is_object()) return base::fail(je::invalid_type(j, fmt::format("struct {}", struct_name)));
  for (std::size_t i = 0; i < N; ++i) {
    auto it = j.find(names[i]);
    if (it == j.end()) return base::fail(je::missing_field(names[i]));
    auto v = f64_from_json(*it);
    if (!v) return std::unexpected(v.error());
    out[i] = *v;
  }
  return out;
}

constexpr const char* kXy[2] = {"x", "y"};
constexpr const char* kXyz[3] = {"x", "y", "z"};

}  // namespace

json json_real(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

json json_reals(const std::vector<double>& values) {
  json a = json::array();
  for (double v : values) a.push_back(json_real(v));
  return a;
}

json vec2_to_json(Vec2 v) { return json{{"x", json_real(v.x)}, {"y", json_real(v.y)}}; }

base::Result<Vec2> vec2_from_json(const json& j) {
  auto r = read_f64_record(j, kXy, "Vec2");
  if (!r) return std::unexpected(r.error());
  return Vec2{(*r)[0], (*r)[1]};
}

json vec3_to_json(Vec3 v) { return json{{"x", json_real(v.x)}, {"y", json_real(v.y)}, {"z", json_real(v.z)}}; }

base::Result<Vec3> vec3_from_json(const json& j) {
  auto r = read_f64_record(j, kXyz, "Vec3");
  if (!r) return std::unexpected(r.error());
  return Vec3{(*r)[0], (*r)[1], (*r)[2]};
}

namespace {

// Field values of the spline record, each with the wording of its type in errors.

base::Result<std::size_t> usize_from_json(const json& j) {
  if (j.is_number_unsigned()) return static_cast<std::size_t>(j.get<std::uint64_t>());
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v < 0) return base::fail(je::invalid_value(j, "usize"));
    return static_cast<std::size_t>(v);
  }
  return base::fail(je::invalid_type(j, "usize"));
}

base::Result<bool> bool_from_json(const json& j) {
  if (!j.is_boolean()) return base::fail(je::invalid_type(j, "a boolean"));
  return j.get<bool>();
}

template <class T, class Read>
base::Result<std::vector<T>> seq_from_json(const json& j, Read read) {
  if (!j.is_array()) return base::fail(je::invalid_type(j, "a sequence"));
  std::vector<T> out;
  out.reserve(j.size());
  for (const auto& e : j) {
    auto v = read(e);
    if (!v) return std::unexpected(v.error());
    out.push_back(*v);
  }
  return out;
}

constexpr const char* kKnotParamNames[] = {"Chord", "SqrtChord", "Uniform"};

base::Result<KnotParam> knot_param_from_json(const json& j) {
  if (!j.is_string()) return base::fail(je::invalid_type(j, "enum KnotParam"));
  const auto& name = j.get_ref<const std::string&>();
  if (name == "Chord") return KnotParam::Chord;
  if (name == "SqrtChord") return KnotParam::SqrtChord;
  if (name == "Uniform") return KnotParam::Uniform;
  return base::fail(je::unknown_variant(name, {"Chord", "SqrtChord", "Uniform"}));
}

const char* knot_param_name(KnotParam k) {
  const auto i = static_cast<std::size_t>(k);
  return i < std::size(kKnotParamNames) ? kKnotParamNames[i] : kKnotParamNames[0];
}

base::Result<std::optional<Vec2>> opt_vec2_from_json(const json& j) {
  if (j.is_null()) return std::optional<Vec2>{};
  auto v = vec2_from_json(j);
  if (!v) return std::unexpected(v.error());
  return std::optional<Vec2>{*v};
}

json opt_vec2_to_json(const std::optional<Vec2>& v) { return v ? vec2_to_json(*v) : json(nullptr); }

// Reads the fields of a record the way a derived struct reader does: every present field is
// read first (its type error wins), then the first missing required field is reported.
// `read` returns the error text of the field or nothing.
struct FieldReader {
  const json& obj;
  std::optional<std::string> error;
  std::optional<std::string> missing;

  template <class T, class Read>
  void field(const char* name, T& out, Read read, bool optional = false) {
    if (error) return;
    auto it = obj.find(name);
    if (it == obj.end()) {
      if (!optional && !missing) missing = je::missing_field(name);
      return;
    }
    auto v = read(*it);
    if (!v) {
      error = v.error().message;
      return;
    }
    out = std::move(*v);
  }

  std::optional<std::string> result() const { return error ? error : missing; }
};


base::Result<FitOptions> fit_options_from_json(const json& j) {
  if (!j.is_object()) return base::fail(je::invalid_type(j, "struct FitOptions"));
  FitOptions o;
  FieldReader r{j, {}, {}};
  r.field("knots", o.knots, knot_param_from_json);
  r.field("start_tangent", o.start_tangent, opt_vec2_from_json, true);
  r.field("end_tangent", o.end_tangent, opt_vec2_from_json, true);
  r.field("tolerance", o.tolerance, f64_from_json);
  if (auto e = r.result()) return base::fail(*e);
  return o;
}

}  // namespace

json fit_options_to_json(const FitOptions& o) {
  json j = json::object();
  j["knots"] = knot_param_name(o.knots);
  j["start_tangent"] = opt_vec2_to_json(o.start_tangent);
  j["end_tangent"] = opt_vec2_to_json(o.end_tangent);
  j["tolerance"] = json_real(o.tolerance);
  return j;
}

json spline_to_json(const Spline& s) {
  json control = json::array();
  for (Vec2 p : s.control) control.push_back(vec2_to_json(p));
  json fit = json::array();
  for (Vec2 p : s.fit) fit.push_back(vec2_to_json(p));
  json j = json::object();
  j["degree"] = static_cast<std::uint64_t>(s.degree);
  j["knots"] = json_reals(s.knots);
  j["control"] = std::move(control);
  j["weights"] = json_reals(s.weights);
  j["fit"] = std::move(fit);
  j["closed"] = s.closed;
  j["fit_opts"] = fit_options_to_json(s.fit_opts);
  return j;
}

base::Result<Spline> spline_from_json(const json& j) {
  if (!j.is_object()) return base::fail(je::invalid_type(j, "struct Spline"));
  Spline s;
  FieldReader r{j, {}, {}};
  r.field("degree", s.degree, usize_from_json);
  r.field("knots", s.knots, [](const json& e) { return seq_from_json<double>(e, f64_from_json); });
  r.field("control", s.control, [](const json& e) { return seq_from_json<Vec2>(e, vec2_from_json); });
  r.field("weights", s.weights, [](const json& e) { return seq_from_json<double>(e, f64_from_json); });
  r.field("fit", s.fit, [](const json& e) { return seq_from_json<Vec2>(e, vec2_from_json); });
  r.field("closed", s.closed, bool_from_json);
  r.field("fit_opts", s.fit_opts, fit_options_from_json);
  if (auto e = r.result()) return base::fail(*e);
  return s;
}

}  // namespace ovik::geom
