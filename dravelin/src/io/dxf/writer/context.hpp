#pragma once
// The state of one DXF writing run, shared by every section writer, and the record helpers they
// share: references filtered by what the file holds, extended data, colour words, reference
// lists and proxy payloads.
//
// Every container here is ordered, so two runs over one document give the same bytes.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dravelin/src/document/version.hpp"
#include "dravelin/src/io/dxf/writer/group_writer.hpp"
#include "dravelin/src/xdata/extended_data.hpp"

namespace dravelin {

class CadDocument;

// Radians to the degrees DXF groups carry; the product is not rounded.
inline constexpr double kDxfDegreesPerRadian = 57.29577951308232;

// Records the run leaves out because this build has no writer for their kind, counted by DXF
// record name.
struct DxfLeftOut {
  std::map<std::string, std::size_t> counts;

  void add(std::string_view kind, std::size_t n = 1) {
    if (n != 0) counts[std::string(kind)] += n;
  }
  std::size_t total() const noexcept;
  bool empty() const noexcept { return counts.empty(); }
};

// "DWG: {n} records of kinds this build can't write to DXF yet were left out ({KIND} × {count},
// …); saving over the original file would lose them": six kinds by count, then "{k} more types".
// None when nothing was left out.
std::optional<std::string> left_out_note(const DxfLeftOut& left_out);

struct DxfWriterContext {
  DxfWriterContext(DxfGroupWriter& w, Handle first_handle, Handle limit)
      : writer(w), next_handle(first_handle), handle_limit(limit) {}

  DxfGroupWriter& writer;
  // The release written; AC1024 until the document writer sets it.
  CadVersion version = CadVersion::AC1024;
  // The release the document was read from (its own when none is recorded); 255 until prepared.
  std::uint8_t source_version = 255;
  std::uint8_t source_flags = 0;

  // Every table, record, entity and object the file holds; references to anything else are left
  // out. Empty means no filtering.
  std::set<Handle> written_handles;

  // Handles for records written without one come from [next_handle, handle_limit); the limit is
  // written as $HANDSEED.
  Handle next_handle = 0;
  Handle handle_limit = 0;

  Handle by_layer_line_type = 0;
  Handle by_block_line_type = 0;
  Handle model_space_record = 0;
  Handle root_dictionary = 0;
  Handle default_plot_style = 0;
  std::map<Handle, std::string> block_names;
  std::map<Handle, std::string> text_style_names;

  // The application record the loft references need when the document has none.
  std::optional<Handle> loft_app_handle;
  // Solid data the ACDSDATA section writes: the entity's handle and its ASM bytes.
  std::vector<std::pair<Handle, Bytes>> pending_solid_data;
  // Set while the entities of "*Paper_Space" are written.
  bool paper_space = false;
  // Entities already written in this run: one listed twice is written once, at its first listing.
  std::set<Handle> entities_written;
  // The numbers the run gives paper-space viewports that have none of their own (group 69).
  std::map<Handle, std::int16_t> viewport_ids;

  DxfLeftOut left_out;

  bool at_least(CadVersion v) const noexcept { return version_byte(version) >= version_byte(v); }

  // The next handle of the reserved range. A run that needs more than it reserved fails instead
  // of writing a handle at or above $HANDSEED.
  std::expected<Handle, CodecError> allocate_handle();
};

bool handle_is_written(const DxfWriterContext& ctx, Handle handle);
// The handles, in order, that are not 0 and pass handle_is_written.
std::vector<Handle> retain_written_handles(const DxfWriterContext& ctx, std::span<const Handle> handles);

// 102 "{ACAD_XDICTIONARY", 360 the dictionary, 102 "}" when the object has an extension
// dictionary that the file holds.
WriteResult write_xdictionary_group(DxfWriterContext& ctx, const CadDocument& doc, Handle owner);

// 1001 and the values of each application in order.
WriteResult write_extended_data(DxfWriterContext& ctx, std::span<const ExtendedDataEntry> entries);

// The colour word of colors.hpp as one 32-bit group.
WriteResult write_group_color_value(DxfWriterContext& ctx, std::int32_t code, const CadColor& color);

// A reference and its kind: 0 and 3 write 330, 1 writes 350 (soft owner), 2 writes 360 (hard
// owner), 4 writes 340 (hard pointer).
struct ObjectReference {
  Handle handle = 0;
  std::uint8_t kind = 0;
};
std::int32_t reference_group_code(std::uint8_t kind) noexcept;

// Each reference, then 94 0; an empty list writes nothing.
WriteResult write_handle_reference_list(DxfWriterContext& ctx, std::span<const ObjectReference> references);

// A stream of byte runs: each run's bytes land at its bit position, cut at the total.
struct BitStream {
  struct Run {
    std::uint64_t bit_position = 0;
    Bytes bytes;
  };
  std::vector<Run> runs;
  std::uint32_t total_bits = 0;
};
// ceil(total / 8) bytes holding the runs, unused low bits of the last byte cleared.
Bytes bit_stream_to_bytes(const BitStream& stream);

struct ProxyPayload {
  std::int32_t class_id = 0;
  std::int32_t application_class_id = 0;
  std::int32_t format_version = 0;
  std::int32_t maintenance_version = 0;
  bool dxf_custom_data = false;
  std::optional<Bytes> graphics;
  BitStream data;
  BitStream strings;
  std::vector<ObjectReference> references;
};

WriteResult write_proxy_payload(DxfWriterContext& ctx, CadVersion version, const ProxyPayload& proxy);

// Long payloads as runs of 310 groups of 127 bytes, the last one shorter; none for no bytes.
WriteResult write_binary_chunks(DxfGroupWriter& writer, std::int32_t code, std::span<const std::uint8_t> bytes);

// The standard line weights, 0 to 211 hundredths of a millimetre (106 included: the engine
// offers it).
bool is_valid_lineweight(std::int16_t weight) noexcept;

}  // namespace dravelin
