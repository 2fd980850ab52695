#pragma once
// The leader kinds read from DXF: LEADER records straight from their groups, MULTILEADER (or
// MLEADER) records through one walk over their nested CONTEXT_DATA / LEADER / LEADER_LINE blocks
// into a flat record, which the kind reader then turns into a multileader.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc/kinds/leader.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// Three optional coordinates, each set by its own group.
struct OptPoint {
  std::optional<double> x, y, z;
  bool has_x() const noexcept { return x.has_value(); }
  // The point when its x is there (a missing y or z is 0).
  std::optional<geom::Vec3> point() const noexcept {
    if (!x) return std::nullopt;
    return geom::Vec3{*x, y.value_or(0.0), z.value_or(0.0)};
  }
};

struct MLeaderLeaderGroups {
  OptPoint last_point;
  std::optional<double> dogleg_length;
  std::vector<std::vector<geom::Vec3>> lines;
};

// What a multileader record holds, collected without interpretation. Limits over one record:
// 256 leaders, 4096 leader lines, 100000 vertices, 4096 attribute pairs.
struct MLeaderGroups {
  // Outside CONTEXT_DATA.
  std::optional<std::int64_t> leader_line_type;
  std::optional<double> dogleg_length;
  std::optional<double> arrowhead_size;
  std::optional<std::int64_t> content_type;
  OptPoint block_scale;
  std::optional<double> block_rotation;
  std::optional<doc::Color> leader_color;
  std::optional<std::int64_t> text_left_attachment;
  std::optional<std::int64_t> text_right_attachment;
  std::optional<bool> enable_dogleg;
  std::optional<bool> enable_frame_text;
  std::optional<bool> enable_annotation_scale;
  std::optional<std::string> leader_style_handle;
  std::optional<std::string> text_style_handle;
  std::optional<std::string> block_handle;
  std::vector<std::pair<std::string, std::string>> block_attributes;  // (definition handle, text)
  // Inside CONTEXT_DATA.
  OptPoint content_base;
  std::optional<double> text_height;
  std::optional<double> context_arrowhead_size;
  OptPoint text_location;
  OptPoint text_direction;
  std::optional<double> text_rotation;
  std::optional<double> boundary_width;
  std::optional<double> line_space_factor;
  std::optional<double> landing_gap;
  std::optional<std::int64_t> line_space_style;
  std::optional<std::int64_t> text_attachment;
  OptPoint block_position;
  OptPoint block_scale_context;
  std::optional<double> block_rotation_context;
  std::optional<bool> has_mtext;
  std::optional<bool> has_block;
  std::optional<std::string> default_text;
  std::optional<std::string> context_text_style_handle;
  std::optional<std::string> context_block_handle;
  std::vector<MLeaderLeaderGroups> leaders;
};

inline constexpr std::size_t kMLeaderMaxLeaders = 256;
inline constexpr std::size_t kMLeaderMaxLines = 4096;
inline constexpr std::size_t kMLeaderMaxVertices = 100000;
inline constexpr std::size_t kMLeaderMaxAttributes = 4096;

// One walk over the record's groups; never fails.
MLeaderGroups read_mleader_groups(Groups tags);

// A handle text trimmed and upper-cased; none for an empty text or "0".
std::optional<std::string> normalize_handle_text(const dxf::DxfTag& tag);

// The colour of group 91; none when the value means no colour.
std::optional<doc::Color> mleader_color_from_int(std::int64_t v) noexcept;

// The program's multileader payload, in the extended data of its record.
struct OverridePayload {
  std::int64_t v = 0;
  std::optional<doc::Color> color;
  std::optional<std::string> linetype;
  std::optional<std::string> arrow;
  std::optional<bool> frame;
  std::vector<double> scales;
  std::optional<double> gap;
};

// The JSON text of the payload; only white space may follow the value. Fails on malformed JSON.
std::optional<OverridePayload> parse_override_payload(std::string_view text);

// The vertices of a LEADER record: every 10, with the first 20 and 30 up to the next 10.
std::vector<geom::Vec3> leader_vertices(Groups tags);

doc::Leader read_dxf_leader(Groups tags);
doc::MLeader read_dxf_mleader(Groups tags);

}  // namespace ovik::io
