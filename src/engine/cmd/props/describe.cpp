#include "engine/cmd/props/describe.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "doc/placement.hpp"
#include "engine/document/units.hpp"
#include "engine/input/point.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

// A number as the comparison sees it: 11 decimals, tiny magnitudes as 0.
double describe_comparable(double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; }

// JSON values of the same representation: 1 and 1.0 differ here, unlike with json's own ==.
bool describe_same_json(const json& a, const json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!describe_same_json(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      if (ia.key() != ib.key() || !describe_same_json(ia.value(), ib.value())) return false;
    }
    return true;
  }
  return a == b;
}

json describe_number(double v) { return std::isfinite(v) ? json(v) : json(); }

// The angle measured from ANGBASE in the ANGDIR sense, in the angular units.
std::string describe_direction(double degrees, const PropertyUnits& u) {
  const double x = degrees * kRadiansPerDegree;
  double r = u.clockwise ? u.angbase - x : x - u.angbase;
  r = std::fmod(r, kFullCircle);
  if (r < 0.0) r += kFullCircle;
  return format_angle(r, u.aunits, u.auprec);
}

PropertyGroup general_group(const PropertyUnits& u, std::span<const doc::Entity* const> objects) {
  PropertyGroup g{"General", {}};
  g.rows.push_back(merged_row("color", "Color", PropertyKind::Color, u, objects,
                              [](const doc::Entity& e) { return json(colour::color_name(e.common.color)); }));
  g.rows.push_back(merged_row("layer", "Layer", PropertyKind::Layer, u, objects,
                              [](const doc::Entity& e) { return json(e.common.layer); }));
  g.rows.back().quick = true;
  g.rows.push_back(merged_row("linetype", "Linetype", PropertyKind::Linetype, u, objects,
                              [](const doc::Entity& e) { return json(e.common.linetype); }));
  g.rows.push_back(merged_row("ltscale", "Linetype scale", PropertyKind::Number, u, objects,
                              [](const doc::Entity& e) { return describe_number(e.common.ltscale); }));
  g.rows.push_back(merged_row("lineweight", "Lineweight", PropertyKind::Lineweight, u, objects,
                              [](const doc::Entity& e) { return json(doc::lineweight_name(e.common.lineweight)); }));
  g.rows.push_back(merged_row("transparency", "Transparency", PropertyKind::Transparency, u, objects,
                              [](const doc::Entity& e) { return transparency_value(e.common.transparency); }));
  return g;
}

}  // namespace

std::string_view property_kind_name(PropertyKind kind) {
  static constexpr std::string_view kNames[] = {"text",  "contents",   "number",     "distance",     "angle",
                                                "direction", "bool", "choice",     "color",        "layer",
                                                "linetype",  "lineweight", "transparency", "textStyle", "dimStyle"};
  return kNames[static_cast<std::size_t>(kind)];
}

PropertyUnits read_property_units(const doc::Drawing& d) {
  PropertyUnits u;
  u.lunits = doc::header_int(d.header, "LUNITS", 2);
  u.luprec = doc::header_int(d.header, "LUPREC", 4);
  u.aunits = doc::header_int(d.header, "AUNITS", 0);
  u.auprec = doc::header_int(d.header, "AUPREC", 0);
  const AngleSettings angles = read_angle_settings(&d);
  u.angbase = angles.base;
  u.clockwise = angles.clockwise;
  u.drawing = &d;
  return u;
}

bool property_value_eq(const json& a, const json& b) {
  if (a.is_number() && b.is_number()) {
    const double x = describe_comparable(a.get<double>());
    const double y = describe_comparable(b.get<double>());
    if (x == y) return true;
    return fmt::format("{:.11f}", x) == fmt::format("{:.11f}", y);
  }
  return describe_same_json(a, b);
}

