#include "engine/input/point.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/command/cmdline.hpp"
#include "engine/command/command.hpp"
#include "engine/command/state.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/input/input.hpp"
#include "engine/input/osnap_words.hpp"
#include "engine/input/point_state.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "engine/snap/snap.hpp"

namespace ovik::engine {

namespace {

// The angle part of a polar entry or angle override: the text after the first "<", or, when
// another "<" follows, the text from the first "<" on, so that "<<" and "<<<" reach the angle
// reader.
std::string_view point_entry_angle_text(std::string_view from_first_lt) noexcept {
  if (from_first_lt.size() >= 2 && from_first_lt[1] == '<') return from_first_lt;
  return from_first_lt.substr(1);
}

void point_entry_push(Session& session, PointModifier modifier) {
  auto& stack = session.point_entry->point_modifiers;
  if (modifier.kind == PointModifier::Kind::Osnap && !stack.empty() &&
      stack.back().kind == PointModifier::Kind::Osnap) {
    stack.back() = modifier;
    return;
  }
  if (stack.size() >= kPointModifierLimit) {
    print_str(session, "Too many point modifiers.");
    return;
  }
  stack.push_back(modifier);
}

PointModifier point_entry_modifier(PointModifier::Kind kind) {
  PointModifier m;
  m.kind = kind;
  return m;
}

bool point_entry_is_tracking_word(std::string_view w) noexcept {
  return w == "tra" || w == "trac" || w == "track" || w == "tracki" || w == "trackin" || w == "tracking";
}

// The snap of a point entry at the pending prompt: the active document's current space, the
// aperture of the current view, OSNAPHATCH, and the prompt's base point and deferred picks.
std::optional<SnapHit> snap_for_prompt(const Session& session, geom::Vec2 q, std::uint32_t modes) {
  const doc::Drawing* drawing = active_drawing(session);
  if (!drawing) return std::nullopt;
  const auto prompt = pending_prompt(session);
  const DraftingSettings& profile = session.settings->profile;
  const std::uint32_t with_hatch = profile.osnaphatch ? (modes | kSnapHatch) : (modes & ~kSnapHatch);
  return object_snap(*drawing, current_space(session), q, snap_aperture(session), with_hatch,
                     prompt ? prompt->base_point : std::nullopt, prompt && prompt->deferred_snap);
}

// Hands the hit to the command: its deferred pick when it has one, else its point. While the
// input is handled the session knows the viewport the hit was found through.
CommandResult<void> deliver_snap_hit(Session& session, SnapHit hit) {
  std::optional<ThroughViewport> through;
  if (hit.kind == 1) through = ThroughViewport{hit.model_point, hit.viewport, hit.viewport_scale};
  auto previous = std::exchange(session.point_entry->last_snap, std::move(through));
  CommandResult<void> r;
  if (hit.deferred) {
    const DeferredPick& d = *hit.deferred;
    r = deliver_to_command(session, CommandInput{CommandInput::DeferredSnap{d.curve, d.pick, static_cast<std::int32_t>(d.mode)}});
  } else {
    r = deliver_to_command(session, CommandInput::point(hit.point));
  }
  session.point_entry->last_snap = std::move(previous);
  return r;
}

}  // namespace

AngleSettings read_angle_settings(const doc::Drawing* drawing) {
  AngleSettings s;
  if (drawing == nullptr) return s;
  s.aunits = doc::header_int(drawing->header, "AUNITS", 0);
  if (const doc::HeaderValue* v = doc::header_var(drawing->header, "ANGBASE")) {
    if (!std::holds_alternative<geom::Vec3>(*v)) {
      const double base = doc::header_value_as_real(*v).value_or(0.0);
      s.base = std::isfinite(base) ? base : 0.0;
    }
  }
  if (const doc::HeaderValue* v = doc::header_var(drawing->header, "ANGDIR")) {
    s.clockwise = doc::header_value_as_int(*v) == std::optional<std::int64_t>(1);
  }
  return s;
}

AngleSettings angle_settings_in_ucs(const Session& session) {
  AngleSettings s = read_angle_settings(active_drawing(session));
  s.ucs_angle = ucs_x_angle(planar_ucs(session));
  return s;
}

std::optional<double> parse_angle_override(const AngleSettings& settings, std::string_view text) {
  const std::string_view s = base::trim(text);
  std::optional<double> angle;
  if (s.size() >= 3 && s.starts_with("<<<")) {
    if (const auto a = parse_angle(s.substr(3), settings.aunits)) angle = a->radians + settings.ucs_angle;
  } else if (s.size() >= 2 && s.starts_with("<<")) {
    const auto a = parse_angle(s.substr(2), 0);
    if (a && a->kind == AngleEntry::Kind::Plain) angle = a->radians + settings.ucs_angle;
  } else if (const auto a = parse_angle(s, settings.aunits)) {
    const double signed_angle = settings.clockwise ? -a->radians : a->radians;
    angle = signed_angle + settings.base + settings.ucs_angle;
  }
  if (!angle || !std::isfinite(*angle)) return std::nullopt;
  return angle;
}

std::optional<geom::Vec2> parse_point_text(std::string_view text, geom::Vec2 last_point, const AngleSettings& angles,
                                           const CoordinateFrame& frame) {
  std::string_view s = base::trim(text);
  if (s.empty()) return std::nullopt;
  AngleSettings ctx = angles;
  CoordinateFrame fr = frame;
  const auto use_world = [&] {
    fr = CoordinateFrame{};
    ctx.ucs_angle = 0.0;
  };
  if (s.front() == '*') {
    use_world();
    s = base::trim_start(s.substr(1));
  }
  bool relative = false;
  if (!s.empty() && s.front() == '#') {
    s = base::trim_start(s.substr(1));
  } else if (!s.empty() && s.front() == '@') {
    relative = true;
    s = base::trim_start(s.substr(1));
    if (!s.empty() && s.front() == '*') {
      use_world();
      s = base::trim_start(s.substr(1));
    }
    if (s.empty()) return last_point;
  }
  const geom::Vec2 base_point = relative ? last_point : fr.origin;
  geom::Vec2 p;
  if (const auto lt = s.find('<'); lt != std::string_view::npos) {
    const auto distance = parse_distance(s.substr(0, lt));
    if (!distance) return std::nullopt;
    const auto angle = parse_angle_override(ctx, point_entry_angle_text(s.substr(lt)));
    if (!angle) return std::nullopt;
    p = base_point + geom::Vec2{std::cos(*angle), std::sin(*angle)} * *distance;
  } else {
    const auto parts = base::split(s, ',');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const auto x = parse_distance(parts[0]);
    const auto y = parse_distance(parts[1]);
    if (!x || !y) return std::nullopt;
    if (parts.size() == 3 && !parse_distance(parts[2])) return std::nullopt;
    p = base_point + fr.x_axis * *x + fr.y_axis * *y;
  }
  if (!p.is_finite()) return std::nullopt;
  return p;
}

std::optional<geom::Vec2> parse_point_text_world(std::string_view text, geom::Vec2 last_point) {
  return parse_point_text(text, last_point, AngleSettings{}, CoordinateFrame{});
}

std::optional<PolarHint> parse_relative_polar(std::string_view text, const AngleSettings& angles) {
  std::string_view s = base::trim(text);
  if (s.empty() || s.front() != '@') return std::nullopt;
  s = base::trim_start(s.substr(1));
  AngleSettings ctx = angles;
  if (!s.empty() && s.front() == '*') {
    ctx.ucs_angle = 0.0;
    s = base::trim_start(s.substr(1));
  }
  const auto lt = s.find('<');
  if (lt == std::string_view::npos) return std::nullopt;
  const auto distance = parse_distance(s.substr(0, lt));
  const auto angle = parse_angle_override(ctx, point_entry_angle_text(s.substr(lt)));
  if (!distance || !angle || !std::isfinite(*distance) || !std::isfinite(*angle)) return std::nullopt;
  return PolarHint{*distance, *angle};
}

std::optional<SnapHit> running_snap_at(const Session& session, geom::Vec2 cursor) {
  return snap_for_prompt(session, cursor, session.settings->profile.osmode & ~kSnapHatch);
}

double snap_aperture(const Session& session) {
  return pixel_size(session) * std::max(session.settings->profile.aperture, 1.0);
}

CoordinateFrame typed_point_frame(const Session& session) {
  const Ucs u = planar_ucs(session);
  return CoordinateFrame{{u.origin.x, u.origin.y}, {u.x_axis.x, u.x_axis.y}, {u.y_axis.x, u.y_axis.y}};
}

std::optional<geom::Vec2> read_typed_point(const Session& session, std::string_view text) {
  return parse_point_text(text, session.point_entry->last_point, angle_settings_in_ucs(session), typed_point_frame(session));
}

PointTextReader typed_point_reader(const Session& session) {
  return [&session](std::string_view text) -> std::optional<geom::Vec2> {
    return parse_point_text(text, geom::Vec2{0.0, 0.0}, angle_settings_in_ucs(session), typed_point_frame(session));
  };
}

geom::Vec2 ortho_point(geom::Vec2 base, geom::Vec2 cursor, double angle) {
  const geom::Vec2 d = cursor - base;
  if (angle == 0.0 || !std::isfinite(angle)) {
    if (std::abs(d.x) >= std::abs(d.y)) return {cursor.x, base.y};
    return {base.x, cursor.y};
  }
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  double h = d.x * c + d.y * s;
  double k = d.y * c - d.x * s;
  if (std::abs(h) >= std::abs(k)) {
    k = 0.0;
  } else {
    h = 0.0;
  }
  const geom::Vec2 p = base + geom::Vec2{h * c - k * s, h * s + k * c};
  return p.is_finite() ? p : cursor;
}

geom::Vec2 ortho_point_profile(const DraftingSettings& settings, geom::Vec2 base, geom::Vec2 cursor) {
  if (!settings.isodraft) return ortho_point(base, cursor, settings.snap_angle);
  const double snap = std::isfinite(settings.snap_angle) ? settings.snap_angle : 0.0;
  constexpr double k150 = 2.6179938779914944;
  constexpr double k90 = 1.5707963267948966;
  constexpr double k30 = 0.5235987755982988;
  double first = k150, second = k90;  // left plane
  if (settings.isoplane == 1) {
    first = k150;
    second = k30;
  } else if (settings.isoplane == 2) {
    first = k90;
    second = k30;
  }
  const geom::Vec2 d = cursor - base;
  const double cs = std::cos(-snap), sn = std::sin(-snap);
  const geom::Vec2 local{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
  const geom::Vec2 u1{std::cos(first), std::sin(first)};
  const geom::Vec2 u2{std::cos(second), std::sin(second)};
  const double p1 = local.dot(u1);
  const double p2 = local.dot(u2);
  // The larger projection wins, the first axis on a tie; a projection that is not a number loses.
  const bool take_second = std::isnan(p1) ? !std::isnan(p2) : (!std::isnan(p2) && std::abs(p2) > std::abs(p1));
  const geom::Vec2 along = take_second ? u2 * p2 : u1 * p1;
  const double cb = std::cos(snap), sb = std::sin(snap);
  const geom::Vec2 p = base + geom::Vec2{along.x * cb - along.y * sb, along.x * sb + along.y * cb};
  return p.is_finite() ? p : cursor;
}

bool push_point_modifier_word(Session& session, std::string_view token, std::optional<geom::Vec2> prompt_base) {
  std::string_view rest = token;
  while (!rest.empty() && (rest.front() == '_' || rest.front() == '\'')) rest.remove_prefix(1);
  if (rest.empty()) return false;

  if (rest.front() == '<') {
    if (const auto angle = parse_angle_override(angle_settings_in_ucs(session), point_entry_angle_text(rest))) {
      PointModifier m = point_entry_modifier(PointModifier::Kind::AngleOverride);
      m.base = prompt_base.value_or(session.point_entry->last_point);
      m.cos = std::cos(*angle);
      m.sin = std::sin(*angle);
      const bool room = session.point_entry->point_modifiers.size() < kPointModifierLimit;
      point_entry_push(session, m);
      if (room) {
        std::string_view shown = rest;
        while (!shown.empty() && shown.front() == '<') shown.remove_prefix(1);
        print_line(session, fmt::format("Angle Override: {}", shown));
      }
      return true;
    }
  }
  if (const auto filter = parse_point_filter(rest)) {
    PointModifier m = point_entry_modifier(PointModifier::Kind::Filter);
    m.filter_x = filter->x;
    m.filter_y = filter->y;
    m.filter_z = filter->z;
    point_entry_push(session, m);
    return true;
  }
  if (const auto modes = parse_osnap_override(rest)) {
    PointModifier m = point_entry_modifier(PointModifier::Kind::Osnap);
    m.snap_modes = *modes;
    point_entry_push(session, m);
    return true;
  }
  const std::string word = base::to_ascii_lower(rest);
  std::optional<PointModifier::Kind> kind;
  if (word == "tt") {
    kind = PointModifier::Kind::TempTracking;
  } else if (word == "tk" || point_entry_is_tracking_word(word)) {
    kind = PointModifier::Kind::Tracking;
  } else if (word == "fro" || word == "from") {
    kind = PointModifier::Kind::From;
  } else if (word == "m2p" || word == "mtp") {
    kind = PointModifier::Kind::MidBetween;
  }
  if (!kind) return false;
  point_entry_push(session, point_entry_modifier(*kind));
  return true;
}

CommandResult<void> apply_point_modifiers(Session& session, geom::Vec2 point) {
  if (!point.is_finite()) {
    print_str(session, "Invalid point.");
    return {};
  }
  geom::Vec2 q = point;
  auto& stack = session.point_entry->point_modifiers;
  while (!stack.empty()) {
    PointModifier m = stack.back();
    stack.pop_back();
    switch (m.kind) {
      case PointModifier::Kind::From:
        if (!m.held) {
          m.held = q;
          session.point_entry->last_point = q;
          stack.push_back(m);
          return {};
        }
        break;  // the point typed after the base (usually "@dx,dy") stands
      case PointModifier::Kind::MidBetween:
        if (!m.held) {
          m.held = q;
          session.point_entry->last_point = q;
          stack.push_back(m);
          return {};
        }
        q = (*m.held + q) * 0.5;
        break;
      case PointModifier::Kind::Filter: {
        if (!m.held) {
          m.held = q;
          stack.push_back(m);
          return {};
        }
        const geom::Vec2 held = *m.held;
        const CoordinateFrame fr = typed_point_frame(session);
        const auto to_frame = [&](geom::Vec2 p) {
          const geom::Vec2 d = p - fr.origin;
          return geom::Vec2{d.dot(fr.x_axis), d.dot(fr.y_axis)};
        };
        const geom::Vec2 a = to_frame(held);
        const geom::Vec2 b = to_frame(q);
        const geom::Vec2 local{m.filter_x ? a.x : b.x, m.filter_y ? a.y : b.y};
        const geom::Vec2 combined = fr.origin + fr.x_axis * local.x + fr.y_axis * local.y;
        q = combined.is_finite() ? combined : geom::Vec2{m.filter_x ? held.x : q.x, m.filter_y ? held.y : q.y};
        break;
      }
      case PointModifier::Kind::AngleOverride: {
        const geom::Vec2 dir{m.cos, m.sin};
        q = m.base + dir * (q - m.base).dot(dir);
        break;
      }
      case PointModifier::Kind::Osnap: {
        if (m.snap_modes == 0) break;  // "none": the point goes through unsnapped
        std::optional<SnapHit> hit = snap_for_prompt(session, q, m.snap_modes);
        if (!hit) {
          // The point is not used as typed: the prompt asks again.
          ++session.command->rejected_inputs;
          print_line(session, fmt::format("No {} found for specified point.", snap_mode_name(m.snap_modes)));
          return {};
        }
        if (!stack.empty()) {
          q = hit->point;
          break;
        }
        return deliver_snap_hit(session, std::move(*hit));
      }
      case PointModifier::Kind::TempTracking:
        toggle_tracking_point(session.point_entry->tracking, q);
        session.point_entry->last_point = q;
        return {};
      case PointModifier::Kind::Tracking: {
        if (!m.held) {
          m.held = q;
        } else {
          const geom::Vec2 c = ortho_point(*m.held, q, angle_settings_in_ucs(session).ucs_angle);
          m.held = c.is_finite() ? c : q;
        }
        session.point_entry->last_point = *m.held;
        stack.push_back(m);
        return {};
      }
    }
  }
  stack.clear();
  return deliver_to_command(session, CommandInput::point(q));
}

}  // namespace ovik::engine
