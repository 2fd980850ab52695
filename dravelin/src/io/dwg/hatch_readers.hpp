#pragma once
// HATCH records (type 78) and MPOLYGON records (the class entity of internal code 0xFFE4) share
// one layout; these read it, with the boundary paths it holds, and the hatch part of the hatch
// view and scale context objects, which reuses the pattern-line and path layouts. None fails:
// counts a record cannot hold are recorded by the count checks and read as 0, every loop stops
// at the first recorded error, and values read past the end are zeros.

#include <cstdint>

#include "dravelin/src/io/dwg/entity_readers.hpp"

namespace dravelin {

DwgHatchData read_dwg_hatch(DwgMergedReader& r, DwgVersionClass vc, bool mpolygon);
inline DwgHatchData read_dwg_hatch_record(DwgMergedReader& r, DwgVersionClass vc) { return read_dwg_hatch(r, vc, false); }
inline DwgHatchData read_dwg_mpolygon_record(DwgMergedReader& r, DwgVersionClass vc) {
  return read_dwg_hatch(r, vc, true);
}

// A HATCH path of the given flags: the polyline form when it has the bit 0x02, else edges (an
// unknown edge type consumes its type byte only); with the count on, the number of boundary
// objects last.
DwgHatchPath read_hatch_boundary_path(DwgMergedReader& r, DwgVersionClass vc, std::uint32_t flags,
                                      bool with_handle_count);

// An MPOLYGON path: always a closed polyline (flags 0x02); a last vertex equal to the first is
// dropped. The extra bit is that of the second path list.
DwgHatchPath read_mpolygon_path(DwgMergedReader& r, bool extra_bit);

DwgHatchContextData read_hatch_context_pattern(DwgMergedReader& r, DwgVersionClass vc);

// The model's form of what the readers give (pattern lines are read in it already): a polyline
// path becomes one polyline edge ahead of the others, with the flag 0x02; a gradient colour keeps
// its colour's names. Boundary-object handles are left to the caller.
HatchBoundaryPath convert_hatch_path(DwgHatchPath&& path);
std::vector<HatchBoundaryPath> convert_hatch_paths(std::vector<DwgHatchPath>&& paths);
std::vector<GradientColor> convert_hatch_gradient_colors(std::vector<DwgGradientColor>&& colors);

}  // namespace dravelin
