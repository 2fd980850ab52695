#pragma once
// The drawing's units: LUNITS, LUPREC, AUNITS, AUPREC, ANGBASE and ANGDIR read as one set, the
// "units" tool that sets them, and the classic six-step -UNITS dialogue.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "engine/command/command.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::engine {

struct Session;

struct UnitsSettings {
  std::int64_t lunits = 2;  // 1..5
  std::int64_t luprec = 4;  // 0..8
  std::int64_t aunits = 0;  // 0..4
  std::int64_t auprec = 0;  // 0..8
  double angbase = 0.0;     // radians
  bool clockwise = false;
  friend bool operator==(const UnitsSettings&, const UnitsSettings&) = default;
};

// The settings of a drawing, each clamped to its range; the defaults for what is missing or
// unreadable, and all of them without a drawing.
UnitsSettings read_units_settings(const doc::Drawing* drawing);
UnitsSettings read_units_settings(const Session& session);

// A whole number between min and max: "Requires an integer value." when the trimmed text is not
// an optional sign and digits fitting 64 bits, "Requires an integer between {min} and {max}."
// when it is outside.
base::Result<std::int64_t> parse_int_in_range(std::string_view text, std::int64_t min, std::int64_t max);

// {lunits?, luprec?, aunits?, auprec?, insunits?}: each applied only when it is a JSON integer,
// clamped to its range; answers the five values after the call.
CommandResult<nlohmann::json> units_tool(Session& session, const nlohmann::json& args);

// The -UNITS dialogue.
CommandResult<MachinePtr> new_units_machine(Session& session);

}  // namespace ovik::engine
