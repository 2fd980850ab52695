// The phases after pass 2: links between records, owners and drawing order, handles, the root
// dictionary, extended data and the repairs that make the document whole for the writers.

#include <algorithm>
#include <cstdio>
#include <tbb/parallel_for.h>

#include "base/numeric.hpp"
#include "base/strings.hpp"
#include "dravelin/src/document/post_read.hpp"
#include "dravelin/src/document/writer_preparation.hpp"
#include "dravelin/src/hex.hpp"
#include "dravelin/src/io/dwg/builder/build_children.hpp"
#include "dravelin/src/io/dwg/builder/build_state.hpp"
#include "dravelin/src/xdata/dwg_xdata.hpp"
#include "dravelin/src/xdata/viewport_xdata.hpp"

namespace dravelin {

namespace {

bool iequals(std::string_view a, std::string_view b) { return ovik::base::iequals_ascii(a, b); }

// Records that are parts of another (the begin and end of a block, attributes, vertices, the
// closing SEQEND): never listed by a block record themselves.
bool is_part_record(const EntityType& e) {
  const EntityKind k = e.kind();
  if (k == EntityKind::BLOCK || k == EntityKind::ENDBLK || k == EntityKind::ATTRIB || k == EntityKind::SEQEND)
    return true;
  if (const auto* u = std::get_if<UnknownEntity>(&e.record())) {
    switch (u->dwg_object_type) {
      case 2:   // ATTRIB
      case 4:   // BLOCK
      case 5:   // ENDBLK
      case 6:   // SEQEND
      case 10:  // VERTEX_2D
      case 11:  // VERTEX_3D
      case 12:  // VERTEX_MESH
      case 13:  // VERTEX_PFACE
      case 14:  // VERTEX_PFACE_FACE
        return true;
      default:
        return false;
    }
  }
  return false;
}

bool is_paper_space_entity(const CadEntityCommon& c) { return c.entity_mode.has_value() && *c.entity_mode == 1; }

std::vector<Handle> sorted_object_handles(const CadDocument& doc) {
  std::vector<Handle> keys;
  keys.reserve(doc.objects.size());
  for (const auto& [h, o] : doc.objects) keys.push_back(h);
  std::ranges::sort(keys);
  return keys;
}

}  // namespace

std::optional<std::vector<std::size_t>> child_order(std::span<const Handle> children, std::span<const Handle> listed,
                                                    const std::map<Handle, Handle>& next_links) {
  const std::size_t n = children.size();
  std::vector<std::optional<std::size_t>> number(n);
  if (!listed.empty()) {
    std::unordered_map<Handle, std::size_t> first;
    for (std::size_t i = 0; i < listed.size(); ++i) first.emplace(listed[i], i);
    for (std::size_t i = 0; i < n; ++i)
      if (const auto it = first.find(children[i]); it != first.end()) number[i] = it->second;
  } else if (!next_links.empty()) {
    std::unordered_map<Handle, std::size_t> index;
    for (std::size_t i = 0; i < n; ++i)
      if (children[i] == 0 || !index.emplace(children[i], i).second) return std::nullopt;
    std::unordered_set<Handle> targets;
    for (const Handle h : children)
      if (const auto it = next_links.find(h); it != next_links.end() && index.contains(it->second))
        targets.insert(it->second);
    std::optional<Handle> head;
    for (const Handle h : children) {
      if (targets.contains(h)) continue;
      if (head) return std::nullopt;
      head = h;
    }
    if (!head) return std::nullopt;
    std::size_t next_number = 0;
    Handle cur = *head;
    for (;;) {
      const std::size_t i = index.at(cur);
      if (number[i]) break;
      number[i] = next_number++;
      const auto it = next_links.find(cur);
      if (it == next_links.end() || !index.contains(it->second)) break;
      cur = it->second;
    }
    if (next_number != n) return std::nullopt;
  } else {
    return std::nullopt;
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    if (number[a] && number[b]) return *number[a] < *number[b];
    return number[a].has_value() && !number[b].has_value();
  });
  return order;
}

