#pragma once
// Quick select: a selection built from conditions instead of picks. Every object of a scope (the
// current space, or the current selection) is tested against an optional type, layer, colour
// and property condition; what passes becomes the selection, is added to it, or, excluded,
// leaves the failing objects of the type selected. "qselect.info" reports the types of the scope
// with their counts and the property names that can be tested. Only the selection changes.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/entity_fwd.hpp"
#include "doc/handle.hpp"
#include "engine/command/error.hpp"
#include "engine/cmd/select/space_walk.hpp"
#include "engine/command/registry.hpp"

namespace ovik::doc {
class EntityStore;
struct Drawing;
}  // namespace ovik::doc

namespace ovik::engine {

struct Session;

enum class QuickSelectOperator : std::uint8_t { Equal, NotEqual, Greater, Less, Wildcard };
enum class QuickSelectMode : std::uint8_t { New, Append, Exclude };

// One testable property of one object: its name and a boolean, number or text.
struct QuickSelectProperty {
  std::string name;
  std::string normalized;
  nlohmann::json value;
};

// "=", "==", "eq", "equals"; "!=", "<>", "ne", "notequal", "not equal"; ">", "gt", "greater",
// "greater than"; "<", "lt", "less", "less than"; "*", "like", "wildcard", "wildcard match" —
// trimmed and ASCII lower-cased first.
std::optional<QuickSelectOperator> parse_quick_select_operator(std::string_view text);

// The name without white space, "-" and "_", lower-cased: "Line Weight" -> "lineweight".
std::string normalize_property_name(std::string_view name);

// The objects of one space in store order, proxies left out unless they are OLE frames; at most
// the first 2,000,000 objects are looked at.
std::vector<doc::Handle> collect_space_handles(const doc::EntityStore& store);

// No type, a blank type, "*", "all" and "multiple" pass everything; otherwise the trimmed type
// equals the kind's display name or type name ("Line" or "LINE"; a proxy's own class name),
// ASCII case ignored.
bool quick_select_type_matches(const doc::Entity& entity, std::optional<std::string_view> type);

// The object's testable properties: type, layer, color, linetype, lineweight, ltscale, handle,
// visible; then its other property values by name; then its geometry's members, points split
// into centerX, centerY, centerZ. Only booleans, numbers and texts, each name once.
std::vector<QuickSelectProperty> quick_select_properties(const doc::Drawing& drawing, const doc::Entity& entity);
// Appends the property unless its value is not a boolean, number or text or its normalised name
// is there already.
void add_quick_select_property(std::vector<QuickSelectProperty>& list, std::string name, nlohmann::json value);
const QuickSelectProperty* find_quick_select_property(const std::vector<QuickSelectProperty>& list,
                                                      std::string_view normalized);

// A finite number: a number, a boolean (1 or 0), or a text read as a distance or a real.
std::optional<double> quick_select_number(const nlohmann::json& value);
// "Yes" or "No" for a boolean, a text as it is, anything else as compact JSON.
std::string quick_select_text(const nlohmann::json& value);
// Numbers within 1e-9 (relative to the larger, at least 1); else the texts equal ignoring ASCII
// case (the wanted one trimmed), or both texts naming the same colour.
bool quick_select_equal(std::optional<double> actual_number, std::optional<double> wanted_number,
                        std::string_view actual, std::string_view wanted);
// Whether `actual op wanted` holds: numerically when the actual value is a number and the wanted
// one reads as one, else on texts (lower-cased for order, a wildcard pattern for Wildcard).
bool quick_select_compare(const nlohmann::json& actual, QuickSelectOperator op, const nlohmann::json& wanted);

// The scope's candidates: the visible current selection when `applyTo` starts with "sel" or is
// "current", else the objects of the space the document works in. NoActiveDocument.
CommandResult<std::vector<doc::Handle>> quick_select_candidates(const Session& session, const nlohmann::json& args);

// {selected, handles, message}.
CommandResult<nlohmann::json> run_qselect(Session& session, const nlohmann::json& args);
// {count, types [{type, count}], properties, operators}.
CommandResult<nlohmann::json> run_qselect_info(Session& session, const nlohmann::json& args);

// "qselect" and "qselect.info".
std::vector<ActionDescriptor> register_qselect_actions();

}  // namespace ovik::engine
