#pragma once
// The framing in front of every object record of the object data: its size as a modular short
// (MS) and, from release 2010 on, the handle stream's size in bits as a modular char (MC).

#include <cstdint>
#include <expected>
#include <span>

#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/dwg/version_class.hpp"

namespace dravelin {

struct DwgRecordFraming {
  std::uint64_t record_start = 0;        // first byte of the record after the framing
  std::uint64_t size = 0;                // bytes of the record
  std::uint64_t handle_stream_bits = 0;  // 0 before release 2010
};

// Reads the framing at `offset` of the object data and checks that the record fits the data.
std::expected<DwgRecordFraming, CodecError> read_record_framing(std::span<const std::uint8_t> data,
                                                               std::uint64_t offset, DwgVersionClass version_class);

}  // namespace dravelin