void rebuild_block_entity_lists(CadDocument& doc, const std::unordered_map<Handle, std::vector<Handle>>& listed,
                                const std::unordered_map<Handle, Handle>* overrides,
                                const std::unordered_map<Handle, std::uint64_t>* fallback_keys) {
  std::unordered_set<Handle> blocks;
  for (const BlockRecord& b : doc.block_records.records()) blocks.insert(b.handle);
  const Handle model = doc.header.model_space_block_record_handle;
  const Handle paper = doc.header.paper_space_block_record_handle;
  const bool paper_ok = blocks.contains(paper);

  // The owner of every entity, worked out in parallel; each task writes only its own slot.
  const std::size_t n = doc.entity_count();
  std::vector<Handle> owners(n, 0);
  std::vector<char> listed_flag(n, 0);
  const std::span<const EntityEntry> entities = doc.iter_entities();
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 4096), [&](const auto& range) {
    for (std::size_t i = range.begin(); i < range.end(); ++i) {
      const EntityType& e = *entities[i];
      if (is_part_record(e)) continue;
      const CadEntityCommon& c = e.common();
      Handle owner = c.owner;
      if (overrides != nullptr)
        if (const auto it = overrides->find(c.handle); it != overrides->end()) owner = it->second;
      if (owner == 0) owner = is_paper_space_entity(c) && paper_ok ? paper : model;
      owners[i] = owner;
      listed_flag[i] = 1;
    }
  });
  std::unordered_map<Handle, std::vector<Handle>> groups;
  for (std::size_t i = 0; i < n; ++i) {
    if (!listed_flag[i]) continue;
    const EntityType& e = *doc.iter_entities()[i];
    if (e.common().owner != owners[i]) doc.entity_at_mut(i).common_mut().owner = owners[i];
    if (blocks.contains(owners[i])) groups[owners[i]].push_back(doc.iter_entities()[i]->handle());
  }
  for (BlockRecord& b : doc.block_records.records_mut()) {
    std::vector<Handle> list;
    if (const auto it = groups.find(b.handle); it != groups.end()) {
      list = std::move(it->second);
      groups.erase(it);
    }
    const auto order = listed.find(b.handle);
    if (order != listed.end() && !order->second.empty()) {
      std::unordered_map<Handle, std::size_t> pos;
      for (std::size_t i = 0; i < order->second.size(); ++i) pos[order->second[i]] = i;
      std::ranges::stable_sort(list, [&](Handle a, Handle z) {
        const auto pa = pos.find(a);
        const auto pz = pos.find(z);
        if (pa != pos.end() && pz != pos.end()) return pa->second < pz->second;
        return pa != pos.end() && pz == pos.end();
      });
    } else if (fallback_keys != nullptr) {
      std::ranges::stable_sort(list, [&](Handle a, Handle z) {
        const auto ka = fallback_keys->find(a);
        const auto kz = fallback_keys->find(z);
        if (ka != fallback_keys->end() && kz != fallback_keys->end()) return ka->second < kz->second;
        return ka != fallback_keys->end() && kz == fallback_keys->end();
      });
    }
    b.entities = std::move(list);
  }
}

void assign_block_begin_end_handles(CadDocument& doc, std::span<const std::uint64_t> sorted_handles) {
  Handle& seed = doc.header.HANDSEED;
  if (!sorted_handles.empty()) {
    const Handle top = sorted_handles.back();
    seed = std::max(seed, top == UINT64_MAX ? top : top + 1);
  } else if (seed == 0) {
    seed = 1;
  }
  std::unordered_set<Handle> used;
  used.reserve(doc.entity_count() + doc.objects.size() + 64);
  for (const EntityEntry& e : doc.iter_entities())
    if (e->kind() != EntityKind::BLOCK && e->kind() != EntityKind::ENDBLK) used.insert(e->handle());
  for (const auto& [h, o] : doc.objects) used.insert(h);
  doc.for_each_table([&](const auto& table) {
    used.insert(table.handle);
    for (const auto& r : table.records()) used.insert(r.handle);
  });
  Handle c = seed == 0 ? 1 : seed;
  auto settle = [&](Handle& field) {
    if (field != 0 && used.insert(field).second) return;
    while (used.contains(c)) ++c;
    field = c;
    used.insert(c);
    ++c;
  };
  for (BlockRecord& b : doc.block_records.records_mut()) {
    settle(b.block_entity_handle);
    settle(b.end_block_entity_handle);
  }
  seed = std::max(seed, c);
}

