#pragma once
// The text an entity list of dotted pairs may carry into the DXF groups that ENTMAKE and ENTMOD
// build from it. Each string value is charged before it is copied, so a hostile list cannot make
// the conversion copy more than 32 MiB of text.

#include <cstddef>
#include <cstdint>

#include "lisp/value.hpp"

namespace ovik::lisp {

inline constexpr std::uint64_t kEntityListTextLimit = 33554432;  // bytes, for one list

// "out of memory: the entity list holds too much text", of the ordinary (catchable) kind.
LispError entity_list_text_error();

// What remains of one conversion's text allowance.
class EntityListTextBudget {
 public:
  // Takes a string of `bytes` off what remains; a string longer than what remains is refused
  // with entity_list_text_error and charges nothing.
  LispResult<void> charge(std::size_t bytes);
  std::uint64_t remaining() const noexcept { return remaining_; }

 private:
  std::uint64_t remaining_ = kEntityListTextLimit;
};

}  // namespace ovik::lisp
