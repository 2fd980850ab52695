#pragma once
// The AcDb:Classes section: the application classes of the drawing, through which the object
// records numbered 500 and up name their type.

#include <cstdint>
#include <expected>
#include <span>

#include "dravelin/src/classes/dxf_class.hpp"
#include "dravelin/src/document/version.hpp"
#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/code_page.hpp"

namespace dravelin {

// Fails only on the framing; damage inside the class data ends the list early, keeping the
// classes read whole before it.
std::expected<DxfClassCollection, CodecError> read_dwg_classes_section(std::span<const std::uint8_t> section,
                                                                       CadVersion version,
                                                                       std::uint8_t maintenance_version,
                                                                       const TextEncoding& code_page);

// From release 2010 (maintenance 4 on, always from 2018) the size is followed by a second word.
std::size_t dwg_section_data_offset(CadVersion version, std::uint8_t maintenance_version) noexcept;

}  // namespace dravelin