void recover_root_dictionary(CadDocument& doc) {
  HeaderVariables& h = doc.header;
  auto is_dictionary = [&](Handle x) {
    const auto it = doc.objects.find(x);
    return it != doc.objects.end() && it->second.get_if<Dictionary>() != nullptr;
  };
  auto is_any_dictionary = [&](Handle x) {
    const auto it = doc.objects.find(x);
    return it != doc.objects.end() &&
           (it->second.get_if<Dictionary>() != nullptr || it->second.get_if<DictionaryWithDefault>() != nullptr);
  };
  if (is_dictionary(h.named_objects_dictionary_handle)) return;
  const std::vector<Handle> keys = sorted_object_handles(doc);
  if (!doc.objects.empty()) {
    std::optional<Handle> best;
    std::size_t best_entries = 0;
    for (const Handle k : keys) {
      const auto* d = doc.objects.at(k).get_if<Dictionary>();
      if (d == nullptr || d->common.owner != 0) continue;
      if (!best || d->entries.size() >= best_entries) {
        best = k;
        best_entries = d->entries.size();
      }
    }
    if (best && *best != 0) {
      h.named_objects_dictionary_handle = *best;
      return;
    }
  }
  // The lost root: the handle that dictionaries name most often as a reactor, among the
  // handles that are no dictionary; ties go to the smaller handle so that builds repeat.
  std::map<Handle, std::uint64_t> counts;
  for (const Handle k : keys) {
    if (!is_any_dictionary(k)) continue;
    const ObjectCommon* c = doc.objects.at(k).common();
    if (c == nullptr) continue;
    for (const Handle r : c->reactors)
      if (!is_dictionary(r)) ++counts[r];
  }
  Handle lost = h.named_objects_dictionary_handle;
  std::uint64_t most = 0;
  for (const auto& [r, n] : counts)
    if (n > most) {
      most = n;
      lost = r;
    }
  if (most == 0 || lost == 0) lost = h.named_objects_dictionary_handle;

  const auto root_handle = doc.allocate_handle();
  if (!root_handle) return;
  Dictionary root = new_dictionary(*root_handle, 0);
  auto adopt = [&](Handle x) {
    ObjectCommon* c = doc.objects.at(x).common_mut();
    if (c == nullptr) return;
    for (Handle& r : c->reactors)
      if (r == lost) r = *root_handle;
  };
  const std::array<std::pair<Handle, std::string_view>, 8> standard = {{
      {h.group_dictionary_handle, "ACAD_GROUP"},
      {h.multiline_style_dictionary_handle, "ACAD_MLINESTYLE"},
      {h.layout_dictionary_handle, "ACAD_LAYOUT"},
      {h.plot_settings_dictionary_handle, "ACAD_PLOTSETTINGS"},
      {h.plot_style_dictionary_handle, "ACAD_PLOTSTYLENAME"},
      {h.material_dictionary_handle, "ACAD_MATERIAL"},
      {h.colour_dictionary_handle, "ACAD_COLOR"},
      {h.visual_style_dictionary_handle, "ACAD_VISUALSTYLE"},
  }};
  for (const auto& [x, name] : standard) {
    if (x == 0 || !is_any_dictionary(x)) continue;
    root.entries.push_back({std::string(name), x});
    if (ObjectCommon* c = doc.objects.at(x).common_mut()) c->owner = *root_handle;
    adopt(x);
  }
  for (const Handle k : keys) {
    const auto* d = doc.objects.at(k).get_if<Dictionary>();
    if (d == nullptr || std::ranges::find(d->common.reactors, lost) == d->common.reactors.end()) continue;
    // After the standard ones were filed, their reactors no longer name the lost root.
    std::string name;
    const std::array<std::pair<std::string_view, std::string_view>, 10> kinds = {{
        {"LAYOUT", "ACAD_LAYOUT"}, {"MLINESTYLE", "ACAD_MLINESTYLE"}, {"PLOTSETTINGS", "ACAD_PLOTSETTINGS"},
        {"MLEADERSTYLE", "ACAD_MLEADERSTYLE"}, {"TABLESTYLE", "ACAD_TABLESTYLE"}, {"SCALE", "ACAD_SCALELIST"},
        {"VISUALSTYLE", "ACAD_VISUALSTYLE"}, {"MATERIAL", "ACAD_MATERIAL"}, {"DBCOLOR", "ACAD_COLOR"},
        {"GROUP", "ACAD_GROUP"},
    }};
    auto holds = [&](std::string_view kind) {
      for (const DictionaryEntry& e : d->entries) {
        const auto it = doc.objects.find(e.handle);
        if (it == doc.objects.end()) continue;
        const ObjectType& o = it->second;
        if ((kind == "LAYOUT" && o.get_if<Layout>()) || (kind == "MLINESTYLE" && o.get_if<MLineStyle>()) ||
            (kind == "PLOTSETTINGS" && o.get_if<PlotSettings>()) ||
            (kind == "MLEADERSTYLE" && o.get_if<MultiLeaderStyle>()) ||
            (kind == "TABLESTYLE" && o.get_if<TableStyle>()) || (kind == "SCALE" && o.get_if<AnnotationScale>()) ||
            (kind == "VISUALSTYLE" && o.get_if<VisualStyle>()) || (kind == "MATERIAL" && o.get_if<Material>()) ||
            (kind == "DBCOLOR" && o.get_if<ColorBookColor>()) || (kind == "GROUP" && o.get_if<Group>()))
          return true;
      }
      return false;
    };
    for (const auto& [kind, dict_name] : kinds)
      if (holds(kind)) {
        name = dict_name;
        break;
      }
    const std::string recovered = "RECOVERED_" + hex_digits(k);
    if (name.empty()) {
      const bool acds = std::ranges::any_of(d->entries, [](const DictionaryEntry& e) {
        return iequals(e.name, "AcDsRecords") || iequals(e.name, "AcDsSchemas");
      });
      const bool scale = std::ranges::any_of(d->entries, [](const DictionaryEntry& e) { return iequals(e.name, "CANNOSCALE"); });
      name = acds ? "ACAD_ACDSRECORDS" : scale ? "AcDbVariableDictionary" : recovered;
    }
    if (dictionary_lookup(root, name)) name = recovered;
    root.entries.push_back({name, k});
    if (ObjectCommon* c = doc.objects.at(k).common_mut()) {
      if (c->owner == 0 || c->owner == lost) c->owner = *root_handle;
    }
    adopt(k);
  }
  doc.objects.insert_or_assign(*root_handle, ObjectType(std::move(root)));
  h.named_objects_dictionary_handle = *root_handle;
}

