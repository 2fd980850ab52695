#include "engine/cmd/inquiry/drawing_summary.hpp"
#include "engine/cmd/inquiry/list.hpp"
#include "engine/cmd/inquiry/measure.hpp"
#include "engine/cmd/inquiry/queries.hpp"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "base/numeric.hpp"
#include "colour/color.hpp"
#include "doc/drawing.hpp"
#include "doc/extents.hpp"
#include "doc/header.hpp"
#include "doc/kinds/text.hpp"
#include "doc/placement.hpp"
#include "doc/store.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/units.hpp"
#include "engine/document/view.hpp"
#include "engine/session/document.hpp"
#include "forms/entity.hpp"
#include "forms/values.hpp"
#include "geom/polyline.hpp"

namespace ovik::engine {
namespace {

constexpr std::size_t kInspectDefaultLimit = 200;
constexpr std::size_t kInspectUndoLabels = 20;

// Unsaved changes: the drawing differs from the value last saved or loaded (identity, not
// content). In the Block Editor the document's own state is the one the editor keeps aside; when
// that is unchanged, the edits count from the drawing the editor started with, which the editing
// state holds as its saved value.
nlohmann::json inspect_extents(const doc::Drawing& d, const std::optional<std::string>& layout) {
  const doc::SpaceRef space = layout ? doc::SpaceRef::paper(*layout) : doc::SpaceRef::model();
  const geom::Box2 box = doc::space_extents(d, space);
  if (box.max.x < box.min.x || box.max.y < box.min.y) return nullptr;
  return nlohmann::json::array({nlohmann::json::array({forms::json_real(box.min.x), forms::json_real(box.min.y)}),
                                nlohmann::json::array({forms::json_real(box.max.x), forms::json_real(box.max.y)})});
}

template <class Table>
nlohmann::json inspect_table_names(const Table& table) {
  nlohmann::json names = nlohmann::json::array();
  for (const auto& record : table) names.push_back(record.name);
  return names;
}

// ---- descriptions -------------------------------------------------------------------------

// Distances and angles in the drawing's units, read anew for every value.
struct DescribeFormat {
  const doc::Drawing& d;
  std::string dist(double v) const {
    return format_distance(v, doc::header_int(d.header, "LUNITS", 2), doc::header_int(d.header, "LUPREC", 4));
  }
  std::string angle(double v) const {
    return format_angle(v, doc::header_int(d.header, "AUNITS", 0), doc::header_int(d.header, "AUPREC", 0));
  }
  std::string point(geom::Vec3 p) const { return "X=" + dist(p.x) + "  Y=" + dist(p.y) + "  Z=" + dist(p.z); }
};

void detail_line(std::string& out, std::size_t blanks, std::string_view text) {
  out.push_back('\n');
  out.append(blanks, ' ');
  out.append(text);
}

// atan2(dy, dx) in [0, 2pi): not finite gives 0.
double describe_line_angle(double dy, double dx) {
  double a = std::atan2(dy, dx);
  if (!std::isfinite(a)) return 0.0;
  if (a < 0.0) a += kFullCircle;
  if (a >= kFullCircle) a = 0.0;
  return a;
}

void describe_details(std::string& out, const doc::Entity& e, const DescribeFormat& f) {
  if (const auto* l = doc::kind_if<doc::Line>(e.kind)) {
    const double dx = l->b.x - l->a.x, dy = l->b.y - l->a.y, dz = l->b.z - l->a.z;
    detail_line(out, 14, "from point, " + f.point(l->a));
    detail_line(out, 16, "to point, " + f.point(l->b));
    detail_line(out, 10,
                "Length = " + f.dist(std::hypot(std::hypot(dx, dy), dz)) +
                    ",  Angle in XY Plane = " + f.angle(describe_line_angle(dy, dx)));
    detail_line(out, 10, "Delta X = " + f.dist(dx) + ",  Delta Y = " + f.dist(dy) + ",  Delta Z = " + f.dist(dz));
    return;
  }
  if (const auto* c = doc::kind_if<doc::Circle>(e.kind)) {
    detail_line(out, 12, "center point, " + f.point(c->center));
    detail_line(out, 12, "radius " + f.dist(c->radius));
    detail_line(out, 5, "circumference " + f.dist(2.0 * std::numbers::pi * c->radius));
    detail_line(out, 13, "area " + f.dist(std::numbers::pi * c->radius * c->radius));
    return;
  }
  if (const auto* a = doc::kind_if<doc::Arc>(e.kind)) {
    detail_line(out, 12, "center point, " + f.point(a->center));
    detail_line(out, 12, "radius " + f.dist(a->radius));
    detail_line(out, 12, "start angle " + f.angle(a->start));
    detail_line(out, 14, "end angle " + f.angle(a->end));
    return;
  }
  if (const auto* p = doc::kind_if<doc::LwPolyline>(e.kind)) {
    const geom::BulgePolyline poly{p->vertices, p->closed};
    detail_line(out, 12, p->closed ? "Closed" : "Open");
    detail_line(out, 4, "Constant width    " + f.dist(p->const_width));
    if (p->closed) {
      detail_line(out, 13, "area   " + f.dist(std::fabs(geom::polyline_area(poly))));
      detail_line(out, 8, "perimeter   " + f.dist(geom::polyline_length(poly)));
    } else {
      detail_line(out, 11, "length   " + f.dist(geom::polyline_length(poly)));
    }
    // The height at the origin: the elevation, negated for a downward extrusion.
    const double z = entity_z_at(e, 0.0, 0.0).value_or(p->elevation);
    detail_line(out, 8, "elevation   " + f.dist(z));
    for (const geom::BulgeVertex& v : p->vertices)
      detail_line(out, 10, "at point  X=" + f.dist(v.p.x) + "  Y=" + f.dist(v.p.y) + "  Z=" + f.dist(z));
    return;
  }
  if (const auto* t = doc::kind_if<doc::Text>(e.kind)) {
    detail_line(out, 12, "Style = \"" + t->style + "\"");
    detail_line(out, 7, "start point, " + f.point(t->insert));
    detail_line(out, 10, "height " + f.dist(t->height));
    detail_line(out, 11, "text " + t->value);
    detail_line(out, 8, "rotation angle " + f.angle(t->rotation));
    return;
  }
  std::string json;
  forms::append_entity_json(json, e.kind);
  detail_line(out, 10, json);
}

}  // namespace

std::string_view entity_display_name(const doc::EntityKind& kind) { return doc::kind_display_name(kind); }

std::string_view entity_dxf_type_name(const doc::EntityKind& kind) { return doc::kind_dxf_type(kind); }

nlohmann::json entity_summary(const doc::Entity& entity) {
  nlohmann::json s = nlohmann::json::object();
  s["color"] = colour::color_name(entity.common.color);
  s["geometry"] = forms::entity_to_json(entity.kind);
  s["handle"] = doc::handle_hex(entity.handle);
  s["layer"] = entity.common.layer;
  if (const auto* p = std::get_if<doc::TransparencyPercent>(&entity.common.transparency)) {
    s["transparency"] = p->percent;
  } else {
    s["transparency"] = std::holds_alternative<doc::TransparencyByBlock>(entity.common.transparency) ? "ByBlock" : "ByLayer";
  }
  s["type"] = entity_display_name(entity.kind);
  return s;
}

std::string describe_entity(const Session& session, doc::Handle handle) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return {};
  const doc::Drawing& d = *slot->drawing;
  std::shared_ptr<const doc::Entity> e = doc::store_get(d.model_space, handle);
  const bool model = e != nullptr;
  for (auto it = d.layouts.begin(); !e && it != d.layouts.end(); ++it) e = doc::store_get(it->entities, handle);
  if (!e) return {};
  std::string out = std::string(18, ' ') + std::string(entity_dxf_type_name(e->kind)) + std::string(5, ' ') +
                    "Layer: \"" + e->common.layer + "\"";
  out += "\n" + std::string(28, ' ') + "Space: " + (model ? "Model space" : "Paper space");
  out += "\n" + std::string(19, ' ') + "Handle = " + doc::handle_hex(e->handle);
  describe_details(out, *e, DescribeFormat{d});
  return out;
}

