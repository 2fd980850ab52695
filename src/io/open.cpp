#include "io/open.hpp"

#include "base/strings.hpp"
#include "io/dwg_open.hpp"
#include "io/dxf_read/document.hpp"

namespace ovik::io {
namespace {

bool looks_like_dwg(std::string_view bytes) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return bytes.size() >= 7 && bytes.starts_with("AC10") && digit(bytes[4]) && digit(bytes[5]);
}

}  // namespace

std::string OpenError::text() const {
  if (const auto* m = std::get_if<Message>(&kind)) return m->text;
  return "unsupported file type `" + std::get<UnsupportedFileType>(kind).extension + "`";
}

std::string lowercase_extension(std::string_view path) { return sys::lowercase_extension(path); }

FileFormat file_format_from_extension(std::string_view path) { return sys::file_format_of_path(path); }

namespace {

// `read_dxf` reads the bytes as DXF.
template <class ReadDxf>
OpenResult open_drawing_with(std::string_view bytes, std::string_view path, ReadDxf&& read_dxf) {
  // DWG is known by its content, whatever the file's name: it goes through the conversion worker.
  // SVG goes through the SVG importer, which is not part of this build, so such files get a
  // clear answer instead of a DXF reader's complaint.
  if (looks_like_dwg(bytes)) return open_dwg_drawing(bytes);
  const FileFormat format = file_format_from_extension(path);
  if (format == FileFormat::Svg || format == FileFormat::Svgz)
    return std::unexpected(OpenError::message("SVG files are not available in this build"));
  if (format == FileFormat::Dxf) return read_dxf();
  // A file named as a DWG that is not one says so, rather than that DWG is not supported.
  const bool named_dwg = format == FileFormat::Dwg || format == FileFormat::Dwt;
  if (named_dwg && bytes.empty()) return std::unexpected(OpenError::message("the file is empty, not a DWG file"));
  const auto not_dwg = [&] {
    return std::unexpected(
        named_dwg ? OpenError::message("not a DWG file: it does not begin with a DWG version such as AC1032")
                  : OpenError::unsupported(lowercase_extension(path)));
  };
  if (bytes.size() <= 4) return not_dwg();
  auto read = read_dxf();
  if (!read) return not_dwg();
  return read;
}

}  // namespace

OpenResult open_drawing(std::string_view bytes, std::string_view path) {
  return open_drawing_with(bytes, path, [&] { return read_dxf_document(bytes); });
}

OpenResult open_drawing(std::string&& bytes, std::string_view path) {
  return open_drawing_with(bytes, path, [&] { return read_dxf_document(std::move(bytes)); });
}

}  // namespace ovik::io