namespace {

// Walks the items of one block, calling f(code, payload) for each; false when the block is
// malformed.
template <class F>
bool walk_xdata_items(std::span<const std::uint8_t> b, bool utf16, F&& f) {
  std::size_t p = 0;
  while (p < b.size()) {
    const std::uint8_t code = b[p++];
    std::size_t size = 0;
    switch (code) {
      case 0:
        if (utf16) {
          if (b.size() - p < 2) return false;
          size = 2 + 2 * static_cast<std::size_t>(b[p] | (b[p + 1] << 8));
        } else {
          if (b.size() - p < 3) return false;
          size = 3 + static_cast<std::size_t>(b[p]);
        }
        break;
      case 2: size = 1; break;
      case 3:
      case 5:
      case 40:
      case 41:
      case 42: size = 8; break;
      case 4:
        if (b.size() - p < 1) return false;
        size = 1 + static_cast<std::size_t>(b[p]);
        break;
      case 10:
      case 11:
      case 12:
      case 13: size = 24; break;
      case 70: size = 2; break;
      case 71: size = 4; break;
      default: return false;
    }
    if (b.size() - p < size) return false;
    f(code, b.subspan(p, size));
    p += size;
  }
  return true;
}

}  // namespace

std::optional<bool> annotative_flag_from_xdata(std::span<const std::uint8_t> bytes, bool utf16) {
  std::optional<std::int16_t> last;
  const bool ok = walk_xdata_items(bytes, utf16, [&](std::uint8_t code, std::span<const std::uint8_t> p) {
    if (code == 70) last = static_cast<std::int16_t>(p[0] | (p[1] << 8));
  });
  if (!ok || !last) return std::nullopt;
  return *last != 0;
}

std::optional<std::pair<std::string, std::int32_t>> parse_typeface_xdata(std::span<const std::uint8_t> bytes,
                                                                         bool utf16) {
  if (bytes.empty()) return std::nullopt;
  std::optional<std::string> family;
  std::int32_t flags = 34;
  std::optional<std::vector<ExtendedDataValue>> items = decode_dwg_xdata_items(bytes, utf16);
  if (!items) return std::nullopt;
  for (const ExtendedDataValue& v : *items) {
    if (v.kind() == ExtendedDataValue::Text && !family) family = std::get<ExtendedDataValue::Text>(v.value);
    if (v.kind() == ExtendedDataValue::Int32) flags = std::get<ExtendedDataValue::Int32>(v.value);
  }
  if (!family) return std::nullopt;
  return std::pair{std::move(*family), flags};
}

