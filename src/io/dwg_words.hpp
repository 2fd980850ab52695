#pragma once
// The DWG conversion worker speaks of "this bridge"; users read the program's own words.

#include <string>
#include <string_view>

namespace ovik::io {

// "accepted by this bridge" -> "Ovik opens", "types this bridge can't preserve" -> "types Ovik
// doesn't keep", "this bridge writes" -> "Ovik writes", "accepted for DWG conversion" -> "Ovik
// converts to DWG", in that order, every occurrence.
std::string reword_dwg_bridge_message(std::string_view text);

}  // namespace ovik::io
