#include "dravelin/src/conversion/dwg_to_dxf.hpp"

#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "dravelin/src/conversion/application_objects.hpp"
#include "dravelin/src/conversion/application_proxies.hpp"
#include "dravelin/src/conversion/conversion_notes.hpp"
#include "dravelin/src/conversion/dxf_repairs.hpp"
#include "dravelin/src/conversion/dxf_text_utils.hpp"
#include "dravelin/src/conversion/mtext_rewrite.hpp"
#include "dravelin/src/conversion/release_names.hpp"
#include "dravelin/src/io/dwg/dwg_read.hpp"
#include "dravelin/src/io/dxf/writer/document_writer.hpp"
#include "dravelin/src/io/dxf/writer/sink.hpp"

namespace dravelin {
namespace {

using Read = std::pair<CadDocument, ReadSummary>;

}  // namespace

std::expected<Read, CodecError> read_containing_crashes(const std::function<std::expected<Read, CodecError>()>& read) {
  try {
    return read();
  } catch (const std::exception& e) {
    const std::string what = e.what();
    return std::unexpected(
        CodecError(codec_error::Parse{"DWG reader failed: " + (what.empty() ? std::string("Record decoder failed") : what)}));
  } catch (...) {
    return std::unexpected(CodecError(codec_error::Parse{"DWG reader failed: Record decoder failed"}));
  }
}

namespace {

std::string_view strip_failsafe(std::string_view message) {
  constexpr std::string_view kPrefix = "Failsafe: ";
  while (message.starts_with(kPrefix)) message.remove_prefix(kPrefix.size());
  return message;
}

// Whether the read built the file's objects: not when the reader says it could not, and not when
// every record it decoded failed (none read, some failed): an empty drawing is no conversion.
bool objects_were_read(const ReadCounts& counts) {
  if (!counts.any_section_read) return false;
  if (counts.records_read == 0 && counts.failures > 0) return false;
  return true;
}

template <class F>
auto guarded(std::string_view guard_text, F&& phase) -> std::expected<decltype(phase()), std::string> {
  try {
    return phase();
  } catch (...) {
    return std::unexpected(std::string(guard_text));
  }
}

}  // namespace

std::string dwg_size_error_text(std::uint64_t size, std::uint64_t limit) {
  return "DWG: the file is " + format_megabytes(size) + ", larger than the " + format_megabytes(limit) +
         " accepted by this bridge";
}

namespace {

// The writer's appends go into the conversion's one capped buffer.
class ConversionSink final : public DxfSink {
 public:
  explicit ConversionSink(SizeLimitedWriter& out) : out_(out) {}
  using DxfSink::write_all;
  std::expected<void, IoError> write_all(std::span<const std::uint8_t> bytes) override {
    return out_.write_all(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

 private:
  SizeLimitedWriter& out_;
};

}  // namespace

std::expected<std::vector<std::string>, CodecError> write_document_as_dxf(const CadDocument& document,
                                                                          SizeLimitedWriter& sink) {
  ConversionSink out(sink);
  auto report = write_dxf_document(DxfWriteRequest{document}, out);
  if (!report) return std::unexpected(std::move(report.error()));
  return std::move(report->notes);
}

std::expected<DwgToDxfResult, std::string> convert_dwg_to_dxf(std::string_view dwg, std::uint64_t input_limit,
                                                              std::uint64_t output_limit) {
  // 1. Size, before a byte is read.
  if (dwg.size() > input_limit) return std::unexpected(dwg_size_error_text(dwg.size(), input_limit));

  // 2. Read in failsafe mode.
  auto read = guarded(kReadGuardText, [&] {
    DwgReader reader;
    reader.options.failsafe = true;
    reader.input = std::make_shared<const std::vector<std::uint8_t>>(dwg.begin(), dwg.end());
    return read_containing_crashes([&] { return read_dwg_document(reader); });
  });
  if (!read) return std::unexpected(read.error());

  // 3 on.
  if (!*read) return std::unexpected("DWG: " + read->error().text());
  return convert_read_document(std::move((*read)->first), (*read)->second, dwg.size(), output_limit);
}

std::optional<std::string> unread_objects_error(const ReadSummary& summary) {
  if (objects_were_read(summary.counts)) return std::nullopt;
  if (!summary.diagnostics.empty()) return "DWG: " + std::string(strip_failsafe(summary.diagnostics.front().message));
  return std::string("DWG: the file's objects couldn't be read");
}

std::expected<DwgToDxfResult, std::string> convert_read_document(CadDocument document, const ReadSummary& summary,
                                                                 std::uint64_t dwg_size, std::uint64_t output_limit,
                                                                 const DxfDocumentWriter& writer) {
  // 3. A read that built no objects is a failure, never an empty drawing.
  if (auto error = unread_objects_error(summary)) return std::unexpected(std::move(*error));

  std::vector<std::string> notes;
  // 4. Records the reader could not decode.
  if (auto note = unreadable_records_note(summary.diagnostics, summary.counts.failures,
                                          summary.counts.records_and_failures))
    notes.push_back(std::move(*note));

  // 5. Undecoded objects of other applications' classes carried as proxy objects; the note
  // counts those that stay undecoded, whatever the release.
  auto transported = guarded(kApplicationObjectGuardText, [&] {
    const CadVersion release = document.output_version.value_or(document.version);
    if (release >= CadVersion::AC1012 && release <= CadVersion::AC1032) transport_application_objects(document);
    return application_objects_note(unpreservable_application_objects(document));
  });
  if (!transported) return std::unexpected(transported.error());
  if (*transported) notes.push_back(std::move(**transported));

  // 6. Proxy records renumbered to their classes' places in the list.
  auto proxies = guarded(kProxyGuardText, [&] { return prepare_application_proxies(document); });
  if (!proxies) return std::unexpected(proxies.error());
  for (std::string& note : *proxies) notes.push_back(std::move(note));

  // 7. Repairs for the DXF writer; the header style names need no guard.
  set_header_style_names(document);
  auto repaired = guarded(kPostProcessGuardText, [&] {
    apply_merged_table_cells(document);
    set_table_cell_text_heights(document);
    unpack_table_style_flags(document);
    sort_tables_as_groups(document);
    return prune_unused_line_style_components(document);
  });
  if (!repaired) return std::unexpected(repaired.error());
  if (*repaired) notes.push_back(std::move(**repaired));

  // 8 and 9. The DXF write and the rewrite of multiline texts, through one capped sink.
  SizeLimitedWriter sink(output_limit);
  auto written = guarded(kWriteGuardText, [&]() -> std::expected<void, CodecError> {
    auto w = writer(document, sink);
    if (!w) return std::unexpected(std::move(w.error()));
    for (std::string& note : *w) notes.push_back(std::move(note));
    return rewrite_mtext_texts(document, sink);
  });
  if (!written) return std::unexpected(written.error());

  // 10. Outcome of the write: the size message wins over the writer's own error.
  if (sink.overflow())
    return std::unexpected("DWG: converting this " + format_megabytes(dwg_size) + " file produced more than " +
                           format_megabytes(output_limit) +
                           " of drawing data (the limit); the file is probably damaged, or uses objects the DWG "
                           "reader misreads");
  if (!*written) return std::unexpected("DWG\u2192DXF: " + written->error().text());

  // 11. Header variables the writer leaves out.
  DwgToDxfResult result;
  result.dxf = complete_dxf_header(sink.take(), document.header);
  result.notes = std::move(notes);
  return result;
}

}  // namespace dravelin
