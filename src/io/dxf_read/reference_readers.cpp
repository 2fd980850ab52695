#include "io/dxf_read/reference_readers.hpp"

#include <cmath>

#include "base/strings.hpp"
#include "io/dxf_read/entity_reader.hpp"

namespace ovik::io {
namespace {

constexpr std::int64_t kMaxInsertArrayCount = 10000;
constexpr std::size_t kMaxToleranceChars = 4096;

std::uint32_t insert_array_count(Groups tags, std::int32_t code) {
  const auto v = group_int(tags, code);
  if (!v || *v < 2) return 1;
  return static_cast<std::uint32_t>(std::min(*v, kMaxInsertArrayCount));
}

doc::DimKind dimension_kind(Groups tags) {
  const auto linear = [&] { return doc::DimKind{doc::DimLinear{group_real_or(tags, 50, 0.0) * kDegreesToRadians}}; };
  const auto v = group_int(tags, 70);
  if (!v) return linear();
  switch (*v & 15) {
    case 0: return linear();
    case 2: return doc::DimAngular{};
    case 3: return doc::DimDiameter{};
    case 4: return doc::DimRadius{};
    case 5: return doc::DimAngular3P{};
    case 6: return doc::DimOrdinate{(*v & 64) != 0};
    case 8: return doc::DimArcLength{};
    default: return doc::DimAligned{};
  }
}

}  // namespace

bool is_mirrored_insert(const geom::Vec3& e) noexcept {
  return e.z < 0.0 && std::hypot(e.x, e.y) <= 0.001 * std::fabs(e.z);
}

doc::Insert read_dxf_insert(Groups tags, const doc::EntityCommon& common) {
  doc::Insert ins;
  ins.block = group_text_or_empty(tags, 2);
  ins.insert = read_group_point(tags, 10);
  ins.scale = {group_real_or(tags, 41, 1.0), group_real_or(tags, 42, 1.0), group_real_or(tags, 43, 1.0)};
  ins.rotation = group_real_or(tags, 50, 0.0) * kDegreesToRadians;
  ins.colSpacing = group_real_or(tags, 44, 0.0);
  ins.rowSpacing = group_real_or(tags, 45, 0.0);
  ins.cols = insert_array_count(tags, 70);
  ins.rows = insert_array_count(tags, 71);
  if (is_mirrored_insert(common.extrusion)) {
    ins.insert = ocs_point_to_world(common.extrusion, ins.insert);
    ins.scale.x = -ins.scale.x;
    ins.rotation = -ins.rotation;
    ins.colSpacing = -ins.colSpacing;
  }
  return ins;
}

doc::Dimension read_dxf_dimension(Groups tags, const doc::EntityCommon& common) {
  doc::Dimension d;
  d.kind = dimension_kind(tags);
  if (const auto v = group_int(tags, 70)) d.userTextPos = (*v & 128) != 0;
  d.defpt = read_group_point(tags, 10);
  d.textMid = read_group_point(tags, 11);
  if (common.extrusion.z < 0.0) d.textMid = ocs_point_to_world(common.extrusion, d.textMid);
  d.insertionPoint = read_group_point(tags, 12);
  d.p13 = read_group_point(tags, 13);
  d.p14 = read_group_point(tags, 14);
  d.p15 = read_group_point(tags, 15);
  d.p16 = read_group_point(tags, 16);
  d.text = decode_caret_codes(group_text_or_empty(tags, 1), true);
  d.style = first_group(tags, 3) ? group_text_or_empty(tags, 3) : std::string("Standard");
  d.measurement = group_real_or(tags, 42, 0.0);
  d.textRotation = group_real_or(tags, 53, 0.0) * kDegreesToRadians;
  if (std::string block = group_text_or_empty(tags, 2); !block.empty()) d.block = std::move(block);
  return d;
}

doc::Tolerance read_dxf_tolerance(Groups tags) {
  doc::Tolerance t;
  t.insert = read_group_point(tags, 10);
  const geom::Vec3 dir{group_real_or(tags, 11, 0.0), group_real_or(tags, 21, 0.0), group_real_or(tags, 31, 0.0)};
  t.dir = std::hypot(dir.x, dir.y) <= 1e-12 ? geom::Vec3{1.0, 0.0, 0.0} : dir;
  t.style = first_group(tags, 3) ? group_text_or_empty(tags, 3) : std::string("Standard");
  // A line break between the frame's rows is a line feed, "^J" in text DXF.
  t.text = std::string(base::utf8_prefix(decode_caret_codes(group_text_or_empty(tags, 1), true), kMaxToleranceChars));
  return t;
}

}  // namespace ovik::io
