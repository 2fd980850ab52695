#include "dravelin/src/document/writer_preparation.hpp"

#include <algorithm>

#include "base/strings.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/default_content.hpp"
#include "dravelin/src/document/post_read.hpp"
#include "dravelin/src/tables/table_key.hpp"

namespace dravelin {

void collect_table_renames(const std::vector<std::pair<std::string, std::string>>& rekeyed,
                           const std::function<bool(std::string_view)>& name_in_table, TableRenames& renames) {
  for (const auto& [old_key, name] : rekeyed) {
    const std::string_view cut = std::string_view(old_key).substr(0, old_key.find('\0'));
    if (name_in_table(cut)) continue;
    if (name == cut) continue;
    renames.insert_or_assign(std::string(cut), name);
  }
}

bool tables_need_rekey(const CadDocument& doc) {
  bool differ = false;
  doc.for_each_table([&](const auto& table) { differ = differ || table.keys_differ(); });
  return differ;
}

namespace {

template <class R>
TableRenames renames_of(const SymbolTable<R>& table, const std::vector<std::pair<std::string, std::string>>& rekeyed) {
  TableRenames renames;
  collect_table_renames(rekeyed, [&](std::string_view name) { return table.contains(name); }, renames);
  return renames;
}

// The record name a reference should now carry, or none when it names no renamed record.
const std::string* renamed(const TableRenames& renames, std::string_view name) {
  if (renames.empty()) return nullptr;
  const auto it = renames.find(unicode_upper(name));
  return it == renames.end() ? nullptr : &it->second;
}

}  // namespace

std::size_t normalize_entity_table_references(CadDocument& doc) {
  std::size_t count = 0;
  std::vector<std::pair<std::string, std::string>> layer_pairs;
  std::vector<std::pair<std::string, std::string>> line_type_pairs;
  std::vector<std::pair<std::string, std::string>> style_pairs;
  doc.for_each_table([&](auto& table) {
    auto pairs = table.rekey();
    count += pairs.size();
    if (static_cast<const void*>(&table) == &doc.layers) layer_pairs = std::move(pairs);
    if (static_cast<const void*>(&table) == &doc.line_types) line_type_pairs = std::move(pairs);
    if (static_cast<const void*>(&table) == &doc.text_styles) style_pairs = std::move(pairs);
  });
  if (count == 0) return 0;
  const TableRenames layers = renames_of(doc.layers, layer_pairs);
  const TableRenames line_types = renames_of(doc.line_types, line_type_pairs);
  const TableRenames styles = renames_of(doc.text_styles, style_pairs);
  if (layers.empty() && line_types.empty() && styles.empty()) return count;

  if (const std::string* n = renamed(layers, doc.header.CLAYER)) doc.header.CLAYER = *n;
  if (const std::string* n = renamed(line_types, doc.header.CELTYPE)) doc.header.CELTYPE = *n;
  if (const std::string* n = renamed(styles, doc.header.TEXTSTYLE)) doc.header.TEXTSTYLE = *n;

  for (std::size_t i = 0; i < doc.entity_count(); ++i) {
    const CadEntityCommon& seen = doc.iter_entities()[i]->common();
    const std::string* layer = renamed(layers, seen.layer);
    const std::string* line_type = renamed(line_types, seen.line_type);
    if (layer == nullptr && line_type == nullptr) continue;
    CadEntityCommon& common = doc.entity_at_mut(i).common_mut();
    if (layer != nullptr) common.layer = *layer;
    if (line_type != nullptr) common.line_type = *line_type;
  }
  for (LayerRecord& layer : doc.layers.records_mut()) {
    if (const std::string* n = renamed(line_types, layer.line_type)) layer.line_type = *n;
  }
  return count;
}

std::optional<std::string_view> first_record_without_handle(const CadDocument& doc) {
  std::optional<std::string_view> found;
  doc.for_each_table([&](const auto& table) {
    if (found) return;
    for (const auto& r : table.records()) {
      if (r.handle == 0) {
        found = std::string_view(r.name);
        return;
      }
    }
  });
  return found;
}

void assign_missing_table_handles(CadDocument& doc) { assign_missing_record_handles(doc); }

bool is_model_space_block_name(std::string_view name) noexcept {
  return name.size() == 12 && ovik::base::iequals_ascii(name, "*Model_Space");
}

void ensure_layout_dictionary_entries(CadDocument& doc) {
  std::unordered_map<Handle, Handle> layout_of;
  for (const auto& [key, object] : doc.objects) {
    if (const auto* layout = object.get_if<Layout>()) layout_of.insert_or_assign(layout->block_record, key);
  }
  const auto is_kind = [&](Handle h, std::size_t kind) {
    const auto it = doc.objects.find(h);
    return it != doc.objects.end() && it->second.kind() == kind;
  };
  for (BlockRecord& b : doc.block_records.records_mut()) {
    if (b.layout_handle == b.handle || is_kind(b.layout_handle, ObjectType::LAYOUT)) continue;
    const auto it = layout_of.find(b.handle);
    b.layout_handle = it == layout_of.end() ? 0 : it->second;
  }

  const auto& entries = doc.block_records.entries();
  const auto model = std::ranges::find_if(entries, [](const auto& e) { return is_model_space_block_name(e.record.name); });
  if (model == entries.end()) return;
  const Handle model_handle = model->record.handle;
  if (layout_of.contains(model_handle)) return;

  const auto append_entry = [&](Handle dictionary, std::string name, Handle handle) {
    const auto it = doc.objects.find(dictionary);
    if (it == doc.objects.end()) return;
    if (auto* d = it->second.get_if<Dictionary>()) d->entries.push_back({std::move(name), handle});
  };

  // New objects take handles nothing holds, so no object already stored is replaced.
  Handle layouts = doc.header.layout_dictionary_handle;
  if (!is_kind(layouts, ObjectType::DICTIONARY)) {
    const auto h = doc.allocate_unused_handle();
    if (!h) return;
    Dictionary d = new_dictionary(*h, doc.header.named_objects_dictionary_handle);
    append_entry(doc.header.named_objects_dictionary_handle, "ACAD_LAYOUT", *h);
    doc.objects.insert_or_assign(*h, std::move(d));
    layouts = doc.header.layout_dictionary_handle = *h;
  }

  const auto h = doc.allocate_unused_handle();
  if (!h) return;
  Layout layout = new_layout("Model", model_handle, 0, 1);
  layout.common.handle = *h;
  layout.common.owner = layouts;
  append_entry(layouts, "Model", *h);
  for (BlockRecord& b : doc.block_records.records_mut()) {
    if (b.handle == model_handle) {
      b.layout_handle = *h;
      break;
    }
  }
  doc.objects.insert_or_assign(*h, std::move(layout));
}

}  // namespace dravelin

