#pragma once
// The notes of a DWG to DXF conversion that count what was left out by kind: object records the
// reader could not decode, and objects of application classes that cannot be carried into DXF.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dravelin/src/io/dxf/reader/diagnostics.hpp"

namespace dravelin {

// The kind name an unreadable record of this DWG object type is counted under: "LINE" for 19,
// "type 499" for a number without a name, the text itself when it is not a 16-bit number,
// "unknown" when there is none.
std::string dwg_type_name(std::optional<std::string_view> type_text);

// "DWG: 3 of 250 object records couldn't be read and were left out (LINE × 2, type 499 × 1);
// saving over the original file would lose them"; nothing when `unreadable` is 0. The kinds come
// from the located diagnostics; `total` is 0 when the reader does not know it.
std::optional<std::string> unreadable_records_note(std::span<const ReaderDiagnostic> diagnostics,
                                                   std::uint64_t unreadable, std::uint64_t total);

// The note on objects of application classes that cannot be preserved, from their counts by DXF
// class name; nothing when there are none.
std::optional<std::string> application_objects_note(const std::map<std::string, std::uint64_t>& by_class);

}  // namespace dravelin
