#pragma once
// Extended data of a record: the runs of groups that follow a group 1001 naming an application.
// The lookups give views into the record's own group list; an empty run stands for "absent".

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "doc/array_params.hpp"
#include "doc/entity.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// The groups of the first application whose name (trimmed) equals `app` ignoring ASCII case, up
// to the next group 1001.
Groups xdata_for_app(Groups groups, std::string_view app) noexcept;
// The program's own groups: application "OVIK", else "TESSARON".
Groups program_xdata(Groups groups) noexcept;
// The groups between the braces of the group named `key` (a 1000 group followed by 1002 "{");
// only the first 1000 group with that key counts.
Groups xdata_named_group(Groups groups, std::string_view key) noexcept;

// The associative-array parameters that a BLOCK_RECORD carries in the program's "ARRAY" group.
std::optional<doc::ArrayParams> array_params_from_xdata(Groups groups);
// The JSON text of the "ARRAY" group: the 1000 groups of its first 4096 groups, joined.
std::optional<std::string> array_params_json_text(Groups groups);

// The annotation scale of a SCALE object.
std::optional<doc::AnnoScale> scale_from_groups(Groups groups);

}  // namespace ovik::io
