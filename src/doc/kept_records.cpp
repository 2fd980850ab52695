#include "doc/kept_records.hpp"

#include "base/strings.hpp"
#include "doc/handle.hpp"

namespace ovik::doc {

std::string normalize_handle_text(std::string_view text) {
  if (const auto h = parse_handle_hex(text)) return handle_hex(*h);
  return base::to_ascii_upper(base::trim(text));
}

}  // namespace ovik::doc
