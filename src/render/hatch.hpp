#pragma once
// Hatches in display lists: the boundary as closed point loops (repeats dropped, island style
// applied), then a solid fill, a stepped gradient of 64 bands, or pattern lines cut to the
// boundary over an optional background fill. Every loop over loops, lines, spans and dashes is
// bounded; what does not fit is left out.

#include <cstdint>
#include <vector>

#include "colour/color.hpp"
#include "doc/drawing.hpp"
#include "doc/kinds/hatch.hpp"
#include "render/display_list.hpp"

namespace ovik::render {

using geom::Vec2;

// The boundary loops (implicitly closed) of a hatch in its own loop order.
std::vector<std::vector<Vec2>> hatch_boundary_loops(const doc::Hatch& hatch, double tolerance);

// The line families: the hatch's own (at most 1024), else the built-in pattern of its name in
// the drawing's units, else the built-in ANSI31; none when even that is missing.
std::vector<doc::PatternLine> hatch_pattern_lines(const doc::Drawing& drawing, const doc::Hatch& hatch);

// What a hatch's colours resolve against, and the size of one device pixel (0 when unknown,
// which turns the density test off).
struct HatchContext {
  colour::Color layer_colour = colour::Index{7};
  colour::Color block_colour = colour::Index{7};
  double device_step = 0.0;
};

// The colour word of a hatch's own colour setting (background, gradient ends).
ColorWord hatch_colour_word(const colour::Color& c, const HatchContext& ctx);

void render_hatch(DisplayListBuilder& b, const RenderFrame& frame, const doc::Drawing& drawing, const doc::Hatch& hatch,
                  const ColorWord& colour, float width_mm, double tolerance, const HatchContext& ctx);

// The gradient's fills: the whole area in the middle colour, then 64 bands from color1 to color2.
void render_hatch_gradient(DisplayListBuilder& b, const RenderFrame& frame, const doc::Gradient& gradient,
                           const std::vector<std::vector<Vec2>>& loops, const HatchContext& ctx);

}  // namespace ovik::render
