#pragma once
// Helpers shared by the DXF writer tests.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.hpp"
#include "doc/placement.hpp"
#include "dxf/release.hpp"
#include "dxf/value.hpp"
#include "io/dxf_write/writer.hpp"
#include "test_files.hpp"

namespace dxfw_test {

using ovik::dxf::DxfTag;
using ovik::dxf::DxfVersion;

inline constexpr DxfVersion kAllReleases[] = {DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1021,
                                              DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032};

inline std::string str(const DxfTag& t) { return ovik::dxf::dxf_value_to_string(t.value); }

// The groups as "code=value" lines, for readable comparisons.
inline std::vector<std::string> lines(const std::vector<DxfTag>& tags, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < tags.size() && i < to; ++i) out.push_back(std::to_string(tags[i].code) + "=" + str(tags[i]));
  return out;
}

// The index of the first group (code, value) at or after `from`, or SIZE_MAX.
inline std::size_t find_group(const std::vector<DxfTag>& tags, int code, std::string_view value, std::size_t from = 0) {
  for (std::size_t i = from; i < tags.size(); ++i)
    if (tags[i].code == code && str(tags[i]) == value) return i;
  return SIZE_MAX;
}

// The groups of the first record (code 0 = type) after `from`, the 0 group included.
inline std::vector<std::string> record(const std::vector<DxfTag>& tags, std::string_view type, std::size_t from = 0) {
  const std::size_t at = find_group(tags, 0, type, from);
  if (at == SIZE_MAX) return {};
  std::size_t end = at + 1;
  while (end < tags.size() && tags[end].code != 0) ++end;
  return lines(tags, at, end);
}

// The value of header variable $name, or "".
inline std::string header_value(const std::vector<DxfTag>& tags, std::string_view name) {
  const std::size_t at = find_group(tags, 9, name);
  return at == SIZE_MAX || at + 1 >= tags.size() ? std::string() : str(tags[at + 1]);
}

inline bool has(const std::vector<std::string>& r, std::string_view line) {
  return std::find(r.begin(), r.end(), line) != r.end();
}

inline ovik::doc::Entity make_entity(ovik::doc::EntityKind kind, std::uint64_t handle) {
  return ovik::doc::entity_from_kind(std::move(kind), ovik::doc::Handle{handle});
}

inline ovik::doc::Handle add_to_model(ovik::doc::Drawing& d, ovik::doc::EntityKind kind) {
  return *ovik::doc::add_entity(d, ovik::doc::SpaceRef::model(), ovik::doc::entity_common_default(), std::move(kind));
}

}  // namespace dxfw_test
