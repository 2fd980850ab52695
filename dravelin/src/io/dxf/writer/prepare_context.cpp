// What the writer context knows of the document before the first section.

#include <algorithm>

#include "base/strings.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/io/dxf/writer/sections.hpp"

namespace dravelin {
namespace {

bool is_block_frame(const EntityType& e) {
  return e.kind() == EntityKind::BLOCK || e.kind() == EntityKind::ENDBLK;
}

// Dynamic-block purge preventers are never written: the name reduced to letters and digits
// begins with ACDBDYNAMICBLOCKPURGEPREVENTER.
bool is_purge_preventer_name(std::string_view name) {
  std::string reduced;
  for (const char c : name) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) reduced += c;
    if (c >= 'a' && c <= 'z') reduced += static_cast<char>(c - 'a' + 'A');
  }
  return reduced.starts_with("ACDBDYNAMICBLOCKPURGEPREVENTER");
}

bool is_purge_preventer(const ObjectType& object) {
  if (const auto* d = object.get_if<DynamicBlockObject>()) {
    return is_purge_preventer_name(d->class_name) || is_purge_preventer_name(d->dxf_name);
  }
  if (const auto* a = object.get_if<AssocObject>()) return is_purge_preventer_name(a->class_name);
  if (const auto* u = object.get_if<UndecodedObject>()) return is_purge_preventer_name(u->type_name);
  return false;
}

// The sub-records written with their own stored handles: a reference's attributes, the vertices
// of a 3D polyline and a mesh's SEQEND. Those without one get fresh handles while written.
void insert_sub_record_handles(std::set<Handle>& written, const EntityType& entity) {
  if (const auto* insert = std::get_if<Insert>(&entity.record())) {
    for (const Attribute& a : insert->attributes) written.insert(a.common.handle);
  } else if (const auto* p = std::get_if<Polyline3D>(&entity.record())) {
    for (const Vertex3D& v : p->vertices) written.insert(v.handle);
  } else if (const auto* m = std::get_if<PolyfaceMesh>(&entity.record()); m && m->seqend_handle) {
    written.insert(*m->seqend_handle);
  }
}

}  // namespace

void prepare_writer_context(DxfWriterContext& ctx, const CadDocument& doc) {
  ctx.source_version = version_byte(doc.source_version.value_or(doc.version));
  ctx.source_flags = doc.source_flags;

  std::set<Handle>& written = ctx.written_handles;
  written.clear();
  ctx.block_names.clear();
  ctx.text_style_names.clear();

  // Objects, in handle order so that the run does not depend on the map's order.
  std::vector<const ObjectType*> objects;
  objects.reserve(doc.objects.size());
  for (const auto& [handle, object] : doc.objects) objects.push_back(&object);
  std::ranges::sort(objects, {}, [](const ObjectType* o) { return o->handle(); });
  for (const ObjectType* object : objects) {
    if (is_purge_preventer(*object)) continue;
    if (object_has_dxf_writer(*object)) {
      written.insert(object->handle());
    } else {
      ctx.left_out.add(object_dxf_name(*object));
    }
  }

  for (const BlockRecord& block : doc.block_records.records()) {
    written.insert(block.handle);
    written.insert(block.block_entity_handle);
    written.insert(block.end_block_entity_handle);
    ctx.block_names[block.handle] = block.name;
    if (ovik::base::to_ascii_lower(block.name) == "*model_space") ctx.model_space_record = block.handle;
  }
  for (const EntityEntry& entry : doc.iter_entities()) {
    if (is_block_frame(*entry)) continue;
    if (entity_has_dxf_writer(*entry)) {
      written.insert(entry->handle());
      insert_sub_record_handles(written, *entry);
    } else {
      ctx.left_out.add(entity_dxf_name(*entry));
    }
  }

  doc.for_each_table([&](const auto& table) {
    using R = typename std::decay_t<decltype(table)>::Entry;
    if constexpr (!std::is_same_v<R, SymbolTable<VxTableRecord>::Entry>) {
      written.insert(table.handle);
      for (const auto& record : table.records()) written.insert(record.handle);
    }
  });
  for (const TextStyleRecord& style : doc.text_styles.records()) ctx.text_style_names[style.handle] = style.name;
  written.erase(0);

  // An object whose owner the document holds but the file leaves out goes with it (an entity's
  // extension dictionary, say), and is counted with what is left out; an owner the document does
  // not hold at all is replaced by the root dictionary when the object is written.
  const auto owner_left_out = [&](Handle owner) {
    return owner != 0 && !written.contains(owner) && (doc.entity(owner) != nullptr || doc.objects.contains(owner));
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (const ObjectType* object : objects) {
      if (written.contains(object->handle()) && owner_left_out(object->owner())) {
        written.erase(object->handle());
        ctx.left_out.add(object_dxf_name(*object));
        changed = true;
      }
    }
  }

  // The root dictionary: the ownerless dictionary with the most entries, the larger handle on a tie.
  std::size_t best_entries = 0;
  ctx.root_dictionary = 0;
  for (const ObjectType* object : objects) {
    const auto* dict = object->get_if<Dictionary>();
    if (dict == nullptr || object->owner() != 0) continue;
    if (ctx.root_dictionary == 0 || dict->entries.size() >= best_entries) {
      best_entries = dict->entries.size();
      ctx.root_dictionary = object->handle();
    }
  }
  ctx.default_plot_style = 0;
  for (const ObjectType* object : objects) {
    const auto* dict = object->get_if<DictionaryWithDefault>();
    if (dict != nullptr && std::ranges::any_of(dict->entries, [](const DictionaryEntry& e) { return e.name == "Normal"; })) {
      ctx.default_plot_style = dict->default_entry;
      break;
    }
  }
  if (const LineTypeRecord* lt = doc.line_types.get("ByLayer")) ctx.by_layer_line_type = lt->handle;
  if (const LineTypeRecord* lt = doc.line_types.get("ByBlock")) ctx.by_block_line_type = lt->handle;
}

}  // namespace dravelin
