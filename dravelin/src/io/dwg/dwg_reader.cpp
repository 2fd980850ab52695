#include "dravelin/src/io/dwg/dwg_reader.hpp"

#include <utility>

namespace dravelin {

void push_reader_note(DwgReader& reader, std::uint8_t level, std::string message) {
  add_reader_notification(reader.notes, level, std::move(message));
}

void record_failsafe_event(DwgReader& reader, std::string_view code, std::string_view section,
                           std::optional<std::int64_t> location, std::string message) {
  ReaderDiagnostic d = make_reader_diagnostic(code, DiagnosticStage::sections, std::move(message));
  d.section = std::string(section);
  if (location && *location >= 0) {
    d.offset = static_cast<std::uint64_t>(*location);
    d.offset_unit = "file-byte";
  }
  push_reader_diagnostic(reader.extra_diagnostics, std::move(d));
}

}  // namespace dravelin
