#pragma once
// Objects of other applications' classes that the DWG reader keeps undecoded, with their raw
// records. DXF carries such data as proxy objects (ACAD_PROXY_OBJECT): the record's data bits,
// string bits and references with the class number and drawing format. The transport turns
// every undecoded application object it can into one; the rest is counted for the user.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "dravelin/src/document/cad_document.hpp"

namespace dravelin {

// `count` bits from `next_bit`, most significant bit first into bytes, cut into chunks with the
// flag set. Refused (none) when `count` is more than `record_bits` or 2^32 or more.
std::optional<BinaryChunkList> collect_record_bits(std::uint64_t record_bits, std::uint64_t count,
                                                   const std::function<bool()>& next_bit);

// Turns the undecoded objects of outside applications' classes into proxy objects read from
// their raw records. An object whose class is reserved (AcDb, ACDB, ACAD) or cannot be found,
// or whose record does not read back cleanly, stays as it was; a failure while converting one
// object leaves that object alone and the pass goes on. Callers run it only for releases from
// AC1012 to AC1032.
void transport_application_objects(CadDocument& document);

// The undecoded application objects still in the document, counted by DXF class name: the
// writer cannot write them.
std::map<std::string, std::uint64_t> unpreservable_application_objects(const CadDocument& document);

}  // namespace dravelin
