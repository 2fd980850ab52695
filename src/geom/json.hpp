#pragma once
// Serialized (JSON) forms of the geometry values. Readers return the error text of the first
// shape mismatch (see base/json_errors.hpp for the wording).

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "base/result.hpp"
#include "geom/spline.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

struct Spline;

// {"x": .., "y": ..}; the reader also accepts [x, y]. Writers give null for a NaN or infinite
// number, as JSON has no such numbers.
nlohmann::json vec2_to_json(Vec2 v);
base::Result<Vec2> vec2_from_json(const nlohmann::json& j);

// {"x": .., "y": .., "z": ..}; the reader also accepts [x, y, z].
nlohmann::json vec3_to_json(Vec3 v);
base::Result<Vec3> vec3_from_json(const nlohmann::json& j);

// A number, or null when it is NaN or infinite.
nlohmann::json json_real(double v);

// An f64 field value: any JSON number.
base::Result<double> f64_from_json(const nlohmann::json& j);

// {"degree", "knots", "control", "weights", "fit", "closed", "fit_opts"}; "fit_opts" is
// {"knots": "Chord" | "SqrtChord" | "Uniform", "start_tangent": Vec2 or null,
//  "end_tangent": Vec2 or null, "tolerance"}. Absent tangent fields read as null; unknown
// fields are ignored.
nlohmann::json fit_options_to_json(const FitOptions& o);
nlohmann::json spline_to_json(const Spline& s);
base::Result<Spline> spline_from_json(const nlohmann::json& j);

}  // namespace ovik::geom
