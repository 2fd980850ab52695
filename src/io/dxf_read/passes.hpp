#pragma once
// The passes of a DXF read that run around the section loop: the early record passes, the
// handle seed, and the table order.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/drawing.hpp"
#include "dxf/sections.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

using Sections = std::span<const dxf::DxfSection>;

// Plot-style handle -> name, from the ACAD_PLOTSTYLENAME dictionary of the first OBJECTS section.
TextMap scan_plot_style_names(Sections sections);
// The handles of the records of every ENTITIES section.
HandleSet scan_entity_handles(Sections sections);

// Raises the drawing's handle seed past every handle written in the file, and records the
// handles of the reserved range met among the entities.
void prescan_handle_seed(Sections sections, doc::Drawing& drawing);
// The text of the program payload listed under `app`, its groups 1 and 3 joined.
std::optional<std::string> payload_text(const DxfObjectIndex& index, std::string_view app);
std::optional<std::string> payload_text_or_older(const DxfObjectIndex& index, std::string_view app);
std::optional<std::string_view> older_app_name(std::string_view app) noexcept;
// The handle stored in the OVIK_HANDSEED (else TESSARON_HANDSEED) payload: none when there is
// no payload, a payload whose text is no handle gives Some(none).
std::optional<std::optional<std::uint64_t>> handle_seed_payload(const DxfObjectIndex& index);
// The seed stored in the file (the payload, else $HANDSEED) raises the seed; it never lowers it.
void apply_stored_handle_seed(doc::Drawing& drawing, const std::optional<std::optional<std::uint64_t>>& payload);

// The annotation scales of the file's SCALE objects replace the drawing's list; without them a
// metric drawing (MEASUREMENT 1) gets the default metric list and any other keeps its own.
void apply_annotation_scales(doc::Drawing& drawing, const DxfObjectIndex& index);

// Sorts layers, line types and text styles into the order of the file.
void restore_table_order(doc::Drawing& drawing, const DxfReadState& state);

}  // namespace ovik::io