std::optional<Transparency> layer_transparency_from_xdata(std::span<const std::uint8_t> b) {
  if (b.size() < 5 || b[0] != 71) return std::nullopt;
  const std::uint32_t v = b[1] | (b[2] << 8) | (b[3] << 16) | (static_cast<std::uint32_t>(b[4]) << 24);
  if (v == 0) return Transparency::level(0);
  const std::uint32_t method = v >> 24;
  if (method == 1) return Transparency::by_block();
  if (method == 2 || method == 3) return Transparency::level(static_cast<std::uint8_t>(255 - (v & 0xFF)));
  return std::nullopt;
}

void assign_paper_space_viewport_ids(CadDocument& doc) {
  const std::vector<Handle> keys = sorted_object_handles(doc);
  for (const BlockRecord& b : doc.block_records.records()) {
    if (!is_paper_space_block_name(b.name)) continue;
    std::vector<Handle> v;
    for (const Handle h : doc.viewport_handles(b.entities)) v.push_back(h);
    if (v.empty()) continue;
    const Layout* layout = nullptr;
    for (const Handle k : keys)
      if (const auto* l = doc.objects.at(k).get_if<Layout>(); l != nullptr && l->block_record == b.handle) {
        layout = l;
        break;
      }
    auto in_v = [&](Handle h) { return std::ranges::find(v, h) != v.end(); };
    Handle main = v.front();
    if (layout != nullptr && !layout->viewports.empty() && in_v(layout->viewports.front())) {
      main = layout->viewports.front();
    } else if (layout != nullptr && in_v(layout->last_active_viewport)) {
      main = layout->last_active_viewport;
    }
    std::set<std::int16_t> used;
    doc.viewport_numbers_in_use(v, used);
    std::vector<Handle> order{main};
    for (const Handle h : v)
      if (h != main) order.push_back(h);
    std::int32_t c = 1;
    bool exhausted = false;
    for (const Handle h : order) {
      EntityType* e = doc.entity_mut(h);
      if (e == nullptr) continue;
      auto* vp = std::get_if<Boxed<Viewport>>(&e->record_mut());
      if (vp == nullptr || (*vp)->viewport_id != 0) continue;
      if (exhausted) continue;
      while (c < 32767 && used.contains(static_cast<std::int16_t>(c))) ++c;
      if (c < 32767) {
        (*vp)->viewport_id = static_cast<std::int16_t>(c++);
      } else {
        exhausted = true;
        (*vp)->viewport_id = used.contains(32767) ? 0 : 32767;
      }
    }
  }
}

std::vector<Handle> collect_acis_order_handles(std::span<const EntityEntry> entities) {
  std::vector<Handle> out;
  for (const EntityEntry& e : entities) {
    const EntityKind k = e->kind();
    const bool solid = k == EntityKind::SOLID_3D || k == EntityKind::REGION || k == EntityKind::BODY ||
                       k == EntityKind::SURFACE;
    if (solid && e->common().has_ds_data) out.push_back(e->handle());
  }
  return out;
}

std::unordered_map<Handle, std::pair<std::int16_t, bool>> vx_viewport_map(std::span<const Handle> control_entries,
                                                                          const SymbolTable<VxTableRecord>& vx_table) {
  std::unordered_map<Handle, std::pair<std::int16_t, bool>> map;
  for (std::size_t i = 0; i < control_entries.size(); ++i) {
    for (const VxTableRecord& r : vx_table.records()) {
      if (r.handle != control_entries[i]) continue;
      // The identifier is a 16-bit field; a longer list wraps as the file's own numbering does.
      map[r.viewport_entity_handle] = {static_cast<std::int16_t>(i), r.on};
      break;
    }
  }
  return map;
}

