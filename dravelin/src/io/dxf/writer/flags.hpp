#pragma once
// DXF flag words the model keeps as separate booleans, packed again for writing.

#include <cstdint>

namespace dravelin {

struct SplineFlagInputs {
  std::uint16_t raw_flags = 0;
  std::int32_t knot_parameterization = 0;  // 0 chord, 1 square root, 2 uniform, 15 custom
  bool fit_method = false;                 // the explicit marker
  std::size_t fit_point_count = 0;
  std::size_t control_point_count = 0;
  bool closed = false, periodic = false, rational = false, planar = false, linear = false, bit512 = false;
};
// Group 70 of SPLINE.
std::uint16_t spline_flags(const SplineFlagInputs& s) noexcept;

struct PlotSettingsFlagInputs {
  std::uint32_t raw_flags = 0;
  bool plot_viewport_borders = false, show_plot_styles = false, plot_centered = false, plot_hidden = false,
       use_standard_scale = false, plot_plot_styles = false, scale_line_weights = false,
       print_line_weights = false, draw_viewports_first = false, model_type = false, update_paper = false,
       zoom_to_paper_on_update = false, initializing = false, previous_plot_initialized = false;
};
// The flag word of PLOTSETTINGS; group 70 carries its low 16 bits.
std::uint32_t plot_settings_flags(const PlotSettingsFlagInputs& p) noexcept;

struct MLineStyleFlagInputs {
  bool fill_on = false, display_miters = false, start_square_cap = false, start_inner_arcs = false,
       start_round_cap = false, end_square_cap = false, end_inner_arcs = false, end_round_cap = false;
};
std::uint16_t pack_mlinestyle_flags(const MLineStyleFlagInputs& m) noexcept;

struct PolylineFlagInputs {
  bool closed = false, spline_fit = false, is_3d = false, polygon_mesh = false, closed_in_n = false,
       polyface_mesh = false, continuous_line_type = false;
};
// Group 70 of POLYLINE; the curve-fit bit 2 is never set here.
std::uint16_t pack_polyline_flags(const PolylineFlagInputs& p) noexcept;

// Bits 0-17 of VIEWPORT group 90 from its eighteen stored booleans, in stored order.
std::uint32_t pack_viewport_status_flags(const bool (&flags)[18]) noexcept;

}  // namespace dravelin
