#include "engine/cmd/xref/xclip.hpp"

#include <nlohmann/json.hpp>

namespace ovik::engine {

CommandResult<std::vector<geom::Vec2>> xclip_boundary_points(const nlohmann::json& points,
                                                             const PointTextReader& read_text) {
  const auto bad = [] { return std::unexpected(invalid_params("xclip", "every boundary point must be a finite [x, y]")); };
  if (!points.is_array()) return bad();
  std::vector<geom::Vec2> out;
  out.reserve(points.size());
  for (const nlohmann::json& element : points) {
    const auto p = json_point(element, read_text);
    if (!p) return bad();
    out.push_back(*p);
  }
  return out;
}

}  // namespace ovik::engine
