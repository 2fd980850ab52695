#pragma once
// What nearly every per-type reader uses beyond the bit codes: a record's type read without
// opening it, the bit double with a default (DD), three bit doubles (3BD), code-page text of
// stored bytes, the whole record as bytes and an independent copy of a record reader.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "dravelin/src/io/dwg/merged_reader.hpp"
#include "dravelin/src/io/dwg/read_context.hpp"

namespace dravelin {

// The object type of the record at `offset` of the object data, read from at most its first 32
// bytes: a bit short before release 2010, the object-type code from it. Fails with the framing
// messages, or "Object record at {offset} has no type prefix" for an empty record.
std::expected<std::uint16_t, CodecError> read_record_type(const DwgReadContext& context, std::uint64_t offset);

// DD from the main stream: code 0 the default, 1 four bytes over its low 32 bits, 2 six bytes
// over bits 32-47 and then 0-31, 3 a whole raw double. A stream out of data gives the default.
double read_default_double(DwgMergedReader& reader, double default_value);

// 3BD from the main stream.
DwgPoint3 read_3bd(DwgMergedReader& reader);

// Stored bytes as text in the drawing's code page, with its \M+ and \U+ escapes replaced.
std::string decode_code_page_text(const DwgMergedReader& reader, std::span<const std::uint8_t> bytes);

// A copy of the whole record (every stream), for records kept undecoded.
std::vector<std::uint8_t> reader_bytes_to_vec(const DwgMergedReader& reader);

// An independent reader in the same state: the record bytes are shared, positions and errors
// copied. A reader that tries one layout reads from the snapshot and then adopts or drops it.
inline DwgMergedReader snapshot_record_reader(const DwgMergedReader& reader) { return reader; }

}  // namespace dravelin
