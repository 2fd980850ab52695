#pragma once
// The JSON form of drawing entities. The kind object names the kind in "type" and holds the
// kind's own members beside it; the entity record wraps it:
//
//   {"handle": <integer>, "common": <common properties>, "kind": {"type": "line", ...}}
//
// Both renderings carry the same content (see values.hpp): a value tree whose objects print
// with their keys in byte order, and compact text with the members in the order of the kind's
// table, "type" first. Writing never fails; a NaN or infinite real is null; points are objects
// and angles radians, as stored.
//
// Members written here:
//   line a, b; point p, angle; circle center, radius; arc center, radius, start, end;
//   ellipse center, major, ratio, start, end;
//   lwPolyline vertices [{p, bulge, start_width, end_width}], closed, const_width, elevation,
//   plinegen; polyline3d points, closed; spline and helix as in values.hpp; ray and xLine
//   base, dir; solid and trace corners; face3d corners, hidden_edges; polyfaceMesh vertices,
//   faces (four signed integers each); unknown dxf_type, tags [{code, value}], graphics (entity
//   records, left out when there are none);
//   text insert, alignPt (null when none), height, value, rotation, widthFactor, oblique, style,
//   halign ("left" | "center" | "right" | "aligned" | "middle" | "fit"), valign ("baseline" |
//   "bottom" | "middle" | "top"); mText insert, height, width, attach (1 to 9), rotation, style,
//   contents, lineSpacing, lineSpacingExact, columns ({type: "static" | "dynamic", count,
//   gutter, height, autoHeight, heights (left out when empty), flowReversed}, left out when
//   none); tolerance insert, dir, style, text;
//   mLine style, def ({name, description, elements [{offset, color, linetype}], startCaps,
//   endCaps ({line, outerArc, innerArcs, angle}), joints, fill (null when none)}), scale,
//   justification ("top" | "zero" | "bottom"), closed, noStartCaps, noEndCaps, vertices [{p,
//   cuts [{element, start, end}] (left out when none)}]; wipeout boundary; insert clip
//   ({points, enabled, inverted}, left out when the reference has none);
//   hatch pattern, solid, loops, scale, angle, associative, style, elevation, gradient ({name,
//   color1, color2, angle, centered} or null), origin, background (colour or null), patternLines
//   ([{angle (degrees), origin [x, y], delta [x, y], dashes}], left out when empty); mPolygon
//   loops, pattern, solid, fill, scale, angle, origin, elevation, patternLines; region loops;
//   a loop is {vertices, outer, boundary_flags (left out when unknown), sources (handles as
//   integers, left out when none)}.
// The dimension, leader, attribute, viewport, image and table kinds carry only their "type" here
// so far, and a block reference only its clip.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

#include "doc/entity_fwd.hpp"

namespace ovik::doc {
struct Hatch;
struct MPolygon;
}  // namespace ovik::doc

namespace ovik::forms {

nlohmann::json entity_to_json(const doc::EntityKind& kind);
void append_entity_json(std::string& out, const doc::EntityKind& kind);

nlohmann::json entity_record_to_json(const doc::Entity& entity);
void append_entity_record_json(std::string& out, const doc::Entity& entity);

// True when every real the kind object writes is finite.
bool kind_is_finite(const doc::EntityKind& kind);
// The same for one hatch and one multi-polygon: loop vertices, scale, angle, elevation, the
// gradient's angle, the origin and the pattern lines.
bool hatch_is_finite(const doc::Hatch& hatch);
bool mpolygon_is_finite(const doc::MPolygon& polygon);

// The keys of a vertex object of "lwPolyline" ("vertices"), for readers that take vertices in
// this form back.
struct VertexKeys {
  std::string_view p, bulge, start_width, end_width;
};
inline constexpr VertexKeys kVertexKeys{"p", "bulge", "start_width", "end_width"};

}  // namespace ovik::forms
