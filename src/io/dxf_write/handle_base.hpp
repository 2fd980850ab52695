#pragma once
// Two steps the DXF writer runs before any section: the first handle it may give its own
// records, and the reactors that associative hatches add to their boundary objects.

#include <cstdint>

#include "doc/drawing.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// Above every entity handle and the drawing's handle seed, at least 0x100, plus 0x1000;
// saturating at the largest handle value.
std::uint64_t writer_handle_base(const doc::Drawing& d);

// Boundary object -> handle texts of the associative hatches of the same space that name it
// as a source, in visit order, each hatch once.
HatchReactorMap hatch_reactor_map(const doc::Drawing& d);

}  // namespace ovik::io
