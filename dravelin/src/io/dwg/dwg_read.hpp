#pragma once
// The one entry through which a DWG file is read: the release from the version text, the file
// header of that release, then the sections in their fixed order. Reading degrades instead of
// failing: a section that cannot be extracted or decoded becomes a diagnostic and a note.

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/read_summary.hpp"
#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/dwg/dwg_reader.hpp"
#include "dravelin/src/io/dwg/file_header.hpp"
#include "dravelin/src/io/dwg/handle_map.hpp"
#include "dravelin/src/io/dwg/read_context.hpp"

namespace dravelin {

// What a DWG read counted; the summary keeps it in its counts.
struct DwgReadCounts {
  std::uint64_t sections_found = 0;
  std::uint64_t records_listed = 0;
  std::uint64_t records_read = 0;
  std::uint64_t records_failed = 0;
  bool failsafe = false;
  bool complete = false;
  bool objects_built = false;
};
ReadCounts to_read_counts(const DwgReadCounts& c) noexcept;
DwgReadCounts from_read_counts(const ReadCounts& c) noexcept;

// The document with its summary; on an error the notes so far stay in the reader.
std::expected<std::pair<CadDocument, ReadSummary>, CodecError> read_dwg_document(DwgReader& reader);

// The file header stage alone: the header and maps of the file's release.
std::expected<DwgFileHeader, CodecError> read_dwg_file_header(DwgReader& reader, DwgVersionClass version_class);

// The MESH budgets of the read: the options' where given, else those of this machine.
MeshLimits read_limits(const DwgReadOptions& options);

}  // namespace dravelin
