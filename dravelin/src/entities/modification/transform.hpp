#pragma once
// The per-kind bodies behind every matrix operation of the entities. Each first drops the
// entity's raw record, then rewrites its geometry in place: world points through the point
// transform (with the homogeneous divide), directions through the linear part L, normals as
// normalise(L·n) (INSERT through the inverse transpose), points kept in an OCS taken to world
// coordinates, mapped and expressed in the OCS of the new normal. Thicknesses never scale;
// sizes that scale take |L·(1, 0, 0)|. None checks the matrix, fails or reports anything.

#include <string_view>

#include "dravelin/src/entities/blocks.hpp"
#include "dravelin/src/entities/curves.hpp"
#include "dravelin/src/entities/dimensions.hpp"
#include "dravelin/src/entities/faces.hpp"
#include "dravelin/src/entities/hatch.hpp"
#include "dravelin/src/entities/lines.hpp"
#include "dravelin/src/entities/lwpolyline.hpp"
#include "dravelin/src/entities/meshes.hpp"
#include "dravelin/src/entities/mtext.hpp"
#include "dravelin/src/entities/polylines.hpp"
#include "dravelin/src/entities/splines.hpp"
#include "dravelin/src/entities/text.hpp"
#include "dravelin/src/entities/viewport.hpp"
#include "dravelin/src/geometry/ocs.hpp"

namespace dravelin {

// The width of a text in units of its height: 1.0 for each East Asian wide character, 0.6 for
// any other (bytes that are not UTF-8 count one character each). An empty text gives −0.0.
double estimate_text_width(std::string_view text) noexcept;

// An angle measured in the OCS of `old_normal`, measured again in the OCS of the mapped normal
// after the direction at it went through L; unchanged when that direction has no component
// in the new plane.
void transform_rotation_angle(double& angle, const Vector3& old_normal, const Matrix4& m) noexcept;

// A point of the OCS `from`, mapped as a world point and expressed in the OCS `to`.
Vector3 map_ocs_point(const OcsBasis& from, const OcsBasis& to, const Matrix4& m, const Vector3& p) noexcept;

// normalise(L·n).
inline Vector3 map_direction(const Matrix4& m, const Vector3& n) noexcept { return normalized(m.transform_vector(n)); }

void transform_point_entity(PointEntity& e, const Matrix4& m) noexcept;
void transform_line(LineEntity& e, const Matrix4& m) noexcept;
void transform_ray(RayEntity& e, const Matrix4& m) noexcept;
void transform_ray(XLineEntity& e, const Matrix4& m) noexcept;
void transform_circle(CircleEntity& e, const Matrix4& m) noexcept;
void transform_arc(ArcEntity& e, const Matrix4& m) noexcept;
void transform_ellipse(EllipseEntity& e, const Matrix4& m) noexcept;
// Points through the point transform, tangents through L, the normal through the inverse
// transpose; the control-point and fit tolerances scale with the matrix, the knot tolerance,
// knots, weights, degree and flags stay.
void transform_spline(SplineEntity& e, const Matrix4& m) noexcept;
// The spline as above; the axis kept a unit vector, the radius and turn height measured anew,
// the handedness turned by a mirror; the number of turns stays.
void transform_helix(HelixEntity& e, const Matrix4& m) noexcept;

void transform_lwpolyline(LwPolyline& e, const Matrix4& m) noexcept;
void transform_simple_polyline_3d(SimplePolyline3D& e, const Matrix4& m) noexcept;
void transform_polyline_2d(Polyline2D& e, const Matrix4& m) noexcept;
void transform_polyline_3d(Polyline3D& e, const Matrix4& m) noexcept;
void transform_polyface_mesh(PolyfaceMesh& e, const Matrix4& m) noexcept;
void transform_polygon_mesh(PolygonMesh& e, const Matrix4& m) noexcept;
void transform_solid_trace(Solid& e, const Matrix4& m) noexcept;
void transform_face3d(Face3d& e, const Matrix4& m) noexcept;

void transform_text(TextEntity& e, const Matrix4& m) noexcept;
void transform_attribute(Attribute& e, const Matrix4& m) noexcept;
void transform_attribute_definition(AttributeDefinition& e, const Matrix4& m) noexcept;
// The X direction an MTEXT transform starts from: the stored one when it agrees with the
// rotation (or lies along Z), else the direction of the rotation.
Vector3 mtext_effective_direction(const MText& e) noexcept;
void transform_mtext(MText& e, const Matrix4& m) noexcept;
// The checked MTEXT transform: after a mirror the text is kept readable (its direction turned
// and its attachment point mirrored), or with keep_mirrored seen from behind.
void transform_mtext_checked(MText& e, const Matrix4& m, const TransformOptions& options) noexcept;

void transform_insert(Insert& e, const Matrix4& m) noexcept;

// An angle of the plane `from` carried through L into the plane `to`; unchanged when its
// direction has (nearly) no image.
double transform_angle_between_normals(double angle, const OcsBasis& from, const OcsBasis& to,
                                       const Matrix4& m) noexcept;
// Every point of the kind through the point transform, the definition point with its primary
// point, the insertion point from the OCS of the old normal to that of the new one (the normal
// through the inverse transpose), the angles carried along (a mirror keeps the text's), and the
// measurement taken again from the points. The drawn block is not touched.
void transform_dimension(DimensionType& d, const Matrix4& m) noexcept;
void transform_block_begin(BlockBegin& e, const Matrix4& m) noexcept;
// Width and height × |L·(1, 0, 0)|; centre, view target and UCS origin as points; the view
// direction and UCS axes through L, normalised.
void transform_viewport(Viewport& e, const Matrix4& m) noexcept;

// Boundary edges, seed points, pattern lines (angle, base, offset, dashes), pattern angle and
// scale, the gradient angle when there is a gradient, normal, elevation, and the pattern origin,
// stored afresh in the extended data (created when missing). Circular edges stay circular only
// while the plane is not distorted; angles land in [0, 2π); a mirror turns the edges' sense.
void transform_hatch(Hatch& e, const Matrix4& m) noexcept;

}  // namespace dravelin
