#pragma once
// Reading single values out of one record's groups. A record is the list of groups after its
// group 0; a single-valued group is the first one of its code. Numbers never fail: a value that
// does not read as a number reads as 0.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dxf/value.hpp"
#include "geom/vec.hpp"

namespace ovik::io {

using Groups = std::span<const dxf::DxfTag>;

// The first group with this code, or null.
const dxf::DxfTag* first_group(Groups groups, std::int32_t code) noexcept;

// A value as text: text as it is, numbers in their DXF text form.
std::string value_text(const dxf::DxfValue& v);
// The first group of the code as text; none when absent.
std::optional<std::string> group_text(Groups groups, std::int32_t code);
// The same, empty when absent.
std::string group_text_or_empty(Groups groups, std::int32_t code);

// A real: finite real as is, integer converted, text trimmed and parsed, else 0.
double value_real(const dxf::DxfValue& v) noexcept;
std::optional<double> group_real(Groups groups, std::int32_t code) noexcept;
double group_real_or(Groups groups, std::int32_t code, double fallback) noexcept;

std::int64_t value_int(const dxf::DxfValue& v) noexcept;
std::optional<std::int64_t> group_int(Groups groups, std::int32_t code) noexcept;
std::int64_t group_int_or(Groups groups, std::int32_t code, std::int64_t fallback) noexcept;

// The point of the first groups c, c + 10 and c + 20, each read as a real; a missing coordinate
// is 0.
geom::Vec3 read_group_point(Groups groups, std::int32_t code) noexcept;

// A handle text as a key: trimmed of white space, ASCII letters upper-cased.
std::string handle_key(std::string_view text);
std::string handle_key_of(const dxf::DxfValue& v);

// True when the group's text (numbers never) equals `word` exactly.
bool group_text_is(const dxf::DxfTag& t, std::string_view word) noexcept;

}  // namespace ovik::io
