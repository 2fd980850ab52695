#include "doc/names.hpp"

#include "base/strings.hpp"

namespace ovik::doc {

std::strong_ordering cmp_names_ignore_case(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(base::ascii_lower(a[i]));
    const auto y = static_cast<unsigned char>(base::ascii_lower(b[i]));
    if (x != y) return x <=> y;
  }
  return a.size() <=> b.size();
}

std::string lower_name(std::string_view name) { return base::to_ascii_lower(name); }

bool names_equal_ignore_case(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && base::iequals_ascii(a, b);
}

std::map<std::string, std::size_t, NameFoldLess> build_table_name_index(const std::vector<std::string_view>& names) {
  std::map<std::string, std::size_t, NameFoldLess> out;
  for (std::size_t i = 0; i < names.size(); ++i) out.emplace(lower_name(names[i]), i);
  return out;
}

}  // namespace ovik::doc
