#include "dravelin/src/classes/dxf_class.hpp"

#include <algorithm>
#include <limits>

#include "base/strings.hpp"
#include "dravelin/src/tables/table_key.hpp"

namespace dravelin {

namespace {

constexpr std::int32_t kFirstClassNumber = 500;
constexpr std::int32_t kLargestClassNumber = std::numeric_limits<std::int16_t>::max();

}  // namespace

DxfClass new_object_class(std::string dxf_name, std::string class_name) {
  DxfClass c;
  c.dxf_name = std::move(dxf_name);
  c.class_name = std::move(class_name);
  c.application_name = "Drawing object classes";
  return c;
}

DxfClass new_entity_class(std::string dxf_name, std::string class_name) {
  DxfClass c = new_object_class(std::move(dxf_name), std::move(class_name));
  c.is_an_entity = true;
  c.item_class_id = kEntityClassId;
  return c;
}

const DxfClass* DxfClassCollection::get(std::string_view name) const {
  const auto it = index_.find(unicode_upper(name));
  return it == index_.end() ? nullptr : &entries_[it->second];
}

bool DxfClassCollection::contains(std::string_view name) const { return index_.contains(unicode_upper(name)); }

void DxfClassCollection::add(DxfClass record) {
  std::string key = unicode_upper(record.dxf_name);
  if (const auto it = index_.find(key); it != index_.end()) {
    entries_[it->second].instance_count = record.instance_count;
    return;
  }
  if (record.class_number < kFirstClassNumber) {
    // Numbers are 16-bit: past the last one the record stays unnumbered rather than wrapping
    // to a negative number.
    std::int32_t number = kFirstClassNumber + static_cast<std::int32_t>(std::min<std::size_t>(entries_.size(), 1u << 20));
    if (numbers_.contains(number)) {
      std::int32_t largest = std::numeric_limits<std::int16_t>::min();
      for (const DxfClass& c : entries_) largest = std::max<std::int32_t>(largest, c.class_number);
      number = largest + 1;
    }
    if (number >= kFirstClassNumber && number <= kLargestClassNumber) {
      record.class_number = static_cast<std::int16_t>(number);
    }
  }
  index_.insert_or_assign(std::move(key), entries_.size());
  numbers_.insert(record.class_number);
  entries_.push_back(std::move(record));
}

void DxfClassCollection::push(DxfClass record) {
  index_.insert_or_assign(unicode_upper(record.dxf_name), entries_.size());
  numbers_.insert(record.class_number);
  entries_.push_back(std::move(record));
}

const std::vector<std::string_view>& standard_class_names() {
  static const std::vector<std::string_view> names = {
      "ACDBDICTIONARYWDFLT", "DICTIONARYVAR",   "LAYOUT",          "ACDBPLACEHOLDER", "PLOTSETTINGS",
      "SCALE",               "MESH",            "ACAD_TABLE",      "WIPEOUT",         "IMAGE",
      "PDFREFERENCE",        "DWFREFERENCE",    "DGNREFERENCE",    "MULTILEADER",     "OLE2FRAME",
      "MLINE",               "TABLESTYLE",      "MATERIAL",        "VISUALSTYLE",     "MLEADERSTYLE",
      "CELLSTYLEMAP",        "XRECORD",         "SORTENTSTABLE",   "WIPEOUTVARIABLES", "DIMASSOC",
      "TABLECONTENT",        "TABLEGEOMETRY",   "RASTERVARIABLES", "IMAGEDEF",        "IMAGEDEF_REACTOR",
      "DBCOLOR",             "GEODATA",         "PDFDEFINITION",   "DWFDEFINITION",   "DGNDEFINITION",
      "SPATIAL_FILTER",      "GROUP",           "MLINESTYLE",
  };
  return names;
}

void DxfClassCollection::retain_standard_classes() {
  const auto& standard = standard_class_names();
  std::erase_if(entries_, [&](const DxfClass& c) {
    const std::string upper = ovik::base::to_ascii_upper(c.dxf_name);
    return std::find(standard.begin(), standard.end(), upper) == standard.end();
  });
  index_.clear();
  numbers_.clear();
  for (std::size_t p = 0; p < entries_.size(); ++p) {
    entries_[p].class_number = static_cast<std::int16_t>(kFirstClassNumber + static_cast<std::int32_t>(p));
    numbers_.insert(entries_[p].class_number);
    index_.insert_or_assign(ovik::base::to_ascii_upper(entries_[p].dxf_name), p);
  }
}

std::optional<DxfClass> clone_class_by_name(std::unordered_set<std::string>& seen,
                                            const DxfClassCollection& classes, std::string_view name) {
  const DxfClass* found = classes.get(name);
  if (found == nullptr) return std::nullopt;
  DxfClass copy = *found;
  if (!seen.insert(ovik::base::to_ascii_upper(copy.dxf_name)).second) return std::nullopt;
  return copy;
}

}  // namespace dravelin