std::string property_value_text(const json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

std::string property_display(PropertyKind kind, const json& value, const PropertyUnits& units,
                             std::span<const PropertyOption> options) {
  switch (kind) {
    case PropertyKind::Number:
      return value.is_number() ? fmt::format("{:.4f}", value.get<double>()) : std::string();
    case PropertyKind::Distance:
      return value.is_number() ? format_distance(value.get<double>(), units.lunits, units.luprec) : std::string();
    case PropertyKind::Angle:
      return value.is_number() ? format_angle(value.get<double>() * kRadiansPerDegree, units.aunits, units.auprec)
                               : std::string();
    case PropertyKind::Direction:
      return value.is_number() ? describe_direction(value.get<double>(), units) : std::string();
    case PropertyKind::Bool:
      return value.is_boolean() ? (value.get<bool>() ? "Yes" : "No") : property_value_text(value);
    case PropertyKind::Choice:
      for (const PropertyOption& o : options) {
        if (property_value_eq(o.value, value)) return o.label;
      }
      return property_value_text(value);
    default:
      return property_value_text(value);
  }
}

json transparency_value(const doc::Transparency& t) {
  if (std::holds_alternative<doc::TransparencyByLayer>(t)) return "ByLayer";
  if (std::holds_alternative<doc::TransparencyByBlock>(t)) return "ByBlock";
  return std::get<doc::TransparencyPercent>(t).percent;
}

std::vector<const doc::Entity*> filter_objects_by_type(std::span<const doc::Entity* const> objects,
                                                       std::optional<std::string_view> type) {
  if (!type) return {objects.begin(), objects.end()};
  std::vector<const doc::Entity*> out;
  for (const doc::Entity* e : objects) {
    if (doc::kind_display_name(e->kind) == *type) out.push_back(e);
  }
  return out;
}

PropertyDescription describe_properties(const doc::Drawing& d, std::span<const doc::Handle> handles,
                                        std::optional<std::string_view> filter) {
  PropertyDescription out;
  // The objects stay alive with the drawing, which the caller holds for the whole call.
  std::vector<const doc::Entity*> objects;
  objects.reserve(handles.size());
  std::unordered_set<doc::Handle> seen;
  seen.reserve(handles.size());
  for (doc::Handle h : handles) {
    if (!seen.insert(h).second) continue;
    if (const std::shared_ptr<const doc::Entity> e = doc::find_entity(d, h)) objects.push_back(e.get());
  }
  for (const doc::Entity* e : objects) {
    const std::string_view type = doc::kind_display_name(e->kind);
    if (!out.types.empty() && out.types.back().type == type) {
      ++out.types.back().count;
      continue;
    }
    auto it = std::find_if(out.types.begin(), out.types.end(), [&](const TypeCount& t) { return t.type == type; });
    if (it == out.types.end()) out.types.push_back({type, 1});
    else ++it->count;
  }
  if (filter) {
    const std::string_view wanted = base::trim(*filter);
    for (const TypeCount& t : out.types) {
      if (base::iequals_ascii(t.type, wanted)) {
        out.filter = t.type;
        break;
      }
    }
  }
  const std::vector<const doc::Entity*> described = filter_objects_by_type(objects, out.filter);
  out.count = described.size();
  if (described.empty()) return out;
  const PropertyUnits units = read_property_units(d);
  out.groups.push_back(general_group(units, described));
  return out;
}

json property_row_json(const PropertyRow& row) {
  json j = json::object();
  j["key"] = row.key;
  j["label"] = row.label;
  j["kind"] = property_kind_name(row.kind);
  j["value"] = row.value;
  j["varies"] = row.varies;
  j["display"] = row.display;
  j["editable"] = row.editable;
  if (row.note) j["note"] = *row.note;
  if (row.overridden) j["overridden"] = true;
  if (!row.options.empty()) {
    json options = json::array();
    for (const PropertyOption& o : row.options) options.push_back(json{{"value", o.value}, {"label", o.label}});
    j["options"] = std::move(options);
  }
  if (row.quick) j["quick"] = true;
  return j;
}

json property_description_json(const PropertyDescription& description) {
  json types = json::array();
  for (const TypeCount& t : description.types) types.push_back(json{{"type", t.type}, {"count", t.count}});
  json groups = json::array();
  for (const PropertyGroup& g : description.groups) {
    json rows = json::array();
    for (const PropertyRow& r : g.rows) rows.push_back(property_row_json(r));
    groups.push_back(json{{"name", g.name}, {"rows", std::move(rows)}});
  }
  json out{{"types", std::move(types)}, {"count", description.count}, {"groups", std::move(groups)}};
  if (description.filter) out["filter"] = *description.filter;
  return out;
}

}  // namespace ovik::engine
