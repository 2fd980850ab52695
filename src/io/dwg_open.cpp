#include "io/dwg_open.hpp"

#include <utility>

#include "doc/header.hpp"
#include "dwg/bridge.hpp"
#include "io/dwg_words.hpp"
#include "io/dxf_read/document.hpp"

namespace ovik::io {

OpenResult open_dwg_drawing(std::string_view bytes) {
  auto converted = dwg::read_dwg(bytes, dwg::kOpenInputLimit, dwg::kOpenOutputLimit);
  if (!converted) return std::unexpected(OpenError::message(reword_dwg_bridge_message(converted.error())));
  std::string dxf = std::move(converted->dxf);
  auto read = read_dxf_document(dxf);
  if (!read) return std::unexpected(OpenError::message(read.error().text() + " (in the DXF converted from this DWG)"));
  if (!doc::header_var(read->drawing.header.get(), "DIMASSOC"))
    doc::set_header_var(read->drawing.header, "DIMASSOC", std::int64_t{2});
  read->notes.clear();
  for (const std::string& note : converted->notes) read->notes.push_back(reword_dwg_bridge_message(note));
  read->dxf_bytes = std::move(dxf);
  return read;
}

}  // namespace ovik::io
