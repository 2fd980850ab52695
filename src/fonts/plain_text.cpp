#include "fonts/plain_text.hpp"

#include "dxf/mtext.hpp"

namespace ovik::fonts {

// The scanner of MTEXT contents lives with the DXF library, and so does their plain text, which
// layers without the fonts (the engine's text queries) read too.
void stack_plain_text(std::string_view argument, std::string& out) { dxf::stack_plain_text(argument, out); }

std::string mtext_to_plain_text(std::string_view contents) { return dxf::mtext_plain_text(contents); }

}  // namespace ovik::fonts
