// The worker's whole DWG to DXF conversion: the failsafe read, then the DXF write of whatever the
// read built. Damaged bytes give DXF text or one error sentence; never a crash, a hang or an
// outsized allocation. Seeds: ../shared/corpus/dwg.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dravelin/src/conversion/dwg_to_dxf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The limits the program's own DWG open sends: 512 MiB in, 1 GiB out.
  const std::string_view dwg(reinterpret_cast<const char*>(data), size);
  (void)dravelin::convert_dwg_to_dxf(dwg, 536'870'912ULL, 1'073'741'824ULL);
  return 0;
}
