#include "engine/cmd/draw/common.hpp"

#include <fmt/core.h>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/point.hpp"

namespace ovik::engine {

PointTextReader draw_point_reader(const Session& session) {
  return [&session](std::string_view text) -> std::optional<geom::Vec2> {
    return parse_point_text(text, geom::Vec2{0.0, 0.0}, angle_settings_in_ucs(session), typed_point_frame(session));
  };
}

double draw_setting_real(const Session& session, std::string_view name, double fallback) {
  const doc::Drawing* drawing = active_drawing(session);
  return drawing ? doc::header_real(drawing->header, name, fallback) : fallback;
}

std::string four_decimals(double value) { return fmt::format("{:.4f}", value); }

CommandError draw_command_not_yet(std::string_view id) {
  return failed(fmt::format("{} is not available yet.", base::to_ascii_upper(id)));
}

}  // namespace ovik::engine
