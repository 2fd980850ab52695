#include "engine/document/ucs.hpp"

#include <cmath>
#include <utility>
#include <variant>

#include "base/strings.hpp"
#include "doc/header.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"

namespace ovik::engine {

namespace {

using geom::Vec2;
using geom::Vec3;

const std::string* layout_name_of(const doc::SpaceRef& space) {
  const auto* paper = std::get_if<doc::SpaceRef::Paper>(&space.kind);
  return paper ? &paper->layout : nullptr;
}

doc::Layout* ucs_layout_mut(doc::Drawing& d, const std::string& name) {
  const auto i = d.layouts.find_index(name);
  return i ? &d.layouts.records_mut()[*i] : nullptr;
}

bool same_ucs_numbers(const Ucs& a, const NamedUcs& b) noexcept {
  return a.origin == b.origin && a.x_axis == b.xAxis && a.y_axis == b.yAxis;
}

NamedUcs named(const Ucs& u, std::string name) { return NamedUcs{std::move(name), u.origin, u.x_axis, u.y_axis}; }

}  // namespace

std::optional<Ucs> ucs_from_axes(Vec3 origin, Vec3 x_dir, Vec3 y_dir) {
  if (!origin.is_finite() || !x_dir.is_finite() || !y_dir.is_finite()) return std::nullopt;
  const double lx = x_dir.length();
  if (!std::isfinite(lx) || !(lx > 1e-9)) return std::nullopt;
  const double ly = y_dir.length();
  if (!std::isfinite(ly) || !(ly > 1e-9)) return std::nullopt;
  const Vec3 x = x_dir * (1.0 / lx);
  const Vec3 y_square = y_dir - x * y_dir.dot(x);
  const double ls = y_square.length();
  if (!std::isfinite(ls) || !(ls > ly * 1e-9)) return std::nullopt;
  return Ucs{origin, x, y_square * (1.0 / ls)};
}

std::optional<Ucs> ucs_of_record(const NamedUcs& record) {
  return ucs_from_axes(record.origin, record.xAxis, record.yAxis);
}

bool is_world_ucs(const Ucs& u) noexcept {
  const double lo = u.origin.length();
  if (!(lo <= (lo + 1.0) * 1e-9)) return false;
  if (!is_planar_ucs(u)) return false;
  return (u.x_axis - Vec3{1.0, 0.0, 0.0}).length() <= 1e-9;
}

bool is_planar_ucs(const Ucs& u) noexcept {
  return std::fabs(u.x_axis.z) <= 1e-9 && std::fabs(u.y_axis.z) <= 1e-9 &&
         u.x_axis.x * u.y_axis.y > u.x_axis.y * u.y_axis.x;
}

double ucs_x_angle(const Ucs& u) noexcept {
  const double a = std::atan2(u.x_axis.y, u.x_axis.x);
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, geom::kTwoPi);
  if (r < 0.0) r += geom::kTwoPi;
  return r >= geom::kTwoPi ? 0.0 : r;
}

Vec3 ucs_direction_to_world(const Ucs& u, Vec3 v) noexcept {
  return u.x_axis * v.x + u.y_axis * v.y + u.z_axis() * v.z;
}

Vec3 world_direction_to_ucs(const Ucs& u, Vec3 v) noexcept {
  return {v.dot(u.x_axis), v.dot(u.y_axis), v.dot(u.z_axis())};
}

Vec3 ucs_to_world(const Ucs& u, Vec3 p) noexcept { return u.origin + ucs_direction_to_world(u, p); }

Vec3 world_to_ucs(const Ucs& u, Vec3 p) noexcept { return world_direction_to_ucs(u, p - u.origin); }

Vec2 ucs_point_to_world_2d(const Ucs& planar, Vec2 p) noexcept {
  return planar.origin.xy() + planar.x_axis.xy() * p.x + planar.y_axis.xy() * p.y;
}

