#pragma once
// ACAD_TABLE records to tables: the grid, the cells with their text, height, alignment and
// merge spans, and the program's own title, header, text height and style in its extended data.
// Large tables are bounded by fixed limits and by a per-document cell budget; a record that
// breaks them is not made into a table at all (the caller keeps it whole).

#include <cstdint>
#include <optional>

#include "doc/kinds/table.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

inline constexpr std::uint64_t kTableMaxCells = 1'000'000;
inline constexpr std::int64_t kTableMaxSide = 10'000;

// The table of an ACAD_TABLE record, drawing `budget` down by its cell count; none, with the
// budget unchanged, for a grid over the limits (more than 1,000,000 cells, or more than 10,000
// cells with fewer cell groups than that) or over the remaining budget.
std::optional<doc::Table> read_dxf_table(Groups tags, std::uint64_t& budget);

}  // namespace ovik::io