namespace dravelin {
namespace {

bool has_root_dictionary(const CadDocument& doc) {
  return std::ranges::any_of(doc.objects, [](const auto& item) {
    return item.second.template get_if<Dictionary>() != nullptr && item.second.owner() == 0;
  });
}

bool space_block_incomplete(const CadDocument& doc, std::string_view name) {
  const BlockRecord* block = doc.block_records.get(name);
  return block == nullptr || block->block_entity_handle == 0 || block->end_block_entity_handle == 0;
}

Handle take_handle(CadDocument& doc) { return doc.allocate_handle().value_or(0); }

template <class R>
void ensure_record(CadDocument& doc, SymbolTable<R>& table, R record) {
  if (table.contains(record.name)) return;
  record.handle = take_handle(doc);
  (void)table.add(std::move(record));
}

}  // namespace

bool required_tables_and_blocks_missing(const CadDocument& doc) {
  bool table_without_handle = false;
  doc.for_each_table([&](const auto& table) { table_without_handle |= table.handle == 0; });
  return table_without_handle || !doc.layers.contains("0") || !doc.line_types.contains("ByBlock") ||
         !doc.line_types.contains("ByLayer") || !doc.line_types.contains("Continuous") ||
         !doc.text_styles.contains("Standard") || !doc.dim_styles.contains("Standard") ||
         !doc.app_ids.contains("ACAD") || !doc.vports.contains("*Active") ||
         space_block_incomplete(doc, "*Model_Space") || space_block_incomplete(doc, "*Paper_Space") ||
         std::ranges::any_of(doc.block_records.records(),
                             [](const BlockRecord& b) { return b.block_entity_handle == 0 || b.end_block_entity_handle == 0; }) ||
         !has_root_dictionary(doc);
}

void ensure_required_tables_and_blocks(CadDocument& doc) {
  doc.for_each_table([&](auto& table) {
    if (table.handle == 0) table.handle = take_handle(doc);
  });
  HeaderVariables& h = doc.header;
  h.block_records_table_handle = doc.block_records.handle;
  h.layers_table_handle = doc.layers.handle;
  h.text_styles_table_handle = doc.text_styles.handle;
  h.line_types_table_handle = doc.line_types.handle;
  h.views_table_handle = doc.views.handle;
  h.ucss_table_handle = doc.ucss.handle;
  h.vports_table_handle = doc.vports.handle;
  h.app_ids_table_handle = doc.app_ids.handle;
  h.dim_styles_table_handle = doc.dim_styles.handle;
  h.vx_table_handle = doc.vx_table.handle;

  ensure_record(doc, doc.layers, new_default_layer());
  ensure_record(doc, doc.line_types, LineTypeRecord("ByBlock"));
  ensure_record(doc, doc.line_types, LineTypeRecord("ByLayer"));
  ensure_record(doc, doc.line_types, new_continuous_line_type());
  ensure_record(doc, doc.text_styles, new_standard_text_style());
  ensure_record(doc, doc.dim_styles, new_dim_style("Standard"));
  ensure_record(doc, doc.app_ids, AppIdRecord("ACAD"));
  ensure_record(doc, doc.vports, new_vport("*Active"));
  ensure_record(doc, doc.block_records, BlockRecord("*Model_Space"));
  ensure_record(doc, doc.block_records, BlockRecord("*Paper_Space"));
  for (BlockRecord& block : doc.block_records.records_mut()) {
    if (block.block_entity_handle == 0) block.block_entity_handle = take_handle(doc);
    if (block.end_block_entity_handle == 0) block.end_block_entity_handle = take_handle(doc);
  }
  if (const BlockRecord* m = doc.block_records.get("*Model_Space")) h.model_space_block_record_handle = m->handle;
  if (const BlockRecord* p = doc.block_records.get("*Paper_Space")) h.paper_space_block_record_handle = p->handle;

  if (!has_root_dictionary(doc)) {
    const Handle root = take_handle(doc);
    if (root != 0) {
      doc.objects.insert_or_assign(root, ObjectType(new_dictionary(root, 0)));
      h.named_objects_dictionary_handle = root;
    }
  }
}

bool active_vport_needs_header_elevation(const CadDocument& doc) {
  if (doc.header.ELEVATION == 0.0) return false;
  return std::ranges::any_of(doc.vports.records(), [](const VPortRecord& v) {
    return ovik::base::to_ascii_lower(v.name) == "*active" && v.ucs_elevation == 0.0;
  });
}

void fill_active_vport_from_header(CadDocument& doc) {
  if (doc.header.ELEVATION == 0.0) return;
  for (VPortRecord& v : doc.vports.records_mut()) {
    if (ovik::base::to_ascii_lower(v.name) == "*active" && v.ucs_elevation == 0.0) v.ucs_elevation = doc.header.ELEVATION;
  }
}

Handle first_free_handle(const CadDocument& doc) {
  Handle f = std::max(doc.next_handle, doc.header.HANDSEED);
  const auto see = [&f](Handle h) { f = std::max(f, handle_after(h)); };
  const auto see_opt = [&see](const std::optional<Handle>& h) {
    if (h) see(*h);
  };
  doc.for_each_table([&](const auto& table) {
    see(table.handle);
    for (const auto& record : table.records()) see(record.handle);
  });
  for (const BlockRecord& block : doc.block_records.records()) {
    see(block.block_entity_handle);
    see(block.end_block_entity_handle);
    for (const Handle h : block.entities) see(h);
  }
  for (const EntityEntry& entry : doc.iter_entities()) {
    see(entry->handle());
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, Insert>) {
            for (const Attribute& a : e.attributes) see(a.common.handle);
            see_opt(e.seqend_handle);
          } else if constexpr (std::is_same_v<T, Polyline3D>) {
            for (const Vertex3D& v : e.vertices) see(v.handle);
          } else if constexpr (std::is_same_v<T, PolyfaceMesh>) {
            for (const PolyfaceVertex& v : e.vertices) see(v.common.handle);
            for (const PolyfaceFace& face : e.faces) see(face.common.handle);
            see_opt(e.seqend_handle);
          } else if constexpr (std::is_same_v<T, PolygonMesh>) {
            for (const PolygonMeshVertex& v : e.vertices) see(v.common.handle);
          }
        },
        entry->record());
  }
  for (const auto& [key, object] : doc.objects) {
    see(key);
    see(object.handle());
  }
  for (const auto& [key, value] : doc.extension_dictionaries) see(value);
  return f;
}

