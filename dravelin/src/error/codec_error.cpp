#include "dravelin/src/error/codec_error.hpp"

#include <unicode/uchar.h>

#include <array>

#include "base/strings.hpp"
#include "dravelin/src/hex.hpp"

namespace dravelin {

namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
// Older clang (the fuzz build) does not deduce aggregate template arguments by itself.
template <class... F>
Overload(F...) -> Overload<F...>;

// Characters that would not show as themselves on one line: controls, format characters,
// separators other than the blank, surrogates, private use and unassigned code points.
bool needs_escape(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
      return true;
    case U_SPACE_SEPARATOR:
      return c != U' ';
    default:
      return false;
  }
}

// The kind's message prefix and its payload as users read it.
struct DisplayText {
  std::string operator()(const codec_error::Io& e) const { return "IO error: " + e.error.text(); }
  std::string operator()(const codec_error::UnsupportedVersion& e) const {
    return "Unsupported CAD version: " + quoted_form(e.text);
  }
  std::string operator()(const codec_error::Compression& e) const { return "Compression error: " + e.text; }
  std::string operator()(const codec_error::Parse& e) const { return "Parse error: " + e.text; }
  std::string operator()(const codec_error::InvalidDxfCode& e) const {
    return "Invalid DXF code: " + std::to_string(e.code);
  }
  std::string operator()(const codec_error::InvalidHandle& e) const { return "Invalid handle: " + hex_form(e.handle); }
  std::string operator()(const codec_error::ObjectNotFound& e) const {
    return "Object not found: handle " + hex_form(e.handle);
  }
  std::string operator()(const codec_error::InvalidEntityType& e) const { return "Invalid entity type: " + e.text; }
  std::string operator()(const codec_error::ChecksumMismatch& e) const {
    return "CRC checksum mismatch: expected " + hex_form(e.expected) + ", got " + hex_form(e.actual);
  }
  std::string operator()(const codec_error::InvalidHeader& e) const { return "Invalid file header: " + e.text; }
  std::string operator()(const codec_error::InvalidFormat& e) const { return "Invalid file format: " + e.text; }
  std::string operator()(const codec_error::RecoveryFailed& e) const { return "Recovery failed: " + e.text; }
  std::string operator()(const codec_error::InvalidSentinel& e) const { return "Invalid sentinel: " + e.text; }
  std::string operator()(const codec_error::Decompression& e) const { return "Decompression error: " + e.text; }
  std::string operator()(const codec_error::Decryption& e) const { return "Decryption error: " + e.text; }
  std::string operator()(const codec_error::Encoding& e) const { return "Encoding error: " + e.text; }
  std::string operator()(const codec_error::NotImplemented& e) const { return "Not implemented: " + e.text; }
  std::string operator()(const codec_error::Custom& e) const { return e.text; }
};

constexpr std::array<std::string_view, 18> kKindNames = {
    "Io",           "UnsupportedVersion", "Compression",    "Parse",          "InvalidDxfCode",
    "InvalidHandle", "ObjectNotFound",    "InvalidEntityType", "ChecksumMismatch", "InvalidHeader",
    "InvalidFormat", "RecoveryFailed",    "InvalidSentinel", "Decompression",  "Decryption",
    "Encoding",     "NotImplemented",     "Custom",
};

std::string io_debug(const IoError& e) {
  std::string out = "IoError { code: " + std::to_string(e.code.value());
  out += ", category: ";
  out += quoted_form(e.code.category().name());
  out += ", message: ";
  out += quoted_form(e.message);
  out += " }";
  return out;
}

// A kind with one payload: Name(payload), or over lines when pretty.
std::string tuple_debug(std::string_view name, const std::string& payload, bool pretty) {
  std::string out(name);
  out += pretty ? "(\n    " + payload + ",\n)" : "(" + payload + ")";
  return out;
}

}  // namespace

std::string IoError::text() const { return message.empty() ? code.message() : message; }

std::string hex_form(std::uint64_t value) {
  return "0x" + hex_digits(value);
}

std::string quoted_form(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = ovik::base::decode_utf8(text, pos);
    switch (c) {
      case U'"': out += "\\\""; continue;
      case U'\\': out += "\\\\"; continue;
      case U'\t': out += "\\t"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\0': out += "\\0"; continue;
      default: break;
    }
    if (needs_escape(c)) {
      out += "\\u{" + hex_digits(c, false) + "}";
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  out += '"';
  return out;
}

std::string CodecError::text() const { return std::visit(DisplayText{}, kind_); }

std::string CodecError::debug(bool pretty) const {
  const std::string_view name = kKindNames[kind_.index()];
  return std::visit(
      Overload{
          [&](const codec_error::Io& e) { return tuple_debug(name, io_debug(e.error), pretty); },
          [&](const codec_error::InvalidDxfCode& e) { return tuple_debug(name, std::to_string(e.code), pretty); },
          [&](const codec_error::InvalidHandle& e) { return tuple_debug(name, std::to_string(e.handle), pretty); },
          [&](const codec_error::ObjectNotFound& e) { return tuple_debug(name, std::to_string(e.handle), pretty); },
          [&](const codec_error::ChecksumMismatch& e) {
            const std::string expected = std::to_string(e.expected);
            const std::string actual = std::to_string(e.actual);
            if (pretty) {
              return std::string(name) + " {\n    expected: " + expected + ",\n    actual: " + actual + ",\n}";
            }
            return std::string(name) + " { expected: " + expected + ", actual: " + actual + " }";
          },
          [&](const auto& e) { return tuple_debug(name, quoted_form(e.text), pretty); },
      },
      kind_);
}

}  // namespace dravelin
