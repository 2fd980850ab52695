#pragma once
// Point chains with straight and arc pieces, as PLINE builds them and as AREA and DIST take
// them: the direction at the end of a chain, the bulge of an arc that goes on from it
// tangentially, and the prompt and the rubber-band preview of such a chain.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/cmd/draw/pline_arc.hpp"
#include "engine/command/command.hpp"
#include "engine/command/prompt.hpp"
#include "geom/polyline.hpp"
#include "geom/vec.hpp"

namespace ovik::engine {

struct Session;

// The unit direction of travel at the last point (the last piece straight, or bulged by the
// bulge kept with its first point; missing bulges count as 0); (1, 0) with fewer than two points
// or a degenerate last piece.
geom::Vec2 polyline_end_tangent(std::span<const geom::Vec2> points, std::span<const double> bulges);

// The direction of travel at the end of the piece from p0 to p1 with the bulge; (0, 0) when
// degenerate.
geom::Vec2 polyline_piece_end_direction(geom::Vec2 p0, geom::Vec2 p1, double bulge);

// The bulge of the arc from the last vertex to the point that leaves the chain tangentially:
// 0 straight ahead, positive (counter-clockwise) to the left. At least one vertex.
double tangent_arc_bulge(std::span<const geom::BulgeVertex> vertices, geom::Vec2 point);

// How the chain's next piece is made: in arc mode a tangent arc, else a straight piece; a
// pending arc or length option (PlineArcStep) makes it instead.
struct ChainInputState {
  bool arc_mode = false;
  std::optional<PlineArcStep> arc_step;
};

// The arc-mode prompt (the prefix, then "Specify endpoint of arc" with the arc options); none
// without points or in line mode, where the caller's own prompt applies.
std::optional<Prompt> arc_chain_prompt(const ChainInputState& state, std::span<const geom::Vec2> points,
                                       std::string_view prefix);

// The chain as one transient polyline with the piece to the cursor added: the segment the
// pending option would make for the cursor, else an arc tangent to the chain in arc mode, else a
// straight piece. The chain alone where that makes no piece; nothing without points. A closed
// chain closes back to its first point.
std::vector<TransientItem> polyline_rubber_preview(const ChainInputState& state, std::span<const geom::Vec2> points,
                                                   std::span<const double> bulges, geom::Vec2 cursor, bool closed);

}  // namespace ovik::engine
