#pragma once
// The release-12 DWG writer works from DXF records as text groups. Two facts the document knows
// but the records may not carry right are put into them: the handle of the SEQEND that ends a
// polyface mesh or a block reference's attributes, and a viewport's view settings as the "ACAD"
// extended data of old releases.

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/handle.hpp"

namespace dravelin {

class CadDocument;

using R12RawGroup = std::pair<std::int32_t, std::string>;

// A record as the writer keeps it: its type name and its groups in order.
struct R12RawRecord {
  std::string type_name;
  std::vector<R12RawGroup> groups;
  friend bool operator==(const R12RawRecord&, const R12RawRecord&) = default;
};

// The value of the record's first group 5 as a hexadecimal handle (an optional "+" first); 0 for
// an empty value, a lone sign, any other character or more than 64 bits.
Handle r12_record_handle(const R12RawRecord& record) noexcept;

// A SEQEND after a polyface POLYLINE or an INSERT whose entity knows its SEQEND's handle takes
// that handle as its only group 5, last.
void fix_r12_seqend_handles(const CadDocument& doc, std::vector<R12RawRecord>& records);

// Every VIEWPORT record of a viewport entity gets the entity's view settings as its "ACAD"
// extended data, last, in place of the "ACAD" data it had. The first error of writing or reading
// those groups back ends the run; the records done before keep their new groups.
std::expected<void, CodecError> refresh_r12_viewport_xdata(const CadDocument& doc, std::vector<R12RawRecord>& records);

// Drops the extended data of "ACAD" (1001 in any letter case and the groups of 1000 and up that
// follow it); the marker says whether the groups start inside it and is left as the walk ends.
void remove_acad_xdata_groups(std::vector<R12RawGroup>& groups, bool& in_acad);

}  // namespace dravelin
