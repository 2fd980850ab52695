#pragma once
// Small routines that finish a decoded record, shared by the entity and the object branch of the
// record dispatch: names by handle with their fall-backs, the MTEXT conversion, packed flags and
// the list readers for handles, reals and texts.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dravelin/src/io/dwg/entity_readers.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/text_readers.hpp"

namespace dravelin {

// "*U" and the handle in decimal when the block record is not known.
std::string block_name_by_handle(const DwgHandleNames& names, Handle h);
// "Standard" when not known.
std::string text_style_name_by_handle(const DwgHandleNames& names, Handle h);
std::string dim_style_name_by_handle(const DwgHandleNames& names, Handle h);
std::optional<std::string> lookup_name_by_handle(const std::unordered_map<Handle, std::string>& map, Handle h);

// The MTEXT entity of a decoded MTEXT body: attachment 1-9 (else 1), drawing direction 3 or 5
// (else 1), line spacing style 2 (else 1), the rotation from the x-axis direction, a rectangle
// height only when it is not 0, columns only of type 0, 1 or 2, the style named through its handle.
MText convert_mtext_record(const DwgMTextData& data, CadEntityCommon common, const DwgHandleNames& names);
// The same with the common data of a new entity, for the text inside a multi-line attribute.
MText new_embedded_mtext(const DwgMTextData& data, const DwgHandleNames& names);

// The shared part of a dimension from the data every dimension record holds: the values as read,
// the elevation as the text midpoint's z, the attachment 1-9 (else 5: R13 and R14 store none),
// the flag byte kept and its bit 0 inverted as the user-placed-text mark, the style ("Standard"
// when unknown) and block ("*U" and the handle in decimal when unknown) named through their
// handles. A block name that names no block of the drawing is kept: the writer decides.
void convert_dimension_record(const DwgDimensionCommon& data, DimensionGeometry& g, const DwgHandleNames& names);

// Bits 1, 2, 4, 8, 16 and 128: invisible, constant, verify, preset and the two others.
std::array<bool, 6> split_attribute_flags(std::uint8_t flags) noexcept;

// end − start items in order, none when start is not below end. The count is checked against the
// record's bits first, and reading stops at the first recorded error.
std::vector<Handle> read_handle_list(DwgMergedReader& reader, std::int64_t start, std::int64_t end);
std::vector<double> read_bit_double_list(DwgMergedReader& reader, std::int64_t start, std::int64_t end);
std::vector<std::string> read_text_list(DwgMergedReader& reader, std::int64_t start, std::int64_t end);

// The first two bytes of each whole chunk as a little-endian word; `chunk_size` is 2 or more.
std::vector<std::uint16_t> words_from_chunks(std::span<const std::uint8_t> bytes, std::size_t chunk_size);

// The name when it is ACIDBLOCKREFERENCE or ACDBVIEWREPBLOCKREFERENCE in any ASCII case.
std::optional<std::string> is_block_reference_class(std::string_view name);
// For an upper-cased class name.
bool is_object_context_data_class(std::string_view upper_name) noexcept;

}  // namespace dravelin
