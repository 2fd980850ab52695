#pragma once
// Dimensions: nine kinds, each a record of the common entity data, the part every kind shares
// (texts, style and block names, the text's placement, the measurement and what DWG files keep
// beside them) and the kind's own definition points. The drawn geometry lives in the anonymous
// block the dimension names; only the definition data is held here. Each kind has one primary
// point, which the shared `definition_point` mirrors.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

// What every dimension kind shares. Angles in radians.
struct DimensionGeometry {
  std::string text;                          // 1, as read ("<>" stands for the measurement)
  std::string style_name = "Standard";       // 3
  std::string block_name;                    // 2: the anonymous block of the drawn dimension
  std::optional<std::string> text_override;  // when present it stands for `text` everywhere
  Vector3 definition_point;                  // the kind's primary point, mirrored; written by no writer
  Vector3 text_middle_point;                 // 11, world
  Vector3 insertion_point;                   // 12: where copies (baseline, continued) are placed, OCS
  Vector3 normal = kWorldZ;                  // 210
  double text_rotation = 0.0;                // 53
  double horizontal_direction = 0.0;         // 51
  double measurement = 0.0;                  // 42; degrees for the angular kinds
  double line_spacing_factor = 1.0;          // 41
  Vector3 insertion_scale{1.0, 1.0, 1.0};    // of the dimension's block; DWG only
  double insertion_rotation = 0.0;           // of the dimension's block; DWG only
  std::int16_t line_spacing_style = 1;       // 72
  bool leading_dwg_flag = false;             // the bit DWG files from 2007 on keep before the arrow flips
  bool flip_arrow_1 = false;
  bool flip_arrow_2 = false;
  bool user_text_position = false;  // 70 bit 128; the inverse of bit 0 of `dwg_flags`
  std::uint8_t attachment_point = 5;  // 71: 1 top left ... 5 middle centre ... 9 bottom right
  std::uint8_t dimension_type = 0;    // the kind's code (table of new_dimension_entity)
  std::uint8_t class_version = 0;     // DWG from 2010 on
  // The DWG flag byte as read. Bit 0 is always derived from `user_text_position`; bit 1 says
  // the block belongs to this dimension alone (70 bit 32); the others are kept as read.
  std::uint8_t dwg_flags = 1;

  friend bool operator==(const DimensionGeometry&, const DimensionGeometry&) = default;
};

// Group numbers in brackets are those the DXF writer puts the points under.
struct AlignedDimension {
  CadEntityCommon common;
  DimensionGeometry geometry;
  Vector3 first_point;           // 13
  Vector3 second_point;          // 14
  Vector3 dimension_line_point;  // 10, primary
  double oblique_angle = 0.0;    // 52
  friend bool operator==(const AlignedDimension&, const AlignedDimension&) = default;
};
struct LinearDimension {
  CadEntityCommon common;
  DimensionGeometry geometry;
  Vector3 first_point;           // 13
  Vector3 second_point;          // 14
  Vector3 dimension_line_point;  // 10, primary
  double rotation = 0.0;         // 50
  double oblique_angle = 0.0;    // 52
  friend bool operator==(const LinearDimension&, const LinearDimension&) = default;
};
struct RadialDimension {
  CadEntityCommon common;
  DimensionGeometry geometry;
  Vector3 chord_point;  // 15, primary
  Vector3 center;       // 10
  double leader_length = 0.0;  // 40
  friend bool operator==(const RadialDimension&, const RadialDimension&) = default;
};
struct DiametricDimension {
  CadEntityCommon common;
  DimensionGeometry geometry;
  Vector3 far_chord_point;  // 10, primary
  Vector3 chord_point;      // 15
  double leader_length = 0.0;  // 40
  friend bool operator==(const DiametricDimension&, const DiametricDimension&) = default;
};
struct Angular2LineDimension {
  CadEntityCommon common;
  DimensionGeometry geometry;
  Vector3 arc_point;          // 16
  Vector3 first_line_start;   // 13
  Vector3 first_line_end;     // 14
  Vector3 second_line_start;  // 15
  Vector3 second_line_end;    // 10, primary
  friend bool operator==(const Angular2LineDimension&, const Angular2LineDimension&) = default;
};
struct Angular3PointDimension {
  CadEntityCommon common;
  DimensionGeometry geometry;
  Vector3 arc_point;     // 10, primary
  Vector3 first_point;   // 13
  Vector3 second_point;  // 14
  Vector3 vertex;        // 15
  friend bool operator==(const Angular3PointDimension&, const Angular3PointDimension&) = default;
};
struct OrdinateDimension {
  CadEntityCommon common;
  DimensionGeometry geometry;
  Vector3 origin;            // 10, primary
  Vector3 feature_location;  // 13
  Vector3 leader_end;        // 14
  bool x_type = false;       // 70 bit 64: measures along X
  friend bool operator==(const OrdinateDimension&, const OrdinateDimension&) = default;
};
struct ArcDimension {
  CadEntityCommon common;
  DimensionGeometry geometry;
  Vector3 arc_point;             // 10, primary
  Vector3 first_point;           // 13
  Vector3 second_point;          // 14
  Vector3 arc_center;            // 15
  double start_parameter = 0.0;  // 40
  double end_parameter = 0.0;    // 41
  Vector3 first_leader_point;    // 16
  Vector3 second_leader_point;   // 17
  bool is_partial = false;       // 70 of the kind's groups
  bool has_leader = false;       // 71 of the kind's groups
  friend bool operator==(const ArcDimension&, const ArcDimension&) = default;
};
struct LargeRadialDimension {
  CadEntityCommon common;
  DimensionGeometry geometry;
  Vector3 center;           // 10, primary
  Vector3 chord_point;      // 15
  double leader_length = 0.0;  // 40
  Vector3 jog_point;        // 14
  Vector3 override_center;  // 13
  friend bool operator==(const LargeRadialDimension&, const LargeRadialDimension&) = default;
};

