#pragma once
// The program's JSON payloads read back from a DXF file, each refused whole when it is too
// large, not of its form, of another version or holds too many entries; and the named-UCS
// lookup of the current UCS.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "geom/vec.hpp"

namespace ovik::io {

// A payload longer than this is refused before it is parsed.
inline constexpr std::size_t kPayloadByteLimit = 67'108'864;
inline constexpr std::size_t kAnnotationListLimit = 1'000'000;
inline constexpr std::size_t kPlotStyleTableLimit = 1000;
inline constexpr std::size_t kLayerStateLimit = 100'000;
inline constexpr std::size_t kConstraintLimit = 1'000'000;

// Why a payload was refused, in words that complete "was not read: ...".
using PayloadRefusal = std::string;

struct AnnoPayloadObject {
  std::string handle;
  std::vector<doc::AnnoScale> scales;
  std::vector<doc::AnnoOffset> offsets;
};
struct AnnoPayloadViewport {
  std::string handle;
  std::string scale;
};
struct AnnoPayload {
  std::optional<std::string> cannoscale;
  std::optional<bool> annoallvisible;
  std::vector<std::string> blocks;
  std::vector<AnnoPayloadObject> objects;
  std::vector<AnnoPayloadViewport> viewports;
};

struct ConstraintsPayload {
  std::vector<doc::Constraint> constraints;
  std::vector<doc::Parameter> parameters;
  doc::ParametricSettings settings;
};

std::expected<AnnoPayload, PayloadRefusal> decode_annotation_payload(std::string_view text);
// The tables kept after their names are trimmed; a table whose name is then empty is dropped.
std::expected<std::vector<doc::PlotStyleTable>, PayloadRefusal> decode_plot_styles_payload(std::string_view text);
std::expected<std::vector<doc::LayerState>, PayloadRefusal> decode_layer_states_payload(std::string_view text);
std::expected<ConstraintsPayload, PayloadRefusal> decode_constraints_payload(std::string_view text);

// The first record whose name equals the trimmed name (same length, ASCII case ignored), whose
// origin lies within |origin| * 1e-14 + 1e-9 of the origin and whose axes each lie within 1e-9
// times the longer of the two compared vectors.
std::optional<doc::NamedUcs> find_named_ucs(const std::vector<doc::NamedUcs>& records, std::string_view name,
                                            const geom::Vec3& origin, const geom::Vec3& x_axis,
                                            const geom::Vec3& y_axis);

}  // namespace ovik::io
