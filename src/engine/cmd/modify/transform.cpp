#include "engine/cmd/modify/transform.hpp"

#include "doc/entity/transform.hpp"
#include "doc/placement.hpp"
#include "engine/document/edit.hpp"

namespace ovik::engine {

CommandResult<std::vector<doc::Handle>> transform_objects(Session& session, std::span<const doc::Handle> handles,
                                                          const geom::Affine2& transform, bool copy) {
  if (!active_drawing(session)) return std::unexpected(no_active_document());
  std::vector<doc::Handle> out;
  for (const doc::Handle h : handles) {
    const doc::Drawing* d = active_drawing(session);
    const std::shared_ptr<const doc::Entity> e = doc::find_entity(*d, h);
    if (!e) continue;
    const std::optional<doc::SpaceRef> space = doc::entity_space(*d, h);
    if (!space) continue;
    doc::EntityKind kind = e->kind;
    doc::transform_entity_2d(kind, transform);
    if (copy) {
      CommandResult<doc::Handle> added = insert_entity_into_space(session, *space, e->common, std::move(kind));
      if (!added) return std::unexpected(std::move(added.error()));
      out.push_back(*added);
      continue;
    }
    if (entity_is_locked(session, h)) continue;
    if (CommandResult<void> r = replace_entity(session, h, std::move(kind)); !r) return std::unexpected(std::move(r.error()));
    out.push_back(h);
  }
  return out;
}

}  // namespace ovik::engine
