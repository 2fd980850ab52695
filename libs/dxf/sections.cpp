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
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tags[i].code == 0) starts.push_back(i);
  std::vector<DxfRecord> out;
  out.reserve(starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t from = starts[k] + 1;
    const std::size_t to = k + 1 < starts.size() ? starts[k + 1] : tags.size();
    out.push_back(DxfRecord{dxf_value_to_string(tags[starts[k]].value), tags.subspan(from, to - from)});
  }
  return out;
}

}  // namespace ovik::dxf
