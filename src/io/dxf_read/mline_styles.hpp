#pragma once
// Multiline styles from the OBJECTS section: each MLINESTYLE record as a drawing style, merged
// into the drawing's styles by name.

#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_read/groups.hpp"

namespace ovik::io {

// Appends the style of one record when it is an MLINESTYLE with a name (at most 10,000 styles
// are read from one file).
void read_mline_style(std::vector<doc::MLineStyle>& styles, std::string_view type, Groups tags);

// The styles of an OBJECTS section, in file order.
void read_mline_styles(Groups section, std::vector<doc::MLineStyle>& styles);

// A style named like one of the drawing's (ASCII case ignored) replaces it in its place; any
// other is appended.
void merge_mline_styles(doc::Drawing& d, std::vector<doc::MLineStyle> styles);

}  // namespace ovik::io
