#pragma once
// The vocabulary of the system variables: the named settings that users, scripts, Lisp programs
// and automation agents read and change by name. A variable lives in one of five homes:
//   1. the session's profile settings (engine/session/profile.hpp);
//   2. process-wide settings shared by every session (autosave and template settings here,
//      the font settings and the settings folder in sys/settings.hpp);
//   3. the active drawing's header: the catalogue below (with validation and imperial or
//      metric defaults), the units variables, ANGBASE, SNAPUNIT, GRIDUNIT, the current colour
//      and annotation scale, any other header variable by its name, and overrides of the
//      dimension variables;
//   4. the current dimension style (the DIM* variables of doc::dimvar_fields());
//   5. values computed from the session and the active document (the read-only list).
// Names are trimmed and their ASCII letters upper-cased before any lookup (see
// normalize_sysvar_name). Reading is engine/sysvars/read.hpp, setting engine/sysvars/write.hpp.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/session/profile.hpp"

namespace ovik::doc {
struct DimVarField;
}

namespace ovik::engine {

// ---- the catalogue --------------------------------------------------------------------------

// How a catalogue variable is checked when it is set, and how its value is kept in the header:
// an integer for AllowedInts and IntRange, a real for RealBound, AnyReal and Angle (radians),
// text for HatchPatternName and NameOrNone.
struct AllowedInts {
  std::span<const std::int64_t> values;
};
struct IntRange {
  std::int64_t min = 0;
  std::int64_t max = 0;
};
// A finite real of at least `bound`, or above it when `exclusive`.
struct RealBound {
  double bound = 0.0;
  bool exclusive = false;
};
struct AnyReal {};
// Given in degrees (a number) or as angle text; kept in radians.
struct AngleCheck {};
// The name of a built-in hatch pattern.
struct HatchPatternName {};
// A name of fewer than 256 characters; "." means none.
struct NameOrNone {};
struct ReadOnlyCheck {};
using SysVarCheck =
    std::variant<AllowedInts, IntRange, RealBound, AnyReal, AngleCheck, HatchPatternName, NameOrNone, ReadOnlyCheck>;

// The value reported while the drawing has no header variable of the name. ByUnits takes the
// metric value when the drawing's MEASUREMENT reads the integer 1, else the imperial one.
struct ByUnits {
  double imperial = 0.0;
  double metric = 0.0;
};
using SysVarDefault = std::variant<std::int64_t, double, std::string_view, ByUnits>;

struct SysVarSpec {
  SysVarCheck check;
  std::string_view name;
  SysVarDefault fallback;
};

// The 37 records, in table order.
std::span<const SysVarSpec> sysvar_catalogue();
// The record of an already normalised name (exact match); null when none.
const SysVarSpec* find_sysvar_spec(std::string_view name);

// ---- the other tables -----------------------------------------------------------------------

// The 27 variables whose values are computed (CMDNAMES, DWGNAME, ...), in their fixed order.
std::span<const std::string_view> read_only_sysvars();

// The integer range of a units variable of the drawing (LUNITS, LUPREC, AUNITS, AUPREC,
// INSUNITS), stored as an integer header variable.
struct UnitsVarRange {
  std::string_view name;
  std::int64_t min = 0;
  std::int64_t max = 0;
};
std::span<const UnitsVarRange> units_sysvars();
// The row of a units variable, ASCII case ignored; null when none.
const UnitsVarRange* find_units_sysvar(std::string_view name);

// The session and process-wide variables a listing reports, in the order it asks for them
// (70 names).
std::span<const std::string_view> sysvar_listing_order();
// The variables the OPTIONS tool treats as profile settings (41 names).
std::span<const std::string_view> profile_sysvars();

// The four flags ATTDIA, ATTREQ, AUDITCTL and TRANSPARENCYDISPLAY, reached through one table.
struct ProfileFlagAccessor {
  std::string_view name;
  bool (*get)(const ProfileSettings&);
  void (*set)(ProfileSettings&, bool);
};
std::span<const ProfileFlagAccessor> profile_flag_accessors();
// The row of an already normalised name; null when none.
const ProfileFlagAccessor* find_profile_flag_accessor(std::string_view name);

// The dimension-variable row of an already normalised name (exact match of the variable name,
// DIMASZ); null when none.
const doc::DimVarField* find_dimvar_sysvar(std::string_view name);

// ---- names ----------------------------------------------------------------------------------

// The name trimmed of white space, its ASCII letters upper-cased (other characters as they are).
std::string normalize_sysvar_name(std::string_view name);

// A computed variable (the read-only list, ASCII case ignored) or a catalogue variable whose
// check is ReadOnlyCheck (CPLOTSTYLE); the name is trimmed first.
bool sysvar_is_read_only(std::string_view name);

}  // namespace ovik::engine
