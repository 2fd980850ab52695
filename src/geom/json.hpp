#pragma once
// Serialized (JSON) forms of the geometry values. Readers return the error text of the first
// shape mismatch (see base/json_errors.hpp for the wording).

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "base/result.hpp"
#include "geom/vec.hpp"

namespace ovik::geom {

// {"x": .., "y": ..}; the reader also accepts [x, y].
nlohmann::json vec2_to_json(Vec2 v);
base::Result<Vec2> vec2_from_json(const nlohmann::json& j);

// {"x": .., "y": .., "z": ..}; the reader also accepts [x, y, z].
nlohmann::json vec3_to_json(Vec3 v);
base::Result<Vec3> vec3_from_json(const nlohmann::json& j);

// An f64 field value: any JSON number.
base::Result<double> f64_from_json(const nlohmann::json& j);

}  // namespace ovik::geom
