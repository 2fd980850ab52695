#include "engine/sysvars/fixed.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/strings.hpp"
#include "colour/color.hpp"
#include "doc/annoscale.hpp"
#include "doc/drawing.hpp"
#include "doc/extents.hpp"
#include "doc/header.hpp"
#include "doc/placement.hpp"
#include "engine/command/state.hpp"
#include "engine/document/annoscale.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/props.hpp"
#include "engine/document/ucs.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/input/point.hpp"
#include "engine/input/point_state.hpp"
#include "engine/session/document.hpp"
#include "engine/session/profile.hpp"
#include "engine/session/session.hpp"
#include "engine/session/undo.hpp"
#include "engine/sysvars/catalogue.hpp"
#include "engine/sysvars/convert.hpp"
#include "engine/sysvars/process.hpp"
#include "engine/sysvars/read.hpp"
#include "forms/values.hpp"
#include "sys/file_access.hpp"
#include "sys/settings.hpp"

namespace ovik::engine {
namespace {

using nlohmann::json;

ProfileSettings& fixed_profile(Session& s) { return s.settings->profile; }
const ProfileSettings& fixed_profile(const Session& s) { return s.settings->profile; }

std::unexpected<CommandError> refuse(std::string_view name) { return std::unexpected(invalid_sysvar_value(name)); }

json flag_json(bool on) { return json(on ? 1 : 0); }

json point_json(geom::Vec2 p) { return vec3_json_array(p.x, p.y, 0.0); }
json vec3_json(geom::Vec3 p) { return vec3_json_array(p.x, p.y, p.z); }

// An angle in radians normalised into [0, 2pi); none when not finite.
std::optional<double> normalized_angle(double radians) {
  if (!std::isfinite(radians)) return std::nullopt;
  double r = std::fmod(radians, kFullCircle);
  if (r < 0.0) r += kFullCircle;
  if (r >= kFullCircle) r = 0.0;
  return r;
}

// ---- profile settings ---------------------------------------------------------------------

template <bool ProfileSettings::*M>
std::optional<json> read_flag(const Session& s) {
  return flag_json(fixed_profile(s).*M);
}

template <bool ProfileSettings::*M>
CommandResult<void> write_flag(Session& s, const json& v, std::string_view name) {
  const auto on = json_as_flag(v);
  if (!on) return refuse(name);
  fixed_profile(s).*M = *on;
  return {};
}

template <class T, T ProfileSettings::*M>
std::optional<json> read_number(const Session& s) {
  return json(fixed_profile(s).*M);
}

// A strict integer from Lo to Hi.
template <class T, T ProfileSettings::*M, std::int64_t Lo, std::int64_t Hi>
CommandResult<void> write_int_range(Session& s, const json& v, std::string_view name) {
  const auto i = json_as_int(v);
  if (!i || *i < Lo || *i > Hi) return refuse(name);
  fixed_profile(s).*M = static_cast<T>(*i);
  return {};
}

// A strict integer 0 or 1 stored as a flag.
template <bool ProfileSettings::*M>
CommandResult<void> write_int_flag(Session& s, const json& v, std::string_view name) {
  const auto i = json_as_int(v);
  if (!i || (*i != 0 && *i != 1)) return refuse(name);
  fixed_profile(s).*M = *i == 1;
  return {};
}

// A small integer from Lo to Max (flags take 0 or 1).
template <class T, T ProfileSettings::*M, std::uint8_t Lo, std::uint8_t Max>
CommandResult<void> write_small(Session& s, const json& v, std::string_view name) {
  const auto n = json_as_small_int(v, Max);
  if (!n || *n < Lo) return refuse(name);
  fixed_profile(s).*M = static_cast<T>(*n);
  return {};
}

// Any finite real, clamped to Lo..Hi; an integer field drops the fraction.
template <class T, T ProfileSettings::*M, double Lo, double Hi>
CommandResult<void> write_clamped(Session& s, const json& v, std::string_view name) {
  const auto r = json_as_real(v);
  if (!r) return refuse(name);
  const double c = std::clamp(*r, Lo, Hi);
  if constexpr (std::is_integral_v<T>) {
    fixed_profile(s).*M = static_cast<T>(std::trunc(c));
  } else {
    fixed_profile(s).*M = c;
  }
  return {};
}

// ---- process-wide text settings -------------------------------------------------------------

template <void (*Set)(std::string_view)>
CommandResult<void> write_text(Session&, const json& v, std::string_view name) {
  if (!v.is_string()) return refuse(name);
  Set(v.get_ref<const std::string&>());
  return {};
}

// ---- computed from the active document ------------------------------------------------------

// The fallback without a document, or the value of the slot.
template <json (*Of)(const Session&, const DocumentSlot&)>
std::optional<json> read_document(const Session& s) {
  const DocumentSlot* slot = active_slot(s);
  if (!slot) return std::nullopt;
  return Of(s, *slot);
}

json extents_corner(const DocumentSlot& slot, bool upper) {
  const geom::Box2 box = doc::space_extents(*slot.drawing, slot_current_space(slot));
  return point_json(upper ? box.max : box.min);
}

// The platform the program runs on, as Lisp programs test it.
constexpr std::string_view kPlatform =
#if defined(_WIN32)
    "windows";
#elif defined(__APPLE__)
    "macos";
#elif defined(__linux__)
    "linux";
#else
    "unix";
#endif

CommandResult<void> write_units(Session& s, const json& v, std::string_view name) {
  const UnitsVarRange* row = find_units_sysvar(name);
  std::optional<std::int64_t> i = json_as_int(v);
  if (!i) i = json_as_whole_real(v);
  if (!row || !i || *i < row->min || *i > row->max) return refuse(name);
  CommandResult<doc::Drawing*> d = active_drawing_mut(s);
  if (!d) return std::unexpected(std::move(d.error()));
  doc::set_header_int((*d)->header, row->name, *i);
  return {};
}

CommandResult<void> write_unit_point(Session& s, const json& v, std::string_view name) {
  const auto p = json_as_point(v, typed_point_reader(s));
  if (!p || !check_snap_grid_unit(*p, name)) return refuse(name);
  CommandResult<doc::Drawing*> d = active_drawing_mut(s);
  if (!d) return std::unexpected(std::move(d.error()));
  doc::set_header_var((*d)->header, name, geom::Vec3{p->x, p->y, 0.0});
  return {};
}

const std::array kFixed = std::to_array<FixedSysVar>({
    // Values measured and remembered by the session.
    {"AREA", [](const Session& s) -> std::optional<json> { return forms::json_real(s.command->last_area); }},
    {"PERIMETER", [](const Session& s) -> std::optional<json> { return forms::json_real(s.command->last_perimeter); }},
    {"DISTANCE", [](const Session& s) -> std::optional<json> { return forms::json_real(s.command->last_distance); }},
    {"LASTPOINT", [](const Session& s) -> std::optional<json> { return point_json(s.point_entry->last_point); }},
    {"PLATFORM", [](const Session&) -> std::optional<json> { return json(kPlatform); }},
    {"CMDNAMES",
     [](const Session& s) -> std::optional<json> {
       const auto& active = s.command->active_command;
       return json(active ? base::to_ascii_upper(active->name) : std::string());
     }},
    {"CMDACTIVE", [](const Session& s) -> std::optional<json> { return flag_json(s.command->active_command.has_value()); }},

    // The active document, with a value of their own without one.
    {"CTAB",
     [](const Session& s) -> std::optional<json> {
       const DocumentSlot* slot = active_slot(s);
       return json(slot ? current_space_name(*slot) : std::string());
     }},
    {"DWGNAME",
     [](const Session& s) -> std::optional<json> {
       const DocumentSlot* slot = active_slot(s);
       return json(slot ? slot->name : std::string());
     }},
    {"DWGPREFIX",
     [](const Session& s) -> std::optional<json> {
       const DocumentSlot* slot = active_slot(s);
       return json(slot && slot->path ? dwg_prefix(*slot->path) : std::string());
     }},
    {"DWGTITLED",
     [](const Session& s) -> std::optional<json> {
       const DocumentSlot* slot = active_slot(s);
       return flag_json(slot && slot->path.has_value());
     }},
    {"DBMOD",
     [](const Session& s) -> std::optional<json> {
       const DocumentSlot* slot = active_slot(s);
       return flag_json(slot && document_modified(*slot));
     }},
    {"TILEMODE",
     [](const Session& s) -> std::optional<json> {
       const DocumentSlot* slot = active_slot(s);
       return flag_json(slot && !slot->layout);
     }},
    {"BLOCKEDITOR",
     [](const Session& s) -> std::optional<json> {
       const DocumentSlot* slot = active_slot(s);
       return flag_json(slot && slot->block_editing.has_value());
     }},

    // The current UCS of the active document's current space; the world UCS without one.
    {"UCSNAME", [](const Session& s) -> std::optional<json> { return json(current_named_ucs(s).name); }},
    {"UCSORG", [](const Session& s) -> std::optional<json> { return vec3_json(current_ucs(s).origin); }},
    {"UCSXDIR", [](const Session& s) -> std::optional<json> { return vec3_json(current_ucs(s).x_axis); }},
    {"UCSYDIR", [](const Session& s) -> std::optional<json> { return vec3_json(current_ucs(s).y_axis); }},
    {"WORLDUCS", [](const Session& s) -> std::optional<json> { return flag_json(is_world_ucs(current_ucs(s))); }},

    // The active document, none without one.
    {"HANDSEED", read_document<[](const Session&, const DocumentSlot& slot) -> json {
       const std::optional<doc::Handle> h = doc::alloc_handle(*slot.drawing);
       return h ? json(doc::handle_hex(*h)) : json();
     }>},
    {"VIEWCTR", read_document<[](const Session&, const DocumentSlot& slot) -> json {
       return point_json(current_view(slot).center);
     }>},
    {"VIEWSIZE", read_document<[](const Session&, const DocumentSlot& slot) -> json {
       return forms::json_real(current_view(slot).height);
     }>},
    {"VIEWTWIST", read_document<[](const Session&, const DocumentSlot& slot) -> json {
       return forms::json_real(current_view(slot).twist * kDegreesPerRadian);
     }>},
    {"EXTMIN", read_document<[](const Session&, const DocumentSlot& slot) -> json { return extents_corner(slot, false); }>},
    {"EXTMAX", read_document<[](const Session&, const DocumentSlot& slot) -> json { return extents_corner(slot, true); }>},
    {"UNDOCTL", read_document<[](const Session&, const DocumentSlot& slot) -> json { return json(undoctl_value(slot.undo)); }>},
    {"UNDOMARKS", read_document<[](const Session&, const DocumentSlot& slot) -> json { return json(mark_count(slot.undo)); }>},
    {"CANNOSCALEVALUE", read_document<[](const Session&, const DocumentSlot& slot) -> json {
       return forms::json_real(1.0 / doc::anno_factor(doc::current_anno_scale(*slot.drawing)));
     }>,
     [](Session&, const json&, std::string_view name) -> CommandResult<void> {
       return std::unexpected(invalid_params_string("setvar", std::string(name) + " is read-only"));
     }},
    {"CONSTRAINTINFER", read_document<[](const Session&, const DocumentSlot& slot) -> json {
       return flag_json(slot.drawing->parametric_settings.infer);
     }>,
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const auto on = json_as_flag(v);
       if (!on) return refuse(name);
       CommandResult<doc::Drawing*> d = active_drawing_mut(s);
       if (!d) return std::unexpected(std::move(d.error()));
       (*d)->parametric_settings.infer = *on;
       return {};
     }},
    {"ANGBASE", read_document<[](const Session&, const DocumentSlot& slot) -> json {
       return forms::json_real(doc::header_real(slot.drawing->header, "ANGBASE", 0.0) * kDegreesPerRadian);
     }>,
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const std::optional<double> angle = sysvar_angle_radians(s, v);
       if (!angle) return refuse(name);
       CommandResult<doc::Drawing*> d = active_drawing_mut(s);
       if (!d) return std::unexpected(std::move(d.error()));
       doc::set_header_real((*d)->header, "ANGBASE", *angle);
       return {};
     }},
    {"CECOLOR", read_document<[](const Session&, const DocumentSlot& slot) -> json {
       return json(current_color_value(*slot.drawing));
     }>,
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       if (!set_current_color_value(s, v)) return refuse(name);
       return {};
     }},
    {"CANNOSCALE", nullptr,
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       if (!v.is_string()) return refuse(name);
       return set_cannoscale(s, v.get_ref<const std::string&>());
     }},
    {"LUNITS", nullptr, write_units},
    {"LUPREC", nullptr, write_units},
    {"AUNITS", nullptr, write_units},
    {"AUPREC", nullptr, write_units},
    {"INSUNITS", nullptr, write_units},

    // The drawing's snap and grid spacing; the session's stand-ins without a document.
    {"SNAPUNIT",
     [](const Session& s) -> std::optional<json> {
       const geom::Vec2 u = drafting_settings(s).snapunit;
       return json::array({forms::json_real(u.x), forms::json_real(u.y)});
     },
     write_unit_point},
    {"GRIDUNIT",
     [](const Session& s) -> std::optional<json> {
       const geom::Vec2 u = drafting_settings(s).gridunit;
       return json::array({forms::json_real(u.x), forms::json_real(u.y)});
     },
     write_unit_point},

    // Process-wide settings.
    {"SAVETIME", [](const Session&) -> std::optional<json> { return json(save_time_minutes()); },
     [](Session&, const json& v, std::string_view name) -> CommandResult<void> {
       const auto r = json_as_real(v);
       if (!r || *r < 0.0 || *r > 600.0) return refuse(name);
       set_save_time_minutes(static_cast<std::int32_t>(std::round(*r)));
       return {};
     }},
    {"ISAVEBAK", [](const Session&) -> std::optional<json> { return flag_json(save_backup()); },
     [](Session&, const json& v, std::string_view name) -> CommandResult<void> {
       const auto on = json_as_flag(v);
       if (!on) return refuse(name);
       set_save_backup(*on);
       return {};
     }},
    {"SAVEFILEPATH", [](const Session&) -> std::optional<json> { return json(save_file_path()); },
     [](Session&, const json& v, std::string_view name) -> CommandResult<void> {
       if (sys::current_file_access_policy()) {
         return std::unexpected(failed("SAVEFILEPATH cannot be changed under the automation roots"));
       }
       if (!v.is_string()) return refuse(name);
       set_save_file_path(v.get_ref<const std::string&>());
       return {};
     }},
    {"QNEWTEMPLATE", [](const Session&) -> std::optional<json> { return json(qnew_template()); },
     write_text<set_qnew_template>},
    {"FONTALT", [](const Session&) -> std::optional<json> { return json(sys::font_alt()); }, write_text<sys::set_font_alt>},
    {"FONTFALLBACK", [](const Session&) -> std::optional<json> { return json(sys::font_fallbacks_text()); },
     write_text<sys::set_font_fallbacks>},

    // Profile settings.
    {"OBJECTISOLATIONMODE", [](const Session&) -> std::optional<json> { return json(0); },
     [](Session&, const json& v, std::string_view name) -> CommandResult<void> {
       const auto i = json_as_int(v);
       if (i && *i == 0) return {};
       if (i && *i == 1) {
         return std::unexpected(failed("OBJECTISOLATIONMODE 1 (isolation saved with the drawing) is not available yet"));
       }
       return refuse(name);
     }},
    {"DYNMODE", read_flag<&ProfileSettings::dynmode>, write_flag<&ProfileSettings::dynmode>},
    {"PICKADD", read_flag<&ProfileSettings::pickadd>, write_flag<&ProfileSettings::pickadd>},
    {"GRIDMODE", read_flag<&ProfileSettings::gridmode>, write_flag<&ProfileSettings::gridmode>},
    {"SNAPMODE", read_flag<&ProfileSettings::snapmode>, write_flag<&ProfileSettings::snapmode>},
    {"ORTHOMODE", read_flag<&ProfileSettings::orthomode>, write_flag<&ProfileSettings::orthomode>},
    {"DYNPROMPT", read_flag<&ProfileSettings::dynprompt>, write_flag<&ProfileSettings::dynprompt>},
    {"LWDISPLAY", read_flag<&ProfileSettings::lwdisplay>, write_flag<&ProfileSettings::lwdisplay>},
    {"HIGHLIGHT", read_flag<&ProfileSettings::highlight>, write_flag<&ProfileSettings::highlight>},
    {"PICKFIRST", read_flag<&ProfileSettings::pickfirst>, write_flag<&ProfileSettings::pickfirst>},
    {"OSNAPHATCH", read_flag<&ProfileSettings::osnaphatch>, write_flag<&ProfileSettings::osnaphatch>},
    {"DYNPIFORMAT", read_flag<&ProfileSettings::dynpiCartesian>, write_flag<&ProfileSettings::dynpiCartesian>},
    {"DYNPICOORDS", read_flag<&ProfileSettings::dynpiAbsolute>, write_flag<&ProfileSettings::dynpiAbsolute>},
    {"ACADLSPASDOC", read_flag<&ProfileSettings::acadlspasdoc>, write_flag<&ProfileSettings::acadlspasdoc>},
    {"SELECTIONAREA", read_flag<&ProfileSettings::selectionarea>, write_flag<&ProfileSettings::selectionarea>},
    {"GRIPS", read_number<std::uint8_t, &ProfileSettings::grips>,
     write_int_range<std::uint8_t, &ProfileSettings::grips, 0, 2>},
    {"DYNDIVIS", read_number<std::uint8_t, &ProfileSettings::dyndivis>,
     write_int_range<std::uint8_t, &ProfileSettings::dyndivis, 0, 2>},
    {"SNAPISOPAIR", read_number<std::uint8_t, &ProfileSettings::isoplane>,
     write_int_range<std::uint8_t, &ProfileSettings::isoplane, 0, 2>},
    {"GROUPDISPLAYMODE", read_number<std::uint8_t, &ProfileSettings::groupdisplaymode>,
     write_int_range<std::uint8_t, &ProfileSettings::groupdisplaymode, 0, 2>},
    {"PLOTTRANSPARENCYOVERRIDE", read_number<std::uint8_t, &ProfileSettings::plotTransparencyOverride>,
     write_int_range<std::uint8_t, &ProfileSettings::plotTransparencyOverride, 0, 2>},
    {"PICKSTYLE", read_number<std::uint8_t, &ProfileSettings::pickstyle>,
     write_int_range<std::uint8_t, &ProfileSettings::pickstyle, 0, 3>},
    {"POLARMODE", read_number<std::uint32_t, &ProfileSettings::polarFlags>,
     write_int_range<std::uint32_t, &ProfileSettings::polarFlags, 0, 15>},
    {"DYNDIGRIP", read_number<std::uint32_t, &ProfileSettings::dyndigrip>,
     write_int_range<std::uint32_t, &ProfileSettings::dyndigrip, 0, 31>},
    {"SELECTSIMILARMODE", read_number<std::uint32_t, &ProfileSettings::selectsimilarmode>,
     write_int_range<std::uint32_t, &ProfileSettings::selectsimilarmode, 0, 255>},
    {"GRIPOBJLIMIT", read_number<std::uint32_t, &ProfileSettings::gripobjlimit>,
     write_int_range<std::uint32_t, &ProfileSettings::gripobjlimit, 0, 32767>},
    {"SELECTIONAREAOPACITY", read_number<std::uint8_t, &ProfileSettings::selectionareaopacity>,
     write_int_range<std::uint8_t, &ProfileSettings::selectionareaopacity, 0, 100>},
    {"ZOOMFACTOR", read_number<std::uint32_t, &ProfileSettings::zoomfactor>,
     write_int_range<std::uint32_t, &ProfileSettings::zoomfactor, 3, 100>},
    {"SNAPTYPE", read_flag<&ProfileSettings::polarsnap>, write_int_flag<&ProfileSettings::polarsnap>},
    {"SNAPSTYL", read_flag<&ProfileSettings::isodraft>, write_int_flag<&ProfileSettings::isodraft>},
    {"QPMODE", read_flag<&ProfileSettings::qpmode>,
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const auto i = json_as_int(v);
       if (!i) return refuse(name);
       fixed_profile(s).qpmode = *i >= 1;
       return {};
     }},
    {"PICKDRAG", [](const Session& s) -> std::optional<json> { return json(fixed_profile(s).pickdrag ? 2 : 0); },
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const auto i = json_as_int(v);
       if (!i || (*i != 0 && *i != 2)) return refuse(name);
       fixed_profile(s).pickdrag = *i == 2;
       return {};
     }},
    {"AUTOSNAP",
     [](const Session& s) -> std::optional<json> {
       const ProfileSettings& p = fixed_profile(s);
       return json(37 + (p.polarmode ? 8 : 0) + (p.otrack ? 16 : 0));
     },
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const auto i = json_as_int(v);
       if (!i || *i < 0 || *i > 63) return refuse(name);
       fixed_profile(s).polarmode = (*i & 8) != 0;
       fixed_profile(s).otrack = (*i & 16) != 0;
       return {};
     }},
    {"ANNOAUTOSCALE", [](const Session& s) -> std::optional<json> { return json(fixed_profile(s).annoautoscale ? 4 : -4); },
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const auto i = json_as_int(v);
       if (!i || *i < -4 || *i > 4) return refuse(name);
       fixed_profile(s).annoautoscale = *i >= 1;
       return {};
     }},
    {"SELECTIONCYCLING",
     [](const Session& s) -> std::optional<json> {
       const ProfileSettings& p = fixed_profile(s);
       const int level = p.selectionCyclingDisplay;
       return json(p.selectionCycling ? level : -level);
     },
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const auto i = json_as_int(v);
       if (!i || *i < -2 || *i > 2) return refuse(name);
       fixed_profile(s).selectionCycling = *i >= 1;
       fixed_profile(s).selectionCyclingDisplay = static_cast<std::uint8_t>(*i < 0 ? -*i : *i);
       return {};
     }},
    {"CMDECHO", read_flag<&ProfileSettings::cmdecho>, write_small<bool, &ProfileSettings::cmdecho, 0, 1>},
    {"FILEDIA", read_flag<&ProfileSettings::filedia>, write_small<bool, &ProfileSettings::filedia, 0, 1>},
    {"COPYMODE", read_flag<&ProfileSettings::copymode>, write_small<bool, &ProfileSettings::copymode, 0, 1>},
    {"MEASUREINIT", read_flag<&ProfileSettings::measureinit>, write_small<bool, &ProfileSettings::measureinit, 0, 1>},
    {"SELECTIONEFFECT", read_number<std::uint8_t, &ProfileSettings::selectioneffect>,
     write_small<std::uint8_t, &ProfileSettings::selectioneffect, 0, 1>},
    {"PREVIEWEFFECT", read_number<std::uint8_t, &ProfileSettings::previeweffect>,
     write_small<std::uint8_t, &ProfileSettings::previeweffect, 0, 2>},
    {"SELECTIONPREVIEW", read_number<std::uint8_t, &ProfileSettings::selectionpreview>,
     write_small<std::uint8_t, &ProfileSettings::selectionpreview, 0, 3>},
    {"PREVIEWFILTER", read_number<std::uint8_t, &ProfileSettings::previewfilter>,
     write_small<std::uint8_t, &ProfileSettings::previewfilter, 0, 63>},
    {"WINDOWAREACOLOR", read_number<std::uint8_t, &ProfileSettings::windowareacolor>,
     write_small<std::uint8_t, &ProfileSettings::windowareacolor, 1, 255>},
    {"CROSSINGAREACOLOR", read_number<std::uint8_t, &ProfileSettings::crossingareacolor>,
     write_small<std::uint8_t, &ProfileSettings::crossingareacolor, 1, 255>},
    {"OSMODE", read_number<std::uint32_t, &ProfileSettings::osmode>,
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const auto u = json_as_uint(v);
       if (!u || *u > 32767) return refuse(name);
       fixed_profile(s).osmode = static_cast<std::uint32_t>(*u);
       return {};
     }},
    {"PICKBOX", read_number<double, &ProfileSettings::pickbox>, write_clamped<double, &ProfileSettings::pickbox, 0.0, 50.0>},
    {"APERTURE", read_number<double, &ProfileSettings::aperture>,
     write_clamped<double, &ProfileSettings::aperture, 1.0, 50.0>},
    {"GRIPSIZE", read_number<double, &ProfileSettings::gripsize>,
     write_clamped<double, &ProfileSettings::gripsize, 1.0, 255.0>},
    {"CURSORSIZE", read_number<double, &ProfileSettings::cursorsize>,
     write_clamped<double, &ProfileSettings::cursorsize, 1.0, 100.0>},
    {"GRIDMAJOR", read_number<std::uint32_t, &ProfileSettings::gridmajor>,
     write_clamped<std::uint32_t, &ProfileSettings::gridmajor, 1.0, 100.0>},
    {"MAXARRAY", read_number<std::uint64_t, &ProfileSettings::maxarray>,
     write_clamped<std::uint64_t, &ProfileSettings::maxarray, 100.0, 10000000.0>},
    {"POLARANG", [](const Session& s) -> std::optional<json> { return json(fixed_profile(s).polarang * kDegreesPerRadian); },
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const auto r = json_as_real(v);
       if (!r || !(*r > 0.0)) return refuse(name);
       fixed_profile(s).polarang = *r * kRadiansPerDegree;
       return {};
     }},
    {"POLARDIST", read_number<double, &ProfileSettings::polardist>,
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const auto r = json_as_real(v);
       if (!r || *r < 0.0 || *r >= 1e12) return refuse(name);
       fixed_profile(s).polardist = *r;
       return {};
     }},
    {"POLARADDANG", [](const Session& s) -> std::optional<json> { return json(polar_angles_text(fixed_profile(s).polaraddang)); },
     [](Session& s, const json& v, std::string_view name) -> CommandResult<void> {
       const auto text = json_number_text(v);
       const auto angles = text ? parse_polar_angles(*text) : std::nullopt;
       if (!angles) return refuse(name);
       fixed_profile(s).polaraddang = *angles;
       return {};
     }},
});

}  // namespace

