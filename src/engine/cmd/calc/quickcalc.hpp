#pragma once
// QUICKCALC: the calculator's interactive command.

#include <string>

namespace ovik::engine {

// The command name the QuickCalc machine shows.
inline std::string quickcalc_name() { return "QUICKCALC"; }

}  // namespace ovik::engine
