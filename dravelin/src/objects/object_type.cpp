#include "dravelin/src/objects/object_type.hpp"

#include <algorithm>

#include "base/strings.hpp"

namespace dravelin {

namespace {

template <class Common, class Record>
Common* object_common_of(Record& record) noexcept {
  return std::visit(
      [](auto& r) -> Common* {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r)>, UnderlayDefinition>) {
          return nullptr;
        } else {
          return &r.common;
        }
      },
      record);
}

}  // namespace

Dictionary new_dictionary(Handle handle, Handle owner, std::vector<DictionaryEntry> entries) {
  Dictionary d;
  d.common.handle = handle;
  d.common.owner = owner;
  d.entries = std::move(entries);
  d.cloning_flag = 1;
  d.hard_owner_flag = 0;
  return d;
}

std::optional<Handle> dictionary_lookup(const Dictionary& dictionary, std::string_view name) noexcept {
  const auto it = std::find_if(dictionary.entries.begin(), dictionary.entries.end(),
                               [&](const DictionaryEntry& e) { return ovik::base::iequals_ascii(e.name, name); });
  if (it == dictionary.entries.end()) return std::nullopt;
  return it->handle;
}

bool SortEntsTable::set_sort_handle(Handle entity, Handle sort_handle) {
  if (const auto it = index_.find(entity); it != index_.end()) {
    entries_[it->second].sort_handle = sort_handle;
    return true;
  }
  index_.emplace(entity, entries_.size());
  entries_.push_back({entity, sort_handle});
  return false;
}

TableCellStyle default_table_cell_style() { return {}; }

const ObjectCommon* ObjectType::common() const noexcept { return object_common_of<const ObjectCommon>(record_); }

ObjectCommon* ObjectType::common_mut() noexcept { return object_common_of<ObjectCommon>(record_); }

Handle ObjectType::handle() const noexcept {
  if (const auto* c = common()) return c->handle;
  return std::get<UnderlayDefinition>(record_).handle;
}

Handle ObjectType::owner() const noexcept {
  if (const auto* c = common()) return c->owner;
  return std::get<UnderlayDefinition>(record_).owner;
}

bool ObjectType::keeps_extension_dictionary() const noexcept {
  switch (kind()) {
    case DICTIONARY:
    case LAYOUT:
    case XRECORD:
    case PLOTSETTINGS:
    case VISUALSTYLE:
    case MATERIAL:
    case PROXY_OBJECT:
      return true;
    default:
      return false;
  }
}

}  // namespace dravelin
