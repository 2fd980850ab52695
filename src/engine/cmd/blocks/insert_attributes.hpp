#pragma once
// The attribute form of INSERT and MINSERT: what a host that shows an attribute dialog reads
// while the command waits for attribute values.

#include <optional>
#include <span>
#include <string>

#include "engine/command/command.hpp"

namespace ovik::engine {

// A copy of the attributes asked for and of the answer being typed (empty when none), when there
// are attributes, the dialog is allowed and not suppressed, and the command is at its attribute
// stage; else none.
std::optional<AttributeForm> insert_attribute_form(std::span<const AttributePrompt> entries,
                                                   const std::optional<std::string>& pending, bool dialog,
                                                   bool suppressed, bool attribute_stage);

}  // namespace ovik::engine