const doc::EntityStore* current_space_store(const doc::Drawing& d, const std::optional<std::string>& layout) {
  if (!layout) return &d.model_space;
  for (const doc::Layout& l : d.layouts)
    if (l.name == *layout) return &l.entities;
  return nullptr;
}

std::string format_active_distance(const Session& session, double value) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return format_distance(value, 2, 4);
  return DescribeFormat{*d}.dist(value);
}

nlohmann::json layer_summaries(std::span<const doc::Layer> layers) {
  nlohmann::json list = nlohmann::json::array();
  for (const doc::Layer& l : layers) {
    list.push_back({{"color", colour::color_name(l.color)},
                    {"frozen", l.frozen},
                    {"linetype", l.linetype},
                    {"locked", l.locked},
                    {"name", l.name},
                    {"on", l.on}});
  }
  return list;
}

CommandResult<nlohmann::json> inspect_drawing_tool(Session& session, const nlohmann::json& args) {
  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const doc::Drawing& d = *slot->drawing;

  std::size_t limit = kInspectDefaultLimit;
  bool list_entities = true;
  if (args.is_object()) {
    if (const auto it = args.find("limit"); it != args.end()) {
      if (it->is_number_unsigned()) {
        limit = static_cast<std::size_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), SIZE_MAX));
      } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        limit = static_cast<std::size_t>(it->get<std::int64_t>());
      }
    }
    if (const auto it = args.find("entities"); it != args.end() && it->is_boolean() && !it->get<bool>()) {
      list_entities = false;
    }
  }

  const doc::EntityStore* store = current_space_store(d, slot->layout);
  nlohmann::json result = nlohmann::json::object();

  nlohmann::json blocks = nlohmann::json::array();
  for (const auto& [name, block] : d.blocks)
    if (!name.starts_with('*')) blocks.push_back(name);
  result["blocks"] = std::move(blocks);
  result["blockEditor"] = slot->block_editing ? nlohmann::json(slot->block_editing->block_name) : nlohmann::json(nullptr);

  // Counted by kind first: a kind's name is that of its index.
  std::array<std::uint64_t, doc::kKindCount> by_kind{};
  if (store) by_kind = doc::store_kind_counts(*store);
  std::map<std::string, std::uint64_t> counts;
  for (std::size_t k = 0; k < by_kind.size(); ++k)
    if (by_kind[k] > 0) counts[std::string(doc::kind_display_name(static_cast<doc::KindIndex>(k)))] += by_kind[k];
  result["counts"] = counts;

  std::string current_layer = "0";
  if (const doc::HeaderValue* v = doc::header_var(d.header, "CLAYER"))
    if (const auto* text = std::get_if<std::string>(v)) current_layer = *text;
  result["currentLayer"] = current_layer;
  result["dimStyles"] = inspect_table_names(d.dim_styles);
  result["dirty"] = document_modified(*slot);

  if (list_entities && store) {
    nlohmann::json entities = nlohmann::json::array();
    for (const doc::Entity& e : *store) {
      if (entities.size() >= limit) break;
      entities.push_back(entity_summary(e));
    }
    result["entities"] = std::move(entities);
  }

  std::uint64_t entity_count = d.model_space.size();
  for (const doc::Layout& l : d.layouts) entity_count = base::saturating_add(entity_count, l.entities.size());
  result["entityCount"] = entity_count;
  result["extents"] = inspect_extents(d, slot->layout);
  result["layers"] = layer_summaries(d.layers.records());
  result["layouts"] = inspect_table_names(d.layouts);
  result["linetypes"] = inspect_table_names(d.linetypes);
  result["path"] = slot->path ? nlohmann::json(slot->path->string()) : nlohmann::json(nullptr);
  result["readNotes"] = d.open_notes;

  nlohmann::json selection = nlohmann::json::array();
  for (const doc::Handle h : filter_viewport_frozen(*slot, slot->selection)) selection.push_back(doc::handle_hex(h));
  result["selection"] = std::move(selection);

  std::uint64_t skipped = 0;
  nlohmann::json sections = nlohmann::json::object();
  for (const auto& [section, n] : d.unread_counts) {
    skipped = base::saturating_add(skipped, n);
    sections[section] = n;
  }
  result["skipped"] = {{"count", skipped}, {"sections", std::move(sections)}};
  result["space"] = slot->layout ? *slot->layout : std::string("Model");
  result["textStyles"] = inspect_table_names(d.text_styles);
  result["title"] = slot->name;

  nlohmann::json undo = nlohmann::json::array();
  const auto& undo_list = slot->undo.undo_list;
  for (auto it = undo_list.rbegin(); it != undo_list.rend() && undo.size() < kInspectUndoLabels; ++it)
    undo.push_back(it->label);
  result["undo"] = std::move(undo);

  const View view = current_view(*slot);
  result["view"] = {{"center", nlohmann::json::array({forms::json_real(view.center.x), forms::json_real(view.center.y)})},
                    {"height", forms::json_real(view.height)}};
  return result;
}

ActionDescriptor inspect_action_descriptor() {
  ActionDescriptor d;
  d.id = "drawing.inspect";
  d.title = "Inspect Drawing";
  d.params = "{entities?: bool, limit?: n}";
  d.availability = require_open_drawing;
  d.handler = inspect_drawing_tool;
  return d;
}

ActionDescriptor list_action_descriptor() {
  ActionDescriptor d;
  d.id = "list";
  d.title = "List";
  d.menu = {"Tools", "Inquiry", "List"};
  d.aliases = {"li", "ls"};
  d.params = "{handles?}";
  d.availability = require_open_drawing;
  d.factory = [](Session&) -> CommandResult<MachinePtr> { return new_list_command(); };
  d.handler = list_tool;
  return d;
}

std::vector<ActionDescriptor> register_inquiry_commands() {
  return {list_action_descriptor(), inspect_action_descriptor(), entities_action_descriptor(),
          texts_action_descriptor()};
}

}  // namespace ovik::engine
