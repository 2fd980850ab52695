#pragma once
// The associative-framework classes (networks, actions, dependencies, variables, constraint
// groups, associative dimensions, arrays and surfaces), recognised under any of the names a file
// gives them.

#include <optional>
#include <string>
#include <string_view>

namespace dravelin {

// The key form of a name: ASCII upper case, "ACDBASSOC" shortened to "ASSOC", and three
// names that the formats spell differently brought to one form.
std::string normalize_assoc_class_name(std::string_view name);

// The canonical class name ("AcDbAssocNetwork" ...) of the known class with the name's key.
std::optional<std::string_view> assoc_class_kind(std::string_view name);

// Whether the name is one of the known associative classes.
bool is_assoc_action_class(std::string_view name);

}  // namespace dravelin
