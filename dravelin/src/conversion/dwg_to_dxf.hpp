#pragma once
// The whole DWG to DXF conversion of the worker: DWG bytes in, DXF bytes and notes for the user
// out, or one error sentence. Every phase that runs codec code on file data runs behind a guard
// whose fixed sentence becomes the result when the phase throws.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "dravelin/src/conversion/size_limited_writer.hpp"
#include "dravelin/src/document/cad_document.hpp"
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

// The codec's text DXF writer at the document's own release, into the capped sink. This build
// has no such writer yet: the call fails with an error that says so.
std::expected<void, CodecError> write_document_as_dxf(const CadDocument& document, SizeLimitedWriter& sink);

// "DWG: the file is 600 MB, larger than the 512 MB accepted by this bridge".
std::string dwg_size_error_text(std::uint64_t size, std::uint64_t limit);

}  // namespace dravelin
