#pragma once
// Formatting a long group list on all cores: each range of groups into its own buffer, the
// buffers joined in order, so that the bytes are those of one pass over the whole list.

#include <functional>
#include <span>
#include <string>

#include "dxf/value.hpp"

namespace ovik::dxf::detail {

// Appends `format` of every group to `out`. A list too short for threads to pay, or a task arena
// of one thread, is formatted in one call on the calling thread.
void format_in_ranges(std::span<const DxfTag> tags, std::string& out,
                      const std::function<void(std::span<const DxfTag>, std::string&)>& format);

}  // namespace ovik::dxf::detail
