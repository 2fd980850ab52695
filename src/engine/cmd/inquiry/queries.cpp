#include "engine/cmd/inquiry/queries.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/strings.hpp"
#include "doc/drawing.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/text.hpp"
#include "doc/store.hpp"
#include "dxf/mtext.hpp"
#include "engine/cmd/inquiry/drawing_summary.hpp"
#include "engine/document/edit.hpp"
#include "engine/input/point.hpp"
#include "engine/json_args.hpp"
#include "engine/select/area.hpp"
#include "engine/session/document.hpp"
#include "forms/values.hpp"
#include "lisp/builtins/unicode.hpp"

namespace ovik::engine {
namespace {

constexpr std::size_t kEntitiesDefaultLimit = 500;
constexpr std::size_t kTextsDefaultLimit = 200;
constexpr double kDegreesPerRadian = 57.29577951308232;

// args[key] unless the arguments are not an object or the value is null.
const nlohmann::json* present_arg(const nlohmann::json& args, std::string_view key) {
  const nlohmann::json* v = arg_value(args, key);
  return v && !v->is_null() ? v : nullptr;
}

CommandResult<std::optional<std::string>> text_arg(std::string_view command, const nlohmann::json& args,
                                                   std::string_view key) {
  const nlohmann::json* v = present_arg(args, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) return std::unexpected(invalid_params(command, "`" + std::string(key) + "` must be a string"));
  return v->get<std::string>();
}

CommandResult<std::optional<bool>> boolean_arg(std::string_view command, const nlohmann::json& args,
                                               std::string_view key) {
  const nlohmann::json* v = present_arg(args, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) return std::unexpected(invalid_params(command, "`" + std::string(key) + "` must be true or false"));
  return v->get<bool>();
}

CommandResult<std::size_t> whole_number_arg(std::string_view command, const nlohmann::json& args,
                                            std::string_view key, std::size_t fallback) {
  const nlohmann::json* v = present_arg(args, key);
  if (!v) return fallback;
  if (v->is_number_unsigned()) return static_cast<std::size_t>(std::min<std::uint64_t>(v->get<std::uint64_t>(), SIZE_MAX));
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::size_t>(v->get<std::int64_t>());
  return std::unexpected(invalid_params(command, "`" + std::string(key) + "` must be a whole number, 0 or more"));
}

// Two corner points in any order, as the component-wise minimum and maximum.
CommandResult<std::optional<geom::Box2>> window_arg(const Session& session, std::string_view command,
                                                    const nlohmann::json& args) {
  const nlohmann::json* v = present_arg(args, "window");
  if (!v) return std::nullopt;
  const auto refused = [&] {
    return std::unexpected(invalid_params(command, "`window` must be two corner points [[x0, y0], [x1, y1]]"));
  };
  if (!v->is_array() || v->size() != 2) return refused();
  const PointTextReader reader = typed_point_reader(session);
  const std::optional<geom::Vec2> a = json_point((*v)[0], reader);
  const std::optional<geom::Vec2> b = json_point((*v)[1], reader);
  if (!a || !b) return refused();
  return geom::Box2{{std::min(a->x, b->x), std::min(a->y, b->y)}, {std::max(a->x, b->x), std::max(a->y, b->y)}};
}

bool kind_matches(const doc::Entity& e, std::string_view type) {
  return base::to_ascii_lower(entity_display_name(e.kind)) == type ||
         base::to_ascii_lower(entity_dxf_type_name(e.kind)) == type;
}

bool window_matches(const doc::Drawing& d, const QueryWindow& w, const doc::Entity& e) {
  return rect_selects_object(d, SelectionCandidate{&e, std::nullopt}, w.rect, w.crossing, w.tolerance);
}

// The page of `items` from `offset` on, at most `limit` long.
template <class T>
std::pair<std::size_t, std::size_t> page_of(const std::vector<T>& items, std::size_t offset, std::size_t limit) {
  const std::size_t first = std::min(offset, items.size());
  const std::size_t last = first + std::min(limit, items.size() - first);
  return {first, last};
}

// ---- texts ----------------------------------------------------------------------------------

struct TextQuery {
  std::optional<std::string> contains;  // Unicode lower case
  std::optional<geom::Box2> window;
};

struct TextCandidate {
  std::string_view type;
  std::string text;
  geom::Vec3 at;
  double height = 0.0;
  double rotation = 0.0;
  std::string_view style;
  std::optional<std::string_view> tag;
};

nlohmann::json finite_or_null(double v) { return std::isfinite(v) ? forms::json_real(v) : nlohmann::json(nullptr); }

// Applies the contents and window tests to one candidate and appends its item when it passes.
void collect_text_item(const TextQuery& query, const doc::Entity& holder, TextCandidate c, nlohmann::json& items) {
  const std::string_view trimmed = base::trim(c.text);
  if (trimmed.empty()) return;
  if (query.contains && lisp::builtins::unicode_lower(trimmed).find(*query.contains) == std::string::npos) return;
  if (query.window) {
    const geom::Box2& w = *query.window;
    if (!(w.min.x <= c.at.x && c.at.x <= w.max.x && w.min.y <= c.at.y && c.at.y <= w.max.y)) return;
  }
  nlohmann::json item = nlohmann::json::object();
  item["at"] = nlohmann::json::array({finite_or_null(c.at.x), finite_or_null(c.at.y)});
  item["handle"] = doc::handle_hex(holder.handle);
  item["height"] = finite_or_null(c.height);
  item["layer"] = holder.common.layer;
  item["rotation"] = finite_or_null(c.rotation * kDegreesPerRadian);
  item["style"] = std::string(c.style);
  if (c.tag) item["tag"] = std::string(*c.tag);
  item["text"] = std::string(trimmed);
  item["type"] = std::string(c.type);
  items.push_back(std::move(item));
}

void collect_entity_texts(const TextQuery& query, const doc::Entity& e, nlohmann::json& items) {
  if (const auto* t = doc::kind_if<doc::Text>(e.kind)) {
    collect_text_item(query, e, {"Text", t->value, t->insert, t->height, t->rotation, t->style, std::nullopt}, items);
  } else if (const auto* m = doc::kind_if<doc::MText>(e.kind)) {
    collect_text_item(query, e,
                      {"MText", dxf::mtext_plain_text(m->contents), m->insert, m->height, m->rotation, m->style,
                       std::nullopt},
                      items);
  } else if (const auto* i = doc::kind_if<doc::Insert>(e.kind)) {
    for (const doc::Attrib& a : i->attribs) {
      if (a.invisible) continue;
      const doc::Text& t = a.text;
      collect_text_item(query, e, {"Attribute", t.value, t.insert, t.height, t.rotation, t.style, a.tag}, items);
    }
  } else if (const auto* ml = doc::kind_if<doc::MLeader>(e.kind)) {
    if (const std::optional<doc::MText>& m = ml->text) {
      collect_text_item(query, e,
                        {"MLeader", dxf::mtext_plain_text(m->contents), m->insert, m->height, m->rotation, m->style,
                         std::nullopt},
                        items);
    }
  }
}

}  // namespace

bool shape_query_filter(const doc::Drawing& d, const EntityQueryFilter& filter, const doc::Entity& e) {
  if (filter.type && !kind_matches(e, *filter.type)) return false;
  if (filter.layer && base::to_ascii_lower(e.common.layer) != *filter.layer) return false;
  if (filter.window && !window_matches(d, *filter.window, e)) return false;
  return true;
}

bool entity_query_filter(const doc::Drawing& d, const EntityQueryFilter& filter, const doc::Entity& e) {
  if (filter.selected && !filter.selected->contains(e.handle)) return false;
  return shape_query_filter(d, filter, e);
}

CommandResult<std::size_t> entities_whole_number_arg(const nlohmann::json& args, std::string_view key,
                                                     std::size_t fallback) {
  return whole_number_arg("entities", args, key, fallback);
}

CommandResult<nlohmann::json> entities_tool(Session& session, const nlohmann::json& args) {
  EntityQueryFilter filter;
  auto type = text_arg("entities", args, "type");
  if (!type) return std::unexpected(std::move(type.error()));
  if (*type) filter.type = base::to_ascii_lower(**type);
  auto layer = text_arg("entities", args, "layer");
  if (!layer) return std::unexpected(std::move(layer.error()));
  if (*layer) filter.layer = base::to_ascii_lower(**layer);
  auto window = window_arg(session, "entities", args);
  if (!window) return std::unexpected(std::move(window.error()));
  auto crossing = boolean_arg("entities", args, "crossing");
  if (!crossing) return std::unexpected(std::move(crossing.error()));
  auto selected = boolean_arg("entities", args, "selected");
  if (!selected) return std::unexpected(std::move(selected.error()));
  auto limit = entities_whole_number_arg(args, "limit", kEntitiesDefaultLimit);
  if (!limit) return std::unexpected(std::move(limit.error()));
  auto offset = entities_whole_number_arg(args, "offset", 0);
  if (!offset) return std::unexpected(std::move(offset.error()));

  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const doc::Drawing& d = *slot->drawing;
  const doc::EntityStore* store = current_space_store(d, slot->layout);
  if (!store) return nlohmann::json{{"count", 0}, {"entities", nlohmann::json::array()}, {"returned", 0}};
  if (*window) filter.window = QueryWindow{**window, crossing->value_or(true), area_tolerance(**window)};
  if (selected->value_or(false)) filter.selected.emplace(slot->selection.begin(), slot->selection.end());

  std::vector<const doc::Entity*> matches;
  for (const doc::Entity& e : *store)
    if (entity_query_filter(d, filter, e)) matches.push_back(&e);
  const auto [first, last] = page_of(matches, *offset, *limit);
  nlohmann::json entities = nlohmann::json::array();
  for (std::size_t i = first; i < last; ++i) entities.push_back(entity_summary(*matches[i]));
  nlohmann::json result = nlohmann::json::object();
  result["count"] = matches.size();
  result["entities"] = std::move(entities);
  result["offset"] = *offset;
  result["returned"] = last - first;
  return result;
}

CommandResult<nlohmann::json> texts_tool(Session& session, const nlohmann::json& args) {
  auto contains = text_arg("texts", args, "contains");
  if (!contains) return std::unexpected(std::move(contains.error()));
  auto query_text = text_arg("texts", args, "query");
  if (!query_text) return std::unexpected(std::move(query_text.error()));
  auto layer = text_arg("texts", args, "layer");
  if (!layer) return std::unexpected(std::move(layer.error()));
  auto limit = whole_number_arg("texts", args, "limit", kTextsDefaultLimit);
  if (!limit) return std::unexpected(std::move(limit.error()));
  auto offset = whole_number_arg("texts", args, "offset", 0);
  if (!offset) return std::unexpected(std::move(offset.error()));
  auto window = window_arg(session, "texts", args);
  if (!window) return std::unexpected(std::move(window.error()));

  TextQuery query;
  if (const std::optional<std::string>& c = *contains ? *contains : *query_text)
    query.contains = lisp::builtins::unicode_lower(*c);
  query.window = *window;
  std::optional<std::string> layer_filter;
  if (*layer) layer_filter = lisp::builtins::unicode_lower(**layer);

  const DocumentSlot* slot = active_slot(session);
  if (!slot) return std::unexpected(no_active_document());
  const doc::EntityStore* store = current_space_store(*slot->drawing, slot->layout);
  if (!store) {
    return nlohmann::json{{"count", 0}, {"offset", *offset}, {"returned", 0}, {"texts", nlohmann::json::array()}};
  }

  nlohmann::json items = nlohmann::json::array();
  for (const doc::Entity& e : *store) {
    if (layer_filter && lisp::builtins::unicode_lower(e.common.layer) != *layer_filter) continue;
    collect_entity_texts(query, e, items);
  }
  const std::size_t count = items.size();
  const std::size_t first = std::min(*offset, count);
  const std::size_t last = first + std::min(*limit, count - first);
  nlohmann::json page = nlohmann::json::array();
  for (std::size_t i = first; i < last; ++i) page.push_back(std::move(items[i]));
  nlohmann::json result = nlohmann::json::object();
  result["count"] = count;
  result["offset"] = *offset;
  result["returned"] = last - first;
  result["texts"] = std::move(page);
  return result;
}

ActionDescriptor entities_action_descriptor() {
  ActionDescriptor d;
  d.id = "entities";
  d.title = "Query Entities";
  d.params =
      "{type?, layer?, selected?: bool (default false; true = current selection in active space), window?: "
      "[[x,y],[x,y]], crossing?: bool (default true; false = entirely inside), limit?, offset?} → {count (all "
      "matches), returned, offset, entities}";
  d.availability = require_open_drawing;
  d.handler = entities_tool;
  return d;
}

ActionDescriptor texts_action_descriptor() {
  ActionDescriptor d;
  d.id = "texts";
  d.title = "Query Texts";
  d.params =
      "{contains?: text (any case; `query` is the same filter), layer?, window?: [[x,y],[x,y]] (by insertion point), "
      "limit? (default 200), offset?} → {count (all matches), returned, offset, texts: [{handle, type, layer, text, "
      "at, height, rotation (degrees), style, tag? (attributes)}]}: the readable text of TEXT, MTEXT (formatting "
      "removed), block attributes and multileaders";
  d.availability = require_open_drawing;
  d.handler = texts_tool;
  return d;
}

}  // namespace ovik::engine
