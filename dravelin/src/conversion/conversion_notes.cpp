#include "dravelin/src/conversion/conversion_notes.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "base/real_text.hpp"
#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "dravelin/src/classes/object_names.hpp"

namespace dravelin {
namespace {

std::optional<std::int16_t> parse_type_number(std::string_view text) {
  const auto v = ovik::base::parse_int_text(text);
  if (!v || *v < std::numeric_limits<std::int16_t>::min() || *v > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return static_cast<std::int16_t>(*v);
}

// The first six "name × count" texts, then "N more types" for the rest.
std::string counted_list(const std::vector<std::pair<std::string, std::uint64_t>>& items) {
  std::string out;
  const std::size_t shown = std::min<std::size_t>(items.size(), 6);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) out += ", ";
    out += items[i].first + " \u00d7 " + std::to_string(items[i].second);
  }
  if (items.size() > 6) out += ", " + std::to_string(items.size() - 6) + " more types";
  return out;
}

}  // namespace

std::string dwg_type_name(std::optional<std::string_view> type_text) {
  if (!type_text) return "unknown";
  const auto n = parse_type_number(*type_text);
  if (!n) return std::string(*type_text);
  const std::string_view name = fixed_dwg_type_name(*n);
  if (!name.empty()) return std::string(name);
  return "type " + std::to_string(*n);
}

std::optional<std::string> unreadable_records_note(std::span<const ReaderDiagnostic> diagnostics,
                                                   std::uint64_t unreadable, std::uint64_t total) {
  if (unreadable == 0) return std::nullopt;
  std::map<std::string, std::uint64_t> counts;
  for (const ReaderDiagnostic& d : diagnostics) {
    if (!d.offset) continue;
    std::optional<std::string_view> type;
    if (d.object_type) type = *d.object_type;
    auto& c = counts[dwg_type_name(type)];
    c = ovik::base::saturating_add(c, 1);
  }
  std::vector<std::pair<std::string, std::uint64_t>> items(counts.begin(), counts.end());
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  const std::string list = items.empty() ? std::string() : " (" + counted_list(items) + ")";
  const std::string total_part = total != 0 ? " of " + std::to_string(total) : std::string();
  const bool one = unreadable == 1;
  const char* noun = (one && total_part.empty()) ? "object record" : "object records";
  return "DWG: " + std::to_string(unreadable) + total_part + " " + noun + " couldn't be read and " +
         (one ? "was" : "were") + " left out" + list + "; saving over the original file would lose " +
         (one ? "it" : "them");
}

std::optional<std::string> application_objects_note(const std::map<std::string, std::uint64_t>& by_class) {
  std::vector<std::pair<std::string, std::uint64_t>> items;
  std::uint64_t total = 0;
  for (const auto& [name, count] : by_class) {
    if (count == 0) continue;
    total = ovik::base::saturating_add(total, count);
    items.emplace_back(std::string(ovik::base::utf8_prefix(name, 60)), count);
  }
  if (items.empty()) return std::nullopt;
  return "DWG: " + std::to_string(total) + " objects of types this bridge can't preserve were left out (" +
         counted_list(items) + "); saving over the original file would lose them";
}

}  // namespace dravelin
