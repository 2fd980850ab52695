#include "io/dxf_read/xdata.hpp"

#include <cmath>

#include "base/strings.hpp"

namespace ovik::io {
namespace {

// The value's text trimmed of white space; numbers in their DXF text form.
std::string xdata_trimmed_text(const dxf::DxfValue& v) {
  if (v.is_text()) return std::string(base::trim(v.text()));
  return std::string(base::trim(dxf::dxf_value_to_string(v)));
}

bool xdata_text_equals_ci(const dxf::DxfValue& v, std::string_view name) {
  if (v.is_text()) return base::iequals_ascii(base::trim(v.text()), name);
  return base::iequals_ascii(xdata_trimmed_text(v), name);
}

bool is_xdata_brace(const dxf::DxfTag& t, std::string_view brace) {
  return t.code == 1002 && xdata_trimmed_text(t.value) == brace;
}

}  // namespace

Groups xdata_for_app(Groups groups, std::string_view app) noexcept {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].code != 1001 || !xdata_text_equals_ci(groups[i].value, app)) continue;
    std::size_t end = i + 1;
    while (end < groups.size() && groups[end].code != 1001) ++end;
    return groups.subspan(i + 1, end - i - 1);
  }
  return {};
}

Groups program_xdata(Groups groups) noexcept {
  Groups own = xdata_for_app(groups, "OVIK");
  if (!own.empty()) return own;
  return xdata_for_app(groups, "TESSARON");
}

Groups xdata_named_group(Groups groups, std::string_view key) noexcept {
  std::size_t i = 0;
  while (i < groups.size() && !(groups[i].code == 1000 && xdata_text_equals_ci(groups[i].value, key))) ++i;
  if (i + 1 >= groups.size() || !is_xdata_brace(groups[i + 1], "{")) return {};
  const std::size_t start = i + 2;
  std::size_t depth = 0;
  for (std::size_t k = start; k < groups.size(); ++k) {
    if (groups[k].code != 1002) continue;
    if (is_xdata_brace(groups[k], "{")) {
      ++depth;
    } else if (is_xdata_brace(groups[k], "}")) {
      if (depth == 0) return groups.subspan(start, k - start);
      --depth;
    }
  }
  return groups.subspan(start);
}

std::optional<std::string> array_params_json_text(Groups groups) {
  Groups array = xdata_named_group(program_xdata(groups), "ARRAY");
  if (array.empty()) return std::nullopt;
  std::string text;
  const std::size_t n = std::min<std::size_t>(array.size(), 4096);
  for (std::size_t i = 0; i < n; ++i)
    if (array[i].code == 1000) text += value_text(array[i].value);
  return text;
}

std::optional<doc::ArrayParams> array_params_from_xdata(Groups groups) {
  // Reading `array_params_json_text` into parameters needs the JSON form of the array parameters
  // and their item-count check, which belong to the array code and are not in this build yet;
  // until they are, blocks with array data are read as plain blocks.
  (void)groups;
  return std::nullopt;
}

std::optional<doc::AnnoScale> scale_from_groups(Groups groups) {
  const auto* name_group = first_group(groups, 300);
  const auto* paper_group = first_group(groups, 140);
  const auto* drawing_group = first_group(groups, 141);
  if (!name_group || !paper_group || !drawing_group) return std::nullopt;
  std::string name = xdata_trimmed_text(name_group->value);
  const double paper = value_real(paper_group->value);
  const double drawing = value_real(drawing_group->value);
  const double ratio = drawing / paper;
  const auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
  if (!positive(paper) || !positive(drawing) || !positive(ratio)) return std::nullopt;
  if (name.empty() || name.size() > 255) return std::nullopt;
  return doc::AnnoScale{std::move(name), paper, drawing};
}

}  // namespace ovik::io
