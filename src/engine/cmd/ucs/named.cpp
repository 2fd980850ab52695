#include "engine/cmd/ucs/named.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/names.hpp"
#include "engine/session/document.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

namespace {

using geom::Vec3;

bool forbidden_in_ucs_name(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  static constexpr std::u32string_view kForbidden = U"\"*,/:;<=>?\\`|";
  return kForbidden.find(c) != std::u32string_view::npos;
}

// The held name (trimmed) is one of the deleted ones.
bool holds_deleted_name(std::string_view held, const std::vector<std::string>& deleted) {
  const std::string_view name = base::trim(held);
  return std::any_of(deleted.begin(), deleted.end(), [&](const std::string& d) { return eq_ignore_case(name, d); });
}

int header_int_or(const doc::Drawing& d, std::string_view name, int fallback) {
  if (const doc::HeaderValue* v = doc::header_var(d.header, name))
    if (const auto i = doc::header_value_as_int(*v)) return static_cast<int>(std::clamp<std::int64_t>(*i, -1000, 1000));
  return fallback;
}

}  // namespace

std::expected<std::string, std::string> validate_ucs_name(std::string_view text) {
  const std::string_view name = base::trim(text);
  if (name.empty()) return std::unexpected(std::string("A UCS name is required."));
  std::size_t characters = 0;
  bool forbidden = false;
  for (std::size_t pos = 0; pos < name.size();) {
    const char32_t c = base::decode_utf8(name, pos);
    ++characters;
    forbidden = forbidden || forbidden_in_ucs_name(c);
  }
  if (characters > kUcsNameLimit)
    return std::unexpected(fmt::format("A UCS name has at most {} characters.", kUcsNameLimit));
  // Before the character test, so that *World* is answered as the World UCS it names.
  if (eq_ignore_case(name, "World") || eq_ignore_case(name, "*World*"))
    return std::unexpected(std::string("\"World\" is the World UCS; save under another name."));
  if (forbidden) return std::unexpected(fmt::format("\"{}\" is not a valid UCS name.", name));
  return std::string(name);
}

std::optional<NamedUcs> find_named_ucs(const doc::Drawing& drawing, std::string_view name) {
  const std::string_view wanted = base::trim(name);
  for (const NamedUcs& record : drawing.ucs_list) {
    if (!eq_ignore_case(record.name, wanted)) continue;
    const std::optional<Ucs> u = ucs_of_record(record);
    if (!u) return std::nullopt;
    return NamedUcs{record.name, u->origin, u->x_axis, u->y_axis};
  }
  return std::nullopt;
}

bool named_ucs_exists(const doc::Drawing* drawing, std::string_view name) {
  if (!drawing) return false;
  const std::string_view wanted = base::trim(name);
  return std::any_of(drawing->ucs_list.begin(), drawing->ucs_list.end(),
                     [&](const NamedUcs& r) { return eq_ignore_case(r.name, wanted); });
}

bool ucs_name_matches(std::string_view patterns, std::string_view name) {
  const std::string lowered = base::to_ascii_lower(name);
  for (std::string_view piece : base::split(patterns, ',')) {
    piece = base::trim(piece);
    if (piece.empty()) continue;
    if (wildcard_match(base::to_ascii_lower(piece), lowered)) return true;
  }
  return false;
}

std::string current_ucs_display_name(const Session& session) {
  const NamedUcs current = current_named_ucs(session);
  if (!current.name.empty()) return current.name;
  return is_world_ucs(current_ucs(session)) ? "*WORLD*" : "*NO NAME*";
}

bool named_ucs_is_stale(std::string_view name, const Ucs& u, const NamedUcs& entry) {
  if (!eq_ignore_case(base::trim(entry.name), name)) return false;
  if (!ucs_of_record(entry)) return true;
  if ((entry.origin - u.origin).length() > entry.origin.length() * 1e-14 + 1e-9) return true;
  if ((entry.xAxis - u.x_axis).length() > 1e-9) return true;
  return (entry.yAxis - u.y_axis).length() > 1e-9;
}

