#pragma once
// The one error value of the DWG/DXF codec. Every payload is formatted when the error is made,
// so an error needs nothing else to be shown and can move between threads.

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace dravelin {

// A failed read or write of the byte stream, as the I/O layer reported it: an operating-system
// error code, or a message of the layer's own when there is no code.
struct IoError {
  std::error_code code;
  std::string message;

  // The layer's own text: the message when there is one, else the code's.
  std::string text() const;

  friend bool operator==(const IoError&, const IoError&) = default;
};

// The eighteen kinds, in their declared order; the debug form prints these names.
namespace codec_error {
struct Io {
  IoError error;
  friend bool operator==(const Io&, const Io&) = default;
};
struct UnsupportedVersion {
  std::string text;
  friend bool operator==(const UnsupportedVersion&, const UnsupportedVersion&) = default;
};
struct Compression {
  std::string text;
  friend bool operator==(const Compression&, const Compression&) = default;
};
struct Parse {
  std::string text;
  friend bool operator==(const Parse&, const Parse&) = default;
};
struct InvalidDxfCode {
  std::int32_t code = 0;
  friend bool operator==(const InvalidDxfCode&, const InvalidDxfCode&) = default;
};
struct InvalidHandle {
  std::uint64_t handle = 0;
  friend bool operator==(const InvalidHandle&, const InvalidHandle&) = default;
};
struct ObjectNotFound {
  std::uint64_t handle = 0;
  friend bool operator==(const ObjectNotFound&, const ObjectNotFound&) = default;
};
struct InvalidEntityType {
  std::string text;
  friend bool operator==(const InvalidEntityType&, const InvalidEntityType&) = default;
};
struct ChecksumMismatch {
  std::uint32_t expected = 0; std::uint32_t actual = 0;
  friend bool operator==(const ChecksumMismatch&, const ChecksumMismatch&) = default;
};
struct InvalidHeader {
  std::string text;
  friend bool operator==(const InvalidHeader&, const InvalidHeader&) = default;
};
struct InvalidFormat {
  std::string text;
  friend bool operator==(const InvalidFormat&, const InvalidFormat&) = default;
};
struct RecoveryFailed {
  std::string text;
  friend bool operator==(const RecoveryFailed&, const RecoveryFailed&) = default;
};
struct InvalidSentinel {
  std::string text;
  friend bool operator==(const InvalidSentinel&, const InvalidSentinel&) = default;
};
struct Decompression {
  std::string text;
  friend bool operator==(const Decompression&, const Decompression&) = default;
};
struct Decryption {
  std::string text;
  friend bool operator==(const Decryption&, const Decryption&) = default;
};
struct Encoding {
  std::string text;
  friend bool operator==(const Encoding&, const Encoding&) = default;
};
struct NotImplemented {
  std::string text;
  friend bool operator==(const NotImplemented&, const NotImplemented&) = default;
};
struct Custom {
  std::string text;
  friend bool operator==(const Custom&, const Custom&) = default;
};
}  // namespace codec_error

class CodecError {
 public:
  using Kind = std::variant<codec_error::Io, codec_error::UnsupportedVersion, codec_error::Compression,
                            codec_error::Parse, codec_error::InvalidDxfCode, codec_error::InvalidHandle,
                            codec_error::ObjectNotFound, codec_error::InvalidEntityType,
                            codec_error::ChecksumMismatch, codec_error::InvalidHeader,
                            codec_error::InvalidFormat, codec_error::RecoveryFailed,
                            codec_error::InvalidSentinel, codec_error::Decompression,
                            codec_error::Decryption, codec_error::Encoding, codec_error::NotImplemented,
                            codec_error::Custom>;

  template <class K>
    requires std::is_constructible_v<Kind, K&&>
  CodecError(K&& kind) : kind_(std::forward<K>(kind)) {}  // NOLINT: every kind converts

  // A failed read or write passes on unchanged.
  CodecError(IoError error) : kind_(codec_error::Io{std::move(error)}) {}  // NOLINT

  const Kind& kind() const noexcept { return kind_; }
  std::size_t kind_index() const noexcept { return kind_.index(); }

  // The text users see: the kind's fixed message and its payload, on one line.
  std::string text() const;

  // The derived debug form (kind name, payload in parentheses or braces); `pretty` spreads it
  // over indented lines.
  std::string debug(bool pretty = false) const;

  friend bool operator==(const CodecError&, const CodecError&) = default;

 private:
  Kind kind_;
};

// "0x" and upper-case hexadecimal digits without leading zeros (0 gives 0x0).
std::string hex_form(std::uint64_t value);

// The text between double quotes with quotes, backslashes and control characters escaped, so
// that it always stays on one line.
std::string quoted_form(std::string_view text);

}  // namespace dravelin
