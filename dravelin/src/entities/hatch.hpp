#pragma once
// The hatch: a filled or patterned planar area bounded by boundary paths, all of it kept in the
// OCS of its normal (boundary coordinates 2D, the plane's height the elevation). The same record
// carries the multi-polygon (MPOLYGON). The hatch has no field for the origin of its pattern: it
// lives in the hatch's "ACAD" extended data as the first point outside any brace group, and the
// routines below read, set and carry it through moves and transforms.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dravelin/src/entities/interface.hpp"
#include "dravelin/src/geometry/vector.hpp"

namespace dravelin {

struct HatchPatternLine {
  double angle = 0.0;  // radians; DXF 53 in degrees
  double base_x = 0.0, base_y = 0.0;      // 43, 44
  double offset_x = 0.0, offset_y = 0.0;  // 45, 46
  std::vector<double> dashes;             // 49 each

  friend bool operator==(const HatchPatternLine&, const HatchPatternLine&) = default;
};

struct HatchPattern {
  std::string name = "SOLID";
  // Travels with the pattern (a mirror restores it with the rest); no reader fills it and no
  // writer writes it.
  std::string pattern_text;
  std::vector<HatchPatternLine> lines;

  friend bool operator==(const HatchPattern&, const HatchPattern&) = default;
};

// The five kinds of boundary item, DXF edge types 1 to 4 and the polyline.
struct LineEdge {
  Vector2 start, end;
  friend bool operator==(const LineEdge&, const LineEdge&) = default;
};
struct CircularArcEdge {
  Vector2 center;
  double radius = 0.0;
  double start_angle = 0.0, end_angle = 0.0;  // radians
  bool counter_clockwise = true;
  friend bool operator==(const CircularArcEdge&, const CircularArcEdge&) = default;
};
struct EllipticArcEdge {
  Vector2 center;
  Vector2 major_axis;  // relative to the centre
  double minor_ratio = 1.0;
  double start_angle = 0.0, end_angle = 0.0;  // parameters, radians
  bool counter_clockwise = true;
  friend bool operator==(const EllipticArcEdge&, const EllipticArcEdge&) = default;
};
struct HatchSplinePoint {
  double x = 0.0, y = 0.0, weight = 1.0;
  friend bool operator==(const HatchSplinePoint&, const HatchSplinePoint&) = default;
};
struct SplineEdge {
  std::vector<double> knots;
  std::vector<HatchSplinePoint> control_points;
  std::vector<Vector2> fit_points;
  Vector2 start_tangent, end_tangent;
  std::uint32_t degree = 3;
  bool rational = false;
  bool periodic = false;
  friend bool operator==(const SplineEdge&, const SplineEdge&) = default;
};
struct HatchVertex {
  double x = 0.0, y = 0.0, bulge = 0.0;
  friend bool operator==(const HatchVertex&, const HatchVertex&) = default;
};
struct PolylineEdge {
  std::vector<HatchVertex> vertices;
  bool closed = false;
  friend bool operator==(const PolylineEdge&, const PolylineEdge&) = default;
};
using HatchEdge = std::variant<LineEdge, CircularArcEdge, EllipticArcEdge, SplineEdge, PolylineEdge>;

// Path flags: a polyline path holds exactly one PolylineEdge; a picked path brings the pixel size.
inline constexpr std::uint32_t kHatchPathPolyline = 2;
inline constexpr std::uint32_t kHatchPathDerived = 4;

struct HatchBoundaryPath {
  std::vector<HatchEdge> edges;
  std::vector<Handle> source_handles;  // the objects the path was derived from
  std::uint32_t flags = 0;             // DXF 92
  friend bool operator==(const HatchBoundaryPath&, const HatchBoundaryPath&) = default;
};

struct GradientColor {
  // Both absent for a colour made from extended data.
  std::optional<std::string> color_name;
  std::optional<std::string> book_name;
  double value = 0.0;  // 463
  CadColor color;      // 63, and 421 for a true colour
  friend bool operator==(const GradientColor&, const GradientColor&) = default;
};

struct Hatch {
  CadEntityCommon common;
  bool gradient = false;  // 450; the gradient groups follow only when set
  std::uint32_t gradient_reserved = 0;
  double gradient_angle = 0.0;  // radians, written unconverted
  double gradient_shift = 0.0;
  bool gradient_single_color = false;
  double gradient_tint = 0.0;
  std::vector<GradientColor> gradient_colors;
  std::string gradient_name;
  double elevation = 0.0;
  Vector3 normal = kWorldZ;
  HatchPattern pattern;
  bool solid_fill = true;
  bool associative = false;
  std::vector<HatchBoundaryPath> boundary_paths;
  std::uint8_t hatch_style = 0;   // 0 odd parity, 1 outermost, 2 ignore
  std::uint8_t pattern_type = 1;  // 0 user-defined, 1 predefined, 2 custom
  double pattern_angle = 0.0;     // radians
  double pattern_scale = 1.0;
  bool pattern_double = false;
  double pixel_size = 0.0;
  std::vector<Vector2> seed_points;
  bool is_mpolygon = false;  // written as an MPOLYGON record
  CadColor mpolygon_fill_color = CadColor::by_layer();
  Vector2 mpolygon_offset;
  // The MPOLYGON's second path list; its DXF record writes 99 0 in their place.
  std::vector<HatchBoundaryPath> degenerate_paths;

