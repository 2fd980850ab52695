#pragma once
// The AcDb:Handles section: for every object, where its record starts in the object data.

#include <cstdint>
#include <span>
#include <unordered_map>

namespace dravelin {

using DwgHandleMap = std::unordered_map<std::uint64_t, std::int64_t>;

// Never fails: a bad page size or the end of the input ends the reading with what was read.
// Offsets are as the file stores them; rebasing is the caller's.
DwgHandleMap read_handle_map(std::span<const std::uint8_t> section);

}  // namespace dravelin
