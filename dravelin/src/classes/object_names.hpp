#pragma once
// The class names of the object kinds, the DXF names of the stub-object kinds, and the two
// tests through which the DWG writer leaves out what it cannot write.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dravelin/src/document/version.hpp"
#include "dravelin/src/handle.hpp"

namespace dravelin {

class CadDocument;
class ObjectType;

// Zero, one or two names. A name is a fixed text or a text of the object it was taken from,
// which must outlive this value; the second name of an associative object is composed here.
class ObjectClassNames {
 public:
  ObjectClassNames() = default;
  explicit ObjectClassNames(std::string_view first) : first_(first), count_(1) {}
  ObjectClassNames(std::string_view first, std::string composed)
      : first_(first), composed_(std::move(composed)), count_(2) {}

  std::size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  std::string_view operator[](std::size_t i) const noexcept { return i == 0 ? first_ : std::string_view(composed_); }

 private:
  std::string_view first_;
  std::string composed_;
  std::size_t count_ = 0;
};

// The names under which the object's class is looked up in the class list.
ObjectClassNames object_class_name(const ObjectType& object);

// The DXF type name of a stub-object kind (0-50); the empty text for kind 0 and unknown kinds.
std::string_view stub_object_type_name(std::uint8_t kind) noexcept;

// Whether the object is of a kind that needs a class (context data, kinds 26-33) and none of its
// class names is in the document's class list.
bool object_class_missing(const CadDocument& document, const ObjectType& object);

// Whether the DWG object writer will write what the handle names, when it writes `target` with
// the version class `version_class`; a reference that answers no is written as a null handle.
bool reference_target_written(const CadDocument& document, std::uint8_t version_class, CadVersion target,
                              Handle handle);

// The DXF record name of a fixed DWG type code (1-82), or empty for codes without one.
std::string_view fixed_dwg_type_name(std::int16_t code) noexcept;
// The record name an undecoded record of this type code goes by when it has no class entry:
// the fixed name, the proxy names for 498 and 499, else the prefix ("DWG_OBJ_" for objects) and the code.
std::string undecoded_record_name(std::int32_t code, std::string_view prefix = "DWG_OBJ_");

}  // namespace dravelin
