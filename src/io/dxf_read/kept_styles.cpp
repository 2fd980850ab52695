#include "io/dxf_read/kept_styles.hpp"

#include <algorithm>

#include "dxf/value.hpp"
#include "io/dxf_read/annotation_styles.hpp"
#include "io/dxf_read/groups.hpp"
#include "io/dxf_read/kept_views.hpp"
#include "io/dxf_write/objects.hpp"

namespace ovik::io {

std::vector<doc::RawDxfTag> style_settings_groups(std::span<const dxf::DxfTag> groups) {
  std::vector<doc::RawDxfTag> out;
  bool in_settings = false;
  for (const auto& t : groups) {
    if (t.code >= 1000) break;
    in_settings = in_settings || t.code == 100;
    if (in_settings) out.push_back(doc::RawDxfTag{dxf::dxf_value_to_string(t.value), t.code});
  }
  return out;
}

bool same_style_settings(std::span<const doc::RawDxfTag> a, std::span<const doc::RawDxfTag> b) {
  auto next = [](std::span<const doc::RawDxfTag> s, std::size_t i) {
    while (i < s.size() && is_handle_reference_code(s[i].code)) ++i;
    return i;
  };
  std::size_t i = next(a, 0), j = next(b, 0);
  for (; i < a.size() && j < b.size(); i = next(a, i + 1), j = next(b, j + 1))
    if (a[i].code != b[j].code || a[i].text != b[j].text) return false;
  return i == a.size() && j == b.size();
}

void keep_partly_read_styles(doc::Drawing& drawing, const DxfObjectIndex& objects, DxfReadState& state) {
  auto keep = [&](const std::string& handle, std::span<const dxf::DxfTag> groups, const DxfTagWriter& written) {
    std::vector<doc::RawDxfTag> as_read = style_settings_groups(groups);
    std::vector<doc::RawDxfTag> as_written = style_settings_groups(std::span<const dxf::DxfTag>(written.tags).subspan(1));
    // A style read whole is written back from the drawing's style alone.
    if (same_style_settings(as_read, as_written)) {
      state.kept_object_keys.insert(doc::normalize_handle_text(handle));
      return;
    }
    const auto h = doc::parse_handle_hex(handle);
    if (!h || h->value == 0 || !drawing.objects) return;
    const auto ctx = drawing.objects->source_contexts.find(h->value);
    if (ctx == drawing.objects->source_contexts.end()) return;
    doc::RecordExtras& ex = doc::objects_mut(drawing).record_extras[ctx->second];
    ex.settings = std::move(as_read);
    ex.settings_as_written = std::move(as_written);
    state.kept_object_keys.insert(doc::normalize_handle_text(handle));
  };
  auto name_of = [&](const std::string& handle) -> const std::string* {
    const auto it = objects.entry_names.find(handle);
    return it == objects.entry_names.end() || it->second.empty() ? nullptr : &it->second;
  };
  for (const auto& [handle, groups] : objects.mleader_styles)
    if (const auto* name = name_of(handle)) {
      DxfTagWriter w;
      write_mleader_style_records(w, mleader_style_from_record(*name, groups, state), "0", "0", std::nullopt,
                                  std::nullopt, std::nullopt);
      keep(handle, groups, w);
    }
  for (const auto& [handle, groups] : objects.table_styles)
    if (const auto* name = name_of(handle)) {
      DxfTagWriter w;
      write_table_style_records(w, drawing, table_style_from_record(*name, groups), "0", "0");
      keep(handle, groups, w);
    }
}

}  // namespace ovik::io
