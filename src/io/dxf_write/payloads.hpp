#pragma once
// The program's own payload records: settings and data that DXF has no place for (or that would
// not survive a DWG conversion), kept as XRECORD entries of the named object dictionary under
// names beginning "OVIK_", their JSON text cut into chunks of 250 characters.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"

namespace ovik::io {

// The JSON text as chunks of at most 250 Unicode scalar values; an escaped backslash is written
// as \u005c so that no chunk ends inside a "\\" pair. An empty text gives no chunk.
std::vector<std::string> split_payload_json(std::string_view json);

// The chunks of each payload, or none when the drawing holds nothing that needs it.
std::optional<std::vector<std::string>> annotation_payload(const doc::Drawing& d);
std::optional<std::vector<std::string>> constraints_payload(const doc::Drawing& d);
std::optional<std::vector<std::string>> plot_styles_payload(const doc::Drawing& d);
std::optional<std::vector<std::string>> layer_states_payload(const std::vector<doc::LayerState>& states);

// The JSON forms shared with the reader.
std::string layer_state_json(const doc::LayerState& state);
std::string plot_style_table_json(const doc::PlotStyleTable& table);

// "DIMUPT=1;DIMALTTD=2;..." of the header's values (else the current style's), for the DWG
// conversion, which has no other place for them.
std::string dimvars_payload_text(const doc::Drawing& d);

}  // namespace ovik::io
