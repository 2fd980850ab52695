#include "dravelin/src/io/dwg/builder/dwg_build.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <tbb/parallel_for.h>

#include "base/numeric.hpp"
#include "dravelin/src/hex.hpp"
#include "dravelin/src/io/dwg/bit_reader.hpp"
#include "dravelin/src/io/dwg/builder/build_state.hpp"
#include "dravelin/src/io/dwg/builder/type_codes.hpp"
#include "dravelin/src/io/dwg/record_framing.hpp"

namespace dravelin {

namespace dwg_build {

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void report_skip(State& s, std::string code, std::string message, std::optional<std::uint64_t> offset, Handle handle,
                 std::optional<std::uint16_t> type_code) {
  add_reader_notification(s.notes, kErrorNotification, message);
  ReaderDiagnostic d = make_reader_diagnostic(code, DiagnosticStage::records, std::move(message));
  d.offset = offset;
  d.handle = handle;
  d.section = "AcDb:AcDbObjects";
  d.offset_unit = "object-section-byte";
  if (type_code) d.object_type = std::to_string(static_cast<std::int16_t>(*type_code));
  push_reader_diagnostic(s.diagnostics, std::move(d));
}

namespace {

void progress(const State& s, std::uint16_t per_mille) {
  if (s.context.progress && *s.context.progress) (*s.context.progress)(per_mille);
}

struct CatalogueResult {
  CatalogueEntry entry;
  std::uint8_t failure = 255;  // 0 no offset, 1 negative offset, 2 type unreadable; 255 none
  std::int64_t signed_offset = 0;
};

// The object type of the record at the offset: its framing checked, then the type number in the
// release's encoding.
std::optional<std::uint16_t> read_record_type(const DwgReadContext& context, std::uint64_t offset) {
  const std::span<const std::uint8_t> data =
      context.data ? std::span<const std::uint8_t>(*context.data) : std::span<const std::uint8_t>();
  const auto framing = read_record_framing(data, offset, context.version_class);
  if (!framing || framing->size == 0) return std::nullopt;
  DwgBitReader r = DwgBitReader::from_bytes(data.subspan(framing->record_start, std::min<std::uint64_t>(framing->size, 8)),
                                            context.version);
  const std::uint16_t type = r.read_object_type();
  if (r.bit_reader_error()) return std::nullopt;
  return type;
}

}  // namespace

void run_catalogue(State& s) {
  const auto t0 = Clock::now();
  std::vector<CatalogueResult> results(s.handles.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, s.handles.size(), 1024), [&](const auto& range) {
    for (std::size_t i = range.begin(); i < range.end(); ++i) {
      CatalogueResult& r = results[i];
      const std::uint64_t h = s.handles[i];
      r.entry.handle = h;
      const auto it = s.context.handle_map.find(h);
      if (it == s.context.handle_map.end()) {
        r.failure = 0;
        continue;
      }
      // The read keeps offsets unsigned; a negative stored offset wraps to the top half.
      r.signed_offset = static_cast<std::int64_t>(it->second);
      if (r.signed_offset < 0) {
        r.failure = 1;
        continue;
      }
      r.entry.offset = it->second;
      const auto type = read_record_type(s.context, it->second);
      if (!type) {
        r.failure = 2;
        continue;
      }
      r.entry.object_type = *type;
      std::uint16_t code = *type;
      if (*type >= 500 && *type < 0x8000)
        if (const auto c = s.class_type_codes.find(*type); c != s.class_type_codes.end()) code = c->second;
      r.entry.type_code = code;
    }
  });
  s.catalogue.reserve(results.size());
  for (const CatalogueResult& r : results) {
    if (r.failure == 255) {
      s.catalogue.push_back(r.entry);
      continue;
    }
    s.catalogue_failures = ovik::base::saturating_add(s.catalogue_failures, std::uint64_t{1});
    report_skip(s, "record-catalog-failed", catalogue_failure_message(r.failure, r.entry.handle, r.signed_offset),
                r.failure == 2 ? std::optional<std::uint64_t>(r.entry.offset) : std::nullopt, r.entry.handle,
                std::nullopt);
  }
  progress(s, 75);
  if (s.perf) std::fprintf(stderr, "[perf] dwg-build catalog=%.1fms records=%zu\n", ms_since(t0), s.catalogue.size());
  progress(s, 110);
}

}  // namespace dwg_build