UcsOutcome save_named_ucs(Session& session, std::string_view text, bool replace) {
  std::expected<std::string, std::string> name = validate_ucs_name(text);
  if (!name) return std::unexpected(std::move(name.error()));
  const Ucs current = current_ucs(session);
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document().to_string());
  const doc::Drawing& before = *slot->drawing;
  const bool exists = named_ucs_exists(&before, *name);
  if (exists && !replace) return std::unexpected(fmt::format("UCS \"{}\" already exists.", *name));
  if (!exists && before.ucs_list.size() >= kNamedUcsLimit)
    return std::unexpected(fmt::format("A drawing keeps at most {} named UCSs.", kNamedUcsLimit));

  doc::Drawing& d = drawing_make_mut(*slot);
  std::string stored = *name;
  auto record = std::find_if(d.ucs_list.begin(), d.ucs_list.end(),
                             [&](const NamedUcs& r) { return eq_ignore_case(r.name, *name); });
  if (record != d.ucs_list.end()) {
    record->origin = current.origin;
    record->xAxis = current.x_axis;
    record->yAxis = current.y_axis;
    stored = record->name;
  } else {
    d.ucs_list.push_back(NamedUcs{*name, current.origin, current.x_axis, current.y_axis});
  }

  if (exists) {
    // Whatever still holds the name but no longer lies where the name now says loses it.
    const std::string model_name = doc::header_text(d.header, "UCSNAME", "");
    const Ucs model = ucs_of_space_or_world(d, doc::SpaceRef::model());
    if (named_ucs_is_stale(stored, current, NamedUcs{model_name, model.origin, model.x_axis, model.y_axis}))
      doc::set_header_text(d.header, "UCSNAME", "");
    for (NamedUcs& entry : d.ucs_history)
      if (named_ucs_is_stale(stored, current, entry)) entry.name.clear();
    for (doc::Layout& layout : d.layouts.records_mut()) {
      if (layout.ucs && named_ucs_is_stale(stored, current, *layout.ucs)) {
        layout.ucs->name.clear();
        if (const auto u = ucs_of_record(*layout.ucs); u && is_world_ucs(*u)) layout.ucs.reset();
      }
      for (NamedUcs& entry : layout.ucs_history)
        if (named_ucs_is_stale(stored, current, entry)) entry.name.clear();
    }
  }
  if (CommandResult<void> set = set_current_ucs(session, current, stored); !set)
    return std::unexpected(set.error().to_string());
  return {};
}

UcsOutcome restore_named_ucs(Session& session, std::string_view text) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document().to_string());
  const std::optional<NamedUcs> found = find_named_ucs(*d, text);
  if (!found) return std::unexpected(fmt::format("Cannot find UCS \"{}\".", base::trim(text)));
  const Ucs u{found->origin, found->xAxis, found->yAxis};
  if (!is_planar_ucs(u))
    return std::unexpected(
        fmt::format("UCS \"{}\" is tilted out of the XY plane, which is not available yet.", found->name));
  if (CommandResult<void> set = set_current_ucs(session, u, found->name); !set)
    return std::unexpected(set.error().to_string());
  return {};
}

CommandResult<std::size_t> delete_named_ucs(Session& session, std::string_view patterns) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  std::vector<std::string> deleted;
  for (const NamedUcs& r : slot->drawing->ucs_list)
    if (ucs_name_matches(patterns, r.name)) deleted.push_back(r.name);
  if (deleted.empty()) return 0;

  doc::Drawing& d = drawing_make_mut(*slot);
  const std::size_t before = d.ucs_list.size();
  std::erase_if(d.ucs_list, [&](const NamedUcs& r) { return ucs_name_matches(patterns, r.name); });
  if (holds_deleted_name(doc::header_text(d.header, "UCSNAME", ""), deleted))
    doc::set_header_text(d.header, "UCSNAME", "");
  for (NamedUcs& entry : d.ucs_history)
    if (holds_deleted_name(entry.name, deleted)) entry.name.clear();
  for (doc::Layout& layout : d.layouts.records_mut()) {
    if (layout.ucs && holds_deleted_name(layout.ucs->name, deleted)) {
      layout.ucs->name.clear();
      if (const auto u = ucs_of_record(*layout.ucs); u && is_world_ucs(*u)) layout.ucs.reset();
    }
    for (NamedUcs& entry : layout.ucs_history)
      if (holds_deleted_name(entry.name, deleted)) entry.name.clear();
  }
  return before - d.ucs_list.size();
}

std::string list_named_ucs(const Session& session, std::string_view patterns) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return {};
  const Ucs frame = planar_ucs(session);
  const int lunits = header_int_or(*d, "LUNITS", 2);
  const int luprec = header_int_or(*d, "LUPREC", 4);
  auto vec = [&](Vec3 v) {
    return fmt::format("<{},{},{}>", format_distance(v.x, lunits, luprec), format_distance(v.y, lunits, luprec),
                       format_distance(v.z, lunits, luprec));
  };
  std::string out = "Current ucs name:  " + current_ucs_display_name(session) + "\nSaved coordinate systems:";
  bool any = false;
  for (const NamedUcs& record : d->ucs_list) {
    if (!ucs_name_matches(patterns, record.name)) continue;
    any = true;
    const std::optional<Ucs> u = ucs_of_record(record);
    if (!u) {
      out += fmt::format("\n\n{}\n    Its axes are unusable.", record.name);
      continue;
    }
    out += fmt::format("\n\n{}\n    Origin = {}, X Axis = {}\n    Y Axis = {}, Z Axis = {}", record.name,
                       vec(world_to_ucs(frame, u->origin)), vec(world_direction_to_ucs(frame, u->x_axis)),
                       vec(world_direction_to_ucs(frame, u->y_axis)),
                       vec(world_direction_to_ucs(frame, u->z_axis())));
  }
  if (!any) out += "\n\n(none)";
  return out;
}

}  // namespace ovik::engine
