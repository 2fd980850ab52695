#include "geom/json.hpp"

#include <nlohmann/json.hpp>

#include "base/json_errors.hpp"
#include <fmt/core.h>
#include <array>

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

json vec2_to_json(Vec2 v) { return json{{"x", v.x}, {"y", v.y}}; }

base::Result<Vec2> vec2_from_json(const json& j) {
  auto r = read_f64_record(j, kXy, "Vec2");
  if (!r) return std::unexpected(r.error());
  return Vec2{(*r)[0], (*r)[1]};
}

json vec3_to_json(Vec3 v) { return json{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

base::Result<Vec3> vec3_from_json(const json& j) {
  auto r = read_f64_record(j, kXyz, "Vec3");
  if (!r) return std::unexpected(r.error());
  return Vec3{(*r)[0], (*r)[1], (*r)[2]};
}

}  // namespace ovik::geom
