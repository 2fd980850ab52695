#include "io/dxf_write/entity_groups.hpp"

#include <limits>

#include "base/strings.hpp"
#include "doc/placement.hpp"
#include "io/dxf_read/entity_reader.hpp"
#include "io/dxf_read/kept_views.hpp"
#include "io/dxf_write/context.hpp"
#include "io/dxf_write/entity.hpp"
#include "io/dxf_write/text_records.hpp"
#include "io/save.hpp"

namespace ovik::io {

void transform_text_groups(std::string_view kind, std::vector<dxf::DxfTag>& tags, CaretDirection direction) {
  const std::string k = base::to_ascii_upper(kind);
  if (k != "DIMENSION" && k != "ATTRIB" && k != "ATTDEF" && k != "TEXT") return;
  for (auto& t : tags) {
    if (t.code == 101) break;
    if (t.code != 1 && !(t.code == 3 && k == "ATTDEF")) continue;
    const std::string text = dxf::dxf_value_to_string(t.value);
    t = dxf::DxfTag(t.code, dxf::DxfValue::from_text(direction == CaretDirection::Encode
                                                         ? escape_caret_text(text)
                                                         : decode_caret_codes(text, true)));
  }
}

std::optional<doc::Entity> entity_from_dxf_groups(std::string_view kind, std::span<const dxf::DxfTag> tags) {
  std::vector<dxf::DxfTag> copy(tags.begin(), tags.end());
  transform_text_groups(kind, copy, CaretDirection::Encode);
  std::uint64_t cells = 4'000'000, hatch = 16'000'000, approximated = 0;
  return read_dxf_entity(base::to_ascii_upper(kind), copy, cells, hatch, approximated);
}

std::pair<std::string, std::vector<dxf::DxfTag>> entity_to_dxf_groups(const doc::Drawing& d, const doc::Entity& e) {
  DxfTagWriter w;
  w.drawing = &d;
  const std::uint64_t base = std::max<std::uint64_t>(d.handle_seed, 256);
  w.next_handle = base > std::numeric_limits<std::uint64_t>::max() - 4096 ? std::numeric_limits<std::uint64_t>::max()
                                                                           : base + 4096;
  DxfWriteContext ctx;
  ctx.entity_query = true;
  ctx.target = 5;
  const auto space = doc::entity_space(d, e.handle);
  write_dxf_entity(w, d, e, "0", space && !space->is_model(), ctx);
  std::pair<std::string, std::vector<dxf::DxfTag>> out;
  if (w.tags.empty() || w.tags.front().code != 0) return out;
  out.first = dxf::dxf_value_to_string(w.tags.front().value);
  for (std::size_t i = 1; i < w.tags.size() && w.tags[i].code != 0; ++i)
    if (w.tags[i].code != 330) out.second.push_back(w.tags[i]);
  transform_text_groups(out.first, out.second, CaretDirection::Decode);
  return out;
}

std::vector<ObjectGroup> read_object_groups(const doc::Drawing& d) {
  const std::vector<dxf::DxfTag> tags = save_dxf(d, dxf::DxfVersion::AC1032);
  std::vector<RawRecord> tables, blocks, objects;
  std::string section;
  for (auto& r : split_indexed_records(tags)) {
    if (r.kind == "SECTION") {
      section.clear();
      for (const auto& t : r.groups)
        if (t.code == 2) {
          section = dxf::dxf_value_to_string(t.value);
          break;
        }
      continue;
    }
    if (r.kind == "ENDSEC") {
      section.clear();
      continue;
    }
    if (section == "TABLES") tables.push_back(std::move(r));
    else if (section == "BLOCKS") blocks.push_back(std::move(r));
    else if (section == "OBJECTS") objects.push_back(std::move(r));
  }
  const HandleContextIndex index = build_handle_context_index(tables, blocks, objects);
  std::vector<ObjectGroup> out;
  auto take = [&](const RawRecord& r) {
    ObjectGroup g{r.kind, std::vector<dxf::DxfTag>(r.groups.begin(), r.groups.end()), std::nullopt};
    if (const auto h = record_links(r.groups).handle)
      if (const auto it = index.find(*h); it != index.end()) g.context = it->second;
    out.push_back(std::move(g));
  };
  for (const auto& r : tables)
    if (r.kind != "ENDTAB") take(r);
  for (const auto& r : blocks)
    if (r.kind == "BLOCK") take(r);
  for (const auto& r : objects) take(r);
  return out;
}

}  // namespace ovik::io
