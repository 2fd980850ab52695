#include "engine/cmd/draw/common.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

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

std::optional<std::int64_t> typed_count(std::string_view text, std::int64_t lo, std::int64_t hi) {
  text = base::trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < lo || value > hi) return std::nullopt;
  return value;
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
