#pragma once
// The last step of reading a DWG file: the records of the object data become the document's
// tables, entities and objects, phase by phase (catalogue, tables, parallel decoding, links,
// owners, handles, extended data, repair). A record that cannot be read is skipped with a note
// and a diagnostic; the build itself never fails.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/notifications.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/object_dispatch.hpp"
#include "dravelin/src/io/dwg/read_context.hpp"
#include "dravelin/src/io/dwg/table_records.hpp"
#include "dravelin/src/io/dxf/reader/diagnostics.hpp"

namespace dravelin {

// What a build hands back beside the document.
struct DwgBuildOutcome {
  Notifications notes;
  std::vector<ReaderDiagnostic> diagnostics;
  std::uint64_t records_built = 0;    // table records kept plus records committed
  std::uint64_t records_skipped = 0;  // table, catalogue and entity/object failures
};

// Given every decoded entity before it is committed: the entity to commit, or none to drop it.
using DwgEntityHook = std::function<std::optional<EntityType>(CadDocument&, EntityType)>;

// Builds the document from the records the context's handle map lists. `notes` are the read's
// notes so far; they come back in the outcome with the build's own.
DwgBuildOutcome build_dwg_document(DwgReadContext context, CadDocument& document, Notifications notes = {},
                                   const DwgEntityHook* hook = nullptr);

// --- Steps of the build, for its phases and their tests ----------------------------------

// "0x" and upper-case hexadecimal digits without leading zeros.
std::string dwg_handle_text(std::uint64_t handle);

// One readable record of the object data, in ascending handle order.
struct CatalogueEntry {
  std::uint64_t handle = 0;
  std::uint64_t offset = 0;
  std::uint16_t object_type = 0;
  std::uint16_t type_code = 0;
  friend bool operator==(const CatalogueEntry&, const CatalogueEntry&) = default;
};

// A UCS record as the file stores it.
struct DecodedUcs {
  std::string name;
  XrefFlags xref;
  DwgPoint3 origin;
  DwgPoint3 x_direction;
  DwgPoint3 y_direction;
  double elevation = 0.0;
  std::int16_t orthographic_view_type = 0;
  std::int16_t orthographic_type = 0;
  std::uint64_t xref_block = 0;
  std::uint64_t base_ucs = 0;
  std::uint64_t named_ucs = 0;
};
DecodedUcs read_dwg_ucs_record(DwgMergedReader& reader, DwgVersionClass version_class);

// A table record read in pass 1, with the record's own handle.
struct TableRecordRead {
  using Body = std::variant<DecodedLayer, DecodedBlockHeader, DecodedTextStyle, DecodedLtype, DecodedUcs, DecodedAppId,
                            DecodedVx, DecodedView, DecodedVPort, DecodedDimStyle>;
  std::uint64_t handle = 0;
  std::uint16_t type_code = 0;
  Body body;
};

// A record the pass-2 job could not read or decode.
struct RecordFailure {
  std::string message;
  std::string code;  // "record-read-failed", "record-decode-failed" or "auxiliary-object-preserved"
  std::uint64_t handle = 0;
  std::uint64_t offset = 0;
  std::uint16_t type_code = 0;
  bool preserved = false;
};

// A record a decode job kept byte for byte beside decoding it.
struct KeptRawRecord {
  std::uint64_t handle = 0;
  std::uint16_t object_type = 0;  // as stored in the record, not the type code
  std::shared_ptr<const RawDwgRecord> raw;
};

// The opened record's bytes (those after its size prefix) with its handle-stream size.
std::shared_ptr<const RawDwgRecord> raw_record_of(const DwgMergedReader& reader, CadVersion version);

// Everything one decode job produced from its run of records, in record order.
struct DecodedChunk {
  DwgRecordBatch batch;
  std::vector<KeptRawRecord> raw_records;
  std::vector<RecordFailure> failures;
};

// What every decode job reads and nobody writes during pass 2.
struct DwgDecodeContext {
  const DwgReadContext* read = nullptr;
  const DwgHandleNames* names = nullptr;
  const DwgClassMaps* classes = nullptr;
  Handle model_space = 0;
  Handle paper_space = 0;
  CadVersion version = CadVersion::UNKNOWN;
  // Every record is kept byte for byte, not only those of the classes a DWG save cannot rebuild.
  bool raw_all = false;
  // The record decoder; empty means the codec's own (read_dwg_object).
  std::function<void(const DwgReadContext&, std::uint64_t handle, std::uint16_t object_type, std::uint16_t type_code,
                     DwgMergedReader&, DwgRecordBatch&, const DwgHandleNames&, const DwgClassMaps&)>
      decoder;
};

// Runs f with the decoding spread over at most `threads` threads (at least 1), for callers that
// must bound or compare the parallelism (benchmarks and tests).
void run_with_thread_limit(std::size_t threads, const std::function<void()>& f);

// Decodes a run of catalogue entries. Never throws: a record that fails, also by an exception of
// its decoder, becomes a RecordFailure and everything it added to the chunk is taken out again.
DecodedChunk read_dwg_record(const DwgDecodeContext& context, std::span<const CatalogueEntry> entries);

// Whether a decode job keeps the record of that object type byte for byte: the classes
// DIMASSOC and ACSH_EXTRUSION_CLASS (names as stored), the associative-action classes and the
// dynamic-block classes.
bool is_raw_copy_class(const DwgClassMaps& classes, std::uint16_t object_type);

// The class names whose objects are kept undecoded when their body cannot be read.
bool is_auxiliary_object_class(const DwgClassMaps& classes, std::uint16_t object_type, std::uint16_t type_code);

// The message of a handle the catalogue could not place: kind 0 no offset, 1 negative offset,
// 2 record type unreadable.
std::string catalogue_failure_message(std::uint8_t kind, std::uint64_t handle, std::int64_t offset);

// The text of a failure that escaped a record decoder.
std::string failure_text_of_current_exception();

// Order of a polyline's children: the position of each child handle in the owner's own list,
// else following the entity links from the one head. None when neither gives a complete order.
std::optional<std::vector<std::size_t>> child_order(std::span<const Handle> children, std::span<const Handle> listed,
                                                    const std::map<Handle, Handle>& next_links);

// Every block record's entity list, from the entities' owners (or the overrides), ordered by the
// records' own lists, else the fallback keys, else the entity list.
void rebuild_block_entity_lists(CadDocument& document, const std::unordered_map<Handle, std::vector<Handle>>& listed,
                                const std::unordered_map<Handle, Handle>* overrides,
                                const std::unordered_map<Handle, std::uint64_t>* fallback_keys);

// $HANDSEED above every listed handle; every block record's BLOCK and ENDBLK handles non-zero
// and used by nothing else.
void assign_block_begin_end_handles(CadDocument& document, std::span<const std::uint64_t> sorted_handles);

// Makes the header's named-objects dictionary name a DICTIONARY: keeps it, adopts the largest
// ownerless one, or builds a new root holding the standard and orphaned dictionaries.
void recover_root_dictionary(CadDocument& document);

// The annotative flag of an "AcadAnnotative" block: its last 16-bit value is not 0; none when
// the block is malformed or holds no 16-bit value.
std::optional<bool> annotative_flag_from_xdata(std::span<const std::uint8_t> bytes, bool utf16_strings);

// The font family and flags of a text style's "ACAD" block (flags 34 when none is given).
std::optional<std::pair<std::string, std::int32_t>> parse_typeface_xdata(std::span<const std::uint8_t> bytes,
                                                                         bool utf16_strings);

// The transparency a layer's "AcCmTransparency" block gives, or none to keep the default.
std::optional<Transparency> layer_transparency_from_xdata(std::span<const std::uint8_t> bytes);

// The build summary note, or none when nothing was skipped.
std::optional<std::string> dwg_build_summary(std::uint64_t total_handles, std::uint64_t table_skipped,
                                             std::uint64_t catalogue_failures, std::uint64_t entity_object_skipped);

// Block record names settled before they enter the table: dynamic-block true names, numbers
// from the BLOCK entities, numbered two-character names and numbered duplicates.
struct BlockNameInput {
  std::uint64_t handle = 0;
  std::string name;
};
// Step 1: the true name of a "*U" block in its "AcDbDynamicBlockTrueName" block: the first
// text that is not empty and does not start with "*".
std::optional<std::string> dynamic_block_true_name(std::span<const std::uint8_t> bytes, bool utf16_strings);
// Step 3: two-character names ("*U", "*D") followed by the number of their place among the
// block control's entries that have a name (handle to new name).
std::unordered_map<Handle, std::string> numbered_two_character_names(
    std::span<const Handle> control_entries, const std::unordered_map<Handle, std::string>& names);
// Step 4 alone: duplicate names (Unicode upper case) numbered from 0, skipping taken names; the
// keeper of "*MODEL_SPACE"/"*PAPER_SPACE" is the member with the header's handle.
std::vector<std::string> number_duplicate_block_names(const std::vector<BlockNameInput>& blocks, Handle model_space,
                                                      Handle paper_space);

// The 3DSOLID, REGION, BODY and SURFACE entities whose modeler data lies in the data-storage
// section, in entity-list order (the build then sorts them by handle).
std::vector<Handle> collect_acis_order_handles(std::span<const EntityEntry> entities);

// VIEWPORT entity handle to (its VX record's place in the VX control object's list, the
// record's on flag); the first VX record of each listed handle counts, a later place wins.
std::unordered_map<Handle, std::pair<std::int16_t, bool>> vx_viewport_map(std::span<const Handle> control_entries,
                                                                          const SymbolTable<VxTableRecord>& vx_table);

// Paper-space VIEWPORT entities without an identifier get the lowest free one, main one first.
void assign_paper_space_viewport_ids(CadDocument& document);

}  // namespace dravelin
