#include "engine/cmd/draw/mtext_inplace.hpp"

namespace ovik::engine {

std::optional<InplaceText> mtext_inplace_text(const MtextInplaceState& state, const std::optional<doc::MText>& text) {
  if (!state.first_corner || !state.text_entry || state.option_open || !text) return std::nullopt;
  InplaceText target;
  target.form = InplaceText::Form::MText;
  target.text = doc::make_kind(*text);
  return target;
}

}  // namespace ovik::engine