namespace dwg_build {

void run_post(State& s) {
  const auto t0 = Clock::now();
  CadDocument& doc = *s.doc;
  const std::uint64_t polylines = join_children(doc, s.child_batches, s.next_entity_links, [&](EntityType e) {
    if (s.hook != nullptr && *s.hook) {
      if (auto kept = (*s.hook)(doc, std::move(e))) (void)doc.add_entity(std::move(*kept));
    } else {
      (void)doc.add_entity(std::move(e));
    }
  });
  s.records_built = ovik::base::saturating_add(s.records_built, polylines);
  s.child_batches.clear();
  complete_image_file_names(doc);
  name_xrecords_after_entries(doc);
  restore_attribute_and_material_data(doc);
  if (s.perf) std::fprintf(stderr, "[perf] dwg-build post=%.1fms\n", ms_since(t0));
  if (s.context.progress && *s.context.progress) (*s.context.progress)(925);
}

void run_ownership(State& s) {
  const auto t0 = Clock::now();
  CadDocument& doc = *s.doc;
  const bool before_2004 = s.context.version_class <= DwgVersionClass::AC15;
  std::unordered_map<Handle, std::uint64_t> keys;
  if (before_2004) {
    for (const TableRecordRead& t : s.table_records) {
      const auto* b = std::get_if<DecodedBlockHeader>(&t.body);
      if (b == nullptr) continue;
      const Handle first = b->first_entity.value_or(0);
      const Handle last = b->last_entity.value_or(0);
      std::vector<Handle> chain;
      if (first != 0 && last != 0 && !s.next_entity_links.empty()) {
        std::unordered_set<Handle> visited;
        Handle cur = first;
        for (;;) {
          if (!visited.insert(cur).second) break;
          const auto it = s.next_entity_links.find(cur);
          if (it == s.next_entity_links.end()) break;
          chain.push_back(cur);
          if (cur == last) break;
          cur = it->second;
          if (cur == 0) break;
        }
      }
      for (const Handle h : chain) s.owner_links[h] = t.handle;
      s.block_entity_order[t.handle] = std::move(chain);
    }
    for (const CatalogueEntry& e : s.catalogue) keys[e.handle] = e.offset;
  }
  rebuild_block_entity_lists(doc, s.block_entity_order, &s.owner_links, before_2004 ? &keys : nullptr);
  if (s.perf)
    std::fprintf(stderr, "[perf] dwg-build ownership=%.1fms entities=%zu blocks=%zu\n", ms_since(t0),
                 doc.entity_count(), doc.block_records.size());
}

void run_annotative(State& s) {
  CadDocument& doc = *s.doc;
  assign_block_begin_end_handles(doc, s.handles);
  recover_root_dictionary(doc);
  if (const auto summary = dwg_build_summary(s.handles.size(), s.table_skipped, s.catalogue_failures,
                                             s.entity_object_skipped))
    add_reader_notification(s.notes, 2, *summary);
  const auto t0 = Clock::now();
  const bool utf16 = s.context.version_class >= DwgVersionClass::AC21;
  if (const AppIdRecord* app = doc.app_ids.get("AcadAnnotative")) {
    std::unordered_map<Handle, bool> flags;
    for (const auto& [h, raw] : s.raw_extended_data) {
      const auto b = std::ranges::find_if(raw, [&](const RawExtendedData& r) { return r.application == app->handle; });
      if (b == raw.end()) continue;
      if (const auto f = annotative_flag_from_xdata(b->bytes, utf16)) flags[h] = *f;
    }
    for (TextStyleRecord& t : doc.text_styles.records_mut())
      if (const auto it = flags.find(t.handle); it != flags.end()) t.annotative = it->second;
    for (DimStyleRecord& d : doc.dim_styles.records_mut())
      if (const auto it = flags.find(d.handle); it != flags.end()) d.annotative = it->second;
  }
  if (const AppIdRecord* app = doc.app_ids.get("ACAD")) {
    const Handle a = app->handle;
    for (TextStyleRecord& t : doc.text_styles.records_mut()) {
      const auto raw = s.raw_extended_data.find(t.handle);
      if (raw == s.raw_extended_data.end()) continue;
      const auto b = std::ranges::find_if(raw->second, [&](const RawExtendedData& r) { return r.application == a; });
      if (b == raw->second.end()) continue;
      const auto face = parse_typeface_xdata(b->bytes, utf16);
      if (!face) continue;
      raw->second.erase(b);
      t.true_type_family = face->first;
      t.font_flags = face->second;
    }
  }
  if (s.perf) std::fprintf(stderr, "[perf] dwg-build annotative=%.1fms\n", ms_since(t0));
}

void run_extended_data(State& s) {
  const auto t0 = Clock::now();
  CadDocument& doc = *s.doc;
  std::unordered_map<Handle, std::string> apps;
  for (const AppIdRecord& a : doc.app_ids.records()) apps.emplace(a.handle, a.name);
  std::unordered_map<Handle, std::string> layers;
  for (const LayerRecord& l : doc.layers.records()) layers.emplace(l.handle, l.name);
  const std::unordered_map<Handle, std::pair<std::int16_t, bool>> vx =
      vx_viewport_map(s.vx_control_entries, doc.vx_table);
  if (!apps.empty()) {
    DwgXdataContext ctx;
    ctx.applications = &apps;
    ctx.utf16_strings = s.context.version_class >= DwgVersionClass::AC21;
    ctx.layers = &layers;
    auto decode = [&](const ExtendedData& x) {
      std::vector<ExtendedDataEntry> added;
      for (const RawExtendedData& r : x.raw) {
        const auto app = apps.find(r.application);
        if (app == apps.end()) continue;
        if (find_xdata_for_app(x.entries, app->second) != nullptr) continue;
        if (auto entry = decode_dwg_xdata_entry(r, ctx)) added.push_back(std::move(*entry));
      }
      return added;
    };
    const MviewLayerLookup frozen_layer = layer_table_lookup(doc.layers);
    // Entities: one job per entity, each changing only its own entity.
    const std::size_t n = doc.entity_count();
    std::vector<std::vector<ExtendedDataEntry>> decoded(n);
    const std::span<const EntityEntry> entities = doc.iter_entities();
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, 1024), [&](const auto& range) {
      for (std::size_t i = range.begin(); i < range.end(); ++i) {
        const ExtendedData& x = entities[i]->common().extended_data;
        if (!x.raw.empty()) decoded[i] = decode(x);
      }
    });
    for (std::size_t i = 0; i < n; ++i) {
      const bool viewport = doc.iter_entities()[i]->kind() == EntityKind::VIEWPORT;
      if (decoded[i].empty() && !viewport) continue;
      EntityType& e = doc.entity_at_mut(i);
      auto& entries = e.common_mut().extended_data.entries;
      for (ExtendedDataEntry& d : decoded[i]) entries.push_back(std::move(d));
      if (auto* vp = std::get_if<Boxed<Viewport>>(&e.record_mut())) {
        if (const auto it = vx.find(e.handle()); it != vx.end()) (*vp)->viewport_id = it->second.first;
        // The view settings old releases keep in the extended data; a file gives their angles in
        // degrees.
        apply_legacy_viewport_xdata(**vp, MviewAngleUnit::degrees, frozen_layer);
      }
    }
    // Objects keep theirs in their own common data; table records in the document's map.
    for (const Handle k : sorted_object_handles(doc)) {
      ObjectType& o = doc.objects.at(k);
      if (o.get_if<FieldObject>() != nullptr) continue;
      ObjectCommon* c = o.common_mut();
      if (c == nullptr || c->extended_data.raw.empty()) continue;
      for (ExtendedDataEntry& d : decode(c->extended_data)) c->extended_data.entries.push_back(std::move(d));
    }
    std::unordered_map<Handle, std::vector<ExtendedDataEntry>> records;
    for (const auto& [h, raw] : s.raw_extended_data) {
      std::vector<ExtendedDataEntry> list;
      for (const RawExtendedData& r : raw)
        if (auto entry = decode_dwg_xdata_entry(r, ctx)) list.push_back(std::move(*entry));
      if (!list.empty()) records.emplace(h, std::move(list));
    }
    doc.record_extended_data = std::move(records);
  }
  if (s.perf) std::fprintf(stderr, "[perf] dwg-build eed=%.1fms\n", ms_since(t0));
}

void run_acis_order(State& s) {
  const auto t0 = Clock::now();
  std::vector<Handle> order = collect_acis_order_handles(s.doc->iter_entities());
  std::ranges::sort(order);
  s.doc->acis_handle_order = std::move(order);
  if (s.perf) std::fprintf(stderr, "[perf] dwg-build acis-order=%.1fms\n", ms_since(t0));
}

}  // namespace dwg_build

}  // namespace dravelin
