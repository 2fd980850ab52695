#include "lisp/entity_list.hpp"

namespace ovik::lisp {

LispError entity_list_text_error() { return LispError{"out of memory: the entity list holds too much text", 0}; }

LispResult<void> EntityListTextBudget::charge(std::size_t bytes) {
  if (bytes > remaining_) return std::unexpected(entity_list_text_error());
  remaining_ -= bytes;
  return {};
}

}  // namespace ovik::lisp
