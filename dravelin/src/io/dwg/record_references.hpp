#pragma once
// Handle references and stream accounting of one object record: references against a chosen base
// or the record's own handle, and the bits its handle stream still holds. Counts read from the
// record go through the reader's `read_checked_count` / `check_record_array_count`.

#include <cstdint>

#include "dravelin/src/io/dwg/merged_reader.hpp"

namespace dravelin {

// A handle reference (code/size byte, then the value bytes most significant first) read from the
// handle stream when the record has one, else from the main stream. Codes 0-5 are absolute, 6 and
// 8 are base ± 1, 10 and 12 base ± the value; the other codes give 0 and read no value. Arithmetic
// wraps at 64 bits. A size above 8 bytes records "DWG handle exceeds 64 bits" and the value counts
// as 0: an absolute reference gives 0, a relative one the base.
std::uint64_t read_handle_reference_from(DwgMergedReader& reader, std::uint64_t base);
std::uint64_t read_handle_reference_from_own(DwgMergedReader& reader);

// Bits left in the handle stream (the main stream for records without one); 0 once any stream of
// the record holds an error.
std::uint64_t handle_stream_bits_remaining(const DwgMergedReader& reader) noexcept;

}  // namespace dravelin
