#include "engine/cmd/draw/common.hpp"

#include <fmt/core.h>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "engine/document/edit.hpp"

namespace ovik::engine {

double draw_setting_real(const Session& session, std::string_view name, double fallback) {
  const doc::Drawing* drawing = active_drawing(session);
  return drawing ? doc::header_real(drawing->header, name, fallback) : fallback;
}

std::string four_decimals(double value) { return fmt::format("{:.4f}", value); }

CommandError draw_command_not_yet(std::string_view id) {
  return failed(fmt::format("{} is not available yet.", base::to_ascii_upper(id)));
}

}  // namespace ovik::engine
