#pragma once
// The codec's own drawing: header, class list, the ten symbol tables, the entities with their
// handle index, the objects by handle and the reader notes. The readers fill it, the passes
// repair it and the writers walk it; it touches no file and knows nothing of the engine.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dravelin/src/classes/dxf_class.hpp"
#include "dravelin/src/document/entity_entry.hpp"
#include "dravelin/src/document/header.hpp"
#include "dravelin/src/document/notifications.hpp"
#include "dravelin/src/document/version.hpp"
#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/objects/object_type.hpp"
#include "dravelin/src/tables/records.hpp"
#include "dravelin/src/tables/symbol_table.hpp"

namespace dravelin {

// Drawing properties; written as $TITLE ... $CUSTOMPROPERTYTABLE and as the DWG summary.
struct SummaryInfo {
  std::string title;
  std::string subject;
  std::string author;
  std::string keywords;
  std::string comments;
  std::string last_saved_by;
  std::string revision_number;
  std::string hyperlink_base;  // when not empty, wins over the header's $HYPERLINKBASE
  std::vector<std::pair<std::string, std::string>> custom_properties;
};

// Data of a FIELD object kept apart from the objects map.
struct FieldRecord {
  Handle handle = 0;
  Handle other = 0;
  std::vector<Handle> handles;
};

// The data-storage section of the DWG file the document was read from.
struct DataStorageSection {
  Bytes bytes;
};

// A DWG record kept byte for byte (the bytes after its size prefix), for a DWG save that writes
// what the codec does not model.
struct PreservedRecord {
  std::uint16_t object_type = 0;  // the type number stored in the record
  std::shared_ptr<const RawDwgRecord> raw;
};

class CadDocument {
 public:
  // A document holding the default drawing (default_content.hpp) with its fixed handles: the
  // next-handle counter and $HANDSEED at 49, version AC1032, no entities.
  CadDocument();
  static CadDocument with_version(CadVersion version);

  HeaderVariables header = default_header_variables();

  SymbolTable<LayerRecord> layers;
  SymbolTable<LineTypeRecord> line_types;
  SymbolTable<TextStyleRecord> text_styles;
  SymbolTable<DimStyleRecord> dim_styles;
  SymbolTable<AppIdRecord> app_ids;
  SymbolTable<ViewRecord> views;
  SymbolTable<VPortRecord> vports;
  SymbolTable<UcsRecord> ucss;
  SymbolTable<VxTableRecord> vx_table;
  SymbolTable<BlockRecord> block_records;

  DxfClassCollection classes;
  Notifications notifications;

  // The non-graphical objects by handle; no order is defined.
  std::unordered_map<Handle, ObjectType> objects;
  // Extension dictionaries of owners whose own record has no field for one.
  std::unordered_map<Handle, Handle> extension_dictionaries;
  std::unordered_map<Handle, VisibilityParameter> visibility_parameters;
  std::unordered_map<Handle, FieldRecord> field_records;
  std::unordered_map<Handle, Handle> object_handle_map_a;
  std::unordered_map<Handle, Handle> object_handle_map_b;
  // Reactors of records whose own data holds no reactor list.
  std::unordered_map<Handle, std::vector<Handle>> record_reactors;
  // Extended data of table records.
  std::unordered_map<Handle, std::vector<ExtendedDataEntry>> record_extended_data;
  std::unordered_map<Handle, std::vector<ExtendedDataEntry>> object_record_lists;

  SummaryInfo summary_info;

  // The next-handle counter; moves with the header's $HANDSEED.
  Handle next_handle = 16;
  CadVersion version = CadVersion::AC1032;
  // The release to write; unset means the document's own.
  std::optional<CadVersion> output_version;
  // The maintenance release byte written beside the version code.
  std::uint8_t maintenance_version = 0;
  // The version of the file the document was read from; writers fall back to `version`.
  std::optional<CadVersion> source_version;
  std::uint8_t source_flags = 0;
  std::shared_ptr<const DataStorageSection> source_data_storage;
  // The solids whose modeler data lies in the data-storage section, ascending: payload i of that
  // section belongs to the i-th of them.
  std::vector<Handle> acis_handle_order;
  // Records of the read file kept byte for byte, by handle, with copies of the objects decoded
  // from them as the read left them; a raw record read with its owner's record names it here.
  std::map<Handle, PreservedRecord> preserved_records;
  std::map<Handle, ObjectType> preserved_objects;
  std::map<Handle, Handle> raw_record_owners;

  // Calls f(table) for each of the ten tables in their fixed order.
  template <class F>
  void for_each_table(F&& f) {
    each_table(*this, f);
  }
  template <class F>
  void for_each_table(F&& f) const {
    each_table(*this, f);
  }

  // --- Entities --------------------------------------------------------------------------

  const EntityType* entity(Handle handle) const;
  // The entity for change: made exclusive to this document (copied when shared) with its
  // cached data dropped.
  EntityType* entity_mut(Handle handle);

  // Keeps the entity's handle (raising the counter past it) or gives it the next one, and
  // appends it. Fails only when no handle is left to give.
  std::expected<Handle, CodecError> add_entity(EntityType entity);

  // Appends a batch read from a file; entries without a handle get handles in batch order,
  // each above every handle seen before it. The batch is left empty; on failure (no handle
  // left) nothing changes.
  std::expected<void, CodecError> insert_entities(std::vector<EntityEntry>& batch);