// The payload of DIMENSION: one of the nine kinds, in this order.
struct DimensionType {
  std::variant<AlignedDimension, LinearDimension, RadialDimension, DiametricDimension, Angular2LineDimension,
               Angular3PointDimension, OrdinateDimension, ArcDimension, LargeRadialDimension>
      kind;
  friend bool operator==(const DimensionType&, const DimensionType&) = default;
};

// A dimension of the kind of a dimension-type code (0 linear, 1 aligned, 2 angular by two lines,
// 3 diameter, 4 radius, 5 angular by three points, 6 ordinate, 8 arc length, 9 large radial; any
// other code gives an aligned one), with the default common data, every shared default and that
// code, every point 0.
DimensionType new_dimension_entity(std::uint8_t dimension_type);

// The kind constructors, each measured from its points. The definition point mirrors the primary
// point, as always.
DimensionType new_dimension_aligned(const Vector3& first_point, const Vector3& second_point);
// Measured as the straight distance of the two points, not its projection.
DimensionType new_dimension_linear(const Vector3& first_point, const Vector3& second_point, double rotation = 0.0);
DimensionType new_dimension_radius(const Vector3& center, const Vector3& chord_point);
DimensionType new_dimension_diameter(const Vector3& chord_point, const Vector3& far_chord_point);
// The origin at (0, 0, 0); measured by ordinate_measurement.
DimensionType new_dimension_ordinate(const Vector3& feature_location, const Vector3& leader_end, bool x_type);

// The shared part and common data of any kind.
const DimensionGeometry& dimension_geometry(const DimensionType& d) noexcept;
DimensionGeometry& dimension_geometry(DimensionType& d) noexcept;

// The override when there is one (an empty one too), else the text when it is not empty.
std::optional<std::string_view> effective_text(const DimensionGeometry& g) noexcept;

// A kind's primary point, as const as the kind.
template <class K>
auto& primary_point_of(K& k) noexcept {
  using T = std::remove_const_t<K>;
  if constexpr (std::is_same_v<T, AlignedDimension> || std::is_same_v<T, LinearDimension>) {
    return k.dimension_line_point;
  } else if constexpr (std::is_same_v<T, RadialDimension>) {
    return k.chord_point;
  } else if constexpr (std::is_same_v<T, DiametricDimension>) {
    return k.far_chord_point;
  } else if constexpr (std::is_same_v<T, Angular2LineDimension>) {
    return k.second_line_end;
  } else if constexpr (std::is_same_v<T, OrdinateDimension>) {
    return k.origin;
  } else if constexpr (std::is_same_v<T, LargeRadialDimension>) {
    return k.center;
  } else {
    static_assert(std::is_same_v<T, Angular3PointDimension> || std::is_same_v<T, ArcDimension>);
    return k.arc_point;
  }
}

// The point `definition_point` mirrors: the dimension line point (aligned, linear), the chord
// point (radius), the far chord point (diameter), the second line's end (two lines), the arc
// point (three points, arc length), the origin (ordinate), the centre (large radial).
Vector3 primary_point(const DimensionType& d) noexcept;

// |X| or |Y| of the feature location from the origin, in the plane of the normal (arbitrary-axis
// rule) turned by the horizontal direction: X when `x_type`, else Y. Never negative.
double ordinate_measurement(const DimensionGeometry& g, const Vector3& origin, const Vector3& feature_location,
                            bool x_type) noexcept;
inline double ordinate_measurement(const OrdinateDimension& d) noexcept {
  return ordinate_measurement(d.geometry, d.origin, d.feature_location, d.x_type);
}

// The measurement the points give: the distance of the two points (aligned, radius, diameter,
// large radial), the distance along the rotation in the plane (linear), the angle at the vertex
// in degrees (both angular kinds), the ordinate measurement, the arc length (arc).
double dimension_measurement(const DimensionType& d) noexcept;

// The kind's points (the origin of an ordinate dimension left out); the text and insertion
// points do not count.
BoundingBox bounding_box(const DimensionType& d) noexcept;
// Every point of the kind and the text middle point move, the definition point with its primary
// point; the insertion point stays (a matrix transform moves it).
void translate(DimensionType& d, const Vector3& v) noexcept;
std::string_view dimension_type_name(const DimensionType& d) noexcept;

void apply_matrix(DimensionType& d, const Matrix4& m) noexcept;
inline void transform_with_options(DimensionType& d, const Matrix4& m, const TransformOptions&) {
  if (check_matrix_finite(m)) apply_matrix(d, m);
}

}  // namespace dravelin
