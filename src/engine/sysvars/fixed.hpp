#pragma once
// The variables with a rule of their own (inside the system-variable code): the session's
// profile settings, the process-wide settings, the values computed from the session and the
// active document, and the drawing settings with a fixed treatment (units, ANGBASE, SNAPUNIT,
// GRIDUNIT, the current colour and annotation scale). Each has its reader, its setter, or both;
// a name without a reader is read as a header variable.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

#include "engine/command/error.hpp"

namespace ovik::engine {

struct Session;

struct FixedSysVar {
  std::string_view name;
  // The value; none when it needs a document and none is active.
  std::optional<nlohmann::json> (*read)(const Session& session) = nullptr;
  // Checks and stores a value; `name` is the normalised name for the messages.
  CommandResult<void> (*write)(Session& session, const nlohmann::json& value, std::string_view name) = nullptr;
};

// The row of an already normalised name; null when none.
const FixedSysVar* find_fixed_sysvar(std::string_view name);

// An angle given in degrees (a number) or as angle text in the drawing's angular units, in
// radians normalised into [0, 2pi); none when it does not read or is not finite.
std::optional<double> sysvar_angle_radians(const Session& session, const nlohmann::json& value);

// Sets the current colour from a colour text (the "RGB:r,g,b" form that CECOLOR reads included)
// or a JSON integer; false, changing nothing, for any other value, a colour that does not read,
// or without an active document.
bool set_current_color_value(Session& session, const nlohmann::json& value);

}  // namespace ovik::engine
