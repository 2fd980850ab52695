#pragma once
// The settings the OBJECTS section hangs on layouts and dictionaries, given to the drawing once
// its layouts and entities exist: the layouts' saved views and UCS, and the groups.

#include <cstdint>
#include <vector>

#include "doc/drawing.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

// The most member handles one group keeps.
inline constexpr std::size_t kGroupMemberLimit = 1'000'000;

// Views to the first layout of their exact name; views of other layouts are dropped.
void apply_layout_views(doc::Drawing& drawing, const std::vector<LayoutView>& views);
// Valid UCS records (finite origin, usable axes) to the first layout of their exact name; an
// unnamed world UCS changes nothing.
void apply_layout_ucs(doc::Drawing& drawing, const std::vector<LayoutUcsRecord>& records, const DxfReadState& state);
// The handles of the record's 340 groups that name an entity of model space or a layout, in order.
std::vector<doc::Handle> group_member_handles(const doc::Drawing& drawing, const OwnedGroups& groups);
// GROUP records listed by a dictionary under a name: each replaces the group of its name (ASCII
// case ignored) or is appended.
void apply_groups(doc::Drawing& drawing, const DxfObjectIndex& index);

}  // namespace ovik::io
