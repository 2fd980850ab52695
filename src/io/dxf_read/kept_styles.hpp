#pragma once
// Multileader and table styles that the drawing models only in part. The drawing's style keeps
// what the program edits; the file's record keeps everything else (cell styles, text attachment
// settings, descriptions). Such a record is kept whole with the style's identity, beside what a
// save writes for the style as read, so that a save writes the record as read while the style
// is unchanged, instead of dropping what the model does not hold.

#include <span>
#include <vector>

#include "doc/drawing.hpp"
#include "dxf/value.hpp"
#include "io/dxf_read/objects.hpp"
#include "io/dxf_read/state.hpp"

namespace ovik::io {

// The groups of a style record that hold its settings: from its first subclass marker up to its
// extended data, as kept text.
std::vector<doc::RawDxfTag> style_settings_groups(std::span<const dxf::DxfTag> groups);

// Whether two lists of settings say the same, handle references aside (a save gives them the
// handles of the file it writes).
bool same_style_settings(std::span<const doc::RawDxfTag> a, std::span<const doc::RawDxfTag> b);

// Keeps the MLEADERSTYLE and TABLESTYLE records of the file that reading does not take whole,
// with their identity in the drawing's kept-record store. The handles of these and of the style
// records read whole join `state.kept_object_keys`, as they are no loss. Needs the store's record
// identities: call it after the capture of kept records.
void keep_partly_read_styles(doc::Drawing& drawing, const DxfObjectIndex& objects, DxfReadState& state);

}  // namespace ovik::io
