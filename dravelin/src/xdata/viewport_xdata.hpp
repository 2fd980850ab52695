#pragma once
// The view settings of a paper-space viewport as the oldest releases keep them: a group of the
// "ACAD" extended data introduced by the text "MVIEW", which newer files still carry beside the
// entity's own fields. Applied to the viewport after a read, built from it before a write.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "dravelin/src/entities/viewport.hpp"
#include "dravelin/src/tables/records.hpp"
#include "dravelin/src/tables/symbol_table.hpp"
#include "dravelin/src/xdata/extended_data.hpp"

namespace dravelin {

// (index of the "MVIEW" text, index one past its closing "}"): the first "MVIEW" followed by a
// "{" whose group closes; only one-character control strings count as braces.
std::optional<std::pair<std::size_t, std::size_t>> find_xdata_brace_group(const std::vector<ExtendedDataValue>& items);

// The eighteen status flags of bits 0 to 17, each from its bit of the value.
std::array<bool, 18> status_flags_from_bits(std::uint32_t value) noexcept;

// The unit of the twist and snap angles in the group: a DWG file gives degrees, DXF and the
// release-12 reader take the numbers as they stand.
enum class MviewAngleUnit : std::uint8_t { degrees, as_stored };

// A frozen layer's name to its handle; none for a name that names no layer.
using MviewLayerLookup = std::function<std::optional<Handle>(std::string_view)>;

// Sets the view, status, snap, grid and frozen layers from the group of the first application
// named "acad" in any letter case. Nothing changes without that entry, without a closed group,
// with fewer than 30 items from its "{" to its "}", or with an item of the wrong kind or a
// version other than 16. Frozen names that find no layer are dropped.
void apply_legacy_viewport_xdata(Viewport& viewport, MviewAngleUnit unit, const MviewLayerLookup& layer);

// The DWG reader's lookup: the layer table in its order, the first name equal ignoring ASCII
// letter case.
MviewLayerLookup layer_table_lookup(const SymbolTable<LayerRecord>& layers);

// The viewport's "acad" entry (a new "ACAD" one when it has none) with the group built from its
// fields in place of the group it held, or appended: angles in degrees, frozen layers named in
// the table's order.
ExtendedDataEntry build_legacy_viewport_xdata(const Viewport& viewport, const SymbolTable<LayerRecord>& layers);
// The same, with the twist and snap angles in radians as the viewport holds them.
ExtendedDataEntry legacy_viewport_xdata(const Viewport& viewport, const SymbolTable<LayerRecord>& layers);

}  // namespace dravelin