const FixedSysVar* find_fixed_sysvar(std::string_view name) {
  const auto it = std::find_if(kFixed.begin(), kFixed.end(), [&](const FixedSysVar& row) { return row.name == name; });
  return it == kFixed.end() ? nullptr : &*it;
}

std::optional<double> sysvar_angle_radians(const Session& session, const json& value) {
  std::optional<double> radians;
  if (value.is_string()) {
    if (const auto entry = parse_angle(value.get_ref<const std::string&>(), angle_settings_in_ucs(session).aunits)) {
      radians = entry->radians;
    }
  } else if (const auto degrees = json_as_real(value)) {
    radians = *degrees * kRadiansPerDegree;
  }
  return radians ? normalized_angle(*radians) : std::nullopt;
}

bool set_current_color_value(Session& session, const json& value) {
  std::optional<doc::Color> color;
  if (value.is_string()) {
    const std::string& given = value.get_ref<const std::string&>();
    const std::string_view trimmed = base::trim(given);
    if (trimmed.size() >= 4 && base::istarts_with_ascii(trimmed, "rgb:")) {
      color = colour::parse_color(trimmed.substr(4));
      if (color && !std::holds_alternative<colour::True>(*color)) return false;
    } else {
      color = colour::parse_color(given);
    }
  } else if (value.is_number_integer()) {
    color = colour::parse_color(value.is_number_unsigned() ? std::to_string(value.get<std::uint64_t>())
                                                           : std::to_string(value.get<std::int64_t>()));
  }
  if (!color || !active_slot(session)) return false;
  set_current_color(**active_drawing_mut(session), *color);
  return true;
}

}  // namespace ovik::engine
