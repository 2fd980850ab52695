#pragma once
// The JSON form of the plot records: plot style tables with their styles, and plotter
// configurations with their papers. Keys are written in the order listed; default values are
// left out where stated.
//
//   paper {name, width, height, margins (four numbers, null when not finite)}
//   plotter configuration {name, description, output: "pdf" | "png" | "svg" | "eps" | "wmf",
//     resolution, orientation: "portrait" | "landscape", defaultPaper, papers}
//   plot style {name, description?, color?, grayscale?, screening? (below 100), linetype?,
//     lineweight?, end?, join?, fill? (left out when "object")}
//   plot style table {name, description, kind: "colorDependent" | "named", styles}

#include <nlohmann/json_fwd.hpp>

#include "base/result.hpp"
#include "doc/plot_records.hpp"

namespace ovik::forms {

nlohmann::ordered_json device_paper_to_json(const doc::DevicePaper& paper);
nlohmann::ordered_json plotter_config_to_json(const doc::PlotterConfig& config);
nlohmann::ordered_json plot_style_to_json(const doc::PlotStyle& style);
nlohmann::ordered_json plot_style_table_to_json(const doc::PlotStyleTable& table);
// The table of the form above (members missing take their defaults as the form allows).
base::Result<doc::PlotStyleTable> plot_style_table_from_json(const nlohmann::json& j);

}  // namespace ovik::forms
