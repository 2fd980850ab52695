#pragma once
// Dimension variables as a DXF file carries them: one group per variable in a DIMSTYLE record,
// (code, value) pairs in the "DSTYLE" extended data of "ACAD" and in the program's own "DIMVARS"
// group, and exact colours in the program's "TRUECOLORS" group. Each layer becomes a map from a
// dimension-style key (the JSON name of a `DimStyle` field) to a JSON value in the style's JSON
// form; the DIMSTYLE reader lays them over each other, the dimension reader keeps its own
// overrides this way, and the writer reads its colour overrides back through the same steps.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "colour/color.hpp"
#include "doc/dimstyle.hpp"
#include "doc/kinds/dimension.hpp"
#include "io/dxf_read/groups.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

// Key -> value, ordered by key in byte order; putting a key again replaces its value.
using DimVarMap = std::map<std::string, nlohmann::json, std::less<>>;

// The handle-to-name maps that turn handles into names (keys: trimmed upper-case handle text).
struct DimVarHandleMaps {
  const TextMap& text_styles;
  const TextMap& block_records;
  const TextMap& linetypes;
};

// The key and value type a DIMSTYLE group code carries, or none.
std::optional<std::pair<std::string_view, doc::DimVarType>> dimvar_for_group_code(std::int64_t code) noexcept;

// One group value as the JSON value of a variable of the type; none when it does not convert.
std::optional<nlohmann::json> dimvar_value_from_group(doc::DimVarType type, const dxf::DxfValue& value,
                                                      const DimVarHandleMaps& maps);

// The value a style holds after taking `value` for `key`, read back from the style's JSON form;
// none for an unknown key or a value the style refuses.
std::optional<nlohmann::json> normalize_dimvar_value(std::string_view key, const nlohmann::json& value);

// The (1070 code, value) pairs of a run of extended data (at most 8192 groups looked at).
DimVarMap dimvar_pairs_to_json(Groups run, const DimVarHandleMaps& maps);

// The "TRUECOLORS" pairs of the program's extended data in a record's groups.
DimVarMap dimvar_true_colors_from_xdata(Groups record);

// The "DSTYLE" pairs of the "ACAD" extended data in a record's groups.
DimVarMap dstyle_overrides_from_xdata(Groups record, const DimVarHandleMaps& maps);

// A colour entry of a map: its canonical key and colour; none for a key that is no colour
// variable or a value that is no colour.
std::optional<std::pair<std::string_view, colour::Color>> dimvar_color_overrides(std::string_view key,
                                                                                 const nlohmann::json& value);

// A DIMSTYLE record's own groups, its DSTYLE, DIMVARS and TRUECOLORS layers laid over each
// other, strongest last.
DimVarMap dim_style_record_map(Groups record, const DimVarHandleMaps& maps);

// ---- a dimension's own overrides ------------------------------------------------------------

// The value a dimension keeps for one override: numbers, flags and texts as they are; a colour
// as its number (0 ByBlock, 1-255 an index, 256 ByLayer) or, for a true colour, its "r,g,b"
// text. None for a JSON value of another shape.
std::optional<doc::DimOverrideValue> dim_override_from_json(const nlohmann::json& value);
nlohmann::json dim_override_to_json(const doc::DimOverrideValue& value);
// The overrides as one JSON object.
nlohmann::json dim_overrides_json(const doc::Dimension& dim);

}  // namespace ovik::io
