#pragma once
// The DWG route of the file opener: the bytes go to the DWG conversion worker, and the DXF it
// answers is read by the program's own DXF reader.

#include <string>
#include <string_view>

#include "io/open.hpp"

namespace ovik::io {

// Converts in the worker (512 MiB in, 1 GiB out) and reads the result; the worker's notes,
// reworded, replace the reader's.
OpenResult open_dwg_drawing(std::string_view bytes);

}  // namespace ovik::io
