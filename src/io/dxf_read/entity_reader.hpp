#pragma once
// One DXF entity record to one drawing entity: the common properties and the kind data. A record
// goes to its kind reader only when this build also writes that kind; any other record is kept
// whole as `Unknown` (its type name and all its groups), so that a save never loses a record
// that it could have written back as it came.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/entity_fwd.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

inline constexpr double kDegreesToRadians = 0.017453292519943295;

// The common properties of an entity record (layer, line type, colour, ...) of the kind named by
// its group 0. The groups are looked for ahead of the first subclass marker; for a kind whose own
// data does not use a common code, that code is also taken from later in the record. An empty
// kind reads the leading range only.
doc::EntityCommon read_entity_common(Groups tags, std::string_view kind = {});

// The entity of one record, without a handle; none for a paper-view VIEWPORT and for the records
// that their kind reader refuses. Never fails.
std::optional<doc::Entity> read_dxf_entity(std::string_view kind, Groups tags, std::uint64_t& table_cell_budget,
                                           std::uint64_t& hatch_budget, std::uint64_t& approximated_hatches);

// True when the program's extended data ("OVIK", else "TESSARON") names the VIEWPORT the paper
// view of its layout.
bool is_paper_view_viewport(Groups tags);

// An angle reduced to [0, 2π); a non-finite angle gives 0.
double norm_angle(double x) noexcept;
// A point of an object coordinate system to world coordinates (arbitrary-axis rule).
geom::Vec3 ocs_point_to_world(geom::Vec3 extrusion, geom::Vec3 p) noexcept;
// "^ " to "^", "^I" to a tab and, when asked, "^J" to a line feed.
std::string decode_caret_codes(std::string_view text, bool convert_line_feeds);
std::string caret_decode_text(std::string_view text);

}  // namespace ovik::io
