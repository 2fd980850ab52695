#pragma once
// The CLASSES section of a DXF text read straight from the text: the file's class list in the
// file's order, each class numbered 500 plus its place, as the text's proxy records count them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dravelin/src/classes/dxf_class.hpp"
#include "dravelin/src/conversion/dxf_text_utils.hpp"

namespace dravelin {

struct BinaryDxf {};

// A pair reader over the text, decoding values as its $ACADVER and $DWGCODEPAGE say; binary DXF
// is refused.
std::variant<DxfPairCursor, BinaryDxf> open_dxf_pairs(std::string_view dxf);

// The classes; none when the text has no usable CLASSES section (binary DXF, a malformed pair,
// a record that is not a CLASS, a class without names or with numbers that do not read, more than
// 32,268 classes). A text without a CLASSES section gives an empty list.
std::optional<std::vector<DxfClass>> scan_dxf_classes(std::string_view dxf);

// One CLASS record's pairs, numbered as given; none when it lacks a name or a number does not read.
std::optional<DxfClass> dxf_class_from_groups(const std::vector<std::pair<std::int32_t, std::string>>& groups,
                                              std::int16_t class_number);

}  // namespace dravelin
