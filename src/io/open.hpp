#pragma once
// Opening a drawing file: bytes and the file's path in, a drawing (with the notes of the read)
// out. Nothing here touches the file system; the path is used only for its extension.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "doc/drawing.hpp"
#include "sys/paths.hpp"

namespace ovik::io {

// The kind of a file by its extension; a path without an extension counts as DXF.
using FileFormat = sys::FileFormat;

// Why a file could not be opened.
struct OpenError {
  // A sentence for the user (lower-case start, no full stop).
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  // The file's extension, ASCII lower-cased (possibly empty).
  struct UnsupportedFileType {
    std::string extension;
    friend bool operator==(const UnsupportedFileType&, const UnsupportedFileType&) = default;
  };
  std::variant<Message, UnsupportedFileType> kind;

  static OpenError message(std::string text) { return {Message{std::move(text)}}; }
  static OpenError unsupported(std::string extension) { return {UnsupportedFileType{std::move(extension)}}; }

  // The message itself, or "unsupported file type `png`".
  std::string text() const;
  friend bool operator==(const OpenError&, const OpenError&) = default;
};

// A drawing read from a file, with what the read has to tell about it.
struct OpenedDrawing {
  doc::Drawing drawing;
  // Plain sentences, each beginning with the format's name ("DXF: ...").
  std::vector<std::string> notes;
  // Section label -> records of that section that were not read.
  std::map<std::string, std::uint64_t, std::less<>> unread_counts;
  // Only for DWG input: the DXF bytes the drawing was read from.
  std::optional<std::string> dxf_bytes;
};

using OpenResult = std::expected<OpenedDrawing, OpenError>;

OpenResult open_drawing(std::string_view bytes, std::string_view path);
// The same with the bytes handed over: a DXF read lets them go once it has the file's groups,
// so that the file and the drawing are not held at once.
OpenResult open_drawing(std::string&& bytes, std::string_view path);

FileFormat file_format_from_extension(std::string_view path);
// The extension of the path's file name, ASCII lower-cased; empty when it has none.
std::string lowercase_extension(std::string_view path);

}  // namespace ovik::io
