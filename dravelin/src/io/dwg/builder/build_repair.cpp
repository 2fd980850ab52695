// The repair phase: what the earlier phases leave inconsistent for the writers is made whole.
// Nothing here is reported; a look-up that finds nothing leaves the document as it is.

#include <algorithm>
#include <optional>

#include "base/strings.hpp"
#include <cstdio>

#include "dravelin/src/document/post_read.hpp"
#include "dravelin/src/document/writer_preparation.hpp"
#include "dravelin/src/io/dwg/builder/build_state.hpp"
#include "dravelin/src/tables/table_key.hpp"

namespace dravelin::dwg_build {

namespace {

template <class R>
std::vector<Handle> colliding_handles(const SymbolTable<R>& table, const std::unordered_set<Handle>& catalogued,
                                      const std::unordered_set<Handle>& read) {
  std::vector<Handle> out;
  for (const R& r : table.records())
    if (r.handle != 0 && catalogued.contains(r.handle) && !read.contains(r.handle)) out.push_back(r.handle);
  return out;
}

template <class R>
void rehandle(CadDocument& doc, SymbolTable<R>& table, const std::vector<Handle>& collected,
              std::initializer_list<Handle*> header_refs) {
  for (const Handle h : collected) {
    const auto n = doc.allocate_handle();
    if (!n) return;
    for (R& r : table.records_mut())
      if (r.handle == h) r.handle = *n;
    for (Handle* ref : header_refs)
      if (*ref == h) *ref = *n;
  }
}

void rehandle_colliding_table_records(State& s) {
  CadDocument& doc = *s.doc;
  HeaderVariables& hv = doc.header;
  std::unordered_set<Handle> catalogued;
  catalogued.reserve(s.catalogue.size());
  for (const CatalogueEntry& e : s.catalogue) catalogued.insert(e.handle);
  std::unordered_set<Handle> ltypes, styles, views, ucss, vports, apps;
  std::unordered_map<Handle, std::string> app_names;
  for (const auto& [h, n] : s.ltype_names) ltypes.insert(h);
  for (const auto& [h, n] : s.style_names) styles.insert(h);
  for (const TableRecordRead& t : s.table_records) {
    if (std::holds_alternative<DecodedUcs>(t.body)) ucss.insert(t.handle);
    if (const auto* a = std::get_if<DecodedAppId>(&t.body)) {
      apps.insert(t.handle);
      app_names[t.handle] = unicode_upper(a->name);
    }
  }
  rehandle(doc, doc.layers, colliding_handles(doc.layers, catalogued, s.layer_handles), {&hv.current_layer_handle});
  rehandle(doc, doc.line_types, colliding_handles(doc.line_types, catalogued, ltypes),
           {&hv.current_line_type_handle, &hv.continuous_line_type_handle, &hv.by_layer_line_type_handle,
            &hv.by_block_line_type_handle, &hv.dim_line_type_handle, &hv.dim_ext_line1_line_type_handle,
            &hv.dim_ext_line2_line_type_handle});
  rehandle(doc, doc.text_styles, colliding_handles(doc.text_styles, catalogued, styles),
           {&hv.current_text_style_handle, &hv.dim_text_style_handle});
  rehandle(doc, doc.dim_styles, colliding_handles(doc.dim_styles, catalogued, s.dimstyle_handles),
           {&hv.current_dim_style_handle});
  rehandle(doc, doc.views, colliding_handles(doc.views, catalogued, views), {});
  rehandle(doc, doc.ucss, colliding_handles(doc.ucss, catalogued, ucss), {});
  rehandle(doc, doc.vports, colliding_handles(doc.vports, catalogued, vports), {});
  // Application ids by name: also one that carries the handle of another name's APPID.
  std::vector<std::string> app_collisions;
  for (const AppIdRecord& a : doc.app_ids.records()) {
    if (a.handle != 0 && catalogued.contains(a.handle) && !apps.contains(a.handle)) {
      app_collisions.push_back(a.name);
    } else if (const auto it = app_names.find(a.handle); it != app_names.end() && it->second != unicode_upper(a.name)) {
      app_collisions.push_back(a.name);
    }
  }
  for (const std::string& name : app_collisions) {
    const auto n = doc.allocate_handle();
    if (!n) return;
    if (AppIdRecord* a = doc.app_ids.get_mut(name)) a->handle = *n;
  }
  // Dimension styles on block-record handles.
  std::unordered_set<Handle> blocks;
  for (const BlockRecord& b : doc.block_records.records()) blocks.insert(b.handle);
  std::vector<Handle> on_blocks;
  for (const DimStyleRecord& d : doc.dim_styles.records())
    if (blocks.contains(d.handle)) on_blocks.push_back(d.handle);
  rehandle(doc, doc.dim_styles, on_blocks, {&hv.current_dim_style_handle});
}

// Re-creates a space block record the header names but the table lacks.
bool ensure_space_block_records(CadDocument& doc) {
  bool built = false;
  const std::array<std::pair<Handle*, std::string_view>, 2> spaces = {{
      {&doc.header.model_space_block_record_handle, "*Model_Space"},
      {&doc.header.paper_space_block_record_handle, "*Paper_Space"},
  }};
  for (const auto& [field, name] : spaces) {
    Handle h = *field;
    if (h == 0) continue;
    if (std::ranges::any_of(doc.block_records.records(), [&](const BlockRecord& b) { return b.handle == h; })) continue;
    bool taken = doc.objects.contains(h) || h == doc.layers.handle || h == doc.line_types.handle ||
                 h == doc.text_styles.handle || h == doc.dim_styles.handle ||
                 std::ranges::any_of(doc.layers.records(), [&](const LayerRecord& l) { return l.handle == h; }) ||
                 doc.entity(h) != nullptr;
    if (taken) {
      const auto n = doc.allocate_handle();
      if (!n) continue;
      *field = *n;
      for (auto& [k, o] : doc.objects)
        if (auto* l = o.get_if<Layout>(); l != nullptr && l->block_record == h) l->block_record = *n;
      for (std::size_t i = 0; i < doc.entity_count(); ++i)
        if (doc.iter_entities()[i]->common().owner == h) doc.entity_at_mut(i).common_mut().owner = *n;
      h = *n;
    }
    BlockRecord r{std::string(name)};
    r.handle = h;
    const Handle m = std::max(doc.header.HANDSEED, doc.next_handle);
    r.block_entity_handle = m;
    r.end_block_entity_handle = m + 1;
    doc.header.HANDSEED = m + 2;
    doc.next_handle = m + 2;
    std::vector<Handle> keys;
    for (const auto& [k, o] : doc.objects)
      if (const auto* l = o.get_if<Layout>(); l != nullptr && l->block_record == h) keys.push_back(k);
    if (!keys.empty()) r.layout_handle = *std::ranges::min_element(keys);
    r.explodable = true;
    r.scale_uniformly = false;
    (void)doc.block_records.add(std::move(r));
    built = true;
  }
  return built;
}

// The header's current annotation scale follows the drawing's CANNOSCALE variable, where the
// object model keeps the variable's value. (The header holds no scale value beside the name.)
template <class Variable = DictionaryVariable>
void apply_current_annotation_scale(CadDocument& doc) {
  if constexpr (requires(const Variable& v) { v.value; }) {
    std::vector<Handle> keys;
    keys.reserve(doc.objects.size());
    for (const auto& [k, o] : doc.objects) keys.push_back(k);
    std::ranges::sort(keys);
    for (const Handle k : keys) {
      const auto* d = doc.objects.at(k).get_if<Dictionary>();
      if (d == nullptr) continue;
      const auto e = std::ranges::find_if(d->entries, [](const DictionaryEntry& x) {
        return ovik::base::iequals_ascii(x.name, "CANNOSCALE");
      });
      if (e == d->entries.end()) continue;
      const auto it = doc.objects.find(e->handle);
      if (it == doc.objects.end()) return;
      const Variable* var = it->second.template get_if<Variable>();
      if (var == nullptr || ovik::base::trim(var->value).empty()) return;
      doc.header.CANNOSCALE = var->value;
      return;
    }
  }
}

void sync_block_entities_from_records(CadDocument& doc) {
  std::vector<std::tuple<Handle, std::string, Vector3, Handle>> wanted;
  for (const BlockRecord& b : doc.block_records.records())
    if (b.block_entity_handle != 0) wanted.emplace_back(b.block_entity_handle, b.name, b.base_point, b.handle);
  for (const auto& [h, name, base, owner] : wanted) {
    const EntityType* e = doc.entity(h);
    if (e == nullptr || e->kind() != EntityKind::BLOCK) continue;
    EntityType* m = doc.entity_mut(h);
    auto& block = std::get<BlockBegin>(m->record_mut());
    block.name = name;
    block.base_point = base;
    block.common.owner = owner;
  }
}

}  // namespace

void run_repair(State& s) {
  const auto t0 = Clock::now();
  CadDocument& doc = *s.doc;
  rehandle_colliding_table_records(s);
  doc.header.CLAYER.clear();
  for (const LayerRecord& l : doc.layers.records())
    if (l.handle == doc.header.current_layer_handle) {
      doc.header.CLAYER = l.name;
      break;
    }
  if (ensure_space_block_records(doc)) rebuild_block_entity_lists(doc, {}, nullptr, nullptr);
  link_color_book_colors(doc);
  apply_current_annotation_scale(doc);
  sync_block_entities_from_records(doc);
  assign_paper_space_viewport_ids(doc);
  ensure_layout_dictionary_entries(doc);
  // The copies of the objects kept byte for byte, as repair leaves them.
  doc.preserved_objects.clear();
  for (const auto& [h, record] : doc.preserved_records)
    if (const auto it = doc.objects.find(h); it != doc.objects.end()) doc.preserved_objects.emplace(h, it->second);
  if (s.perf) std::fprintf(stderr, "[perf] dwg-build repair=%.1fms\n", ms_since(t0));
}

}  // namespace dravelin::dwg_build
