#pragma once
// The whole DWG to DXF conversion of the worker: DWG bytes in, DXF bytes and notes for the user
// out, or one error sentence. Every phase that runs codec code on file data runs behind a guard
// whose fixed sentence becomes the result when the phase throws.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <optional>
#include <string_view>
#include <vector>

#include "dravelin/src/conversion/size_limited_writer.hpp"
#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/document/read_summary.hpp"
#include "dravelin/src/error/codec_error.hpp"

namespace dravelin {

struct DwgToDxfResult {
  std::string dxf;
  std::vector<std::string> notes;
};

// The guard sentences of the conversion phases.
inline constexpr std::string_view kReadGuardText = "the DWG reader failed on this file";
inline constexpr std::string_view kApplicationObjectGuardText = "the DWG application object conversion failed";
inline constexpr std::string_view kProxyGuardText = "the DWG proxy conversion failed";
inline constexpr std::string_view kPostProcessGuardText = "the DWG post-processing failed on this file";
inline constexpr std::string_view kWriteGuardText = "the DWG\u2192DXF conversion failed on this file";

std::expected<DwgToDxfResult, std::string> convert_dwg_to_dxf(std::string_view dwg, std::uint64_t input_limit,
                                                              std::uint64_t output_limit);

// The codec's text DXF writer at the document's own release, into the capped sink. Gives the
// writer's notes (what it could not write).
std::expected<std::vector<std::string>, CodecError> write_document_as_dxf(const CadDocument& document,
                                                                          SizeLimitedWriter& sink);

using DxfDocumentWriter =
    std::function<std::expected<std::vector<std::string>, CodecError>(const CadDocument&, SizeLimitedWriter&)>;

// The conversion from the read on: the read's outcome, the notes, the repairs, the write with
// `writer`, the MTEXT rewrite and the header completion. `dwg_size` is for the messages.
std::expected<DwgToDxfResult, std::string> convert_read_document(CadDocument document, const ReadSummary& summary,
                                                                 std::uint64_t dwg_size, std::uint64_t output_limit,
                                                                 const DxfDocumentWriter& writer = write_document_as_dxf);

// Runs a DWG read and turns a crash of the reader itself into the parse error "DWG reader
// failed: " and the crash's text ("Record decoder failed" when it carries none), so that a
// failing record decoder reads as a damaged file.
std::expected<std::pair<CadDocument, ReadSummary>, CodecError> read_containing_crashes(
    const std::function<std::expected<std::pair<CadDocument, ReadSummary>, CodecError>()>& read);

// The error of a read whose objects could not be built: the first diagnostic without its
// "Failsafe: " prefixes, else "DWG: the file's objects couldn't be read"; none when the objects
// were read.
std::optional<std::string> unread_objects_error(const ReadSummary& summary);

// "DWG: the file is 600 MB, larger than the 512 MB accepted by this bridge".
std::string dwg_size_error_text(std::uint64_t size, std::uint64_t limit);

}  // namespace dravelin
