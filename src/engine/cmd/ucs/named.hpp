#pragma once
// The drawing's table of named user coordinate systems: valid names, lookups (ASCII case
// ignored, the first record wins), the limit of 10000 records, saving (a new record, or a
// redefinition that takes the name away from the UCSs it no longer describes), restoring,
// deleting by patterns, and the listing.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/command/error.hpp"
#include "engine/document/ucs.hpp"

namespace ovik::engine {

struct Session;

inline constexpr std::size_t kNamedUcsLimit = 10000;
inline constexpr std::size_t kUcsNameLimit = 255;

// Success, or the message to show.
using UcsOutcome = std::expected<void, std::string>;

// The trimmed name, or why it cannot name a UCS: blank, longer than 255 characters, holding one
// of " * , / : ; < = > ? \ ` | or a control character, or World (alone or between asterisks).
std::expected<std::string, std::string> validate_ucs_name(std::string_view text);
// The first record of that name (trimmed, ASCII case ignored) whose axes are usable, under its
// stored spelling; none otherwise (a later record of the name is not tried).
std::optional<NamedUcs> find_named_ucs(const doc::Drawing& drawing, std::string_view name);
// Whether a record of that name exists; false without a drawing.
bool named_ucs_exists(const doc::Drawing* drawing, std::string_view name);
// The pattern is a comma-separated list of wildcard patterns (trimmed, blanks skipped).
bool ucs_name_matches(std::string_view patterns, std::string_view name);
// The stored name of the current UCS, else "*WORLD*" or "*NO NAME*".
std::string current_ucs_display_name(const Session& session);
// Whether an entry held under `name` no longer describes `u`: its axes are unusable, or its
// origin or an axis lies more than the tolerances away.
bool named_ucs_is_stale(std::string_view name, const Ucs& u, const NamedUcs& entry);

// Saves the current UCS under the name and makes it current under that name. An existing name is
// refused unless `replace`; then the record's axes are redefined (its spelling kept) and every
// current or previous UCS held under the name that differs from the new definition loses it.
UcsOutcome save_named_ucs(Session& session, std::string_view text, bool replace);
// Makes the named UCS current under its stored name; a tilted one is refused.
UcsOutcome restore_named_ucs(Session& session, std::string_view text);
// Removes every record the patterns match and clears their names where current and previous
// UCSs hold them; the number removed. NoActiveDocument.
CommandResult<std::size_t> delete_named_ucs(Session& session, std::string_view patterns);
// "Current ucs name:  NAME", "Saved coordinate systems:", then each matching record with its
// origin and axes in the current (planar) UCS, or "(none)". Empty without a document.
std::string list_named_ucs(const Session& session, std::string_view patterns);

}  // namespace ovik::engine
