#pragma once
// The `plot_style` and `background` arguments of a render: which plot-style table the picture
// is drawn with, and on which background colour.

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "colour/color.hpp"
#include "doc/plot_records.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::mcp {

inline constexpr colour::Rgb kDarkBackground{33, 40, 48};
inline constexpr colour::Rgb kWhiteBackground{255, 255, 255};

struct RenderArgs {
  std::shared_ptr<const doc::PlotStyleTable> plot_style;  // none: no table
  colour::Rgb background = kDarkBackground;
};

// "dark", "white" or "paper" (trimmed, any case), or "#rrggbb"; none for anything else.
std::optional<colour::Rgb> parse_background(std::string_view text);

// The table that draws every object with its own properties.
doc::PlotStyleTable none_plot_style_table();

// `plot_style` first, then `background`; the first fault's text.
std::expected<RenderArgs, std::string> parse_render_args(const doc::Drawing& drawing, const nlohmann::json& params);

}  // namespace ovik::mcp
