#pragma once
// EXPLODE: compound objects replaced by their pieces.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <span>
#include <vector>

#include "doc/entity.hpp"
#include "engine/command/error.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Session;

// What exploding one object gives: its pieces (complete entities without handles, carrying the
// object's common properties); nothing for a kind that does not explode; or the note that
// exploding this kind is not built yet.
struct ExplodePieces {
  enum class Kind : std::uint8_t { Pieces, Whole, NotBuilt };
  Kind kind = Kind::Whole;
  std::vector<doc::Entity> pieces;
};

// 2D polylines give their lines and arcs, 3D polylines their lines. Block references with
// several rows or columns, and kinds that are no compound, stay whole; the other compound kinds
// are not built yet.
ExplodePieces explode_block_reference(const doc::Entity& entity, const doc::Drawing& drawing);

// Explodes the editable objects of the list (locked and unknown ones are passed over), each
// object's pieces going into the space that held it; the current selection is emptied. The new
// handles in creation order.
CommandResult<std::vector<doc::Handle>> explode_objects(Session& session, std::span<const doc::Handle> handles);

// {"handles": [...]}.
CommandResult<nlohmann::json> explode_action(Session& session, const nlohmann::json& args);

}  // namespace ovik::engine
