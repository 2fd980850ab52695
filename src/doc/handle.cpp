#include "doc/handle.hpp"

#include <fmt/core.h>

#include "base/strings.hpp"

namespace ovik::doc {

std::string handle_hex(Handle h) { return fmt::format("{:X}", h.value); }

std::optional<Handle> parse_handle_hex(std::string_view text) {
  const std::string_view t = base::trim(text);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    unsigned d = 0;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    if (v > (UINT64_MAX >> 4)) return std::nullopt;
    v = (v << 4) | d;
  }
  return Handle{v};
}

std::string handle_debug(Handle h) { return fmt::format("Handle({})", h.value); }

}  // namespace ovik::doc
