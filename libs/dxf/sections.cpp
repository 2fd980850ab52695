#include "dxf/sections.hpp"

#include "base/strings.hpp"

namespace ovik::dxf {

namespace {

// A code-0 group whose text (trailing white space removed) equals `word`.
bool is_marker(const DxfTag& t, std::string_view word) noexcept {
  return t.code == 0 && t.value.is_text() && base::trim_end(t.value.text()) == word;
}

}  // namespace

std::vector<DxfSection> split_dxf_sections(std::span<const DxfTag> tags) {
  std::vector<DxfSection> out;
  std::size_t i = 0;
  while (i < tags.size()) {
    if (!is_marker(tags[i], "SECTION")) {
      ++i;
      continue;
    }
    DxfSection s;
    if (i + 1 < tags.size() && tags[i + 1].code == 2 && tags[i + 1].value.is_text())
      s.name = base::trim_end(tags[i + 1].value.text());
    const std::size_t body = std::min(i + 2, tags.size());
    std::size_t end = body;
    while (end < tags.size() && !is_marker(tags[end], "ENDSEC") && !is_marker(tags[end], "EOF")) ++end;
    s.tags = tags.subspan(body, end - body);
    out.push_back(s);
    i = end + 1;
  }
  return out;
}

std::vector<DxfRecord> split_dxf_records(std::span<const DxfTag> tags) {
  std::vector<DxfRecord> out;
  split_dxf_records(tags, out);
  return out;
}

void split_dxf_records(std::span<const DxfTag> tags, std::vector<DxfRecord>& out) {
  out.clear();
  std::size_t records = 0;
  for (const DxfTag& t : tags) records += t.code == 0 ? 1 : 0;
  out.reserve(records);
  std::size_t start = tags.size();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code != 0) continue;
    if (start < i) out.back().tags = tags.subspan(start + 1, i - start - 1);
    out.push_back(DxfRecord{dxf_value_to_string(tags[i].value), {}});
    start = i;
  }
  if (start < tags.size()) out.back().tags = tags.subspan(start + 1);
}

}  // namespace ovik::dxf
