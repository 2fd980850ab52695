#pragma once
// The classes of dynamic-block definitions (parameters, grips, actions, their evaluation graph
// and helpers), recognised by DXF class name.

#include <string_view>

namespace dravelin {

// Whether the name, upper-cased in ASCII, is one of the dynamic-block class names.
bool is_dynblock_class_name(std::string_view name) noexcept;

}  // namespace dravelin
