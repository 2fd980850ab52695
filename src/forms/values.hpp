#pragma once
// Small shapes of the JSON forms: reals, points and vectors, header values, the spline with its
// fit options, the helix, the four corners of a solid, trace or 3D face, and the names of small
// enumerations. Each is written either as a value-tree node (objects print with their keys in
// byte order) or as compact text (members in the order listed here). Writing never fails; a NaN
// or infinite real is null. Readers return the error text of the first shape mismatch (see
// base/json_errors.hpp for the wording).
//
//   Vec2 {x, y}; Vec3 {x, y, z} (the readers also take [x, y] and [x, y, z])
//   spline {degree, knots, control, weights, fit, closed, fit_opts}
//   fit options {knots: "Chord" | "SqrtChord" | "Uniform", start_tangent, end_tangent (Vec2 or
//   null; the reader takes them absent as null), tolerance}
//   helix {center, baseRadius, topRadius, height, turns, startAngle, ccw,
//   constrain: "turnHeight" | "turns" | "height"}

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "doc/header.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {
struct Helix;
enum class HelixConstrain : std::uint8_t;
enum class VAlign : std::uint8_t;
enum class MLineJust : std::uint8_t;
enum class MTextColumnType : std::uint8_t;
}  // namespace ovik::doc

namespace ovik::forms {

// A number, or null when it is NaN or infinite.
nlohmann::json json_real(double v);
// An f64 field value: any JSON number.
base::Result<double> f64_from_json(const nlohmann::json& j);

nlohmann::json vec2_to_json(geom::Vec2 v);
void append_vec2_json(std::string& out, geom::Vec2 v);
base::Result<geom::Vec2> vec2_from_json(const nlohmann::json& j);
nlohmann::json vec3_to_json(geom::Vec3 v);
void append_vec3_json(std::string& out, geom::Vec3 v);
base::Result<geom::Vec3> vec3_from_json(const nlohmann::json& j);

// Integer and real as numbers, text as a string, a point as a Vec3 object.
nlohmann::json header_value_to_json(const doc::HeaderValue& value);

nlohmann::json fit_options_to_json(const geom::FitOptions& o);
void append_fit_options_json(std::string& out, const geom::FitOptions& o);
nlohmann::json spline_to_json(const geom::Spline& s);
void append_spline_json(std::string& out, const geom::Spline& s);
// Unknown fields are ignored; a missing field is reported after the type errors of the present ones.
base::Result<geom::Spline> spline_from_json(const nlohmann::json& j);
nlohmann::json helix_to_json(const doc::Helix& h);
void append_helix_json(std::string& out, const doc::Helix& h);

// The four corners in stored order.
void append_corners_json(std::string& out, const std::array<geom::Vec3, 4>& corners);

std::string_view knot_param_json_name(geom::KnotParam k);
std::string_view helix_constrain_json_name(doc::HelixConstrain c);
std::string_view valign_json_name(doc::VAlign a);
std::string_view mline_just_json_name(doc::MLineJust j);
std::string_view mtext_column_type_json_name(doc::MTextColumnType t);

// Every value each shape writes is finite (checked in the order listed, stopping at the first
// NaN or infinity).
bool fit_options_are_finite(const geom::FitOptions& o);
bool spline_is_finite(const geom::Spline& s);
bool helix_is_finite(const doc::Helix& h);

}  // namespace ovik::forms