std::uint64_t count_handles_to_allocate(const CadDocument& doc, CadVersion version) {
  std::uint64_t n = 0;
  const bool r2000_on = version_byte(version) >= version_byte(CadVersion::AC1015);
  for (const EntityEntry& entry : doc.iter_entities()) {
    std::visit(
        [&](const auto& e) {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, SimplePolyline3D>) {
            n += e.vertices.size() + 1;
          } else if constexpr (std::is_same_v<T, Polyline2D>) {
            // From AC1015 on a plain 2D polyline is written as LWPOLYLINE, which needs none.
            const bool heavy = (e.flags & ~std::uint16_t{1 | 128}) != 0 ||
                               std::ranges::any_of(e.vertices, [](const Vertex2D& v) { return v.flags != 0; });
            if (!r2000_on || heavy) n += e.vertices.size() + 1;
          } else if constexpr (std::is_same_v<T, Polyline3D>) {
            n += std::ranges::count_if(e.vertices, [](const Vertex3D& v) { return v.handle == 0; }) + 1;
          } else if constexpr (std::is_same_v<T, Insert>) {
            if (!e.attributes.empty()) {
              n += std::ranges::count_if(e.attributes, [](const Attribute& a) { return a.common.handle == 0; }) + 1;
            }
          } else if constexpr (std::is_same_v<T, PolyfaceMesh>) {
            if (!e.vertices.empty() || !e.faces.empty()) {
              n += std::ranges::count_if(e.vertices, [](const PolyfaceVertex& v) { return v.common.handle == 0; });
              n += std::ranges::count_if(e.faces, [](const PolyfaceFace& f) { return f.common.handle == 0; });
              if (!e.seqend_handle) ++n;
            }
          } else if constexpr (std::is_same_v<T, PolygonMesh>) {
            n += std::ranges::count_if(e.vertices, [](const PolygonMeshVertex& v) { return v.common.handle == 0; }) + 1;
          }
        },
        entry->record());
  }
  for (const auto& [key, object] : doc.objects) {
    if (const auto* sort = object.get_if<SortEntsTable>()) n += sort->entries().size();
  }
  n += static_cast<std::uint64_t>(
      std::ranges::count_if(doc.layers.records(), [](const LayerRecord& l) { return l.handle == 0; }));
  return n;
}

}  // namespace dravelin