std::optional<Ucs> ucs_of_space(const doc::Drawing& d, const doc::SpaceRef& space) {
  if (const std::string* name = layout_name_of(space)) {
    const doc::Layout* layout = doc::find_layout(d.layouts, *name);
    if (!layout || !layout->ucs) return std::nullopt;
    return ucs_of_record(*layout->ucs);
  }
  const auto origin = doc::header_point(d.header, "UCSORG");
  const auto x_dir = doc::header_point(d.header, "UCSXDIR");
  const auto y_dir = doc::header_point(d.header, "UCSYDIR");
  if (origin && x_dir && y_dir) return ucs_from_axes(*origin, *x_dir, *y_dir);
  if (origin && !x_dir && !y_dir && origin->is_finite()) return Ucs{*origin, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
  return std::nullopt;
}

Ucs ucs_of_space_or_world(const doc::Drawing& d, const doc::SpaceRef& space) {
  return ucs_of_space(d, space).value_or(world_ucs());
}

NamedUcs named_ucs_of_space(const doc::Drawing& d, const doc::SpaceRef& space) {
  std::string name;
  if (const std::string* layout_name = layout_name_of(space)) {
    const doc::Layout* layout = doc::find_layout(d.layouts, *layout_name);
    if (layout && layout->ucs) name = std::string(base::trim(layout->ucs->name));
  } else {
    name = std::string(base::trim(doc::header_text(d.header, "UCSNAME", "")));
  }
  return named(ucs_of_space_or_world(d, space), std::move(name));
}

void store_ucs_of_space(doc::Drawing& d, const doc::SpaceRef& space, const Ucs& u, std::string_view name) {
  if (const std::string* layout_name = layout_name_of(space)) {
    doc::Layout* layout = ucs_layout_mut(d, *layout_name);
    if (!layout) return;
    if (is_world_ucs(u) && name.empty()) layout->ucs.reset();
    else layout->ucs = named(u, std::string(name));
    return;
  }
  doc::set_header_var(d.header, "UCSORG", u.origin);
  doc::set_header_var(d.header, "UCSXDIR", u.x_axis);
  doc::set_header_var(d.header, "UCSYDIR", u.y_axis);
  doc::set_header_var(d.header, "UCSNAME", std::string(name));
}

std::vector<NamedUcs>* ucs_history_of_space(doc::Drawing& d, const doc::SpaceRef& space) {
  if (const std::string* layout_name = layout_name_of(space)) {
    doc::Layout* layout = ucs_layout_mut(d, *layout_name);
    return layout ? &layout->ucs_history : nullptr;
  }
  return &d.ucs_history;
}

bool ucs_space_exists(const doc::Drawing& d, const doc::SpaceRef& space) {
  const std::string* name = layout_name_of(space);
  return !name || doc::find_layout(d.layouts, *name) != nullptr;
}

CommandResult<void> set_current_ucs(const UcsDocument& doc, const Ucs& u, std::string_view name) {
  if (!doc.drawing) {
    // Without a document the current UCS is the world UCS without a name.
    if (same_ucs_numbers(u, named(world_ucs(), {})) && name.empty()) return {};
    return std::unexpected(no_active_document());
  }
  // Storing into a layout that is gone would change nothing; say so instead of succeeding.
  if (!ucs_space_exists(*doc.drawing, doc.space))
    return std::unexpected(failed("no such space " + doc::space_ref_debug(doc.space)));
  NamedUcs current = named_ucs_of_space(*doc.drawing, doc.space);
  if (same_ucs_numbers(u, current) && base::iequals_ascii(name, current.name)) return {};

  doc::Drawing& d = doc.edit();
  store_ucs_of_space(d, doc.space, u, name);
  if (std::vector<NamedUcs>* history = ucs_history_of_space(d, doc.space)) {
    const bool full = history->size() >= kUcsHistoryLimit;
    history->push_back(std::move(current));
    if (full) history->erase(history->begin());
  }
  return {};
}

bool restore_previous_ucs(const UcsDocument& doc) {
  if (!doc.drawing) return false;
  const std::string* layout_name = layout_name_of(doc.space);
  if (layout_name) {
    const doc::Layout* layout = doc::find_layout(doc.drawing->layouts, *layout_name);
    if (!layout || layout->ucs_history.empty()) return false;
  } else if (doc.drawing->ucs_history.empty()) {
    return false;
  }
  doc::Drawing& d = doc.edit();
  std::vector<NamedUcs>* history = ucs_history_of_space(d, doc.space);
  while (history && !history->empty()) {
    NamedUcs entry = std::move(history->back());
    history->pop_back();
    if (auto u = ucs_of_record(entry)) {
      store_ucs_of_space(d, doc.space, *u, entry.name);
      return true;
    }
  }
  return false;
}

UcsDocument active_ucs_document(Session& session) {
  DocumentSlot* slot = active_slot(session);
  if (!slot) return {};
  return UcsDocument{slot->drawing.get(), slot_current_space(*slot),
                     [slot]() -> doc::Drawing& { return drawing_make_mut(*slot); }};
}

CommandResult<void> set_current_ucs(Session& session, const Ucs& u, std::string_view name) {
  return set_current_ucs(active_ucs_document(session), u, name);
}

bool restore_previous_ucs(Session& session) { return restore_previous_ucs(active_ucs_document(session)); }

}  // namespace ovik::engine