  // Removes the entity and hands over its shared entry; the last entry moves into its place.
  std::optional<EntityEntry> take_entity(Handle handle);
  // As take_entity, then the value: moved out when nothing else shares it, else a copy.
  std::optional<EntityType> remove_entity(Handle handle);

  // The entity at a list position for change: made exclusive, its cached data dropped.
  EntityType& entity_at_mut(std::size_t position);
  // Gives the first entity in list order of that kind and handle the new handle and owner; the
  // index then maps the old handle to the first entity that still has it, if any. False when no
  // such entity exists.
  bool move_entity_handle(Handle old_handle, EntityKind kind, Handle new_handle, Handle owner);

  // Puts an entity read from a file into the document: a handle (a fresh one when it has none or
  // when another entity already holds its own), an owner (paper space for a paper-space entity,
  // else model space) and its place in the owning block record's list (ATTRIB, BLOCK and ENDBLK
  // are not listed). Fails only when no handle is left to give.
  std::expected<Handle, CodecError> add_entity_to_space(EntityType entity);

  std::span<const EntityEntry> iter_entities() const noexcept { return entities_; }
  std::size_t entity_count() const noexcept { return entities_.size(); }
  // The entities found for the handles, in their order; handles without one are skipped.
  std::vector<EntityEntry> entities_by_handles(std::span<const Handle> handles) const;
  void reserve_entities(std::size_t count);
  // The handles, in list order, of the entities other than BLOCK and ENDBLK that pass the test.
  std::vector<Handle> entity_handles_where(const std::function<bool(Handle)>& test) const;

  // --- Handles ---------------------------------------------------------------------------

  // The larger of the counter and $HANDSEED; both then move one past it. None when the top of
  // the handle range is reached (nothing is given out twice).
  std::optional<Handle> allocate_handle();
  // The counter alone: the counter's value, the counter one past it, $HANDSEED left as it is.
  // None at the top of the handle range.
  std::optional<Handle> allocate_from_counter();
  // The handle allocate_handle would give, without taking it.
  std::optional<Handle> peek_handle();
  // Raises the counter and $HANDSEED past every handle stored in the document; answers the
  // new $HANDSEED.
  Handle next_handle_seed();
  // Whether any table, record, block entity, entity or object has the handle.
  bool handle_in_use(Handle handle) const;
  // The next handle that nothing uses, taken as allocate_handle takes it.
  std::expected<Handle, CodecError> allocate_unused_handle();

  // --- Objects and extension dictionaries ------------------------------------------------

  // The common data of the object under the handle; none for a missing handle or an underlay
  // definition.
  const ObjectCommon* object_common(Handle handle) const;

  std::optional<Handle> extension_dictionary_of(Handle owner) const;
  // The owner's extension dictionary, created (on a handle nothing uses) when it has none.
  std::expected<Handle, CodecError> ensure_extension_dictionary(Handle owner);
  // The XRECORD of that name in the owner's extension dictionary, created when missing.
  std::expected<Handle, CodecError> ensure_xrecord_in_extension_dictionary(Handle owner, std::string_view name);

  // --- Handle queries of the readers and writers -----------------------------------------

  auto existing_entity_handles(std::span<const Handle> handles) const {
    return handles | std::views::filter([this](Handle h) { return entity_index_.contains(h); });
  }
  auto viewport_handles(std::span<const Handle> handles) const {
    return handles | std::views::filter([this](Handle h) { return is_viewport(h); });
  }
  // Adds the viewport numbers above 0 of the VIEWPORT entities among the handles.
  void viewport_numbers_in_use(std::span<const Handle> handles, std::set<std::int16_t>& numbers) const;
  // The handles, in the range's own order, that name FIELD objects.
  template <std::ranges::input_range R>
  auto field_object_handles(R&& handles) const {
    return std::views::all(std::forward<R>(handles)) |
           std::views::filter([this](Handle h) { return is_field_object(h); });
  }
  // An independent copy of a POINT, LINE, CIRCLE, ARC, ELLIPSE, LWPOLYLINE, SPLINE, RAY,
  // XLINE or REGION; none for any other kind or handle.
  std::optional<EntityType> curve_entity_copy(Handle handle) const;
  // The extension dictionary of what the handle names while the DWG writer writes it; the
  // writer's index maps owners to the dictionaries that name them.
  std::optional<Handle> extension_dictionary_for_writer(const std::unordered_map<Handle, Handle>& writer_index,
                                                        Handle handle) const;

 private:
  template <class Self, class F>
  static void each_table(Self& self, F& f) {
    f(self.layers);
    f(self.line_types);
    f(self.text_styles);
    f(self.dim_styles);
    f(self.app_ids);
    f(self.views);
    f(self.vports);
    f(self.ucss);
    f(self.vx_table);
    f(self.block_records);
  }

  bool is_viewport(Handle handle) const;
  bool is_field_object(Handle handle) const;
  // Steps 1-4 shared by both extension-dictionary look-ups; nullopt = not decided, keep looking.
  std::optional<std::optional<Handle>> own_extension_dictionary(Handle handle) const;
  void raise_counters_past(Handle handle);

  std::vector<EntityEntry> entities_;
  std::unordered_map<Handle, std::size_t> entity_index_;
};

// Copies of the (application handle, data) pairs whose application is one of the document's
// registered applications, in their order.
std::vector<std::pair<Handle, Bytes>> registered_application_data(const CadDocument& document,
                                                                  std::span<const std::pair<Handle, Bytes>> data);

}  // namespace dravelin
