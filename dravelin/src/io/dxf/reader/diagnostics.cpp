#include "dravelin/src/io/dxf/reader/diagnostics.hpp"

#include "base/numeric.hpp"

namespace dravelin {

namespace {

constexpr std::string_view kTruncationSuffix = "\u2026 [message truncated]";

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte length of the first `limit` characters, or none when the text has no more.
std::optional<std::size_t> prefix_bytes(std::string_view text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation_byte(text[i])) continue;
    if (characters == limit) return i;
    ++characters;
  }
  return std::nullopt;
}

}  // namespace

std::string truncate_diagnostic_message(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, prefix_bytes(text, limit).value_or(text.size())));
}

std::string bound_diagnostic_message(std::string message) {
  if (const auto cut = prefix_bytes(message, kMessageCharacterLimit)) {
    message.resize(*cut);
    message += kTruncationSuffix;
  }
  return message;
}

ReaderDiagnostic make_reader_diagnostic(std::string_view code, DiagnosticStage stage, std::string message) {
  ReaderDiagnostic d;
  d.code = std::string(code);
  d.message = bound_diagnostic_message(std::move(message));
  d.stage = stage;
  return d;
}

void push_reader_diagnostic(std::vector<ReaderDiagnostic>& diagnostics, ReaderDiagnostic diagnostic) {
  if (diagnostics.size() + 1 < kDiagnosticLimit) {
    diagnostics.push_back(std::move(diagnostic));
  } else if (diagnostics.size() + 1 == kDiagnosticLimit) {
    diagnostics.push_back(make_reader_diagnostic("diagnostic-limit-reached", DiagnosticStage::records,
                                                 "Additional reader diagnostics were omitted after the safety limit"));
  }
}

void add_reader_notification(Notifications& notifications, std::uint8_t kind, std::string message) {
  if (notifications.entries.size() < Notifications::kLimit) {
    notifications.entries.push_back({bound_diagnostic_message(std::move(message)), kind});
    return;
  }
  notifications.omitted = ovik::base::saturating_add(notifications.omitted, 1);
  if (kind == kErrorNotification) {
    notifications.omitted_errors = ovik::base::saturating_add(notifications.omitted_errors, 1);
  }
}

void add_reader_notification_text(Notifications& notifications, std::uint8_t kind, std::string_view message) {
  add_reader_notification(notifications, kind, std::string(message));
}

}  // namespace dravelin