  friend bool operator==(const Hatch&, const Hatch&) = default;
};

// Pattern "SOLID", solid fill, predefined, scale 1, normal (0, 0, 1); all else zero or empty.
Hatch new_hatch_entity();

// Every boundary point at the elevation (a circular edge gives the square of its whole circle, an
// elliptic edge that of its major length, a spline its control points, a polyline its vertices),
// boxed in the OCS and turned to world coordinates; the zero box when there is no point.
BoundingBox bounding_box(const Hatch& e) noexcept;

// --- The pattern origin ---
// The first point (1010) outside any brace group of the "ACAD" data, (0, 0) without one or when a
// coordinate of that point is not finite.
Vector2 hatch_origin_from_xdata(const Hatch& e) noexcept;
// The same reading; none where the former gives (0, 0) for lack of an origin.
std::optional<Vector2> hatch_origin_point(const Hatch& e) noexcept;
// Stores (x, y, 0) as that point, appended when the data has none, in a new "ACAD" entry when the
// hatch has none. False, and nothing changed, for a coordinate that is not finite.
bool set_hatch_origin_xdata(Hatch& e, double x, double y);
// Moves the origin and the base point of every pattern line with it. False, and nothing changed,
// when the origin, the difference or a moved base point would not be finite.
bool set_hatch_origin(Hatch& e, double x, double y);

// The displacement taken into the OCS: the elevation grows by its normal part, the boundary, the
// seed points and the pattern origin move by its plane part (a hatch without origin data gains
// it). The MPOLYGON's second paths and offset stay.
void translate_hatch(Hatch& e, const Vector3& v);
inline void translate(Hatch& e, const Vector3& v) noexcept { translate_hatch(e, v); }

// The transform unchecked (transform.hpp).
void apply_matrix(Hatch& e, const Matrix4& m) noexcept;
// Nothing for a matrix check_matrix_finite refuses. A mirror keeps the pattern angle, and unless
// the options let it mirror the pattern, the pattern, its scale, the gradient angle and the
// origin; a hatch without an origin keeps its extended data as it was.
void transform_hatch_checked(Hatch& e, const Matrix4& m, const TransformOptions& options) noexcept;
inline void transform_hatch_default(Hatch& e, const Matrix4& m) noexcept { transform_hatch_checked(e, m, {}); }
inline void transform_with_options(Hatch& e, const Matrix4& m, const TransformOptions& options) noexcept {
  transform_hatch_checked(e, m, options);
}

}  // namespace dravelin
