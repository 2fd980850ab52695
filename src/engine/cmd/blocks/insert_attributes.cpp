#include "engine/cmd/blocks/insert_attributes.hpp"

namespace ovik::engine {

std::optional<AttributeForm> insert_attribute_form(std::span<const AttributePrompt> entries,
                                                   const std::optional<std::string>& pending, bool dialog,
                                                   bool suppressed, bool attribute_stage) {
  if (entries.empty() || !dialog || suppressed || !attribute_stage) return std::nullopt;
  return AttributeForm{{entries.begin(), entries.end()}, pending.value_or(std::string())};
}

}  // namespace ovik::engine
