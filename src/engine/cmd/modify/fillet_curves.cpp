#include "engine/cmd/modify/fillet_curves.hpp"

namespace ovik::engine {

CommandResult<std::optional<doc::Handle>> fillet_simple_objects(Session&, doc::Handle, geom::Vec2, doc::Handle,
                                                                geom::Vec2, double) {
  return std::unexpected(failed("Fillet of arcs, circles, ellipses and splines is not available in this build."));
}

}  // namespace ovik::engine
