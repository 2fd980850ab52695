#pragma once
// The state of one DXF write and the small functions every section writer appends groups
// with: the tag list, the handle allocator, the name-to-handle maps the tables fill, and the
// read-only context the entity, block and object writers receive.
//
// There is one writer state (`DxfTagWriter`, also called `DxfTagWriter` by the entity writers)
// and one handle allocator (`allocate_handle`, also called `allocate_handle`).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "doc/entity.hpp"
#include "dxf/value.hpp"
#include "geom/vec.hpp"

#include "io/handle_set.hpp"

namespace ovik::doc {
struct Drawing;
}

namespace ovik::io {

using dxf::DxfTag;
using dxf::DxfValue;

// Boundary object handle -> the handle texts of the associative hatches that depend on it.
using HatchReactorMap = std::unordered_map<std::uint64_t, std::vector<std::string>>;

// Why an entity or a kept record did not reach the file.
enum class UnwrittenReason : std::uint8_t {
  NoWriter,    // the entity's kind has no DXF writer yet
  KeptEntity,  // an entity kept from the file read, not modelled, that the release cannot carry
  KeptObject,  // a non-graphical record kept from the file read that the release cannot carry
  ArrayPayload,  // a block's associative-array parameters, which cannot be written as JSON yet
  LeftOut,       // data of the file read or of the drawing that this build neither keeps nor writes
  WrittenAsParts,  // an entity the release has no record for, written as simpler entities
};

// Every record of one type that a save left out, counted.
struct UnwrittenRecords {
  UnwrittenReason reason = UnwrittenReason::NoWriter;
  std::string record_type;  // "HATCH", a kept record's own type, or the kind of data left out
  std::uint64_t count = 0;
  doc::Handle first_handle;  // the first one met
  friend bool operator==(const UnwrittenRecords&, const UnwrittenRecords&) = default;
};

struct DxfTagWriter {
  std::vector<DxfTag> tags;
  // Deferred UCS references of the VPORT table: (tag index, upper-cased UCS name).
  std::vector<std::pair<std::size_t, std::string>> ucs_refs;
  // Upper-cased names -> handle texts of the written records.
  std::unordered_map<std::string, std::string> layer_handles;
  std::unordered_map<std::string, std::string> ucs_handles;
  std::unordered_map<std::string, std::string> plot_style_handles;
  // Handles that may not be handed out: the drawing's and every one handed out so far.
  HandleSet used_handles;
  // The next candidate of `allocate_handle`.
  std::uint64_t next_handle = 0;
  // Set once the counter has reached the top of the handle range: from then on the allocator
  // hands out the lowest free handles from `low_next` upwards instead of wrapping.
  bool high_exhausted = false;
  std::uint64_t low_next = 1;
  // Entity handle -> reactor handle texts written in the entity's ACAD_REACTORS group.
  HatchReactorMap reactors;
  // What the write left out, in the order first met.
  std::vector<UnwrittenRecords> unwritten;
  // The drawing being written, for the texts it remembers as read; none for groups written
  // outside a whole-file write.
  const doc::Drawing* drawing = nullptr;
  // Block record handle -> its extension dictionary (which holds the space's sort table).
  std::unordered_map<std::string, std::string> block_record_xdicts;
  // Where the records of the ENTITIES section stand in `tags` (from the first record to the
  // section's end), once it is written.
  std::optional<std::pair<std::size_t, std::size_t>> entity_records;
};

// A handle that is never 0 and never one in `used_handles`; it is added to the set. Values
// come from the counter in ascending order; the counter never wraps: once the largest handle
// value is reached, the lowest free handles are handed out instead.
std::uint64_t allocate_handle(DxfTagWriter& w);

// Upper-case hexadecimal without leading zeros ("0" for 0).
std::string handle_text(std::uint64_t h);
// `allocate_handle` as handle text.
std::string allocate_handle_text(DxfTagWriter& w);

// The value the finished file's $HANDSEED takes: the next handle of the counter, raised above
// every handle written when the counter ran out (so it always lies above every handle).
std::uint64_t writer_handle_seed(const DxfTagWriter& w, std::uint64_t highest_written);

// Counts one record left out.
void note_unwritten(DxfTagWriter& w, UnwrittenReason reason, std::string_view record_type, doc::Handle handle);

// ---- group-appending functions -------------------------------------------------------------

// A real that is not finite is written as 0.0 by every function here.
inline double finite_or_zero(double v) noexcept { return (v - v == 0.0) ? v : 0.0; }

inline void write_text_group(DxfTagWriter& w, std::int32_t code, std::string_view text) {
  w.tags.emplace_back(code, DxfValue::from_text(text));
}
inline void write_int_group(DxfTagWriter& w, std::int32_t code, std::int64_t v) {
  w.tags.emplace_back(code, DxfValue::from_integer(v));
}
inline void write_real_group(DxfTagWriter& w, std::int32_t code, double v) {
  w.tags.emplace_back(code, DxfValue::from_real(finite_or_zero(v)));
}
// A handle as text, without a heap allocation.
void write_handle_group(DxfTagWriter& w, std::int32_t code, std::uint64_t h);
// (code, x), (code + 10, y), (code + 20, z).
void write_point_groups(DxfTagWriter& w, std::int32_t code, const geom::Vec3& p);
// (code, x), (code + 10, y).
void write_point2_groups(DxfTagWriter& w, std::int32_t code, double x, double y);
// (102, "{" name), one (code, text) per text, (102, "}").
void write_brace_group(DxfTagWriter& w, std::string_view name, std::int32_t code, std::span<const std::string> texts);

// A value as one group: a real, an integer, a text, or a handle text.
struct HandleRef {
  std::string text;
};
using WriteValue = std::variant<double, std::int64_t, std::string, HandleRef>;

// Plain form: the value under the code, but nothing for an empty text or the handle "0".
// Extended form: an integer as 1070, a real as 1040, a text as 1000, a handle as 1005.
void write_value_group(DxfTagWriter& w, std::int32_t code, const WriteValue& value, bool extended);

// Extended-data text taken from the drawing: at most 255 bytes, cut at a character boundary.
std::string_view cut_to_255_bytes(std::string_view text) noexcept;

// A colour as a colour index: ByLayer 256, ByBlock 0, an index itself, a true colour the
// nearest palette index 1..255.
std::int64_t color_to_aci(const doc::Color& c);

// An angle in radians written in degrees.
inline double degrees(double radians) noexcept { return finite_or_zero(radians * 57.29577951308232); }

// ASCII upper case (a-z only; every other byte kept).
std::string upper_key(std::string_view name);

// Puts a whole section (SECTION … ENDSEC) just before the file's final EOF, or at the end when
// there is none yet.
void insert_section_before_eof(std::vector<DxfTag>& tags, const std::vector<DxfTag>& section);

}  // namespace ovik::io
