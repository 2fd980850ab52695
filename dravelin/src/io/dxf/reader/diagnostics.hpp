#pragma once
// What the DXF and DWG readers record of a problem that does not stop the read: a note in the
// document and a structured diagnostic handed back with it. Both lists and every message are
// bounded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dravelin/src/document/notifications.hpp"

namespace dravelin {

// The part of the read in which a problem arose.
enum class DiagnosticStage : std::uint8_t {
  file_header = 0,
  classes = 1,
  header = 2,  // also the DWG template section
  handles = 3,
  objects = 4,
  records = 5,
  sections = 6,
};

struct ReaderDiagnostic {
  std::optional<std::uint64_t> offset;  // in the unit of `offset_unit`
  std::optional<std::uint64_t> line;    // 1-based line of the group code (text DXF)
  std::optional<std::uint64_t> handle;
  std::string code;     // lower-case words joined by "-"
  std::string message;  // bounded
  std::optional<std::string> section;
  std::optional<std::string> offset_unit;  // "file-byte" or "object-section-byte"
  std::optional<std::string> object_type;
  DiagnosticStage stage = DiagnosticStage::records;

  friend bool operator==(const ReaderDiagnostic&, const ReaderDiagnostic&) = default;
};

inline constexpr std::size_t kDiagnosticLimit = 1000;
inline constexpr std::size_t kMessageCharacterLimit = 2000;

// The first `limit` characters (Unicode scalar values, not bytes) of the text.
std::string truncate_diagnostic_message(std::string_view text, std::size_t limit = kMessageCharacterLimit);

// The message as the lists keep it: whole up to 2,000 characters, else its first 2,000
// followed by "… [message truncated]".
std::string bound_diagnostic_message(std::string message);

// A diagnostic with the code, stage and bounded message; every optional field empty.
ReaderDiagnostic make_reader_diagnostic(std::string_view code, DiagnosticStage stage, std::string message);

// Appends while fewer than 999 are held; the 1,000th becomes "diagnostic-limit-reached" and the
// rest are dropped.
void push_reader_diagnostic(std::vector<ReaderDiagnostic>& diagnostics, ReaderDiagnostic diagnostic);

// Appends a bounded note while fewer than 1,000 are held; otherwise counts it as omitted (and
// as an omitted error for kind 3).
void add_reader_notification(Notifications& notifications, std::uint8_t kind, std::string message);
void add_reader_notification_text(Notifications& notifications, std::uint8_t kind, std::string_view message);

}  // namespace dravelin
