#include "io/dxf_read/annotation_styles.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "base/strings.hpp"
#include "doc/entity/reference.hpp"
#include "doc/entity/transform.hpp"
#include "doc/handle.hpp"
#include "doc/kinds/leader.hpp"
#include "doc/kinds/reference.hpp"
#include "doc/kinds/table.hpp"
#include "doc/kinds/text.hpp"
#include "doc/placement.hpp"

namespace ovik::io {
namespace {

// The groups of a record after its subclass marker; the whole record without one.
Groups after_marker(Groups groups, std::string_view marker) {
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i].code == 100 && group_text_is(groups[i], marker)) return groups.subspan(i + 1);
  return groups;
}

template <typename Style>
void replace_or_append(std::vector<Style>& list, Style style) {
  for (auto& s : list)
    if (base::iequals_ascii(s.name, style.name)) {
      s = std::move(style);
      return;
    }
  list.push_back(std::move(style));
}

doc::EntityStore* space_store_holding(doc::Drawing& drawing, doc::Handle h) {
  if (doc::store_contains(drawing.model_space, h)) return &drawing.model_space;
  for (std::size_t i = 0; i < drawing.layouts.size(); ++i)
    if (doc::store_contains(drawing.layouts[i].entities, h)) return &drawing.layouts.records_mut()[i].entities;
  return nullptr;
}

const doc::Block* find_block_any_case(const doc::Drawing& d, std::string_view name) {
  if (const doc::Block* b = d.blocks.find(name)) return b;
  return doc::drawing_find_block(d, name);
}

void resolve_attributes(const doc::Drawing& d, doc::MLeader& m, const PendingMultileader& p) {
  if (p.attributes.empty() || m.blocks.empty()) return;
  doc::Insert& content = m.blocks.front();
  const doc::Block* block = find_block_any_case(d, content.block);
  if (!block) {
    content.attribs.clear();
    return;
  }
  const geom::Affine2 place = doc::block_ref_transform(content, {block->base.x, block->base.y});
  std::vector<doc::Attrib> attribs;
  for (const auto& [handle_text, value] : p.attributes) {
    const auto h = doc::parse_handle_hex(handle_text);
    if (!h) continue;
    const doc::Entity* def = doc::store_find(block->entities, *h);
    const doc::AttDef* attdef = def ? doc::kind_if<doc::AttDef>(def->kind) : nullptr;
    if (!attdef) continue;
    doc::Attrib a;
    a.tag = attdef->tag;
    a.invisible = attdef->invisible;
    doc::EntityKind text = doc::make_kind(attdef->text);
    doc::transform_entity_2d(text, place);
    a.text = *doc::kind_if<doc::Text>(text);
    a.text.value = value;
    attribs.push_back(std::move(a));
  }
  content.attribs = std::move(attribs);
}

}  // namespace

doc::TableStyle table_style_from_record(std::string name, Groups groups) {
  doc::TableStyle s = doc::standard_table_style();
  s.name = std::move(name);
  s.textHeight = 0.18;
  s.margin = 0.06;
  const Groups own = after_marker(groups, "AcDbTableStyle");
  if (const auto m = group_real(own, 40); m && std::isfinite(*m) && *m >= 0.0) s.margin = *m;
  if (const auto h = group_real(own, 140); h && std::isfinite(*h) && *h > 0.0) s.textHeight = *h;
  if (const auto t = group_int(own, 280)) s.title = *t == 0;
  if (const auto hd = group_int(own, 281)) s.header = *hd == 0;
  return s;
}

