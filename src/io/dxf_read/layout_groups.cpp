#include "io/dxf_read/layout_groups.hpp"

#include <cmath>
#include <map>
#include <unordered_map>

#include "base/strings.hpp"
#include "io/dxf_read/payload_decoders.hpp"
#include "io/dxf_write/header.hpp"

namespace ovik::io {

namespace {

std::map<std::string, std::size_t, std::less<>> layout_name_index(const doc::Drawing& drawing) {
  std::map<std::string, std::size_t, std::less<>> out;
  const auto& records = drawing.layouts.records();
  for (std::size_t i = 0; i < records.size(); ++i) out.emplace(records[i].name, i);
  return out;
}

double distance(const geom::Vec3& a, const geom::Vec3& b) noexcept {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

bool in_store(const doc::EntityStore& store, doc::Handle h) { return doc::store_contains(store, h); }

}  // namespace

void apply_layout_views(doc::Drawing& drawing, const std::vector<LayoutView>& views) {
  if (views.empty()) return;
  const auto index = layout_name_index(drawing);
  for (const auto& v : views) {
    const auto it = index.find(v.layout);
    if (it == index.end()) continue;
    drawing.layouts.records_mut()[it->second].view = doc::LayoutView{{v.center_x, v.center_y}, v.height};
  }
}

void apply_layout_ucs(doc::Drawing& drawing, const std::vector<LayoutUcsRecord>& records, const DxfReadState& state) {
  if (records.empty()) return;
  const auto index = layout_name_index(drawing);
  for (const auto& r : records) {
    const bool valid = std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.origin.z) &&
                       ucs_axes_valid(r.x_axis, r.y_axis);
    if (!valid) continue;
    std::string name;
    if (r.ucs_handle) {
      const auto named = state.ucs_handles.find(base::to_ascii_upper(base::trim(*r.ucs_handle)));
      if (named != state.ucs_handles.end())
        if (auto found = find_named_ucs(drawing.ucs_list, named->second, r.origin, r.x_axis, r.y_axis))
          name = found->name;
    }
    const bool world = distance(r.origin, {0, 0, 0}) <= 1e-12 && distance(r.x_axis, {1, 0, 0}) <= 1e-12 &&
                       distance(r.y_axis, {0, 1, 0}) <= 1e-12;
    if (world && name.empty()) continue;
    const auto it = index.find(r.layout);
    if (it == index.end()) continue;
    drawing.layouts.records_mut()[it->second].ucs = doc::NamedUcs{std::move(name), r.origin, r.x_axis, r.y_axis};
  }
}

std::vector<doc::Handle> group_member_handles(const doc::Drawing& drawing, const OwnedGroups& groups) {
  std::vector<doc::Handle> out;
  for (const auto& g : groups) {
    if (g.code != 340) continue;
    if (out.size() >= kGroupMemberLimit) break;
    const auto h = doc::parse_handle_hex(value_text(g.value));
    if (!h) continue;
    bool found = in_store(drawing.model_space, *h);
    for (const auto& layout : drawing.layouts.records()) {
      if (found) break;
      found = in_store(layout.entities, *h);
    }
    if (found) out.push_back(*h);
  }
  return out;
}

void apply_groups(doc::Drawing& drawing, const DxfObjectIndex& index) {
  if (index.groups.empty() || index.entry_names.empty()) return;
  std::unordered_map<std::string, std::size_t> by_name;
  for (std::size_t i = 0; i < drawing.groups.size(); ++i)
    by_name.emplace(base::to_ascii_lower(drawing.groups[i].name), i);
  for (const auto& [handle, groups] : index.groups) {
    const auto entry = index.entry_names.find(handle);
    if (entry == index.entry_names.end() || entry->second.empty()) continue;
    doc::Group group;
    group.name = entry->second;
    group.members = group_member_handles(drawing, groups);
    for (const auto& g : groups)
      if (g.code == 300) {
        group.description = value_text(g.value);
        break;
      }
    group.selectable = true;
    for (const auto& g : groups)
      if (g.code == 71) {
        const auto v = group_int(std::span<const dxf::DxfTag>(&g, 1), 71);
        group.selectable = !v || *v != 0;
        break;
      }
    const std::string key = base::to_ascii_lower(group.name);
    if (const auto it = by_name.find(key); it != by_name.end() && it->second < drawing.groups.size()) {
      drawing.groups[it->second] = std::move(group);
    } else {
      by_name.emplace(key, drawing.groups.size());
      drawing.groups.push_back(std::move(group));
    }
  }
}

}  // namespace ovik::io
