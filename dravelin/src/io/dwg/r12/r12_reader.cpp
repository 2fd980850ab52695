#include "dravelin/src/io/dwg/r12/r12_reader.hpp"

namespace dravelin {

std::expected<CadDocument, CodecError> read_r12_dwg(std::vector<std::uint8_t>) {
  return std::unexpected(
      CodecError(codec_error::NotImplemented{"release-12 DWG reading is not available in this build"}));
}

}  // namespace dravelin
