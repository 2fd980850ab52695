#pragma once
// Handle plans the driver makes before the first section: the multiline styles, the annotation
// scales and the plot-style names, each written in the OBJECTS section and pointed at from
// the sections before it.

#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// The multiline styles to write, in order: "STANDARD" first when the drawing has no style of
// that name, then the drawing's styles, then the styles named by multilines that the list
// lacks (built from the multiline's own definition). The dictionary takes the first handle;
// a style whose trimmed name is empty is not written.
MLineStylePlan mline_style_plan(const doc::Drawing& d, const std::vector<const doc::Entity*>& entities,
                                DxfTagWriter& w);

// The annotation scales with a handle each, in list order; a scale whose units or ratio are
// not positive and finite is not written.
std::vector<std::pair<const doc::AnnoScale*, std::string>> scale_handles(const doc::Drawing& d, DxfTagWriter& w);

// The plot-style names in use, "Normal" first (the default entry of their dictionary), each
// with a handle; fills the writer's name-to-handle map.
// Layers first, then the layer states (in named plot-style mode), then the entities in the order
// of `all_drawing_entities`.
std::vector<std::pair<std::string, std::string>> gather_plot_style_names(const doc::Drawing& d, DxfTagWriter& w);

}  // namespace ovik::io
