#include "engine/cmd/draw/common.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "engine/document/edit.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

double draw_setting_real(const Session& session, std::string_view name, double fallback) {
  const doc::Drawing* drawing = active_drawing(session);
  return drawing ? doc::header_real(drawing->header, name, fallback) : fallback;
}

std::string four_decimals(double value) { return fmt::format("{:.4f}", value); }

CommandResult<nlohmann::json> edit_whole(Session& session,
                                         const std::function<CommandResult<nlohmann::json>()>& edit) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return edit();
  const std::uint64_t id = slot->id;
  const std::shared_ptr<const doc::Drawing> drawing = slot->drawing;
  const std::vector<doc::Handle> selection = slot->selection;
  CommandResult<nlohmann::json> result = edit();
  if (!result) {
    if (DocumentSlot* back = find_document(session, id)) {
      back->drawing = drawing;
      back->selection = selection;
    }
  }
  return result;
}

CommandError draw_command_not_yet(std::string_view id) {
  return failed(fmt::format("{} is not available yet.", base::to_ascii_upper(id)));
}

}  // namespace ovik::engine
