#pragma once
// The HEADER section, and the current user coordinate system as the header reports it.

#include <cstdint>
#include <cstddef>
#include <string>

#include "doc/drawing.hpp"
#include "geom/vec.hpp"
#include "io/dxf_write/tables.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

struct HeaderUcs {
  std::string name;
  geom::Vec3 origin;
  geom::Vec3 x_axis{1.0, 0.0, 0.0};
  geom::Vec3 y_axis{0.0, 1.0, 0.0};
};

// UCSORG, UCSXDIR, UCSYDIR and UCSNAME, checked; the name only when a named UCS of the drawing
// matches name, origin and axes.
HeaderUcs header_ucs(const doc::Drawing& d);

// The first named UCS whose name equals the trimmed name (ASCII case ignored; an empty name
// matches nothing), whose origin lies within |origin| * 1e-14 + 1e-9 of the origin and whose
// axes each lie within 1e-9 times the longer of the two compared vectors.
const doc::NamedUcs* find_matching_ucs(const std::vector<doc::NamedUcs>& records, std::string_view name,
                                       const geom::Vec3& origin, const geom::Vec3& x_axis, const geom::Vec3& y_axis);

// Both finite, each longer than 1e-12, and not parallel (|X x Y| > |X| |Y| 1e-9).
bool ucs_axes_valid(const geom::Vec3& x_axis, const geom::Vec3& y_axis) noexcept;

// The fixed list of drawing settings, then the dimension variables of the current style.
void push_header_variables(DxfTagWriter& w, const doc::Drawing& d);
// The second part: the dimension variables of the current style with the header's overrides.
void push_header_dim_variables(DxfTagWriter& w, const doc::Drawing& d);

// The whole HEADER section; returns the index of the $HANDSEED value tag, patched at the end.
std::size_t write_header_section(DxfTagWriter& w, const doc::Drawing& d, std::uint8_t release,
                                 const SpaceExtents& extents);

}  // namespace ovik::io
