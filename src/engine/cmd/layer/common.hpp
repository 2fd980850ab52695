#pragma once
// What the layer tools share: the current layer, the reading of layer property arguments, the
// layer names in use, the layers of given objects, moving objects between layer names, and
// the layer-table snapshots kept in header variables.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "doc/drawing.hpp"
#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

// The header variables that keep a layer table as JSON text, with the older names read when
// the new ones are absent or empty.
inline constexpr std::string_view kLayerPreviousVar = "OVIK_LAYERP";
inline constexpr std::string_view kLayerPreviousOldVar = "TESSARON_LAYERP";
inline constexpr std::string_view kLayerIsolatedVar = "OVIK_LAYISO";
inline constexpr std::string_view kLayerIsolatedOldVar = "TESSARON_LAYISO";

// How many objects the layer listing visits to mark layers in use.
inline constexpr std::size_t kUsedLayerListLimit = 5'000'000;

// CLAYER when it is a text, else "0".
std::string current_layer_of(const doc::Drawing& d);
// The active drawing's current layer; "0" without a document.
std::string current_layer_name(const Session& session);

// The `linetype` argument resolved to the spelling of the line-type table: none when absent or
// not a text; InvalidParams of `command` for ByLayer, ByBlock or a line type not loaded.
CommandResult<std::optional<std::string>> layer_linetype_arg(const doc::Drawing& d, std::string_view command,
                                                             const nlohmann::json& args);
// Applies the property keys of the arguments to the record, in a fixed order; the first bad
// value stops with InvalidParams of `layer` (the caller works on a copy).
CommandResult<void> apply_layer_properties(doc::Layer& layer, const nlohmann::json& args);

// The lower-cased (ASCII) layer names that objects use: model space, the layouts, then the
// blocks, each in store order, with the attributes of block references and multileader blocks
// and the graphics of unmodelled objects. The walk stops after `limit` objects (the nested ones
// do not count); none means every object.
std::unordered_set<std::string> used_layer_names(const doc::Drawing& d,
                                                 std::optional<std::size_t> limit = std::nullopt);

// The layers of the objects the arguments name (`handles_arg`), sorted by bytes, exact repeats
// dropped; handles found in no space are skipped.
CommandResult<std::vector<std::string>> layer_names_of_objects(Session& session, const nlohmann::json& args);

// Every object of the store on the old layer (ASCII case ignored) gets the new layer name; only
// the chunks and objects that change are copied.
void move_store_objects_to_layer(doc::EntityStore& store, std::string_view from, std::string_view to);
// Whether any object of the store is on the layer (ASCII case ignored).
bool store_uses_layer(const doc::EntityStore& store, std::string_view layer);

// The whole layer table as one compact JSON array.
std::string layer_table_text(const doc::Drawing& d);
// OVIK_LAYERP becomes the layer table as it is now.
void record_previous_layer_state(doc::Drawing& d);
// The text of `name` when it is a non-empty text, else that of `old_name` when it is a text,
// else the empty text.
std::string layer_snapshot_text(const doc::Drawing& d, std::string_view name, std::string_view old_name);

}  // namespace ovik::engine
