#pragma once
// What a DXF file holds that the drawing does not keep. Until the drawing models everything a
// file can carry, reading counts what it leaves out, by kind, into the drawing's `read_losses`,
// and every save names those counts in its notes: data is never dropped in silence.
//
// A kind is a short singular phrase ("GROUP object", "extended-data group"); `left_out_phrase`
// gives it with its count for the notes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "doc/drawing.hpp"
#include "dxf/sections.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

inline constexpr std::string_view kLostExtendedData = "extended-data group";
inline constexpr std::string_view kLostExtensionDictionaries = "entity extension dictionary";
inline constexpr std::string_view kLostUnnamedBlocks = "unnamed BLOCK record";
inline constexpr std::string_view kLostRepeatedBlocks = "BLOCK record with a repeated name";
inline constexpr std::string_view kLostDimStyles = "DIMSTYLE record's settings";
inline constexpr std::string_view kLostAppIds = "APPID record";
inline constexpr std::string_view kLostShapeStyles = "shape-file STYLE record";
inline constexpr std::string_view kLostPreview = "preview image";
inline constexpr std::string_view kLostAttributePlanes = "ATTRIB record's own plane";

// The losses of the TABLES, OBJECTS and other sections, once the drawing is assembled (the
// plot-style names in use decide which ACDBPLACEHOLDER objects it keeps).
void count_section_losses(std::span<const dxf::DxfSection> sections, const doc::Drawing& drawing,
                          const DxfObjectIndex& objects, DxfReadState& state);

// "1 GROUP object", "13 GROUP objects", "2 entity extension dictionaries".
std::string left_out_phrase(std::string_view kind, std::uint64_t count);

}  // namespace ovik::io
