#pragma once
// The summary the DXF and DWG readers hand back beside the document they read.

#include <cstdint>
#include <string>
#include <vector>

#include "dravelin/src/io/dxf/reader/diagnostics.hpp"

namespace dravelin {

class CadDocument;

// What the reader itself counted; stored in the summary unchanged.
struct ReadCounts {
  bool from_dxf = false;
  std::uint64_t sections_read = 0;
  std::uint64_t records_and_failures = 0;
  std::uint64_t records_read = 0;
  std::uint64_t failures = 0;
  bool any_section_read = false;
  bool failsafe = false;
  bool end_of_file_seen = false;
};

struct ReadSummary {
  std::string version;  // "AC1032" ...; "Unknown"
  std::vector<ReaderDiagnostic> diagnostics;
  ReadCounts counts;
  std::uint64_t entity_count = 0;  // BLOCK and ENDBLK not counted
  std::uint64_t object_count = 0;
  std::uint64_t table_record_count = 0;  // of the ten tables
  std::uint64_t error_count = 0;         // kind-3 notes kept and dropped; saturates
  std::uint8_t source_flags = 0;
};

ReadSummary format_document_summary(const CadDocument& document, const ReadCounts& counts,
                                    std::vector<ReaderDiagnostic> diagnostics);

}  // namespace dravelin
