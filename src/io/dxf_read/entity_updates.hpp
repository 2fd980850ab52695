#pragma once
// Changes the late passes of a DXF read make to entities read earlier: found by handle, made
// private to the drawing being built (copied when shared), and changed only when of the kind the
// change is for. A handle of another kind is left as it is and counts as found.

#include <optional>
#include <string>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/kinds/leader.hpp"

namespace ovik::io {

// The kinds that carry annotation scales of their own.
bool carries_anno_scales(doc::KindIndex k) noexcept;

// On a table of model space or a layout: the style name (when given) and the text height.
doc::StoreResult<void> set_table_style(doc::Drawing& d, doc::Handle handle, std::optional<std::string> style,
                                       double text_height);
// On a viewport of model space or a layout: its annotation scale becomes `scale`.
doc::StoreResult<void> set_viewport_anno_scale(doc::Drawing& d, doc::Handle handle, std::string scale);
// On a text, multiline text, block reference, dimension, multileader or hatch of the store: its
// annotation scales and offsets become the lists given, even empty ones. True when the store
// holds the handle.
bool set_entity_anno_scales(doc::EntityStore& store, doc::Handle handle, std::vector<doc::AnnoScale> scales,
                            std::vector<doc::AnnoOffset> offsets);
// The entity's kind data becomes the multileader, whatever kind it was; its handle and common
// properties stay. True when the store holds the handle.
bool replace_multileader_in_store(doc::EntityStore& store, doc::Handle handle, doc::MLeader data);
// The same in the store of the space (model space or a layout) that holds the handle.
doc::StoreResult<void> replace_multileader_in_space(doc::Drawing& d, doc::Handle handle, doc::MLeader data);

}  // namespace ovik::io
