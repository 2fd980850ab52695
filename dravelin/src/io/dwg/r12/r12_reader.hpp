#pragma once
// Release-12 DWG files (AC1009) are a format of their own, read apart from the later releases.

#include <cstdint>
#include <expected>
#include <vector>

#include "dravelin/src/document/cad_document.hpp"
#include "dravelin/src/error/codec_error.hpp"

namespace dravelin {

// Not available in this build: always the NotImplemented error saying so.
std::expected<CadDocument, CodecError> read_r12_dwg(std::vector<std::uint8_t> bytes);

}  // namespace dravelin
