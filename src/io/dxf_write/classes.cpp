#include "io/dxf_write/classes.hpp"

#include <algorithm>
#include <unordered_map>

#include "base/strings.hpp"

namespace ovik::io {

namespace {

struct ClassEntry {
  std::string_view record;
  std::string_view class_name;
  std::int64_t proxy_flags;
  std::int64_t is_entity;
};

void write_class(DxfTagWriter& w, const ClassEntry& c) {
  write_text_group(w, 0, "CLASS");
  write_text_group(w, 1, c.record);
  write_text_group(w, 2, c.class_name);
  write_text_group(w, 3, "ObjectDBX Classes");
  write_int_group(w, 90, c.proxy_flags);
  write_int_group(w, 280, 0);
  write_int_group(w, 281, c.is_entity);
}

std::string value_text(const DxfTag& t) { return t.value.is_text() ? std::string(t.value.text()) : dxf::dxf_value_to_string(t.value); }

}  // namespace

void write_classes_section(DxfTagWriter& w, const DxfWriteContext& ctx, const std::vector<const doc::Entity*>& entities) {
  bool helix = false, mleader = false, wipeout = false;
  for (const doc::Entity* e : entities) {
    const doc::KindIndex k = e->kind.index();
    helix = helix || k == doc::KindIndex::Helix;
    mleader = mleader || k == doc::KindIndex::MLeader;
    wipeout = wipeout || k == doc::KindIndex::Wipeout;
  }
  const bool images = !ctx.image_definitions.empty();
  write_text_group(w, 0, "SECTION");
  write_text_group(w, 2, "CLASSES");
  write_class(w, {"TABLESTYLE", "AcDbTableStyle", 4095, 0});
  write_class(w, {"MLEADERSTYLE", "AcDbMLeaderStyle", 4095, 0});
  write_class(w, {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", 0, 0});
  write_class(w, {"ACDBPLACEHOLDER", "AcDbPlaceHolder", 0, 0});
  if (!ctx.table_blocks.empty()) write_class(w, {"ACAD_TABLE", "AcDbTable", 1025, 1});
  if (helix) write_class(w, {"HELIX", "AcDbHelix", 4095, 1});
  if (!ctx.dim_assoc.empty()) write_class(w, {"DIMASSOC", "AcDbDimAssoc", 0, 0});
  if (ctx.target >= 2 && mleader) write_class(w, {"MULTILEADER", "AcDbMLeader", 1025, 1});
  if (wipeout) write_class(w, {"WIPEOUT", "AcDbWipeout", 127, 1});
  if (images) {
    write_class(w, {"IMAGE", "AcDbRasterImage", 127, 1});
    write_class(w, {"IMAGEDEF", "AcDbRasterImageDef", 0, 0});
    write_class(w, {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", 1, 0});
    write_class(w, {"RASTERVARIABLES", "AcDbRasterVariables", 0, 0});
  }
  write_class(w, {"SCALE", "AcDbScale", 0, 0});
  write_text_group(w, 0, "ENDSEC");
}

void count_class_instances(std::vector<DxfTag>& tags) {
  std::unordered_map<std::string, std::int64_t> counts;
  for (const auto& t : tags) {
    if (t.code != 0) continue;
    std::string v = value_text(t);
    if (v == "CLASS") continue;
    ++counts[base::to_ascii_upper(v)];
  }
  std::vector<DxfTag> out;
  out.reserve(tags.size() + 16);
  for (std::size_t i = 0; i < tags.size();) {
    if (!(tags[i].code == 0 && value_text(tags[i]) == "CLASS")) {
      out.push_back(std::move(tags[i]));
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < tags.size() && tags[end].code != 0) ++end;
    std::string name;
    bool has_91 = false;
    for (std::size_t j = i + 1; j < end; ++j) has_91 = has_91 || tags[j].code == 91;
    for (std::size_t j = i + 1; j < end; ++j) {
      if (tags[j].code == 1) {
        name = base::to_ascii_upper(value_text(tags[j]));
        break;
      }
    }
    const auto found = counts.find(name);
    const std::int64_t count = found == counts.end() ? 0 : found->second;
    out.push_back(std::move(tags[i]));
    bool replaced = false, inserted = false;
    for (std::size_t j = i + 1; j < end; ++j) {
      if (tags[j].code == 91 && !replaced) {
        out.emplace_back(91, DxfValue::from_integer(count));
        replaced = true;
        continue;
      }
      const bool is_90 = tags[j].code == 90;
      out.push_back(std::move(tags[j]));
      if (is_90 && !has_91 && !inserted) {
        out.emplace_back(91, DxfValue::from_integer(count));
        inserted = true;
      }
    }
    i = end;
  }
  tags = std::move(out);
}

void strip_class_instance_counts(std::vector<DxfTag>& tags) {
  bool in_class = false;
  std::erase_if(tags, [&](const DxfTag& t) {
    if (t.code == 0) {
      in_class = t.value.is_text() && t.value.text() == "CLASS";
      return false;
    }
    return t.code == 91 && in_class;
  });
}

std::optional<std::uint64_t> read_hex_handle(std::string_view text) noexcept {
  std::string_view s = base::trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    if (v >> 60) return std::nullopt;
    v = v << 4 | std::uint64_t(d);
  }
  return v;
}

bool shade_plot_group_kept(ShadePlotFilterState& state, const DxfTag& tag) {
  if (tag.code == 100) {
    state.subclass = value_text(tag);
  } else if (tag.code == 0) {
    state.record_type = value_text(tag);
    state.subclass.clear();
  }
  if (state.record_type != "LAYOUT" && state.record_type != "PLOTSETTINGS") return true;
  auto handle_rule = [&]() {
    if (state.release < 2) return false;
    const auto h = read_hex_handle(value_text(tag));
    return h && state.object_handles && state.object_handles->contains(*h);
  };
  if (state.subclass == "AcDbPlotSettings") {
    if (tag.code == 76 || tag.code == 77 || tag.code == 78) return state.release != 0;
    if (tag.code == 333) return handle_rule();
    return true;
  }
  if (state.subclass == "AcDbLayout") {
    if (tag.code == 333) return handle_rule();
    return true;
  }
  return true;
}

void strip_shade_plot_groups(std::vector<DxfTag>& tags, std::uint8_t release,
                             const std::unordered_set<std::uint64_t>& object_handles) {
  ShadePlotFilterState state;
  state.release = release;
  state.object_handles = &object_handles;
  std::erase_if(tags, [&](const DxfTag& t) { return !shade_plot_group_kept(state, t); });
}

std::unordered_set<std::uint64_t> objects_section_handles(const std::vector<DxfTag>& tags) {
  std::unordered_set<std::uint64_t> out;
  std::string section;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    if (t.code == 0) {
      const std::string v = value_text(t);
      if (v == "SECTION" && i + 1 < tags.size() && tags[i + 1].code == 2) section = value_text(tags[i + 1]);
      else if (v == "ENDSEC") section.clear();
      continue;
    }
    if (t.code == 5 && section == "OBJECTS") {
      if (auto h = read_hex_handle(value_text(t)); h && *h != 0) out.insert(*h);
    }
  }
  return out;
}

}  // namespace ovik::io
