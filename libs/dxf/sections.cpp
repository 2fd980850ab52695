#include "dxf/sections.hpp"

#include <algorithm>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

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
  // A long run of groups is split in pieces on all cores: each piece makes the records that
  // start in it, in their places in the list.
  constexpr std::size_t kPiece = 16384;
  const std::size_t pieces = (tags.size() + kPiece - 1) / kPiece;
  const bool parallel = pieces >= 4 && tbb::this_task_arena::max_concurrency() > 1;
  const auto each_piece = [&](const auto& f) {
    if (parallel) tbb::parallel_for(std::size_t{0}, pieces, f);
    else
      for (std::size_t p = 0; p < pieces; ++p) f(p);
  };
  std::vector<std::size_t> first(pieces + 1, 0);
  each_piece([&](std::size_t p) {
    for (std::size_t i = p * kPiece; i < std::min(tags.size(), (p + 1) * kPiece); ++i) first[p + 1] += tags[i].code == 0 ? 1 : 0;
  });
  for (std::size_t p = 0; p < pieces; ++p) first[p + 1] += first[p];
  out.resize(first.back());
  each_piece([&](std::size_t p) {
    std::size_t k = first[p];
    for (std::size_t i = p * kPiece; i < std::min(tags.size(), (p + 1) * kPiece); ++i) {
      if (tags[i].code != 0) continue;
      std::size_t end = i + 1;
      while (end < tags.size() && tags[end].code != 0) ++end;
      out[k++] = DxfRecord{dxf_value_to_string(tags[i].value), tags.subspan(i + 1, end - i - 1)};
      i = end - 1;
    }
  });
}

}  // namespace ovik::dxf
