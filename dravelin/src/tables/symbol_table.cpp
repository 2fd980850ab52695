#include "dravelin/src/tables/symbol_table.hpp"

#include "base/strings.hpp"

namespace dravelin {

std::string derived_table_key(std::string_view key, std::string_view suffix) {
  std::string out;
  out.reserve(key.size() + 1 + suffix.size());
  out.append(key);
  out.push_back('\0');
  out.append(suffix);
  return out;
}

bool is_paper_space_block_name(std::string_view name) noexcept {
  constexpr std::string_view prefix = "*Paper_Space";
  if (name.size() < prefix.size()) return false;
  // A longer name must not split a character after the prefix.
  if (name.size() > prefix.size() && (static_cast<unsigned char>(name[prefix.size()]) & 0xC0) == 0x80) return false;
  return ovik::base::iequals_ascii(name.substr(0, prefix.size()), prefix);
}

}  // namespace dravelin
