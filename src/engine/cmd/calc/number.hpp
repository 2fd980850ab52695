#pragma once
// How the calculator writes a plain number; other command families write numbers the same way.

#include <string>

namespace ovik::engine {

// 0 as "0"; a magnitude of 1e15 or more, or below 1e-6, as the shortest exponent form that
// reads back ("1e15", "1.5e-7"); otherwise fixed with 10 decimals, trailing zeros and point
// removed ("2.5", "0.3333333333"), "-0" written "0".
std::string format_calc_number(double x);

}  // namespace ovik::engine
