#pragma once
// One entity of a document, shared by reference count between the document, its clones and the
// readers and writers working on it; changed only through a private copy while it is shared.

#include <memory>
#include <utility>

#include "dravelin/src/entities/entity_type.hpp"

namespace dravelin {

class EntityEntry {
 public:
  explicit EntityEntry(EntityType entity) : entity_(std::make_shared<EntityType>(std::move(entity))) {}

  const EntityType& operator*() const noexcept { return *entity_; }
  const EntityType* operator->() const noexcept { return entity_.get(); }
  const EntityType& get() const noexcept { return *entity_; }

  // A further reference to the same entity, for readers that keep it beyond the entry.
  std::shared_ptr<const EntityType> shared() const noexcept { return entity_; }

  bool shares_with(const EntityEntry& other) const noexcept { return entity_ == other.entity_; }
  bool is_shared() const noexcept { return entity_.use_count() > 1; }

  // The entity for change: copied first when another holder shares it, so holders of the old
  // reference keep seeing the old value.
  EntityType& make_mut() {
    if (is_shared()) entity_ = std::make_shared<EntityType>(*entity_);
    return *entity_;
  }

  // The value itself: moved out when this is the last reference, else a copy.
  EntityType into_value() && {
    if (is_shared()) return *entity_;
    return std::move(*entity_);
  }

 private:
  std::shared_ptr<EntityType> entity_;
};

}  // namespace dravelin
