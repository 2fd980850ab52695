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
