#pragma once
// The entity and text queries: `entities` ("Query Entities") finds objects of the current space
// by kind, layer, current selection and window and answers their entity summaries; `texts`
// ("Query Texts") collects the readable text of texts, multiline texts, block attributes and
// multileaders by contents, layer and window. Both answer a page of their matches (`offset`,
// `limit`) with the number of matches in all, and only read the drawing.
//
//   entities: {type?, layer?, selected?, window?, crossing?, limit? (500), offset?}
//             → {count, entities, offset, returned}
//   texts:    {contains? (or query), layer?, window?, limit? (200), offset?}
//             → {count, offset, returned, texts: [{at, handle, height, layer, rotation, style, tag?,
//               text, type}]}
//
// `type` matches a kind's display name or DXF type name and `layer` the layer name, both without
// regard to ASCII case; `texts` compares contents and layer with full Unicode case mapping.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "engine/command/registry.hpp"
#include "geom/vec.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Session;

// The window part of a filter: the rectangle, window or crossing, and the tolerance.
struct QueryWindow {
  geom::Box2 rect;
  bool crossing = true;
  double tolerance = 0.0;
};

// Every part is optional; an object passes when it passes every part that is set.
struct EntityQueryFilter {
  std::optional<std::unordered_set<doc::Handle>> selected;
  std::optional<std::string> type;   // ASCII lower case
  std::optional<std::string> layer;  // ASCII lower case
  std::optional<QueryWindow> window;
};

// The parts in the order selected, type, layer, window; the first that fails rejects.
bool entity_query_filter(const doc::Drawing& d, const EntityQueryFilter& filter, const doc::Entity& e);
// The same without the selection part.
bool shape_query_filter(const doc::Drawing& d, const EntityQueryFilter& filter, const doc::Entity& e);

// `limit` or `offset` of `entities`: a JSON integer of 0 or more, the default when absent or null.
CommandResult<std::size_t> entities_whole_number_arg(const nlohmann::json& args, std::string_view key,
                                                     std::size_t fallback);

CommandResult<nlohmann::json> entities_tool(Session& session, const nlohmann::json& args);
CommandResult<nlohmann::json> texts_tool(Session& session, const nlohmann::json& args);

ActionDescriptor entities_action_descriptor();
ActionDescriptor texts_action_descriptor();

}  // namespace ovik::engine
