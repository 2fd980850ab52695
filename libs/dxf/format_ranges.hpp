#pragma once
// Formatting a long group list on all cores: each range of groups into its own buffer, the
// buffers joined in order, so that the bytes are those of one pass over the whole list.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "dxf/value.hpp"

namespace ovik::dxf::detail {

using RangeFormat = std::function<void(std::span<const DxfTag>, std::string&)>;

// Appends `format` of every group to `out`. A list too short for threads to pay, or a task arena
// of one thread, is formatted in one call on the calling thread.
void format_in_ranges(std::span<const DxfTag> tags, std::string& out, const RangeFormat& format);

// Hands `format` of every group to `sink` in order, range by range, while later ranges are
// formatted on the other cores; only a few ranges are held at any time. Stops at the first
// range the sink refuses (false) and then returns false.
bool format_ranges_into(std::span<const DxfTag> tags, const RangeFormat& format,
                        const std::function<bool(std::string_view)>& sink);

}  // namespace ovik::dxf::detail
