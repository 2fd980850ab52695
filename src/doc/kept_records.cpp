#include "doc/kept_records.hpp"

#include <limits>

#include "base/strings.hpp"
#include "doc/handle.hpp"

namespace ovik::doc {

bool GroupList::push_back(std::int32_t code, std::string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max() - texts_.size()) return false;
  codes_.push_back(code);
  texts_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(texts_.size()));
  return true;
}

std::string_view GroupList::text(std::size_t i) const {
  const std::size_t end = ends_.at(i);
  const std::size_t start = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(texts_).substr(start, end - start);
}

std::string normalize_handle_text(std::string_view text) {
  if (const auto h = parse_handle_hex(text)) return handle_hex(*h);
  return base::to_ascii_upper(base::trim(text));
}

}  // namespace ovik::doc
