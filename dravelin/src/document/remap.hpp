#pragma once
// Following moved objects: after objects were given new handles, every handle field that named
// one of them by its old handle is rewritten. One rule everywhere: a handle found in the remap
// table is replaced by its new handle, anything else (0 among it) is left; optional handles only
// when present, lists element by element in place.

#include <optional>
#include <unordered_map>
#include <vector>

#include "dravelin/src/handle.hpp"
#include "dravelin/src/objects/object_type.hpp"

namespace dravelin {

using RemapTable = std::unordered_map<Handle, Handle>;

void remap_handle_slot(Handle& slot, const RemapTable& remap);
void remap_handle_slot(std::optional<Handle>& slot, const RemapTable& remap);
void remap_handle_slot(std::vector<Handle>& slots, const RemapTable& remap);

// Owner, reactors and extension dictionary.
void remap_object_common(ObjectCommon& common, const RemapTable& remap);

// A visibility parameter record, wherever it is kept: its own handle, owner, a handle value,
// the controlled entities and the handles of every state.
void remap_visibility_parameter_handles(VisibilityParameter& parameter, const RemapTable& remap);

// The handle text of a kept group 333: the rewritten text when it names a moved object, else
// none (texts that hold no hexadecimal handle included).
std::optional<std::string> remap_handle_text(std::string_view text, const RemapTable& remap);

// Every handle field of the object that follows a move, by its kind.
void remap_object_handles(ObjectType& object, const RemapTable& remap);

}  // namespace dravelin
