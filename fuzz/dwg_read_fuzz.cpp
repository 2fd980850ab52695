// The whole DWG read in failsafe mode: any bytes give a document with diagnostics or an error,
// never a crash, a hang or an outsized allocation. Seeds: ../shared/corpus/dwg.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dravelin/src/io/dwg/dwg_read.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dravelin::DwgReader reader;
  reader.input = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
  reader.options.failsafe = true;
  (void)dravelin::read_dwg_document(reader);
  return 0;
}
