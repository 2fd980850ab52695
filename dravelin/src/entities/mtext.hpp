#pragma once
// Multiline text: a paragraph text in a reference rectangle, placed in world coordinates.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

struct MText {
  CadEntityCommon common;
  Vector3 insertion_point;  // world
  double height = 1.0;
  double rect_width = 10.0;
  std::optional<double> rect_height;
  // 1-9 in rows from the top: 1 top left ... 9 bottom right.
  std::uint8_t attachment_point = 1;
  std::uint8_t drawing_direction = 1;  // 1 left to right, 3 top to bottom, 5 by style
  std::string value;                   // contents with inline format codes
  std::string style_name = "Standard";
  // The direction of the first line; when absent, (cos rotation, sin rotation, 0).
  std::optional<Vector3> x_direction;
  double rotation = 0.0;  // radians
  double extents_width = 0.0;
  double extents_height = 0.0;
  std::uint16_t line_spacing_style = 1;  // 1 at least, 2 exact
  double line_spacing_factor = 1.0;
  std::int32_t background_fill_flags = 0;
  double background_scale = 1.5;
  CadColor background_color = CadColor::by_layer();
  std::int32_t background_transparency = 0;
  Vector3 normal = kWorldZ;
  bool is_annotative = false;
  std::int16_t column_type = 0;  // 0 none, 1 static, 2 dynamic
  std::int32_t column_count = 0;
  bool column_flow_reversed = false;
  bool column_auto_height = false;
  double column_width = 0.0;
  double column_gutter = 0.0;
  std::vector<double> column_heights;

  friend bool operator==(const MText&, const MText&) = default;
};

MText new_mtext_entity();
// The multiline text the writers build for a multi-line attribute that carries none.
MText new_text_entity_from_parts(std::string_view value, const Vector3& insertion_point);

// From the insertion point: the reference width across and the rectangle height (twice the
// text height when it has none) up, in world axes.
BoundingBox bounding_box(const MText& e) noexcept;
void translate(MText& e, const Vector3& v) noexcept;
void apply_matrix(MText& e, const Matrix4& m) noexcept;
void transform_with_options(MText& e, const Matrix4& m, const TransformOptions& options) noexcept;

}  // namespace dravelin
