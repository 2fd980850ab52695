#pragma once
// Moving, rotating, scaling and mirroring objects by one affine transform: the step MOVE, COPY,
// ROTATE, SCALE, MIRROR and the grip modes share.

#include <span>
#include <vector>

#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// Applies the transform to the objects (model space, then the layouts). Without copy the
// objects themselves change and those on locked layers are left out; with copy each object
// stays and a transformed copy with a fresh handle joins its space. Objects that are not found
// are skipped. The handles changed or made, in order. NoActiveDocument; store errors as Failed.
CommandResult<std::vector<doc::Handle>> transform_objects(Session& session, std::span<const doc::Handle> handles,
                                                          const geom::Affine2& transform, bool copy);

}  // namespace ovik::engine
