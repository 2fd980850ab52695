#pragma once
// Readable gtest output for colour values.

#include <ostream>

#include "colour/color.hpp"

namespace ovik::colour {

inline void PrintTo(Rgb c, std::ostream* os) { *os << "Rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")"; }

inline void PrintTo(const Color& c, std::ostream* os) {
  if (std::holds_alternative<ByLayer>(c)) *os << "ByLayer";
  else if (std::holds_alternative<ByBlock>(c)) *os << "ByBlock";
  else if (const auto* i = std::get_if<Index>(&c)) *os << "Index(" << int(i->value) << ")";
  else {
    *os << "True(";
    PrintTo(std::get<True>(c).rgb, os);
    *os << ")";
  }
}

}  // namespace ovik::colour
