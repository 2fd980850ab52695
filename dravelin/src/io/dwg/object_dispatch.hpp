#pragma once
// One record of the object data decoded for the job that reads it: the branch chosen by type
// code, the common data converted, the handle checked against the handle map, and what was built
// stored in the job's batch. Kinds whose decoding this build does not have are kept whole: an
// entity as an UNKNOWN entity with its record bytes, an object as an undecoded object.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dravelin/src/entities/entity_type.hpp"
#include "dravelin/src/io/dwg/common_data.hpp"
#include "dravelin/src/objects/object_type.hpp"

namespace dravelin {

// Read-only handle-to-name maps, built from the table records.
struct DwgHandleNames {
  std::unordered_map<Handle, std::string> layers;
  std::unordered_map<Handle, std::string> block_records;
  std::unordered_map<Handle, std::string> text_styles;
  std::unordered_map<Handle, std::string> line_types;
  std::unordered_map<Handle, std::string> dim_styles;
  std::unordered_map<Handle, std::string> views;
  std::vector<std::string> line_types_in_order;  // the LTYPE table's entries in table order
};

// What one record job produced, in record order.
struct DwgRecordBatch {
  std::vector<std::shared_ptr<EntityType>> entities;
  std::vector<std::pair<Handle, Handle>> entity_chain;  // handle, next (R13 to R2000)
  std::vector<std::pair<Handle, ObjectType>> objects;
  std::vector<std::string> notes;
  Handle model_space = 0;
  Handle paper_space = 0;
  CadVersion version = CadVersion::UNKNOWN;
};

// The class data a record job needs, keyed by type number.
struct DwgClassMaps {
  std::set<std::uint16_t> entity_class_numbers;
  std::unordered_map<std::uint16_t, std::string> class_names;
  std::unordered_map<std::uint16_t, std::string> dxf_names;
};

// The entity branch by type code: the fixed entity codes, the class entity codes 0xFFE4 and up,
// and class numbers of entity classes.
enum class DwgRecordBranch : std::uint8_t { entity, object, table };
DwgRecordBranch dwg_record_branch(std::uint16_t type_code, const DwgClassMaps& classes) noexcept;

// The codec's line weight of a DWG line-weight index.
LineWeight line_weight_of_dwg_index(std::uint8_t index) noexcept;

// The common entity data as the codec keeps it.
CadEntityCommon convert_common_entity_data(const DwgCommonEntityData& data, const DwgRecordBatch& batch,
                                           const DwgHandleNames& names);

// Decodes one opened record into the batch. Errors stay in the reader; a record whose common data
// failed or whose handle disagrees with the handle map stores nothing.
void read_dwg_object(const DwgReadContext& context, std::uint64_t expected_handle, std::uint16_t type_number,
                     std::uint16_t type_code, DwgMergedReader& reader, DwgRecordBatch& batch,
                     const DwgHandleNames& names, const DwgClassMaps& classes);

}  // namespace dravelin
