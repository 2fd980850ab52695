#include "dravelin/src/xdata/extended_data.hpp"

#include <algorithm>

namespace dravelin {

namespace {

bool is_control(const ExtendedDataValue& v, std::string_view text) {
  const auto t = v.control_text();
  return t && *t == text;
}

// The values of `existing` with the brace group of `group` (key, "{", ..., "}") replaced; false
// when there is no closed group under that key to replace.
bool replace_brace_group(std::vector<ExtendedDataValue>& existing, std::vector<ExtendedDataValue>& group) {
  const auto key = std::find(existing.begin(), existing.end(), group.front());
  if (key == existing.end() || key + 1 == existing.end()) return false;
  int depth = 0;
  for (auto it = key + 1; it != existing.end(); ++it) {
    if (is_control(*it, "{")) {
      ++depth;
    } else if (is_control(*it, "}")) {
      if (depth == 1) {
        const auto at = existing.erase(key, it + 1);
        existing.insert(at, std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
        return true;
      }
      --depth;
    }
  }
  return false;
}

// Each new value replaces the next existing value of its kind after the last replaced one;
// once a kind is missing, that value and every later one are appended.
void merge_by_kind(std::vector<ExtendedDataValue>& existing, std::vector<ExtendedDataValue>& values) {
  std::size_t start = 0;
  for (auto& v : values) {
    const auto match = std::find_if(existing.begin() + static_cast<std::ptrdiff_t>(start), existing.end(),
                                    [&](const ExtendedDataValue& e) { return e.kind() == v.kind(); });
    if (match != existing.end()) {
      *match = std::move(v);
      start = static_cast<std::size_t>(match - existing.begin()) + 1;
    } else {
      existing.push_back(std::move(v));
      start = existing.size();
    }
  }
}

}  // namespace

std::optional<std::string_view> ExtendedDataValue::control_text() const noexcept {
  if (value.index() != ControlString) return std::nullopt;
  return std::string_view(std::get<ControlString>(value));
}

bool xdata_values_equal(const ExtendedDataValue& a, const ExtendedDataValue& b) noexcept { return a == b; }

const ExtendedDataEntry* find_xdata_for_app(const std::vector<ExtendedDataEntry>& entries,
                                            std::string_view application) noexcept {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const ExtendedDataEntry& e) { return e.application == application; });
  return it == entries.end() ? nullptr : &*it;
}

std::optional<ExtendedDataEntry> take_xdata_for_app(std::vector<ExtendedDataEntry>& entries,
                                                    std::string_view application) {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const ExtendedDataEntry& e) { return e.application == application; });
  if (it == entries.end()) return std::nullopt;
  ExtendedDataEntry taken = std::move(*it);
  entries.erase(it);
  return taken;
}

void replace_xdata_for_app(std::vector<ExtendedDataEntry>& entries, ExtendedDataEntry entry) {
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const ExtendedDataEntry& e) { return e.application == entry.application; });
  if (it == entries.end()) {
    entries.push_back(std::move(entry));
  } else {
    *it = std::move(entry);
  }
}

void set_xdata_value(std::vector<ExtendedDataEntry>& entries, ExtendedDataEntry entry) {
  ExtendedDataEntry merged = take_xdata_for_app(entries, entry.application)
                                 .value_or(ExtendedDataEntry{entry.application, {}});
  auto& values = entry.values;
  if (values.size() >= 2 && is_control(values[1], "{")) {
    if (!replace_brace_group(merged.values, values)) {
      merged.values.insert(merged.values.end(), std::make_move_iterator(values.begin()),
                           std::make_move_iterator(values.end()));
    }
  } else {
    merge_by_kind(merged.values, values);
  }
  entries.push_back(std::move(merged));
}

}  // namespace dravelin
