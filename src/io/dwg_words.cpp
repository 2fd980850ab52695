#include "io/dwg_words.hpp"

#include <array>
#include <utility>

namespace ovik::io {

std::string reword_dwg_bridge_message(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kWords{{
      {"accepted by this bridge", "Ovik opens"},
      {"types this bridge can't preserve", "types Ovik doesn't keep"},
      {"this bridge writes", "Ovik writes"},
      {"accepted for DWG conversion", "Ovik converts to DWG"},
  }};
  std::string out(text);
  for (const auto& [from, to] : kWords) {
    std::string next;
    std::size_t at = 0;
    while (true) {
      const std::size_t hit = out.find(from, at);
      if (hit == std::string::npos) break;
      next.append(out, at, hit - at);
      next += to;
      at = hit + from.size();
    }
    next.append(out, at);
    out = std::move(next);
  }
  return out;
}

}  // namespace ovik::io
