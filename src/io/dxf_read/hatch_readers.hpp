#pragma once
// The readers of filled areas: the boundary paths that HATCH and MPOLYGON records share, the
// HATCH record with its pattern lines and gradient, the MPOLYGON record, and the fix-up that
// brings a hatch written in a tilted plane into the world XY plane.
//
// Boundary reading is strict about structure (the counts must find their groups, or the record
// is refused and kept whole by the caller) and bounded: curve flattening draws on a point
// budget shared by the whole file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/entity.hpp"
#include "doc/kinds/hatch.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// The flattening points one file may spend on elliptic and spline edges, and the most one
// record may spend.
inline constexpr std::uint64_t kHatchFileBudget = 16'000'000;
inline constexpr std::uint64_t kHatchRecordBudget = 4'000'000;

struct HatchBudget {
  std::uint64_t& points;        // what is left of the file's budget
  std::uint64_t& approximated;  // records whose curves were read coarsely
};

struct HatchLoops {
  std::vector<doc::BoundaryLoop> loops;
  bool approximated = false;
};

// The boundary paths of a HATCH or MPOLYGON record; none when the record's structure does not
// hold what its counts announce. Elliptic arcs and splines become chords; lines and circular
// arcs stay exact.
std::optional<HatchLoops> read_hatch_loops(Groups tags, HatchBudget budget);

// Appends each point as a straight vertex; the first is left out when `skip_first`.
void append_points_as_vertices(std::vector<geom::BulgeVertex>& vertices, std::span<const geom::Vec2> points,
                               bool skip_first);

// A HATCH record; none when its boundary is refused.
std::optional<doc::Hatch> read_dxf_hatch(Groups tags, HatchBudget budget);

// An MPOLYGON record; none when its boundary is refused.
std::optional<doc::MPolygon> read_dxf_mpolygon(Groups tags, HatchBudget budget);

// The pattern definition lines of a record (groups 78, then 53 ... 49), brought into the
// pattern's own frame: relative to the hatch angle, origin and scale.
std::vector<doc::PatternLine> read_hatch_pattern_lines(Groups tags, double scale, double angle, double origin_x,
                                                       double origin_y);
std::vector<doc::PatternLine> normalize_pattern_lines(std::vector<doc::PatternLine> lines, double scale,
                                                      double angle, geom::Vec2 origin);

// The texts of the first `n` groups 1000.
std::vector<std::string> first_xdata_texts(Groups xdata, std::size_t n);

// The values of the first `n` groups 1070 after the first `skip` groups.
std::vector<std::int64_t> take_1070_values(Groups xdata, std::size_t skip, std::size_t n);

// A hatch read in an object coordinate system, into world XY: mirrored in place when its plane
// is only the XY plane seen from below, projected otherwise (the extrusion then becomes +Z).
void fix_up_ocs_hatch(doc::Hatch& hatch, doc::EntityCommon& common);
bool hatch_needs_projection(geom::Vec3 extrusion, std::span<const doc::BoundaryLoop> loops, double elevation);

}  // namespace ovik::io