void apply_table_styles(doc::Drawing& drawing, const DxfObjectIndex& index, const DxfReadState& state,
                        std::vector<std::string>& notes) {
  // Table styles from the OBJECTS section.
  if (!index.table_styles.empty() && !index.entry_names.empty()) {
    for (const auto& [handle, groups] : index.table_styles) {
      const auto name = index.entry_names.find(handle);
      if (name == index.entry_names.end() || name->second.empty()) continue;
      replace_or_append(drawing.table_styles, table_style_from_record(name->second, groups));
    }
  }
  // The style of each table.
  for (const auto& [handle, style_handle] : state.table_style_refs) {
    std::optional<std::string> name;
    if (const auto it = index.entry_names.find(style_handle); it != index.entry_names.end()) name = it->second;
    double height = 0.18;
    const std::string_view wanted = name ? std::string_view(*name) : std::string_view("Standard");
    for (const auto& s : drawing.table_styles)
      if (base::iequals_ascii(s.name, wanted)) {
        height = s.textHeight;
        break;
      }
    doc::EntityStore* store = space_store_holding(drawing, handle);
    if (!store) continue;
    doc::Entity* e = doc::store_get_mut(*store, handle);
    auto* table = e ? doc::kind_if<doc::Table>(e->kind) : nullptr;
    if (!table) continue;
    if (name) table->style = *name;
    table->textHeight = height;
  }
  if (const std::uint64_t n = state.kept_tables; n > 0)
    notes.push_back(n == 1 ? std::string("DXF: 1 table is larger than Ovik reads from one file; it was kept as it is.")
                           : fmt::format("DXF: {} tables are larger than Ovik reads from one file; they were kept as they are.", n));
}

doc::MLeaderStyle mleader_style_from_record(std::string name, Groups groups, const DxfReadState& state) {
  doc::MLeaderStyle s = doc::standard_mleader_style();
  s.name = std::move(name);
  s.block.clear();
  s.maxPoints = 2;
  s.firstAngle = 0.0;
  s.secondAngle = 0.0;
  s.annotative = false;
  s.landing = true;
  s.doglegOn = true;
  s.content = doc::MLeaderContent::MText;
  s.leader = doc::MLeaderLine::Straight;
  const auto handle_name = [&](std::int32_t code, const TextMap& map) -> std::optional<std::string> {
    const auto* g = first_group(groups, code);
    if (!g) return std::nullopt;
    const auto it = map.find(handle_key_of(g->value));
    if (it == map.end() || it->second.empty()) return std::nullopt;
    return it->second;
  };
  if (auto n = handle_name(342, state.style_handles)) s.textStyle = std::move(*n);
  if (auto n = handle_name(343, state.block_record_handles)) s.block = std::move(*n);
  const auto real = [&](std::int32_t code) -> std::optional<double> {
    const auto* g = first_group(groups, code);
    if (!g) return std::nullopt;
    const double v = value_real(g->value);
    return std::isfinite(v) ? v : 0.0;
  };
  if (const auto v = real(44); v && !(*v < 0.0)) s.arrowSize = *v;
  if (const auto v = real(45); v && *v > 0.0) s.textHeight = *v;
  if (const auto v = real(42); v && !(*v < 0.0)) s.landingGap = *v;
  if (const auto v = real(43); v && !(*v < 0.0)) s.dogleg = *v;
  if (const auto v = real(40)) s.firstAngle = *v;
  if (const auto v = real(41)) s.secondAngle = *v;
  if (const auto v = group_int(groups, 90); v && *v >= 3) s.maxPoints = static_cast<std::uint32_t>(std::min<std::int64_t>(*v, 0xFFFFFFFF));
  if (const auto v = group_int(groups, 296)) s.annotative = *v != 0;
  if (const auto v = group_int(groups, 290)) s.landing = *v != 0;
  if (const auto v = group_int(groups, 291)) s.doglegOn = *v != 0;
  if (const auto v = group_int(groups, 170))
    s.content = *v == 1 ? doc::MLeaderContent::Block : *v == 0 ? doc::MLeaderContent::None : doc::MLeaderContent::MText;
  if (const auto v = group_int(groups, 173))
    s.leader = *v == 2 ? doc::MLeaderLine::Spline : *v == 0 ? doc::MLeaderLine::None : doc::MLeaderLine::Straight;
  return s;
}

void apply_mleader_styles(doc::Drawing& drawing, const DxfObjectIndex& index, const DxfReadState& state) {
  if (index.mleader_styles.empty() || index.entry_names.empty()) return;
  for (const auto& [handle, groups] : index.mleader_styles) {
    const auto name = index.entry_names.find(handle);
    if (name == index.entry_names.end() || name->second.empty()) continue;
    replace_or_append(drawing.mleader_styles, mleader_style_from_record(name->second, groups, state));
  }
}

