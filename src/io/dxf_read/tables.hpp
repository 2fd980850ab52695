#pragma once
// The TABLES section: layers, line types, text styles, dimension styles, views, UCS and
// viewport records into the drawing's tables, and the handle maps and file order of the records
// into the read state.

#include "doc/drawing.hpp"
#include "io/dxf_read/groups.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

void read_dxf_tables(Groups section, doc::Drawing& drawing, DxfReadState& state);

// The centre of a view given in display coordinates (groups c, c + 10), moved by the target
// (groups t, t + 10) and turned by the twist, in world coordinates.
geom::Vec2 dcs_point_to_world(Groups groups, std::int32_t c, std::int32_t t, double twist);

// Drops empty viewport configurations and an "*Active" one holding a single untwisted viewport.
void prune_viewport_configurations(std::vector<doc::ViewportConfig>& configs);

}  // namespace ovik::io
