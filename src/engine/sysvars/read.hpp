#pragma once
// Reading system variables by name: the command line recognises a typed variable name with it,
// GETVAR, SETVAR and the Lisp GETVAR show values with it, and listings collect every readable
// variable. Nothing here changes the session, the drawing or the process.
//
// Values are JSON: integers (flags as 0 or 1) and reals stay apart, a real that is not finite is
// null; texts are strings; points of the session and of views are [x, y, 0] (or [x, y, z]),
// SNAPUNIT and GRIDUNIT [x, y], and a header variable holding a point {"x", "y", "z"}.

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ovik::engine {

struct Session;
struct DocumentSlot;

// The value of a variable, the name trimmed and its ASCII letters upper-cased. In order: the
// variables with a rule of their own (the session's settings, process-wide settings, values
// computed from the session and the active document), the catalogue (its default while the
// drawing has no such header variable; angles in degrees), any header variable of the active
// drawing (a leading "$" ignored), and the DIM* variables read from the current dimension
// style. None for an unknown name, or a variable that needs a document when none is active.
std::optional<nlohmann::json> get_sysvar(const Session& session, std::string_view name);

// Every readable variable with its value, keys in ascending byte order: the active drawing's
// header variables (without the program's own OVIK_ and TESSARON_ payloads, stored values as they
// are), the session and process-wide variables of the listing order, then the flag accessors,
// the catalogue and the DIM* variables not listed yet.
nlohmann::json sysvar_snapshot(const Session& session);

// [x, y, z], each coordinate that is not finite null.
nlohmann::json vec3_json_array(double x, double y, double z);

// "Model" in model space, else the name of the current layout.
std::string current_space_name(const DocumentSlot& slot);

// The folder of a drawing's file as text ending in the platform's separator, the path made
// absolute first (as given when that fails); empty for an empty path or one without a folder.
std::string dwg_prefix(const std::filesystem::path& path);

// The angles (radians) in degrees rounded to 6 decimals, in shortest form, joined with ";".
std::string polar_angles_text(std::span<const double> radians);

}  // namespace ovik::engine
