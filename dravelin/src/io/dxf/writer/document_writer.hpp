#pragma once
// The codec's one entry for writing a document as DXF: text or binary, at a chosen release, into
// a byte sink (the DWG conversion worker's sink has a byte limit) or into a buffer.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "dravelin/src/document/version.hpp"
#include "dravelin/src/error/codec_error.hpp"
#include "dravelin/src/io/dxf/writer/context.hpp"
#include "dravelin/src/io/dxf/writer/sink.hpp"

namespace dravelin {

class CadDocument;

struct DxfWriteRequest {
  const CadDocument& document;  // never changed by the write
  // A release index (1 AC1009 ... 9 AC1032), or 255 for the document's own release.
  std::uint8_t version = 255;
  bool binary = false;
};

// What a successful write did beyond the bytes.
struct DxfWriteReport {
  // The release the file carries as $ACADVER.
  CadVersion version = CadVersion::AC1032;
  // The records this build has no writer for, by kind.
  DxfLeftOut left_out;
  // The left-out note, when anything was left out.
  std::vector<std::string> notes;
};

// Writes the whole file into the sink, or fails with the first error; what was appended before
// a failure stays in the sink.
std::expected<DxfWriteReport, CodecError> write_dxf_document(const DxfWriteRequest& request, DxfSink& out);

struct DxfBytes {
  std::vector<std::uint8_t> bytes;
  DxfWriteReport report;
};

// The same write into a buffer sized for the document (32768 bytes and 512 per entity); a
// failed write gives no bytes.
std::expected<DxfBytes, CodecError> write_dxf_to_bytes(const DxfWriteRequest& request);

}  // namespace dravelin
