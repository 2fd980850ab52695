#include <unordered_set>

#include "dravelin/src/classes/dxf_class.hpp"
#include "dravelin/src/classes/object_names.hpp"
#include "dravelin/src/document/cad_document.hpp"

namespace dravelin {

void prepare_classes_for_dwg(CadDocument& document) {
  std::unordered_set<std::string> seen;
  std::vector<DxfClass> used;
  const auto collect = [&](std::string_view name) {
    if (auto copy = clone_class_by_name(seen, document.classes, name)) used.push_back(std::move(*copy));
  };
  for (const EntityEntry& entry : document.iter_entities()) {
    const EntityKind kind = entry->kind();
    if (kind == EntityKind::BLOCK || kind == EntityKind::ENDBLK) continue;
    collect(entity_class_name(*entry));
  }
  for (const auto& [handle, object] : document.objects) {
    const ObjectClassNames names = object_class_name(object);
    for (std::size_t i = 0; i < names.size(); ++i) collect(names[i]);
  }
  if (document.version >= CadVersion::AC1018) {
    collect("FIELD");
    collect("FIELDLIST");
  }
  document.classes.retain_standard_classes();
  for (DxfClass& c : used) {
    if (document.classes.contains(c.dxf_name)) continue;
    c.class_number = 0;
    document.classes.add(std::move(c));
  }
}

}  // namespace dravelin