namespace {

void move_leader_block_refs(const std::vector<CollectionInsert>& refs, doc::EntityStore& store) {
  struct Found {
    const CollectionInsert* ref;
    doc::Insert content;
  };
  std::vector<Found> found;
  for (const auto& r : refs) {
    const doc::Entity* e = doc::store_find(store, r.handle);
    if (const auto* ins = e ? doc::kind_if<doc::Insert>(e->kind) : nullptr) found.push_back({&r, *ins});
  }
  for (auto& f : found) {
    const auto owner = doc::parse_handle_hex(f.ref->name);
    if (!owner || !doc::store_contains(store, *owner)) continue;
    doc::Entity* e = doc::store_get_mut(store, *owner);
    auto* m = e ? doc::kind_if<doc::MLeader>(e->kind) : nullptr;
    if (!m) continue;
    const std::size_t at = std::min<std::size_t>(f.ref->index, m->blocks.size());
    m->blocks.insert(m->blocks.begin() + static_cast<std::ptrdiff_t>(at), std::move(f.content));
    doc::store_remove(store, f.ref->handle);
  }
}

}  // namespace

void attach_leader_block_refs(doc::Drawing& drawing, const std::vector<CollectionInsert>& refs) {
  if (refs.empty()) return;
  move_leader_block_refs(refs, drawing.model_space);
  for (auto& layout : drawing.layouts.records_mut()) move_leader_block_refs(refs, layout.entities);
  std::vector<std::string> names;
  for (const auto& [name, block] : drawing.blocks) names.push_back(name);
  for (const auto& name : names)
    if (doc::Block* b = drawing.blocks.block_mut(name)) move_leader_block_refs(refs, b->entities);
}

void fix_multileaders(doc::Drawing& drawing, const std::vector<PendingMultileader>& pending,
                      const std::unordered_map<std::string, std::string>& entry_names) {
  std::vector<const PendingMultileader*> selected;
  for (const auto& p : pending)
    if (!p.attributes.empty() || p.style_handle) selected.push_back(&p);
  if (selected.empty()) return;

  // Multileaders inside block definitions: the block whose name sorts first wins.
  std::unordered_set<std::uint64_t> unplaced;
  for (const auto* p : selected)
    if (!space_store_holding(drawing, p->handle)) unplaced.insert(p->handle.value);
  std::unordered_map<std::uint64_t, std::string> in_block;
  if (!unplaced.empty())
    for (const auto& [name, block] : drawing.blocks)
      for (const auto& e : block->entities)
        if (unplaced.contains(e.handle.value)) in_block.try_emplace(e.handle.value, name);

  for (const auto* p : selected) {
    doc::EntityStore* store = nullptr;
    if (const auto it = in_block.find(p->handle.value); it != in_block.end()) {
      const doc::Block* b = drawing.blocks.find(it->second);
      const doc::Entity* e = b ? doc::store_find(b->entities, p->handle) : nullptr;
      if (!e || !doc::kind_if<doc::MLeader>(e->kind)) continue;
    } else {
      store = space_store_holding(drawing, p->handle);
      if (!store) continue;
      const doc::Entity* e = doc::store_find(*store, p->handle);
      if (!e || !doc::kind_if<doc::MLeader>(e->kind)) continue;
    }
    // Work on a copy, then put it back where it was found.
    const doc::EntityStore& from = store ? *store : drawing.blocks.find(in_block.at(p->handle.value))->entities;
    doc::MLeader copy = *doc::kind_if<doc::MLeader>(doc::store_find(from, p->handle)->kind);
    if (p->style_handle)
      if (const auto it = entry_names.find(*p->style_handle); it != entry_names.end()) copy.style = it->second;
    resolve_attributes(drawing, copy, *p);
    doc::EntityStore* target = store;
    if (!target) {
      doc::Block* b = drawing.blocks.block_mut(in_block.at(p->handle.value));
      if (!b) continue;
      target = &b->entities;
    }
    if (doc::Entity* e = doc::store_get_mut(*target, p->handle)) e->kind = doc::make_kind(std::move(copy));
  }
}

}  // namespace ovik::io
