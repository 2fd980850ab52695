#pragma once
// A paper-space window onto model space: its place and size on the sheet, the view it shows
// (target, direction, height, twist, lens and clipping), snap and grid, its UCS, the layers frozen
// in it and its display settings. Only the window and its view data move and transform.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dravelin/src/entities/interface.hpp"

namespace dravelin {

// The bits of the status word (DXF 90), kept one boolean each.
namespace viewport_status {
inline constexpr std::size_t perspective = 0;
inline constexpr std::size_t front_clip = 1;
inline constexpr std::size_t back_clip = 2;
inline constexpr std::size_t ucs_follow = 3;
inline constexpr std::size_t front_clip_not_at_eye = 4;
inline constexpr std::size_t ucs_icon_visible = 5;
inline constexpr std::size_t ucs_icon_at_origin = 6;
inline constexpr std::size_t fast_zoom = 7;
inline constexpr std::size_t snap = 8;
inline constexpr std::size_t grid = 9;
inline constexpr std::size_t isometric_snap = 10;
inline constexpr std::size_t hide_plot = 11;
inline constexpr std::size_t iso_pair_top = 12;
inline constexpr std::size_t iso_pair_right = 13;
inline constexpr std::size_t zoom_locked = 14;
inline constexpr std::size_t always_enabled = 15;
inline constexpr std::size_t non_rectangular_clip = 16;
inline constexpr std::size_t viewport_off = 17;
// 18 to 21: the grid settings written only from AC1021 on.
inline constexpr std::size_t count = 22;
}  // namespace viewport_status

using ViewportStatus = std::array<bool, viewport_status::count>;

// Each of bits 0 to 21 of a status word as its own flag; higher bits are dropped.
constexpr ViewportStatus split_viewport_status_flags(std::uint32_t word) noexcept {
  ViewportStatus s{};
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = ((word >> i) & 1u) != 0;
  return s;
}

struct Viewport {
  CadEntityCommon common;
  std::vector<Handle> frozen_layers;  // 331 each; a 0 is never written
  std::string style_sheet;            // the plot style sheet (DWG)
  Vector3 center;
  double width = 297.0;
  double height = 210.0;
  Vector3 view_center;  // x and y written
  Vector3 snap_base;
  Vector3 snap_spacing{10.0, 10.0, 0.0};
  Vector3 grid_spacing{10.0, 10.0, 0.0};
  Vector3 view_direction = kWorldZ;
  Vector3 view_target;
  double lens_length = 50.0;
  double front_clip = 0.0;
  double back_clip = 0.0;
  double view_height = 210.0;
  double snap_angle = 0.0;   // radians
  double twist_angle = 0.0;  // radians
  Handle clip_boundary_handle = 0;  // 340 when not 0
  Vector3 ucs_origin;
  Vector3 ucs_x_axis{1.0, 0.0, 0.0};
  Vector3 ucs_y_axis{0.0, 1.0, 0.0};
  Handle named_ucs_handle = 0;
  Handle base_ucs_handle = 0;
  double elevation = 0.0;  // the UCS elevation, 146
  Handle background_handle = 0, shade_plot_handle = 0, visual_style_handle = 0, sun_handle = 0;
  double brightness = 0.0, contrast = 0.0;
  // The sheet height over the view height, as the view settings of old releases give it.
  double custom_scale = 1.0;
  std::optional<std::int16_t> status_override;  // group 68 as a file gave it, when it differs
  ViewportStatus status = split_viewport_status_flags(1u << viewport_status::always_enabled);
  CadColor ambient_color = CadColor::by_block();
  std::int16_t viewport_id = 0;  // 69; 0 = the writer numbers it
  std::uint16_t circle_sides = 1000;
  std::uint16_t ortho_type = 0;
  std::uint16_t shade_plot_mode = 0;
  std::uint16_t grid_major = 5;
  std::uint8_t lighting_type = 1;
  bool not_active = false;  // on but not the active one
  bool ucs_at_origin = false;
  bool ucs_per_viewport = false;
  bool default_lighting = true;
  std::uint8_t render_mode = 0;

  friend bool operator==(const Viewport&, const Viewport&) = default;
};

// A 297 × 210 window showing a view of height 210, the defaults above.
Viewport new_viewport_entity();

// The window on the sheet: centre ± half the width and height, at z 0 whatever the centre's z.
BoundingBox bounding_box(const Viewport& e) noexcept;
// The centre moves; the view does not.
void translate(Viewport& e, const Vector3& v) noexcept;
void apply_matrix(Viewport& e, const Matrix4& m) noexcept;
inline void transform_with_options(Viewport& e, const Matrix4& m, const TransformOptions&) {
  apply_matrix_checked(e, m);
}

}  // namespace dravelin
