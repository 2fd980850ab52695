#include "dravelin/src/io/dwg/dwg_read.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/numeric.hpp"
#include "base/utf8.hpp"
#include "dravelin/src/io/code_page.hpp"
#include "dravelin/src/io/dwg/ac18_header.hpp"
#include "dravelin/src/io/dwg/ac21_header.hpp"
#include "dravelin/src/io/dwg/builder/dwg_build.hpp"
#include "dravelin/src/io/dwg/classes_reader.hpp"
#include "dravelin/src/io/dwg/header_reader.hpp"
#include "dravelin/src/io/dwg/r12/r12_reader.hpp"
#include "dravelin/src/io/dwg/section_extract.hpp"
#include "dravelin/src/io/dxf/reader/version_names.hpp"

namespace dravelin {

namespace {

using Clock = std::chrono::steady_clock;

std::string ms_since(Clock::time_point t0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  return buf;
}

void add_section_diagnostic(Notifications& notes, std::vector<ReaderDiagnostic>& diagnostics, std::string_view code,
                            DiagnosticStage stage, std::optional<std::string_view> section, std::string message) {
  add_reader_notification(notes, kErrorNotification, message);
  ReaderDiagnostic d = make_reader_diagnostic(code, stage, std::move(message));
  if (section) d.section = std::string(*section);
  push_reader_diagnostic(diagnostics, std::move(d));
}

void merge_reader_notes(Notifications& target, Notifications& source) {
  for (auto& n : source.entries) add_reader_notification(target, n.kind, std::move(n.message));
  target.omitted = ovik::base::saturating_add(target.omitted, source.omitted);
  target.omitted_errors = ovik::base::saturating_add(target.omitted_errors, source.omitted_errors);
  source = Notifications{};
}

std::uint64_t entity_count(const CadDocument& doc) {
  std::uint64_t n = 0;
  for (const EntityEntry& e : doc.iter_entities()) {
    const EntityKind k = e->kind();
    if (k != EntityKind::BLOCK && k != EntityKind::ENDBLK) ++n;
  }
  return n;
}

// The document finishing step every returned document goes through. The solid and loft data it
// applies are not gathered by this build, so there is nothing to apply yet.
std::pair<CadDocument, ReadSummary> finish_read_result(CadDocument document, ReadSummary summary) {
  return {std::move(document), std::move(summary)};
}

std::pair<CadDocument, ReadSummary> empty_result(DwgReader& reader, std::vector<ReaderDiagnostic> diagnostics,
                                                 const DwgReadCounts& counts) {
  CadDocument doc;
  merge_reader_notes(doc.notifications, reader.notes);
  ReadSummary summary = format_document_summary(doc, to_read_counts(counts), std::move(diagnostics));
  return finish_read_result(std::move(doc), std::move(summary));
}

}  // namespace

ReadCounts to_read_counts(const DwgReadCounts& c) noexcept {
  ReadCounts r;
  r.from_dxf = false;
  r.sections_read = c.sections_found;
  r.records_and_failures = c.records_listed;
  r.records_read = c.records_read;
  r.failures = c.records_failed;
  r.any_section_read = c.objects_built;
  r.failsafe = c.failsafe;
  r.end_of_file_seen = c.complete;
  return r;
}

DwgReadCounts from_read_counts(const ReadCounts& r) noexcept {
  return DwgReadCounts{r.sections_read, r.records_and_failures, r.records_read, r.failures,
                       r.failsafe,      r.end_of_file_seen,     r.any_section_read};
}

MeshLimits read_limits(const DwgReadOptions& options) {
  MeshLimits l{};
  if (!options.max_mesh_faces || !options.max_mesh_face_indices) l = mesh_limits_from_physical_memory();
  if (options.max_mesh_faces) l.max_mesh_faces = *options.max_mesh_faces;
  if (options.max_mesh_face_indices) l.max_mesh_face_indices = *options.max_mesh_face_indices;
  return l;
}

std::expected<DwgFileHeader, CodecError> read_dwg_file_header(DwgReader& reader, DwgVersionClass vc) {
  DwgFileHeader header;
  if (reader.size() >= 6)
    header.version_text = ovik::base::utf8_lossy(
        std::string_view(reinterpret_cast<const char*>(reader.input->data()), 6));
  header.version_class = vc;
  switch (vc) {
    case DwgVersionClass::AC12:
    case DwgVersionClass::AC15:
      if (auto r = read_file_header_ac15(reader, header); !r) return std::unexpected(r.error());
      break;
    case DwgVersionClass::AC18:
    case DwgVersionClass::AC24:
      if (auto r = read_file_header_prefix(reader, header); !r) return std::unexpected(r.error());
      if (auto r = read_file_header_ac18(reader, header); !r) return std::unexpected(r.error());
      break;
    case DwgVersionClass::AC21:
      if (auto r = read_file_header_prefix(reader, header); !r) return std::unexpected(r.error());
      if (auto r = read_file_header_ac21(reader, header); !r) return std::unexpected(r.error());
      break;
    case DwgVersionClass::AC9:
      return std::unexpected(CodecError(codec_error::UnsupportedVersion{header.version_text}));
  }
  return header;
}

std::expected<std::pair<CadDocument, ReadSummary>, CodecError> read_dwg_document(DwgReader& reader) {
  const bool perf = std::getenv("PERF") != nullptr;
  const auto t_start = Clock::now();
  std::vector<ReaderDiagnostic> diagnostics;
  auto progress = [&reader](std::uint16_t per_mille) {
    if (reader.progress) reader.progress(per_mille);
  };
  progress(0);
  reader.position = 0;
  if (reader.size() < 6)
    return std::unexpected(
        CodecError(IoError{std::make_error_code(std::errc::io_error), "failed to fill whole buffer"}));
  const std::string_view first6(reinterpret_cast<const char*>(reader.input->data()), 6);

  if (first6 == "AC1009" || first6 == "AD1009") {
    auto doc = read_r12_dwg(*reader.input);
    if (doc) {
      progress(1000);
      const std::uint64_t n = entity_count(*doc);
      const DwgReadCounts counts{1, n, n, 0, false, true, true};
      ReadSummary summary = format_document_summary(*doc, to_read_counts(counts), std::move(diagnostics));
      return finish_read_result(std::move(*doc), std::move(summary));
    }
    if (!reader.options.failsafe) return std::unexpected(doc.error());
    add_section_diagnostic(reader.notes, diagnostics, "legacy-read-failed", DiagnosticStage::records, std::nullopt,
                           "Failsafe: legacy AC1009 read failed: " + doc.error().text());
    // Nothing was built: the summary must not claim objects, so that the caller reports the
    // failure instead of writing an empty drawing as a success.
    return empty_result(reader, std::move(diagnostics), DwgReadCounts{1, 0, 0, 1, true, false, false});
  }

  // File header stage.
  const auto t_header = Clock::now();
  reader.position = 6;
  const std::string version_text = ovik::base::utf8_lossy(first6);
  const auto vc = version_class_of_text(first6);
  std::expected<DwgFileHeader, CodecError> header =
      std::unexpected(CodecError(codec_error::UnsupportedVersion{version_text}));
  if (vc) {
    push_reader_note(reader, 2,
                     "Reading DWG file version: " + version_text + " (" + std::string(version_class_name(*vc)) + ")");
    header = read_dwg_file_header(reader, *vc);
  }
  if (!header) {
    if (!reader.options.failsafe) return std::unexpected(header.error());
    add_section_diagnostic(reader.notes, diagnostics, "file-header-read-failed", DiagnosticStage::file_header,
                           std::nullopt,
                           "Failsafe: file header read failed, returning partial document: " + header.error().text());
    return empty_result(reader, std::move(diagnostics), DwgReadCounts{0, 0, 0, 0, true, false, false});
  }
  const DwgFileHeader& fh = *header;
  std::uint64_t page_entries = 0;
  if (fh.release_2004 || !fh.sections.empty()) page_entries = fh.page_map.size();
  if (perf)
    std::fprintf(stderr, "[perf] dwg-read header=%sms sections=%zu pages=%llu\n", ms_since(t_header).c_str(),
                 fh.sections.size(), static_cast<unsigned long long>(page_entries));
  const CadVersion version = parse_acad_version_or_unknown(version_text);
  progress(20);
  CadDocument doc;
  doc.version = version;
  doc.source_version = version;
  doc.maintenance_version = fh.maintenance_version;
  const auto encoding = [&fh] { return encoding_of_code_page_index(fh.code_page); };

  // Classes: a failure never ends the read.
  if (auto bytes = extract_section(reader, fh, "AcDb:Classes"); !bytes) {
    add_section_diagnostic(reader.notes, diagnostics, "classes-extract-failed", DiagnosticStage::classes,
                           "AcDb:Classes", "Failed to extract classes section: " + bytes.error().text());
  } else if (auto classes = read_dwg_classes_section(*bytes, version, fh.maintenance_version, encoding()); !classes) {
    add_section_diagnostic(reader.notes, diagnostics, "classes-decode-failed", DiagnosticStage::classes,
                           "AcDb:Classes", "Failed to read classes: " + classes.error().text());
  } else {
    doc.classes = std::move(*classes);
  }
  progress(30);

  // Header variables.
  if (auto bytes = extract_section(reader, fh, "AcDb:Header"); !bytes) {
    add_section_diagnostic(reader.notes, diagnostics, "header-extract-failed", DiagnosticStage::header,
                           "AcDb:Header", "Failed to extract header section: " + bytes.error().text());
  } else if (auto vars = read_dwg_header_section(*bytes, version, fh.maintenance_version, encoding()); !vars) {
    if (!reader.options.failsafe) return std::unexpected(vars.error());
    add_section_diagnostic(reader.notes, diagnostics, "header-decode-failed", DiagnosticStage::header, "AcDb:Header",
                           "Failed to read header: " + vars.error().text());
  } else {
    doc.header = std::move(*vars);
    doc.next_handle = doc.header.HANDSEED;
  }
  doc.header.DWGCODEPAGE = std::string(dwg_code_page_name(fh.code_page));
  // The template section (MEASUREMENT) is not read by this build.
  progress(40);

  // Handle map, with the offsets counted from the start of the object data.
  DwgHandleMap handles;
  std::uint64_t sections_found = 0;
  if (auto bytes = extract_section(reader, fh, "AcDb:Handles"); !bytes) {
    add_section_diagnostic(reader.notes, diagnostics, "handles-extract-failed", DiagnosticStage::handles,
                           "AcDb:Handles", "Failed to extract handles section: " + bytes.error().text());
  } else {
    ++sections_found;
    handles = read_handle_map(*bytes);
    if (fh.object_data_offset != 0)
      for (auto& [h, offset] : handles) offset = static_cast<std::int64_t>(
                                            static_cast<std::uint64_t>(offset) - static_cast<std::uint64_t>(fh.object_data_offset));
  }
  progress(50);

  // Object stage: the document builder turns the records of the object data into the
  // document's tables, entities and objects.
  const auto t_objects = Clock::now();
  std::uint64_t records_read = 0;
  std::uint64_t records_failed = 0;
  bool objects_built = false;
  if (!handles.empty()) {
    if (auto bytes = extract_section(reader, fh, "AcDb:AcDbObjects"); !bytes) {
      add_section_diagnostic(reader.notes, diagnostics, "objects-extract-failed", DiagnosticStage::objects,
                             "AcDb:AcDbObjects", "Failed to extract objects section: " + bytes.error().text());
    } else {
      ++sections_found;
      std::unordered_map<std::uint64_t, std::uint64_t> map;
      map.reserve(handles.size());
      for (const auto& [h, offset] : handles) map.emplace(h, static_cast<std::uint64_t>(offset));
      auto context = new_read_context_with_code_page(std::move(*bytes), version, std::move(map), encoding());
      if (!context) {
        add_section_diagnostic(reader.notes, diagnostics, "objects-init-failed", DiagnosticStage::objects,
                               "AcDb:AcDbObjects", "Failed to init object reader: " + context.error().text());
      } else {
        const MeshLimits limits = read_limits(reader.options);
        context->max_mesh_faces = limits.max_mesh_faces;
        context->max_mesh_face_indices = limits.max_mesh_face_indices;
        context->failsafe = reader.options.failsafe;
        if (reader.progress)
          attach_progress_callback(*context,
                                   std::make_shared<const std::function<void(std::uint16_t)>>(reader.progress));
        DwgBuildOutcome built = build_dwg_document(std::move(*context), doc, std::move(reader.notes));
        reader.notes = std::move(built.notes);
        for (auto& d : built.diagnostics) push_reader_diagnostic(diagnostics, std::move(d));
        records_read = built.records_built;
        records_failed = built.records_skipped;
        objects_built = true;
      }
    }
  }
  progress(930);
  if (perf)
    std::fprintf(stderr, "[perf] dwg-read objects=%sms handles=%zu entities=%llu objects=%zu\n",
                 ms_since(t_objects).c_str(), handles.size(), static_cast<unsigned long long>(entity_count(doc)),
                 doc.objects.size());
  progress(970);

  merge_reader_notes(doc.notifications, reader.notes);
  if (perf)
    std::fprintf(stderr, "[perf] dwg-read total=%sms entities=%llu objects=%zu classes=%zu\n",
                 ms_since(t_start).c_str(), static_cast<unsigned long long>(entity_count(doc)), doc.objects.size(),
                 doc.classes.size());
  progress(1000);
  for (auto& d : reader.extra_diagnostics) push_reader_diagnostic(diagnostics, std::move(d));
  reader.extra_diagnostics.clear();
  const DwgReadCounts counts{sections_found, handles.size(), records_read,           records_failed,
                             reader.options.failsafe, true,     objects_built};
  ReadSummary summary = format_document_summary(doc, to_read_counts(counts), std::move(diagnostics));
  return finish_read_result(std::move(doc), std::move(summary));
}

}  // namespace dravelin
