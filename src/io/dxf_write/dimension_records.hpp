#pragma once
// DIMENSION records: the common dimension groups, the groups of the dimension's kind and its
// extended data (the "DSTYLE" overrides of "ACAD", then the program's own "OVIK" list).

#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/drawing.hpp"
#include "doc/kinds/dimension.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

void write_dimension_record(DxfTagWriter& w, const doc::Drawing& d, const doc::Entity& e, const doc::Dimension& dim,
                            std::string_view owner, bool paper_space, const DxfWriteContext& ctx);

// The extended data at the end of a DIMENSION record; nothing when both lists are empty.
void write_dimension_xdata(DxfTagWriter& w, const doc::Dimension& dim, const DxfWriteContext& ctx, doc::Handle handle);

// The most breaks, and objects per break, the program's list carries; what lies beyond is named
// in the save's notes.
inline constexpr std::size_t kMaxWrittenBreaks = 512;
inline constexpr std::size_t kMaxWrittenBreakObjects = 16;

// The DXF group 70 of a dimension: the kind's type, 32, and 128 for a text placed by the user.
std::int64_t dimension_type_flags(const doc::Dimension& dim) noexcept;

}  // namespace ovik::io
