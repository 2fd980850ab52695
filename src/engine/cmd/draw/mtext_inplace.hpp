#pragma once
// MTEXT's answer to the in-place text query: the multiline text being typed, offered to a host's
// in-place editor.

#include <optional>

#include "doc/kinds/text.hpp"
#include "engine/command/command.hpp"

namespace ovik::engine {

// Where the MTEXT command stands, as far as its in-place text depends on it.
struct MtextInplaceState {
  bool first_corner = false;  // the first corner of the text box is placed
  bool text_entry = false;    // the box's opposite corner or width is known, or text is typed
  bool option_open = false;   // an option's sub-prompt is open
};

// The target of `text` (the MText the command would add if the text were finished now) with the
// editor at its start, while the text is being entered and no option is open; else none, as
// when there is no text to offer.
std::optional<InplaceText> mtext_inplace_text(const MtextInplaceState& state, const std::optional<doc::MText>& text);

}  // namespace ovik::engine
