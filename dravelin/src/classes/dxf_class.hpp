#pragma once
// The class list of a drawing: one record per entity or object kind that is not built into the
// formats, with the number that DWG files store such records under.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dravelin {

class CadDocument;

inline constexpr std::uint16_t kEntityClassId = 0x1F2;
inline constexpr std::uint16_t kObjectClassId = 0x1F3;

struct DxfClass {
  std::string dxf_name;          // DXF group 1; the key of the collection
  std::string class_name;        // 2
  std::string application_name;  // 3
  std::uint16_t proxy_flags = 0; // 90
  std::int32_t instance_count = 0;  // 91, from AC1018 on
  std::int32_t dwg_version = 0;
  std::int32_t maintenance_version = 0;
  std::int32_t reserved_1 = 0;
  std::int32_t reserved_2 = 0;
  // 500 and above number the class; anything below means not numbered yet.
  std::int16_t class_number = 0;
  std::uint16_t item_class_id = kObjectClassId;
  bool was_a_proxy = false;   // 280
  bool is_an_entity = false;  // 281

  friend bool operator==(const DxfClass&, const DxfClass&) = default;
};

// An object class of these names, "Drawing object classes", not numbered yet.
DxfClass new_object_class(std::string dxf_name, std::string class_name);

// The same as an entity class.
DxfClass new_entity_class(std::string dxf_name, std::string class_name);

class DxfClassCollection {
 public:
  // The record under the name in any letter case (full Unicode upper-casing).
  const DxfClass* get(std::string_view name) const;
  bool contains(std::string_view name) const;

  // Add or update: a record whose name is stored only updates the stored instance count;
  // a new record is numbered (500 + position, or one past the largest number when that is
  // taken) unless it carries a number of its own, and appended.
  void add(DxfClass record);

  // Appends without numbering or checking, as a class list read from a DWG file is built; a
  // later record of the same name takes over the name.
  void push(DxfClass record);

  // Keeps only the classes of the standard names, numbered 500, 501 ... in their order.
  void retain_standard_classes();

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const std::vector<DxfClass>& entries() const noexcept { return entries_; }
  auto begin() const noexcept { return entries_.begin(); }
  auto end() const noexcept { return entries_.end(); }

 private:
  std::vector<DxfClass> entries_;
  std::unordered_map<std::string, std::size_t> index_;
  // The class numbers held, so that numbering a new class needs no scan.
  std::unordered_set<std::int32_t> numbers_;
};

// The DXF names of the classes that retain_standard_classes keeps, in their order.
const std::vector<std::string_view>& standard_class_names();

// A copy of the class under the name, the first time the name's class is asked for with this
// `seen` set; none afterwards and for names without a class.
std::optional<DxfClass> clone_class_by_name(std::unordered_set<std::string>& seen,
                                            const DxfClassCollection& classes, std::string_view name);

// Makes the class list hold the standard classes and exactly the other classes that the
// drawing's entities and objects use, numbered in that order, before a DWG file is written.
void prepare_classes_for_dwg(CadDocument& document);

}  // namespace dravelin
