#pragma once
// Saving a drawing as DXF: the group list of a whole file at a release, the code page of the
// older releases, the bytes of a text or binary file, and the notes a save reports.
//
// Releases are AC1015 (2000) to AC1032 (2018). The drawing is only read: saving never changes it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/drawing.hpp"
#include "dxf/release.hpp"
#include "dxf/value.hpp"
#include "dxf/writer.hpp"
#include "io/dxf_write/writer.hpp"

namespace ovik::io {

// The release a save writes: the one asked for, else the drawing's ACADVER when it names a
// release, else AC1032.
dxf::DxfVersion dxf_save_release(const doc::Drawing& d, std::optional<dxf::DxfVersion> asked);

// The code page in which AC1015 and AC1018 text is written: DWGCODEPAGE when it names a known
// code page and the release is one of those two, else "ANSI_1251" when the drawing's texts hold
// Cyrillic letters and DWGCODEPAGE is not set, else "ANSI_1252".
std::string document_code_page(const doc::Drawing& d, dxf::DxfVersion release);

// The groups of the whole file, HEADER to EOF.
std::vector<dxf::DxfTag> save_dxf(const doc::Drawing& d, dxf::DxfVersion release);

// The groups and the old-to-new handle texts of kept objects written under new handles.
struct DxfSaveFull {
  std::vector<dxf::DxfTag> tags;
  std::vector<std::pair<std::string, std::string>> handle_remap;
};
DxfSaveFull save_dxf_full(const doc::Drawing& d, dxf::DxfVersion release);

// The DXF handed to the DWG conversion.
std::vector<dxf::DxfTag> document_to_dxf_tags_for_dwg(const doc::Drawing& d, dxf::DxfVersion release,
                                                      dxf::DxfVersion target_release, bool ac1015_forms);

// Upper-case record name -> how many of those objects a save at AC1015 or AC1018 loses, by name.
std::vector<std::pair<std::string, std::uint64_t>> count_dxf_unwritable_objects(const doc::Drawing& d,
                                                                               dxf::DxfVersion release);

// What a DWG save cannot keep, one sentence a line.
std::vector<std::string> dwg_save_notes(const doc::Drawing& d);

enum class DxfFileFormat : std::uint8_t { Text, Binary };

// The bytes of a saved file with what the save left out.
struct DxfSaveResult {
  std::string bytes;
  dxf::DxfVersion release = dxf::DxfVersion::AC1032;
  // Every kind of record left out, counted.
  std::vector<UnwrittenRecords> warnings;
  // The same, as the lines printed after the save.
  std::vector<std::string> notes;
};

// The whole save: the release (`dxf_save_release`), the groups, and the bytes: text in the
// code page of `document_code_page` for AC1015 and AC1018 and in UTF-8 from AC1021 on, or
// binary DXF.
DxfSaveResult save_dxf_bytes(const doc::Drawing& d, std::optional<dxf::DxfVersion> release, DxfFileFormat format);

// The same save with the bytes made while they are written: the groups are ready, and
// `write_into` formats them piece by piece into the sink (text or binary, on all cores), so a
// large file is never held whole in memory. It gives the bytes save_dxf_bytes gives and may be
// called more than once; false when the sink refused a piece.
struct DxfSaveStream {
  dxf::DxfVersion release = dxf::DxfVersion::AC1032;
  std::vector<UnwrittenRecords> warnings;
  std::vector<std::string> notes;
  std::function<bool(const dxf::DxfByteSink&)> write_into;
};
DxfSaveStream save_dxf_stream(const doc::Drawing& d, std::optional<dxf::DxfVersion> release, DxfFileFormat format);

// The printed lines for the records a save left out.
std::vector<std::string> unwritten_notes(const std::vector<UnwrittenRecords>& unwritten);

}  // namespace ovik::io
