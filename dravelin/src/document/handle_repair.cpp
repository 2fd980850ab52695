#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/strings.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/post_read.hpp"

namespace dravelin {

namespace {

void set_object_handle(ObjectType& object, Handle handle) {
  if (ObjectCommon* common = object.common_mut()) {
    common->handle = handle;
  } else if (auto* underlay = object.get_if<UnderlayDefinition>()) {
    underlay->handle = handle;
  }
}

}  // namespace

void assign_missing_record_handles(CadDocument& doc) {
  bool exhausted = false;
  doc.for_each_table([&](auto& table) {
    for (auto& record : table.records_mut()) {
      if (exhausted || record.handle != 0) continue;
      const auto h = doc.allocate_handle();
      if (!h) {
        exhausted = true;
        return;
      }
      record.handle = *h;
    }
  });
}

void rekey_objects_without_handles(CadDocument& doc) {
  const bool zero_key = doc.objects.contains(0);
  std::vector<Handle> own_zero;
  for (const auto& [key, object] : doc.objects) {
    if (key != 0 && object.handle() == 0) own_zero.push_back(key);
  }
  if (zero_key) {
    if (const auto h = doc.allocate_handle()) {
      auto node = doc.objects.extract(0);
      ObjectType object = std::move(node.mapped());
      set_object_handle(object, *h);
      doc.objects.insert_or_assign(*h, std::move(object));
    }
  }
  for (const Handle key : own_zero) {
    ObjectType& object = doc.objects.at(key);
    set_object_handle(object, key);
  }
}

void move_colliding_table_handles(CadDocument& doc, HandleRepair& repair) {
  doc.for_each_table([&](const auto& table) {
    for (const auto& record : table.records()) {
      if (record.handle != 0) repair.used.insert(record.handle);
    }
  });
  for (const EntityEntry& entry : doc.iter_entities()) {
    const EntityKind kind = entry->kind();
    if (kind == EntityKind::BLOCK || kind == EntityKind::ENDBLK) continue;
    if (entry->handle() != 0) repair.used.insert(entry->handle());
  }
  repair.records_and_entities = repair.used;
  for (const auto& [key, object] : doc.objects) {
    if (key != 0) repair.used.insert(key);
  }

  HeaderVariables& h = doc.header;
  const std::array<std::pair<Handle*, Handle*>, 10> tables = {{
      {&doc.vports.handle, &h.vports_table_handle},
      {&doc.line_types.handle, &h.line_types_table_handle},
      {&doc.layers.handle, &h.layers_table_handle},
      {&doc.text_styles.handle, &h.text_styles_table_handle},
      {&doc.views.handle, &h.views_table_handle},
      {&doc.ucss.handle, &h.ucss_table_handle},
      {&doc.app_ids.handle, &h.app_ids_table_handle},
      {&doc.dim_styles.handle, &h.dim_styles_table_handle},
      {&doc.block_records.handle, &h.block_records_table_handle},
      {&doc.vx_table.handle, &h.vx_table_handle},
  }};
  for (const auto& [table, copy] : tables) {
    if (*table == 0 || !repair.used.contains(*table)) continue;
    if (const auto moved = doc.allocate_from_counter()) *table = *copy = *moved;
  }
  for (const auto& [table, copy] : tables) {
    if (*table != 0) repair.used.insert(*table);
  }
}

void repair_block_entity_handles(CadDocument& doc, HandleRepair& repair) {
  for (BlockRecord& block : doc.block_records.records_mut()) {
    for (const bool end : {false, true}) {
      Handle& slot = end ? block.end_block_entity_handle : block.block_entity_handle;
      if (slot == 0 || repair.used.contains(slot)) {
        const auto moved = doc.allocate_from_counter();
        if (!moved) continue;
        repair.block_changes.push_back({slot, *moved, block.handle, end});
        slot = *moved;
      }
      repair.used.insert(slot);
    }
  }
  for (const HandleRepair::BlockChange& change : repair.block_changes) {
    if (change.old_handle == 0) continue;
    doc.move_entity_handle(change.old_handle, change.end ? EntityKind::ENDBLK : EntityKind::BLOCK, change.new_handle,
                           change.block_record);
  }
}

void move_colliding_objects(CadDocument& doc, HandleRepair& repair) {
  std::vector<Handle> keys;
  keys.reserve(doc.objects.size());
  for (const auto& [key, object] : doc.objects) keys.push_back(key);
  std::ranges::sort(keys);
  const std::size_t first = repair.renames.size();
  for (const Handle key : keys) {
    if (!repair.records_and_entities.contains(key)) continue;
    const auto moved = doc.allocate_from_counter();
    if (!moved) break;
    repair.renames.emplace_back(key, *moved);
  }
  for (std::size_t i = first; i < repair.renames.size(); ++i) {
    const auto [old_handle, new_handle] = repair.renames[i];
    auto node = doc.objects.extract(old_handle);
    ObjectType object = std::move(node.mapped());
    set_object_handle(object, new_handle);
    doc.objects.insert_or_assign(new_handle, std::move(object));
  }
}

void put_acad_application_first(CadDocument& doc) {
  if (!doc.app_ids.empty() && ovik::base::iequals_ascii(doc.app_ids.entries().front().record.name, "ACAD")) return;
  if (!doc.app_ids.contains("ACAD")) return;
  SymbolTable<AppIdRecord> old = std::move(doc.app_ids);
  std::optional<AppIdRecord> acad = old.remove("ACAD");
  SymbolTable<AppIdRecord> fresh;
  fresh.handle = old.handle;
  fresh.insert(std::move(*acad));
  // add_unique: two records that share a name (one under a derived key) both stay.
  for (const auto& entry : old.entries()) fresh.add_unique(entry.record);
  doc.app_ids = std::move(fresh);
}

}  // namespace dravelin
