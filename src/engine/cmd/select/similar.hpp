#pragma once
// Select similar: the selection becomes every selectable object of the current space that is of
// the type of one of the reference objects and agrees with it in the properties a bit code
// chooses (SELECTSIMILARMODE, or the `mode` argument):
//   1 colour, 2 layer, 4 line type, 8 line-type scale, 16 line weight, 32 plot style,
//   64 object style (text, dimension, leader and table styles, a hatch's pattern), 128 name
//   (a block reference's block, a raster image's name or, without one, its file).
// The "selectsimilar" action and the SELECTSIMILAR command, whose SEttings option changes the
// variable. Only the selection changes.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "doc/placement.hpp"
#include "engine/command/command.hpp"
#include "engine/command/registry.hpp"

namespace ovik::engine {

struct Session;

// The objects the handles name (model space first, then each layout), in the order given;
// unknown handles left out.
std::vector<std::shared_ptr<const doc::Entity>> similar_references(const doc::Drawing& drawing,
                                                                   std::span<const doc::Handle> handles);
// Whether the candidate may be selected and agrees with at least one reference: the same type
// name ("LINE", "POLYLINE" for 3D polylines and polyface meshes alike), then each bit of the mode.
bool is_similar_object(const doc::Drawing& drawing, std::span<const std::string> excluded_layers,
                       std::span<const std::shared_ptr<const doc::Entity>> references, std::uint32_t mode,
                       const doc::Entity& candidate);
// The similar objects of a space in store order, at most the first 2,000,000 looked at; none for
// a layout the drawing does not hold.
std::vector<doc::Handle> collect_similar_handles(const doc::Drawing& drawing, const doc::SpaceRef& space,
                                                 std::span<const std::string> excluded_layers,
                                                 std::span<const std::shared_ptr<const doc::Entity>> references,
                                                 std::uint32_t mode);

// {selected, handles, message "{n} found"}.
CommandResult<nlohmann::json> run_selectsimilar(Session& session, const nlohmann::json& args);
// Runs the action on the handles with SELECTSIMILARMODE and prints its message.
CommandResult<void> run_selectsimilar_command(Session& session, std::span<const doc::Handle> handles);
MachinePtr new_selectsimilar_command();

// "selectsimilar", then "isolateobjects", "hideobjects" and "unisolateobjects".
std::vector<ActionDescriptor> register_selectsimilar_action();

}  // namespace ovik::engine
