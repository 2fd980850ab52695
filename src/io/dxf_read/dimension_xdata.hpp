#pragma once
// What a DIMENSION record carries beyond its groups: the "DSTYLE" overrides of "ACAD", and in the
// program's own extended data the exact colours of its overrides, the associations of its
// definition points, the arc-length form and the marks (jog line, jogged radius, breaks,
// inspection frame); the oblique angle of group 52 as well.

#include "doc/kinds/dimension.hpp"
#include "io/dxf_read/groups.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

void post_read_dimension(Groups tags, doc::Dimension& dim, const DxfReadState& state);

// The extended-data groups of a DIMENSION record that the dimension does not keep: all but the
// "DSTYLE" group of "ACAD" and the program's own.
std::uint64_t unread_dimension_xdata(Groups tags);

}  // namespace ovik::io
