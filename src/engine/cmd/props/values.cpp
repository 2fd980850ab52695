#include "engine/cmd/props/values.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string_view>

#include "doc/annoscale.hpp"
#include "doc/drawing.hpp"
#include "doc/extents.hpp"
#include "doc/header.hpp"
#include "doc/kinds/curves.hpp"
#include "doc/placement.hpp"
#include "doc/visibility.hpp"
#include "engine/cmd/props/describe.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/props.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/json_args.hpp"
#include "engine/session/session.hpp"
#include "forms/entity.hpp"
#include "geom/polyline.hpp"

namespace ovik::engine {

namespace {

using nlohmann::json;

json values_number(double v) { return std::isfinite(v) ? json(v) : json(); }

void values_kind_measures(const doc::EntityKind& kind, json& out) {
  if (const auto* line = doc::kind_if<doc::Line>(kind)) {
    const double dx = line->b.x - line->a.x;
    const double dy = line->b.y - line->a.y;
    out["length"] = values_number(std::hypot(dx, dy));
    double degrees = std::atan2(dy, dx) * kDegreesPerRadian;
    if (degrees < 0.0) degrees += 360.0;
    if (!std::isfinite(degrees) || degrees >= 360.0) degrees = 0.0;
    out["angle"] = degrees;
  } else if (const auto* c = doc::kind_if<doc::Circle>(kind)) {
    out["diameter"] = values_number(2.0 * c->radius);
    out["circumference"] = values_number(kFullCircle * c->radius);
    out["area"] = values_number(kFullCircle / 2.0 * c->radius * c->radius);
  } else if (const auto* a = doc::kind_if<doc::Arc>(kind)) {
    double sweep = a->end - a->start;
    sweep = std::isfinite(sweep) ? std::fmod(sweep, kFullCircle) : 0.0;
    if (sweep < 0.0) sweep += kFullCircle;
    if (sweep <= 1e-9) sweep = kFullCircle;
    out["arcLength"] = values_number(a->radius * sweep);
    out["totalAngle"] = values_number(sweep * kDegreesPerRadian);
  } else if (const auto* p = doc::kind_if<doc::LwPolyline>(kind)) {
    const geom::BulgePolyline poly{p->vertices, p->closed};
    out["length"] = values_number(geom::polyline_length(poly));
    if (p->closed) out["area"] = values_number(geom::polyline_area(poly));
  }
}

// What new objects get: the drawing's current settings as new objects take them, the current
// true colour included.
json values_new_object_record(const doc::Drawing& d) {
  doc::EntityCommon common = drawing_entity_props(d);
  apply_new_object_settings(d, doc::EntityKind{}, common);
  return json{{"selection", "No selection"},
              {"color", colour::color_name(common.color)},
              {"layer", common.layer},
              {"linetype", common.linetype},
              {"linetypeScale", common.ltscale},
              {"lineweight", doc::lineweight_name(common.lineweight)},
              {"textStyle", doc::header_text(d.header, "TEXTSTYLE", "Standard")},
              {"dimStyle", doc::header_text(d.header, "DIMSTYLE", "Standard")},
              {"textHeight", doc::header_real(d.header, "TEXTSIZE", 0.2)}};
}

}  // namespace

json entity_property_values(const doc::Drawing& d, const doc::Entity& entity) {
  const doc::EntityCommon& c = entity.common;
  json out = json::object();
  out["handle"] = doc::handle_hex(entity.handle);
  out["type"] = doc::kind_display_name(entity.kind);
  out["layer"] = c.layer;
  out["color"] = colour::color_name(c.color);
  out["linetype"] = c.linetype;
  out["lineweight"] = doc::lineweight_name(c.lineweight);
  out["ltscale"] = values_number(c.ltscale);
  out["transparency"] = transparency_value(c.transparency);
  out["thickness"] = values_number(c.thickness);
  out["visible"] = c.visible;
  if (doc::kind_can_be_annotative(doc::kind_index(entity.kind))) {
    out["annotative"] = !c.annoScales().empty();
    json scales = json::array();
    for (const doc::AnnoScale& s : c.annoScales()) scales.push_back(s.name);
    out["annotativeScales"] = std::move(scales);
  }
  if (json geometry = forms::entity_to_json(entity.kind); geometry.is_object()) out["geometry"] = std::move(geometry);
  // A hidden object (invisible, or hidden for the session) has no box to show.
  const bool shown = c.visible && !doc::is_hidden_handle(d, entity.handle);
  const geom::Box2 box = shown ? doc::entity_extents_plain(d, entity, 0) : geom::Box2::empty();
  if (box.min.x <= box.max.x && box.min.y <= box.max.y) {
    out["bounds"] = json::array({json::array({box.min.x, box.min.y}), json::array({box.max.x, box.max.y})});
  }
  values_kind_measures(entity.kind, out);
  return out;
}

CommandResult<std::vector<doc::Handle>> property_targets(const Session& session, const json& args) {
  const DocumentSlot* slot = active_slot(session);
  const std::vector<doc::Handle> selection = slot ? slot_visible_selection(*slot) : std::vector<doc::Handle>{};
  return handles_arg(args, selection);
}

CommandResult<json> properties_tool(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = property_targets(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  if (handles->empty()) return values_new_object_record(*d);
  json objects = json::array();
  for (doc::Handle h : *handles) {
    if (const std::shared_ptr<const doc::Entity> e = doc::find_entity(*d, h)) {
      objects.push_back(entity_property_values(*d, *e));
    }
  }
  const std::size_t count = objects.size();
  return json{{"count", count}, {"objects", std::move(objects)}};
}

CommandResult<json> describe_properties_tool(Session& session, const json& args) {
  CommandResult<std::vector<doc::Handle>> handles = property_targets(session, args);
  if (!handles) return std::unexpected(std::move(handles.error()));
  const doc::Drawing* d = active_drawing(session);
  if (!d) return std::unexpected(no_active_document());
  const std::optional<std::string_view> type = string_arg(args, "type");
  return property_description_json(describe_properties(*d, *handles, type));
}

}  // namespace ovik::engine
