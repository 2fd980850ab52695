#include "engine/session/profile.hpp"

#include <cmath>

#include "doc/drawing.hpp"
#include "doc/header.hpp"
#include "engine/document/edit.hpp"
#include "engine/document/view.hpp"
#include "engine/session/session.hpp"

namespace ovik::engine {

DraftingSettings drafting_settings(const Session& session) {
  DraftingSettings out = session.settings->profile;
  if (const doc::Drawing* d = active_drawing(session)) {
    out.snapunit = doc::snap_unit(d->header);
    out.gridunit = doc::grid_unit(d->header);
  }
  const Ucs ucs = current_ucs(session);
  out.snap_angle = is_planar_ucs(ucs) ? ucs_x_angle(ucs) : 0.0;
  return out;
}

}  // namespace ovik::engine
