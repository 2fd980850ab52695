#pragma once
// Reading a DXF file, text or binary, into a new drawing: the sections in file order, then the
// passes that join blocks, layouts and entities.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/dxf_read/assembly.hpp"
#include "io/dxf_read/groups.hpp"
#include "io/open.hpp"

namespace ovik::io {


// The error of a binary file whose sentinel is cut or damaged.
inline constexpr std::string_view kBinarySentinelMessage =
    "binary DXF: the file must start with the 22 bytes `AutoCAD Binary DXF\\r\\n\\x1a\\0`";

OpenResult read_dxf_document(std::string_view bytes);
// The same with the bytes handed over: they are let go (emptied) as soon as the file's groups are
// read, before the drawing is built.
OpenResult read_dxf_document(std::string&& bytes);

// Code-0 records that stand outside every SECTION ... ENDSEC pair (EOF not counted).
std::uint64_t count_records_outside_sections(Groups tags);

}  // namespace ovik::io