std::string dwg_handle_text(std::uint64_t handle) { return "0x" + hex_digits(handle); }

std::string catalogue_failure_message(std::uint8_t kind, std::uint64_t handle, std::int64_t offset) {
  const std::string h = dwg_handle_text(handle);
  if (kind == 0) return "No source offset for handle " + h;
  if (kind == 1) return "Negative source offset " + std::to_string(offset) + " for handle " + h;
  return "Could not read record type at handle " + h;
}

std::string failure_text_of_current_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    const char* w = e.what();
    return w != nullptr && *w != '\0' ? std::string(w) : std::string("Record decoder failed");
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text != nullptr ? std::string(text) : std::string("Record decoder failed");
  } catch (...) {
    return "Record decoder failed";
  }
}

std::optional<std::string> dwg_build_summary(std::uint64_t total_handles, std::uint64_t table_skipped,
                                             std::uint64_t catalogue_failures, std::uint64_t entity_object_skipped) {
  using ovik::base::saturating_add;
  const std::uint64_t skipped = saturating_add(saturating_add(table_skipped, catalogue_failures), entity_object_skipped);
  if (skipped == 0) return std::nullopt;
  const std::uint64_t processed = skipped > total_handles ? 0 : total_handles - skipped;
  return "DWG build summary: " + std::to_string(processed) + " of " + std::to_string(total_handles) +
         " handles processed, " + std::to_string(skipped) + " records skipped (" + std::to_string(table_skipped) +
         " table, " + std::to_string(entity_object_skipped) + " entity/object)";
}

DwgBuildOutcome build_dwg_document(DwgReadContext context, CadDocument& document, Notifications notes,
                                   const DwgEntityHook* hook) {
  using namespace dwg_build;
  State s;
  s.perf = std::getenv("PERF") != nullptr;
  s.start = Clock::now();
  s.context = std::move(context);
  s.doc = &document;
  s.hook = hook;
  s.notes = std::move(notes);

  // The file's VX records replace whatever the new document held.
  document.header.vx_table_handle = document.vx_table.handle;
  document.vx_table.clear();

  s.handles.reserve(s.context.handle_map.size());
  for (const auto& [h, offset] : s.context.handle_map) s.handles.push_back(h);
  std::ranges::sort(s.handles);
  progress(s, 55);

  for (const DxfClass& c : document.classes) {
    const std::uint16_t number = static_cast<std::uint16_t>(c.class_number);
    if (c.class_number >= 500) {
      if (const auto code = class_name_to_type_code(c.dxf_name)) s.class_type_codes[number] = *code;
      if (c.is_an_entity) s.classes.entity_class_numbers.insert(number);
    }
    s.classes.class_names[number] = c.class_name;
    s.classes.dxf_names[number] = c.dxf_name;
  }

  run_catalogue(s);
  run_pass1(s);
  run_pass2(s);
  run_post(s);
  run_ownership(s);
  const auto tail_start = Clock::now();
  run_annotative(s);
  run_extended_data(s);
  run_acis_order(s);
  run_repair(s);
  if (s.perf)
    std::fprintf(stderr, "[perf] dwg-build tail=%.1fms total=%.1fms\n", ms_since(tail_start), ms_since(s.start));

  DwgBuildOutcome out;
  out.notes = std::move(s.notes);
  out.diagnostics = std::move(s.diagnostics);
  out.records_built = s.records_built;
  using ovik::base::saturating_add;
  out.records_skipped = saturating_add(saturating_add(std::uint64_t{s.table_skipped}, s.catalogue_failures),
                                       std::uint64_t{s.entity_object_skipped});
  return out;
}

}  // namespace dravelin
