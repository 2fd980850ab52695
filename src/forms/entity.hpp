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
//   records, left out when there are none).
// The annotation, area, reference and table kinds carry only their "type" here so far.

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

#include "doc/entity_fwd.hpp"

namespace ovik::forms {

nlohmann::json entity_to_json(const doc::EntityKind& kind);
void append_entity_json(std::string& out, const doc::EntityKind& kind);

nlohmann::json entity_record_to_json(const doc::Entity& entity);
void append_entity_record_json(std::string& out, const doc::Entity& entity);

// True when every real the kind object writes is finite.
bool kind_is_finite(const doc::EntityKind& kind);

// The keys of a vertex object of "lwPolyline" ("vertices"), for readers that take vertices in
// this form back.
struct VertexKeys {
  std::string_view p, bulge, start_width, end_width;
};
inline constexpr VertexKeys kVertexKeys{"p", "bulge", "start_width", "end_width"};

}  // namespace ovik::forms
