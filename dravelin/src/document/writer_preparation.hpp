#pragma once
// Settling a document before it is written: table entries under the keys their records' names
// give (with layer, line-type and text-style renames carried into what names them), a handle for
// every table record, and a layout for the model space.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dravelin/src/document/version.hpp"
#include "dravelin/src/handle.hpp"

namespace dravelin {

class CadDocument;
struct LayerRecord;
struct LineTypeRecord;
struct TextStyleRecord;
struct DimStyleRecord;
struct AppIdRecord;
struct ViewRecord;
struct VPortRecord;
struct UcsRecord;
struct VxTableRecord;
struct BlockRecord;

// Old key (cut at its NUL) to the record's name, for the renames whose old name no longer names
// a record of the table.
using TableRenames = std::unordered_map<std::string, std::string>;

// Adds to `renames` the pairs of one table's re-keying (as `rekey` answered them) that would
// leave references dangling.
void collect_table_renames(const std::vector<std::pair<std::string, std::string>>& rekeyed,
                           const std::function<bool(std::string_view)>& name_in_table, TableRenames& renames);

// Whether some table holds a record whose key no longer matches its name.
bool tables_need_rekey(const CadDocument& document);

// Re-keys all ten tables; renamed layers, line types and text styles are followed by $CLAYER,
// $CELTYPE, $TEXTSTYLE, the entities' layer and line-type names and the layers' line types.
// Answers the number of re-keyed entries.
std::size_t normalize_entity_table_references(CadDocument& document);

// The name of the first record, in table and entry order, that has no handle yet; none when
// every record has one.
std::optional<std::string_view> first_record_without_handle(const CadDocument& document);

// Gives every record without a handle one (allocate_handle), in table and entry order. Each
// record is given its handle where it stands, so two records that share a name are both served.
void assign_missing_table_handles(CadDocument& document);

// Block records name existing layouts (or none), and the model space gets a "Model" layout and a
// layouts dictionary when it has none, on handles nothing uses.
void ensure_layout_dictionary_entries(CadDocument& document);

// Whether ensure_required_tables_and_blocks would change the document.
bool required_tables_and_blocks_missing(const CadDocument& document);

// Adds what every written drawing needs and the document lacks: handles for the table objects,
// layer "0", the line types ByBlock, ByLayer and Continuous, text and dimension style
// "Standard", application "ACAD", viewport "*Active", the model and paper space blocks with their
// BLOCK and ENDBLK handles, and a root dictionary.
void ensure_required_tables_and_blocks(CadDocument& document);

// Whether fill_active_vport_from_header would change the document: a non-zero $ELEVATION and an
// "*Active" viewport (any case) whose elevation is 0.
bool active_vport_needs_header_elevation(const CadDocument& document);
// Gives every "*Active" viewport whose elevation is 0 the header's $ELEVATION.
void fill_active_vport_from_header(CadDocument& document);

// One past every handle the document uses (tables, records, block entities, entities with their
// attributes, vertices, faces and SEQENDs, objects), and at least the next-handle counter and
// $HANDSEED. Stops at the last handle instead of wrapping.
Handle first_free_handle(const CadDocument& document);

// How many handles the DXF writer may have to give, at that release, to records written without
// one of their own: SEQENDs, vertices, faces and attributes without handles, sort-table entries
// and layers without handles.
std::uint64_t count_handles_to_allocate(const CadDocument& document, CadVersion version);

// "*Model_Space" in any ASCII case, exactly.
bool is_model_space_block_name(std::string_view name) noexcept;

}  // namespace dravelin
