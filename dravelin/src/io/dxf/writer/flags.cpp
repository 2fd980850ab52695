#include "dravelin/src/io/dxf/writer/flags.hpp"

#include <cstddef>

namespace dravelin {

std::uint16_t spline_flags(const SplineFlagInputs& s) noexcept {
  const std::uint32_t r = s.raw_flags;
  const std::uint32_t b = r & 0xF800u;
  const bool fit = s.fit_method || (s.fit_point_count > 0 && s.control_point_count == 0);
  std::uint32_t w = 0;
  if (s.knot_parameterization == 0 && !fit) {
    w = (r & 0x1E0u) != 0 ? b + 32 : b;
  } else {
    const std::uint32_t fit_bit = fit ? 1024 : 0;
    switch (s.knot_parameterization) {
      case 0: w = b + 32 + fit_bit; break;
      case 1: w = b + 64 + fit_bit; break;
      case 2: w = b + 128 + fit_bit; break;
      case 15: w = b + 256 + fit_bit; break;
      default: w = (r & 0xF9E0u) + fit_bit; break;
    }
  }
  w |= (s.closed ? 1u : 0u) | (s.periodic ? 2u : 0u) | (s.rational ? 4u : 0u) | (s.planar ? 8u : 0u) |
       (s.linear ? 16u : 0u) | (s.bit512 ? 512u : 0u);
  return static_cast<std::uint16_t>(w);
}

std::uint32_t plot_settings_flags(const PlotSettingsFlagInputs& p) noexcept {
  std::uint32_t w = p.raw_flags & 0xFFFF8100u;
  const bool bits[14] = {p.plot_viewport_borders, p.show_plot_styles,   p.plot_centered,
                         p.plot_hidden,           p.use_standard_scale, p.plot_plot_styles,
                         p.scale_line_weights,    p.print_line_weights, p.draw_viewports_first,
                         p.model_type,            p.update_paper,       p.zoom_to_paper_on_update,
                         p.initializing,          p.previous_plot_initialized};
  static constexpr std::uint32_t kValues[14] = {1, 2, 4, 8, 16, 32, 64, 128, 512, 1024, 2048, 4096, 8192, 16384};
  for (std::size_t i = 0; i < 14; ++i) {
    if (bits[i]) w |= kValues[i];
  }
  return w;
}

std::uint16_t pack_mlinestyle_flags(const MLineStyleFlagInputs& m) noexcept {
  return static_cast<std::uint16_t>((m.fill_on ? 1 : 0) | (m.display_miters ? 2 : 0) | (m.start_square_cap ? 16 : 0) |
                                    (m.start_inner_arcs ? 32 : 0) | (m.start_round_cap ? 64 : 0) |
                                    (m.end_square_cap ? 256 : 0) | (m.end_inner_arcs ? 512 : 0) |
                                    (m.end_round_cap ? 1024 : 0));
}

std::uint16_t pack_polyline_flags(const PolylineFlagInputs& p) noexcept {
  return static_cast<std::uint16_t>((p.closed ? 1 : 0) | (p.spline_fit ? 4 : 0) | (p.is_3d ? 8 : 0) |
                                    (p.polygon_mesh ? 16 : 0) | (p.closed_in_n ? 32 : 0) |
                                    (p.polyface_mesh ? 64 : 0) | (p.continuous_line_type ? 128 : 0));
}

std::uint32_t pack_viewport_status_flags(const bool (&flags)[18]) noexcept {
  std::uint32_t w = 0;
  for (std::size_t i = 3; i <= 17; ++i) {
    if (flags[i]) w |= 1u << (i - 3);
  }
  if (flags[2]) w |= 32768u;
  if (flags[0]) w |= 65536u;
  if (flags[1]) w |= 131072u;
  return w;
}

}  // namespace dravelin
