#pragma once
// The HEADER section: "$" variables into the drawing's header map, over the defaults it holds.

#include "doc/drawing.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// Every variable whose value groups fit a rule is stored, known or not; the rest keep what the
// drawing had. Never fails.
void read_dxf_header_variables(Groups groups, doc::Drawing& drawing);

}  // namespace ovik::io
